// Dialogs: templates, the dialog class and its default procedure, the dialog manager
// (tab order, groups, default button, keys) and the modal loop.
#include <algorithm>
#include <cstring>

#include "ui_internal.h"
#include "win_module.h"

namespace qvui {
namespace {

constexpr UINT kEmSetSel = 0x00B1;  // EM_SETSEL: the edit control selects its text on Tab
// The most turns RunModalDialog offers the script while one dialog is open; once the count passes
// this, the loop notes a problem and ends the dialog with IDCANCEL.
constexpr int kMaxTurnsPerWait = 1000;
constexpr char kBaseUnitText[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Dialogs built without a template class get this class, so their messages reach DefDlgProcA, and
// each window carries DLGWINDOWEXTRA extra bytes for the DWLP_ slots.
const SystemClass theDialogClass({"#32770", CS_DBLCLKS | CS_SAVEBITS, DefDlgProcA, DLGWINDOWEXTRA, 32512, 0});

void BaseUnitsOf(HFONT font, int* baseX, int* baseY) {
  // The horizontal unit is the average width of the 52 letters, rounded half up: (cx / 26 + 1) / 2
  // equals cx / 52 rounded. For example, cx = 390 gives 15, then 16 / 2 = 8, where 390 / 52 = 7.5.
  // The vertical unit is the full font height.
  SIZE ext = qvgdi::TextExtent(font, kBaseUnitText);
  *baseX = (ext.cx / 26 + 1) / 2;
  *baseY = qvgdi::FontMetrics(font).tmHeight;
}

// Creates the DialogState on first use, with system-font units. Later calls keep the existing
// state, so a template's units and font set by preCreate are not overwritten.
DialogState& EnsureDialog(Window& w) {
  if (!w.dialog) {
    w.dialog = std::make_unique<DialogState>();
    BaseUnitsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), &w.dialog->baseX, &w.dialog->baseY);
  }
  // The DWLP_DLGPROC and DWLP_MSGRESULT slots live in these extra bytes. Growing them here keeps
  // the memcpy in preCreate and the Get/SetWindowLongPtrA calls in DefDlgProcA within range, even
  // for a window of another class.
  if (w.extra.size() < static_cast<size_t>(DLGWINDOWEXTRA)) w.extra.resize(static_cast<size_t>(DLGWINDOWEXTRA), 0);
  return *w.dialog;
}

bool IsPushButton(HWND hwnd) {
  // Decided by what the control answers to WM_GETDLGCODE rather than by its class, so any control
  // that reports itself as a default or plain push button counts.
  return (SendMessageA(hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The controls of a dialog in tab order: its children, where a visible and enabled child
// that is a control parent itself (WS_EX_CONTROLPARENT: a DS_CONTROL dialog, such as a
// property sheet's page) gives its own controls in its place.
std::vector<HWND> DialogItems(HWND dialog) {
  std::vector<HWND> items;
  for (HWND child : ChildrenOf(dialog)) {
    Window* w = Find(child);
    // A hidden or disabled control parent stays one item and its own controls are left out, so
    // Tab, arrows and mnemonics skip everything inside it.
    if (w != nullptr && (w->exStyle & WS_EX_CONTROLPARENT) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) {
      std::vector<HWND> inner = DialogItems(child);
      items.insert(items.end(), inner.begin(), inner.end());
    } else {
      items.push_back(child);
    }
  }
  return items;
}

// The dialog item (of DialogItems) that is or contains `hwnd`.
HWND ItemContaining(const std::vector<HWND>& items, HWND hwnd) {
  // Walks up the parents, starting with hwnd itself, until a window is one of the items. It gives
  // null for the dialog itself, for a window outside it, or when the chain reaches a window Find
  // does not know.
  for (; hwnd != nullptr; hwnd = Find(hwnd) != nullptr ? Find(hwnd)->parent : nullptr)
    if (std::find(items.begin(), items.end(), hwnd) != items.end()) return hwnd;
  return nullptr;
}

// Does nothing for a null control. Controls that answer DLGC_HASSETSEL get all their text selected
// (0 to -1) before taking the focus. The control is then remembered in focusSave, so RestoreFocus
// can return to it.
void FocusControl(HWND dialog, HWND control) {
  if (control == nullptr) return;
  if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(control, kEmSetSel, 0, -1);
  SetFocus(control);
  if (DialogState* ds = DialogOf(dialog)) ds->focusSave = control;
}

void RestoreFocus(HWND dialog) {
  DialogState* ds = DialogOf(dialog);
  // The saved control counts only while it still exists and is still inside the dialog; otherwise
  // the first tab stop takes the focus.
  HWND target = ds != nullptr && Find(ds->focusSave) != nullptr && IsChild(dialog, ds->focusSave) ? ds->focusSave
                                                                                                  : nullptr;
  if (target == nullptr) target = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (target != nullptr) SetFocus(target);
}

void SaveFocus(HWND dialog) {
  HWND focus = GetFocus();
  DialogState* ds = DialogOf(dialog);
  // Only a focus inside the dialog is remembered, so deactivating toward another window keeps the
  // last control of this dialog.
  if (ds != nullptr && focus != nullptr && IsChild(dialog, focus)) ds->focusSave = focus;
}

std::string ControlClassName(const rcdata::ResId& id) {
  // A named class is used as it stands. The numbered predefined classes map to their names, and
  // any other number becomes "#" and the number, for example "#200".
  if (id.IsNamed()) return std::string(id.name);
  switch (id.number) {
    case rcdata::kClassButton:
      return "BUTTON";
    case rcdata::kClassEdit:
      return "EDIT";
    case rcdata::kClassStatic:
      return "STATIC";
    case rcdata::kClassListBox:
      return "LISTBOX";
    case rcdata::kClassScrollBar:
      return "SCROLLBAR";
    case rcdata::kClassComboBox:
      return "COMBOBOX";
    default:
      return "#" + std::to_string(id.number);
  }
}

// Clicks a button the way the dialog manager does for Enter, Esc and mnemonics.
void SendCommand(HWND dialog, int id, HWND control) {
  // Sent rather than posted, so the dialog procedure has handled the click before the caller goes
  // on. lParam is null when the dialog has no such item.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// The control whose text holds "&c" for the character c (without regard to case).
HWND FindMnemonic(HWND dialog, char c) {
  // Only the first single '&' of a text is tested, because the loop breaks after it. "&&" is a
  // literal ampersand and is skipped. In "Save && &Quit", the "&&" is passed over and "&Q" matches
  // 'q'. A trailing '&' is never tested. Hidden controls are skipped, but disabled ones can still
  // match.
  char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (HWND child : DialogItems(dialog)) {
    Window* w = Find(child);
    if (w == nullptr || !ReallyVisible(child)) continue;
    const std::string& text = w->text;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != '&') continue;
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      if (std::tolower(static_cast<unsigned char>(text[i + 1])) == wanted) return child;
      break;
    }
  }
  return nullptr;
}

bool HandleMnemonic(HWND dialog, char c) {
  // Answers true whenever some control has the mnemonic, even if nothing more happens.
  // IsDialogMessageA beeps only on false.
  HWND target = FindMnemonic(dialog, c);
  if (target == nullptr) return false;
  UINT code = static_cast<UINT>(SendMessageA(target, WM_GETDLGCODE, 0, 0));
  if (code & DLGC_STATIC) {
    // A label gives its mnemonic to the next control that can take the focus.
    std::vector<HWND> children = DialogItems(dialog);
    auto it = std::find(children.begin(), children.end(), target);
    target = nullptr;
    // If the label is the last item, or nothing after it is visible, enabled and not static, the
    // key is taken without effect.
    for (++it; it != children.end(); ++it) {
      Window* w = Find(*it);
      if (w != nullptr && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
          !(SendMessageA(*it, WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) {
        target = *it;
        break;
      }
    }
    if (target == nullptr) return true;
    code = static_cast<UINT>(SendMessageA(target, WM_GETDLGCODE, 0, 0));
  }
  // A disabled target takes the key silently and keeps it from the focus.
  if (!IsWindowEnabled(target)) return true;
  FocusControl(dialog, target);
  // Buttons are focused and clicked; any other control is only focused.
  if (code & DLGC_BUTTON) SendMessageA(target, BM_CLICK, 0, 0);
  return true;
}

}  // namespace

DialogState* DialogOf(HWND hwnd) {
  // Null for unknown windows and for windows that have not yet gone through EnsureDialog.
  Window* w = Find(hwnd);
  return w != nullptr ? w->dialog.get() : nullptr;
}

void DialogBaseUnits(HWND dialog, int* baseX, int* baseY) {
  DialogState* ds = DialogOf(dialog);
  // A dialog uses the units of its own font; any other window gets the system font's units.
  if (ds != nullptr) {
    *baseX = ds->baseX;
    *baseY = ds->baseY;
  } else {
    BaseUnitsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), baseX, baseY);
  }
}

HWND CreateDialogFromTemplate(HINSTANCE instance, const rcdata::Dialog& t, HWND parent, DLGPROC proc, LPARAM init) {
  DWORD style = t.style;
  DWORD exStyle = t.exStyle;
  // A DS_CONTROL dialog becomes a control parent, so DialogItems of its parent lists its controls
  // in its place.
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTROL) exStyle |= WS_EX_CONTROLPARENT;

  HFONT font = nullptr;
  bool ownsFont = false;
  if ((style & DS_SETFONT) || !t.fontFace.empty()) {
    LOGFONTA lf{};
    // Points to pixels, made negative so the font is chosen by character height. For example, 8 pt
    // at 96 pixels per inch gives -MulDiv(8, 96, 72) = -11, since 10.67 rounds to 11.
    lf.lfHeight = -MulDiv(t.fontSize, qvwin::Display().logPixels, 72);
    lf.lfWeight = t.fontWeight != 0 ? t.fontWeight : FW_NORMAL;
    lf.lfItalic = t.fontItalic ? 1 : 0;
    lf.lfCharSet = t.extended ? t.fontCharset : DEFAULT_CHARSET;
    // At most LF_FACESIZE - 1 bytes are copied; lf was zero-filled, so the name stays terminated.
    size_t n = std::min(t.fontFace.size(), static_cast<size_t>(LF_FACESIZE - 1));
    std::memcpy(lf.lfFaceName, t.fontFace.data(), n);
    font = CreateFontIndirectA(&lf);
    // If the font cannot be made, nothing is owned, and the units come from the system font.
    ownsFont = font != nullptr;
  }
  HFONT unitsFont = font != nullptr ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  int baseX, baseY;
  BaseUnitsOf(unitsFont, &baseX, &baseY);

  std::string className = t.HasClass() ? (t.windowClass.IsNamed() ? std::string(t.windowClass.name)
                                                                  : "#" + std::to_string(t.windowClass.number))
                                       : std::string("#32770");
  HMENU menu = nullptr;
  // A child dialog gets no menu, even when its template names one.
  if (t.HasMenu() && (style & WS_CHILD) == 0) {
    std::string menuName(t.menu.name);
    menu = t.menu.IsNamed() ? LoadMenuA(instance, menuName.c_str())
                            : LoadMenuA(instance, MAKEINTRESOURCE(t.menu.number));
  }

  // Dialog units become pixels: x and width scale by baseX / 4, y and height by baseY / 8. With
  // baseX = 7 and baseY = 16, a 200 by 100 template gives a 350 by 200 client area.
  // AdjustWindowRectEx then grows it to the full window, and its negative left and top move the
  // window so the client area lands at the template position.
  RECT r{0, 0, MulDiv(t.cx, baseX, 4), MulDiv(t.cy, baseY, 8)};
  AdjustWindowRectEx(&r, style, menu != nullptr, exStyle);
  int x = MulDiv(t.x, baseX, 4) + r.left;
  int y = MulDiv(t.y, baseY, 8) + r.top;
  int cx = r.right - r.left, cy = r.bottom - r.top;
  // Only top-level dialogs are placed on the screen. DS_CENTER centres them; otherwise the
  // template position is relative to the parent's client origin, unless DS_ABSALIGN makes it a
  // screen position.
  if ((style & WS_CHILD) == 0) {
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    if (style & DS_CENTER) {
      x = (screenW - cx) / 2;
      y = (screenH - cy) / 2;
    } else if ((style & DS_ABSALIGN) == 0 && parent != nullptr) {
      POINT o{0, 0};
      ClientToScreen(parent, &o);
      x += o.x;
      y += o.y;
    }
    // A dialog is kept on the screen.
    x = std::max(0, std::min(x, screenW - cx));
    // For example, with a screen width of 800, cx = 300 and x = 600, x becomes min(600, 500) =
    // 500. A dialog wider than the screen gets a negative minimum, which max raises to 0.
    y = std::max(0, std::min(y, screenH - cy));
  }

  std::string caption(t.caption);
  // Given the new Window to fill its DialogState (font, owned font, units) and to store proc in
  // the DWLP_DLGPROC slot of the extra bytes.
  auto preCreate = [&](Window& w) {
    DialogState& ds = EnsureDialog(w);
    ds.font = font;
    ds.ownedFont = ownsFont ? font : nullptr;
    ds.baseX = baseX;
    ds.baseY = baseY;
    std::memcpy(w.extra.data() + DWLP_DLGPROC, &proc, sizeof proc);
  };
  // Created without WS_VISIBLE, so the controls and WM_INITDIALOG are done before it is shown,
  // here or by the modal loop.
  HWND dialog = CreateWindowInternal(exStyle, className.c_str(), caption.c_str(), style & ~WS_VISIBLE, x, y, cx, cy,
                                     parent, menu, instance, reinterpret_cast<LPVOID>(init), preCreate);
  if (dialog == nullptr) {
    // On this failure path the font and menu are released here.
    if (ownsFont) DeleteObject(font);
    if (menu != nullptr) DestroyMenu(menu);
    return nullptr;
  }
  if (font != nullptr) SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const rcdata::DialogControl& c : t.Controls()) {
    // The dialog procedure can destroy the dialog while controls are being made, so the dialog is
    // looked up again before each one.
    if (Find(dialog) == nullptr) return nullptr;
    std::string cls = ControlClassName(c.controlClass);
    std::string text = c.text.IsNamed() ? std::string(c.text.name)
                                        : (c.text.number != 0 ? "#" + std::to_string(c.text.number) : std::string());
    // Classic templates keep only 16 bits of the ID, so an ID of -1 becomes 0xFFFF; extended
    // templates keep 32 bits.
    UINT_PTR id = t.extended ? static_cast<UINT_PTR>(static_cast<uint32_t>(c.id))
                             : static_cast<UINT_PTR>(static_cast<uint16_t>(c.id));
    HWND control = CreateWindowExA(c.exStyle | WS_EX_NOPARENTNOTIFY, cls.c_str(), text.c_str(), c.style,
                                   MulDiv(c.x, baseX, 4), MulDiv(c.y, baseY, 8), MulDiv(c.cx, baseX, 4),
                                   MulDiv(c.cy, baseY, 8), dialog, reinterpret_cast<HMENU>(id), instance, nullptr);
    if (control == nullptr) {
      // With DS_NOFAILCREATE a control that fails is left out; otherwise the whole dialog is
      // destroyed and null is returned.
      if (style & DS_NOFAILCREATE) continue;
      DestroyWindow(dialog);
      return nullptr;
    }
    if (c.helpId != 0) SetWindowContextHelpId(control, c.helpId);
    if (font != nullptr) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    DialogState* ds = DialogOf(dialog);
    // The first BS_DEFPUSHBUTTON button in template order becomes the default ID, unless one was
    // already set, for example by a DM_SETDEFID during creation.
    if (ds != nullptr && ds->defId == 0 && EqualNoCase(cls, "BUTTON") &&
        (c.style & BS_TYPEMASK) == static_cast<uint32_t>(BS_DEFPUSHBUTTON))
      ds->defId = static_cast<int>(id);
  }
  if (Find(dialog) == nullptr) return nullptr;

  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  // wParam carries the first tab stop. A nonzero answer from the dialog procedure asks for that
  // control to get the focus, which FocusControl gives only if it still exists.
  LRESULT setFocus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init);
  if (Find(dialog) == nullptr) return nullptr;
  if (setFocus && first != nullptr && Find(first) != nullptr) FocusControl(dialog, first);
  if (style & WS_VISIBLE) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
  }
  // ShowWindow and UpdateWindow run the dialog procedure again, so the dialog is checked once more
  // before its handle is returned.
  return Find(dialog) != nullptr ? dialog : nullptr;
}

// Each pass first checks whether the dialog is gone (result 0) or ended (its EndDialog result).
// Next it handles one queued message, through IsDialogMessageA first. With an empty queue it shows
// the dialog once, advances time toward a pending wait, and then offers the script a turn. Turns
// that do nothing lead to defaultAction and, the second time, to IDCANCEL.
INT_PTR RunModalDialog(HWND dialog, qvwin::WaitKind kind, const qvwin::MessageBoxRecord* box,
                       const std::function<void()>& defaultAction) {
  INT_PTR result = 0;
  bool shown = false;
  int round = 0;
  int defaults = 0;
  uint64_t waitUntil = 0;
  for (;;) {
    DialogState* ds = DialogOf(dialog);
    if (ds == nullptr) break;
    if (ds->ended) {
      result = ds->result;
      break;
    }
    MSG m;
    if (TakeMessage(&m, nullptr, 0, 0, true)) {
      if (m.message == WM_QUIT) {
        // The quit is posted again so the caller's own loop also sees it; the dialog itself is
        // left to the caller.
        PostQuitMessage(static_cast<int>(m.wParam));
        result = -1;
        break;
      }
      if (!IsDialogMessageA(dialog, &m)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      continue;
    }
    // The dialog is shown only once the queue first runs empty, so messages posted during creation
    // are handled while it is still hidden.
    if (!shown) {
      shown = true;
      if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
      continue;
    }
    if (waitUntil > Now()) {
      uint64_t due = 0;
      // Time moves to the next timer due before waitUntil, or to waitUntil itself; std::max keeps
      // the target from lying in the past.
      AdvanceTo(NextTimerDue(&due) && due < waitUntil ? std::max(due, Now()) : waitUntil);
      continue;
    }
    if (++round > kMaxTurnsPerWait) {
      NoteProblem("the user script made no progress in '" + TextOf(Find(dialog)->text.c_str()) + "'");
      EndDialog(dialog, IDCANCEL);
      continue;
    }
    TurnOutcome outcome = OfferTurn(kind, dialog, round, box, &waitUntil);
    if (outcome != TurnOutcome::Nothing) continue;
    // The first turn without any effect runs defaultAction, which for RunDialogBox posts Esc. A
    // second such turn ends the dialog with IDCANCEL.
    if (++defaults == 1) {
      defaultAction();
    } else {
      NoteProblem("'" + Find(dialog)->text + "' would not close; it was ended with IDCANCEL");
      EndDialog(dialog, IDCANCEL);
    }
  }
  return result;
}

}  // namespace qvui

using namespace qvui;

// ---- the dialog procedure -------------------------------------------------------------------

LRESULT WINAPI DefDlgProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  // Also gives a DialogState to windows of the dialog class that were not built from a template.
  EnsureDialog(*w);
  DLGPROC proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hwnd, DWLP_DLGPROC));
  // Cleared first, so a stale result from an earlier message is not returned for this one.
  SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 0);
  INT_PTR handled = proc != nullptr ? proc(hwnd, msg, wp, lp) : 0;
  // The dialog procedure may have destroyed the window; its answer is then returned as it is.
  if ((w = Find(hwnd)) == nullptr) return handled;
  switch (msg) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
      // For these messages the dialog procedure's return value is itself the result (a brush, an
      // index, an icon). WM_INITDIALOG's value is passed back even when it is zero, because zero
      // tells the creator not to set the focus. For other messages, a nonzero answer means the
      // result sits in DWLP_MSGRESULT.
      if (handled || msg == WM_INITDIALOG) return handled;
      break;
    default:
      if (handled) return GetWindowLongPtrA(hwnd, DWLP_MSGRESULT);
      break;
  }
  DialogState& ds = EnsureDialog(*w);
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC hdc = reinterpret_cast<HDC>(wp);
      // The brush is asked of the dialog itself, so its own dialog procedure chooses it through
      // WM_CTLCOLORDLG. With no brush nothing is painted, but the background still counts as
      // erased.
      auto brush = reinterpret_cast<HBRUSH>(SendMessageA(hwnd, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(hwnd)));
      if (brush != nullptr) {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(hdc, &r, brush);
      }
      return TRUE;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      // A disabled Cancel button refuses the close with a beep. Without any Cancel item, the
      // IDCANCEL command is still posted, with a null lParam.
      if (cancel != nullptr && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE)
        SaveFocus(hwnd);
      else
        RestoreFocus(hwnd);
      return 0;
    case WM_SETFOCUS:
      RestoreFocus(hwnd);
      return 0;
    case WM_SHOWWINDOW:
      if (!wp) SaveFocus(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case DM_GETDEFID:
      // Zero means no default; IsDialogMessageA then sends IDOK for Enter.
      return ds.defId != 0 ? MAKELONG(static_cast<WORD>(ds.defId), DC_HASDEFID) : 0;
    case DM_SETDEFID: {
      int old = ds.defId;
      ds.defId = static_cast<int>(wp);
      HWND before = old != 0 ? GetDlgItem(hwnd, old) : nullptr;
      HWND after = GetDlgItem(hwnd, static_cast<int>(wp));
      // The old default goes back to a plain push button unless it is also the new one. Only
      // controls that answer as push buttons are restyled.
      if (before != nullptr && before != after && IsPushButton(before))
        SendMessageA(before, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      if (after != nullptr && IsPushButton(after)) SendMessageA(after, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return TRUE;
    }
    case DM_REPOSITION:
      return 0;
    case WM_NEXTDLGCTL: {
      // A nonzero low word of lp means wp is the control itself. Otherwise a nonzero wp steps
      // backward from the focus in tab order.
      HWND target = LOWORD(lp) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(hwnd, GetFocus(), wp != 0);
      if (target != nullptr && Find(target) != nullptr) FocusControl(hwnd, target);
      return 0;
    }
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(ds.font);
    case WM_SETFONT:
      // A font given by WM_SETFONT replaces the one in use but not ownedFont, which WM_NCDESTROY
      // still deletes.
      ds.font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_NCDESTROY: {
      // Only the template's own font: a font given by WM_SETFONT belongs to its sender.
      if (ds.ownedFont != nullptr) DeleteObject(ds.ownedFont);
      ds.font = ds.ownedFont = nullptr;
      return DefWindowProcA(hwnd, msg, wp, lp);
    }
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// ---- creating and ending dialogs ---------------------------------------------------------

namespace {

const rcdata::Dialog* FindTemplate(HINSTANCE instance, LPCSTR name) {
  // A name can be a string or a resource number. A module without a resource name has no
  // templates.
  ResName id = ResourceNameOf(name);
  std::string module = qvwin::ModuleResourceName(instance);
  if (module.empty()) return nullptr;
  return rcdata::FindDialog(module, id.name.empty() ? rcdata::Number(id.number) : rcdata::Name(id.name));
}

INT_PTR RunDialogBox(HINSTANCE instance, const rcdata::Dialog* t, HWND owner, DLGPROC proc, LPARAM init) {
  HWND dialog = CreateDialogFromTemplate(instance, *t, owner, proc, init);
  if (dialog == nullptr) return -1;
  // The owner's top-level window is disabled for the dialog's lifetime, unless it is the dialog's
  // own top-level window or already disabled. Only a window disabled here is enabled again, and
  // only if it still exists.
  HWND top = owner != nullptr && owner != GetDesktopWindow() ? TopLevelOf(owner) : nullptr;
  bool disabled = false;
  if (top != nullptr && top != TopLevelOf(dialog) && IsWindowEnabled(top)) {
    EnableWindow(top, FALSE);
    disabled = true;
  }
  INT_PTR result = RunModalDialog(dialog, qvwin::WaitKind::Dialog, nullptr, [dialog] {
    HWND focus = GetFocus();
    // The default action presses Esc on the control that has the focus in the dialog, or on the
    // dialog itself.
    PostKeyTo(focus != nullptr && IsChild(dialog, focus) ? focus : dialog, VK_ESCAPE);
  });
  if (disabled && Find(top) != nullptr) EnableWindow(top, TRUE);
  // EndDialog only marks the dialog, so the window is destroyed here once the loop returns.
  if (Find(dialog) != nullptr) DestroyWindow(dialog);
  return result;
}

}  // namespace

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA t, HWND owner, DLGPROC proc, LPARAM init) {
  // An invalid owner returns 0, while a missing template returns -1.
  if (!NullOrWindow(owner)) return 0;
  if (t == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return RunDialogBox(instance, t, owner, proc, init);
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init) {
  if (!NullOrWindow(owner)) return 0;
  const rcdata::Dialog* t = FindTemplate(instance, name);
  if (t == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return RunDialogBox(instance, t, owner, proc, init);
}

HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA t, HWND owner, DLGPROC proc, LPARAM init) {
  // When both are wrong, the error reports the missing template.
  if ((owner != nullptr && Find(owner) == nullptr) || t == nullptr) {
    SetLastError(t == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return CreateDialogFromTemplate(instance, *t, owner, proc, init);
}

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init) {
  if (!NullOrWindow(owner)) return nullptr;
  const rcdata::Dialog* t = FindTemplate(instance, name);
  if (t == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return CreateDialogFromTemplate(instance, *t, owner, proc, init);
}

BOOL WINAPI EndDialog(HWND hwnd, INT_PTR result) {
  DialogState* ds = DialogOf(hwnd);
  if (ds == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Only marks the state. RunModalDialog picks up the result on its next pass, and the window
  // stays until RunDialogBox destroys it.
  ds->ended = true;
  ds->result = result;
  return TRUE;
}

// ---- the dialog manager --------------------------------------------------------------------

namespace {

bool Usable(HWND h) {
  Window* w = Find(h);
  // Only the window's own style bits are tested, not its parents' visibility.
  return w != nullptr && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

bool UsableTabStop(HWND h) { return Usable(h) && (Find(h)->style & WS_TABSTOP); }

// The first window after position `at` of the ring windows[first, end) that passes,
// stepping forward or backward and coming round to `at` itself last; null when none does.
HWND NextInRing(const std::vector<HWND>& windows, size_t first, size_t end, size_t at, bool backward,
                bool (*pass)(HWND)) {
  size_t size = end - first;
  for (size_t k = 1; k <= size; ++k) {
    // For example, with first = 2, end = 6 and at = 3, forward visits 4, 5, 2 and then 3, and
    // backward visits 2, 5, 4 and then 3. When k equals size, k % size is 0, so the backward sum
    // never drops below zero. An empty ring returns null at once.
    size_t offset = backward ? (at - first + size - k % size) % size : (at - first + k) % size;
    if (pass(windows[first + offset])) return windows[first + offset];
  }
  return nullptr;
}

}  // namespace

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (FindOrFail(dialog) == nullptr) return nullptr;
  std::vector<HWND> children = DialogItems(dialog);
  size_t n = children.size();
  if (n == 0) return nullptr;
  HWND start = ItemContaining(children, control);
  // Without a start control: the first tab stop, or the last one going backward.
  if (start == nullptr) return NextInRing(children, 0, n, previous ? 0 : n - 1, previous, UsableTabStop);
  size_t at = static_cast<size_t>(std::find(children.begin(), children.end(), start) - children.begin());
  HWND next = NextInRing(children, 0, n, at, previous, UsableTabStop);
  // When no tab stop passes, the control given is returned unchanged.
  return next != nullptr ? next : control;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (FindOrFail(dialog) == nullptr) return nullptr;
  std::vector<HWND> items = DialogItems(dialog);
  HWND start = ItemContaining(items, control);
  if (start == nullptr)
    return items.empty() ? nullptr : NextInRing(items, 0, items.size(), items.size() - 1, false, Usable);
  // A group lies among the children of one window.
  std::vector<HWND> children = ChildrenOf(Find(start)->parent);
  size_t n = children.size();
  size_t at = static_cast<size_t>(std::find(children.begin(), children.end(), start) - children.begin());
  size_t first = at;
  while (first > 0 && !(Find(children[first])->style & WS_GROUP)) --first;
  size_t end = at + 1;
  while (end < n && !(Find(children[end])->style & WS_GROUP)) ++end;
  HWND next = NextInRing(children, first, end, at, previous, Usable);
  return next != nullptr ? next : control;
}

BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) {
  if (msg == nullptr || Find(dialog) == nullptr) return FALSE;
  // Messages of other windows are left to the caller. Every message of the dialog or its controls
  // returns TRUE, because it is handled or dispatched below.
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  UINT code = 0;
  bool keyMessage = msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (keyMessage)
    code = static_cast<UINT>(SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
  bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
  if (msg->message == WM_KEYDOWN && !wantsAll) {
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (msg->wParam) {
      case VK_TAB:
        if (code & DLGC_WANTTAB) break;
        FocusControl(dialog, GetNextDlgTabItem(dialog, GetFocus(), shift));
        return TRUE;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        if (code & DLGC_WANTARROWS) break;
        HWND next = GetNextDlgGroupItem(dialog, GetFocus(), msg->wParam == VK_LEFT || msg->wParam == VK_UP);
        if (next != nullptr && next != GetFocus()) {
          FocusControl(dialog, next);
          UINT nextCode = static_cast<UINT>(SendMessageA(next, WM_GETDLGCODE, 0, 0));
          // An auto radio button is clicked when arrows reach it, so the checked button follows
          // the focus.
          if ((nextCode & DLGC_RADIOBUTTON) &&
              (GetWindowLongPtrA(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessageA(next, BM_CLICK, 0, 0);
        }
        return TRUE;
      }
      case VK_RETURN: {
        HWND focus = GetFocus();
        // A focused push button is clicked for Enter ahead of the default button.
        if (focus != nullptr && IsChild(dialog, focus) && IsPushButton(focus) && IsWindowEnabled(focus)) {
          SendCommand(dialog, GetDlgCtrlID(focus), focus);
          return TRUE;
        }
        LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID) {
          HWND button = GetDlgItem(dialog, LOWORD(def));
          // A disabled default button takes Enter without effect. A default ID with no window is
          // still sent, with a null lParam.
          if (button == nullptr || IsWindowEnabled(button)) SendCommand(dialog, LOWORD(def), button);
        } else {
          SendCommand(dialog, IDOK, GetDlgItem(dialog, IDOK));
        }
        return TRUE;
      }
      case VK_ESCAPE:
        // Esc always sends IDCANCEL, whether or not the dialog has such a button.
        SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
        return TRUE;
      default:
        break;
    }
  }
  // Alt-characters are always tried as mnemonics, even for controls that want every key. Plain
  // characters are tried only when the control does not want characters.
  if (msg->message == WM_SYSCHAR || (msg->message == WM_CHAR && !wantsAll && !(code & DLGC_WANTCHARS))) {
    char c = static_cast<char>(msg->wParam);
    // Space and control characters go on to the control, so a focused button still gets its space
    // bar.
    if (msg->message == WM_SYSCHAR || (c > ' ' && c != 0x7F)) {
      if (!HandleMnemonic(dialog, c)) MessageBeep(0);
      return TRUE;
    }
  }
  // Everything else is translated and dispatched here; callers must not dispatch it again after
  // TRUE.
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

// ---- dialog items ------------------------------------------------------------------------------

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Window* d = FindOrFail(dialog);
  if (d == nullptr) return nullptr;
  // Only direct children are searched, so controls inside a control-parent child are not found by
  // ID. The first match wins.
  for (HWND child : d->children) {
    Window* c = Find(child);
    if (c != nullptr && static_cast<int>(c->id) == id) return child;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) {
    // A missing item still leaves an empty string in the buffer.
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(item, buffer, size));
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr && SetWindowTextA(item, text);
}

UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated != nullptr) *translated = FALSE;
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return 0;
  char buffer[64];
  // At most 63 characters are read. Spaces are allowed before and after the number, but nothing
  // else.
  GetWindowTextA(item, buffer, sizeof buffer);
  const char* p = buffer;
  while (*p == ' ') ++p;
  bool negative = false;
  if (isSigned && *p == '-') {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  uint64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    // Checked digit by digit, so a long number fails before the value can wrap.
    if (value > 0xFFFFFFFFull) return 0;
    ++p;
  }
  while (*p == ' ') ++p;
  if (*p != '\0') return 0;
  // Signed text allows 2147483647 and, when negative, down to -2147483648. For example, "-5" gives
  // 0 - 5 = 0xFFFFFFFB, which reads as -5 as an int. Every failure returns 0 with *translated left
  // FALSE.
  if (isSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (translated != nullptr) *translated = TRUE;
  return negative ? static_cast<UINT>(0 - static_cast<uint32_t>(value)) : static_cast<UINT>(value);
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // A signed value is read as int32, so 0xFFFFFFFF is written as "-1".
  std::string text = isSigned ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value);
  return SetDlgItemTextA(dialog, id, text.c_str());
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SendMessageA(item, msg, wp, lp) : 0;
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return FALSE;
  SendMessageA(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? static_cast<UINT>(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (Find(dialog) == nullptr) return FALSE;
  for (int id = first; id <= last; ++id) {
    HWND item = GetDlgItem(dialog, id);
    // Every ID in the range is set, and missing IDs are skipped. A check outside the range
    // unchecks them all.
    if (item != nullptr) SendMessageA(item, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  if (DialogOf(dialog) == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  int bx, by;
  DialogBaseUnits(dialog, &bx, &by);
  // Uses the dialog's own units; with baseX = 7 and baseY = 16, a rectangle (4, 8, 40, 16) becomes
  // (7, 16, 70, 32).
  rect->left = MulDiv(rect->left, bx, 4);
  rect->right = MulDiv(rect->right, bx, 4);
  rect->top = MulDiv(rect->top, by, 8);
  rect->bottom = MulDiv(rect->bottom, by, 8);
  return TRUE;
}

LONG WINAPI GetDialogBaseUnits() {
  int bx, by;
  // Always the system font's units, whatever font a dialog uses: x in the low word, y in the high
  // word.
  BaseUnitsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), &bx, &by);
  return MAKELONG(static_cast<WORD>(bx), static_cast<WORD>(by));
}
