// Message boxes: a real dialog (so that hooks and the scripted user see it), recorded
// with its text, caption, style, help id and answer.
#include <algorithm>
#include <cstring>

#include "ui_internal.h"

namespace qvui {
namespace {

// Control id of the message text; it is not among the button ids that ButtonsOf can produce, so
// BoxProc never treats it as a button.
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 20;

// Per-box state that BoxProc reads from DWLP_USER. It lives on MessageBoxIndirectA's stack, so it
// stays valid only while that call runs the modal loop.
struct BoxData {
  HWND owner = nullptr;
  UINT style = 0;
  DWORD_PTR helpId = 0;
  MSGBOXCALLBACK callback = nullptr;
  // Button ids in left-to-right order as ButtonsOf builds them; BoxProc ends the dialog only for
  // ids in this list.
  std::vector<int> buttons;
  int defaultId = IDOK;
};

// Caption for each button id, where an ampersand marks the access key; an id without a case gets
// an empty caption.
const char* LabelOf(int id) {
  switch (id) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "Cancel";
    case IDABORT:
      return "&Abort";
    case IDRETRY:
      return "&Retry";
    case IDIGNORE:
      return "&Ignore";
    case IDYES:
      return "&Yes";
    case IDNO:
      return "&No";
    case IDHELP:
      return "Help";
    default:
      return "";
  }
}

// Fills out with the buttons of the style's MB_TYPEMASK type and appends Help when MB_HELP is set,
// so MB_YESNO | MB_HELP gives Yes, No, Help; any other type answers false and leaves out
// untouched.
bool ButtonsOf(UINT style, std::vector<int>* out) {
  switch (style & MB_TYPEMASK) {
    case MB_OK:
      *out = {IDOK};
      break;
    case MB_OKCANCEL:
      *out = {IDOK, IDCANCEL};
      break;
    case MB_ABORTRETRYIGNORE:
      *out = {IDABORT, IDRETRY, IDIGNORE};
      break;
    case MB_YESNOCANCEL:
      *out = {IDYES, IDNO, IDCANCEL};
      break;
    case MB_YESNO:
      *out = {IDYES, IDNO};
      break;
    case MB_RETRYCANCEL:
      *out = {IDRETRY, IDCANCEL};
      break;
    default:
      return false;
  }
  if (style & MB_HELP) out->push_back(IDHELP);
  return true;
}

// Builds a HELPINFO that names the box, the caller's help id and the cursor position. The caller's
// callback takes precedence over the owner; with neither, nothing is sent.
void SendHelp(HWND box, const BoxData& data) {
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.hItemHandle = box;
  info.dwContextId = data.helpId;
  GetCursorPos(&info.MousePos);
  if (data.callback != nullptr)
    data.callback(&info);
  else if (data.owner != nullptr)
    SendMessageA(data.owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

// DWLP_USER is null until WM_INITDIALOG stores the BoxData pointer, so every later case checks for
// null first.
INT_PTR CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* data = reinterpret_cast<BoxData*>(GetWindowLongPtrA(hwnd, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      // lp is the &data that MessageBoxIndirectA passed to CreateDialogFromTemplate.
      data = reinterpret_cast<BoxData*>(lp);
      SetWindowLongPtrA(hwnd, DWLP_USER, lp);
      SendMessageA(hwnd, DM_SETDEFID, static_cast<WPARAM>(data->defaultId), 0);
      if (!(data->style & MB_NOFOCUS)) SetFocus(GetDlgItem(hwnd, data->defaultId));
      // Answering FALSE keeps the dialog manager from setting focus itself, so the SetFocus above
      // stands, or no control gets focus under MB_NOFOCUS.
      return FALSE;
    }
    case WM_COMMAND: {
      if (data == nullptr) return FALSE;
      int id = LOWORD(wp);
      const auto& b = data->buttons;
      bool has = std::find(b.begin(), b.end(), id) != b.end();
      // Help sends help and leaves the box open; every other button on the box ends it with its
      // own id as the answer.
      if (id == IDHELP && has) {
        SendHelp(hwnd, *data);
      } else if (id == IDCANCEL && !has) {
        // Esc and the close box: a box with only OK answers OK; others without Cancel stay.
        if ((data->style & MB_TYPEMASK) == MB_OK) EndDialog(hwnd, IDOK);
      } else if (has) {
        EndDialog(hwnd, id);
      }
      // Every WM_COMMAND counts as handled, including ids that are not on the box, which are
      // ignored.
      return TRUE;
    }
    case WM_HELP:
      if (data != nullptr) SendHelp(hwnd, *data);
      return TRUE;
    default:
      return FALSE;
  }
}

// Every CR is dropped and each LF ends a line, so CR LF and a lone LF split the same way. Text
// ending in a newline yields a final empty line, and empty text yields one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

}  // namespace
}  // namespace qvui

using namespace qvui;

// Records the box in ui.boxes before it is shown, builds a dialog template sized to the text, and
// runs it modally. The answer is then stored in the record. Any failure returns 0.
int WINAPI MessageBoxIndirectA(const MSGBOXPARAMSA* p) {
  if (p == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UiState& ui = Ui();
  HWND owner = p->hwndOwner;
  if (!NullOrWindow(owner)) return 0;
  BoxData data;
  if (!ButtonsOf(p->dwStyle, &data.buttons)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  data.owner = owner;
  data.style = p->dwStyle;
  data.helpId = p->dwContextHelpId;
  data.callback = p->lpfnMsgBoxCallback;
  // The MB_DEFBUTTONn bits become an index from 0 to 3. For example, MB_YESNO | MB_DEFBUTTON3
  // gives index 2, which is beyond the two buttons, so the first button (Yes) becomes the default.
  size_t defIndex = (p->dwStyle & MB_DEFMASK) >> 8;
  data.defaultId = data.buttons[defIndex < data.buttons.size() ? defIndex : 0];

  qvwin::MessageBoxRecord record;
  record.owner = owner;
  record.text = TextOf(p->lpszText);
  record.caption = p->lpszCaption != nullptr ? p->lpszCaption : "Error";
  record.style = p->dwStyle;
  record.helpId = p->dwContextHelpId;
  // The position is kept so that a failed creation can erase this record and the answer can be
  // stored in it later.
  size_t index = ui.boxes.size();
  ui.boxes.push_back(record);

  // Layout in dialog units of the box's font (MS Sans Serif 8).
  LOGFONTA lf{};
  // Eight points at the display's resolution: at 96 dpi, MulDiv(8, 96, 72) rounds 10.67 to 11, and
  // a negative height asks for character height.
  lf.lfHeight = -MulDiv(8, qvwin::Display().logPixels, 72);
  lf.lfWeight = FW_NORMAL;
  std::strcpy(lf.lfFaceName, "MS Sans Serif");
  HFONT font = CreateFontIndirectA(&lf);
  SIZE unit = qvgdi::TextExtent(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The rounded average character width: the extent of 52 letters divided by 26, plus 1, halved.
  // An extent of 312 px gives (12 + 1) / 2 = 6 px. Four horizontal dialog units equal baseX
  // pixels.
  int baseX = std::max<int>((unit.cx / 26 + 1) / 2, 1);
  int widest = 0;
  std::vector<int> widths;
  for (const std::string& line : SplitLines(record.text)) {
    widths.push_back(qvgdi::TextExtent(font, line).cx);
    widest = std::max(widest, widths.back());
  }
  DeleteObject(font);
  // Five eighths of the screen width in dialog units: a 1024 px screen with baseX 6 gives 640 * 4
  // / 6 = 426.
  int maxText = GetSystemMetrics(SM_CXSCREEN) * 5 / 8 * 4 / baseX;
  // The widest line plus 4 units, at least 20. The max with 20 keeps std::clamp's bounds in order
  // on a narrow screen. For example, 300 px with baseX 6 gives 204.
  int textCx = std::clamp(widest * 4 / baseX + 4, 20, std::max(maxText, 20));
  // The text column's width in pixels, at least 1 so the division below cannot be by zero.
  int avail = std::max(textCx * baseX / 4, 1);
  int wrapped = 0;
  // Each source line takes ceil(px / avail) rows, and an empty line still takes one. A 500 px line
  // with avail 306 takes 2.
  for (int px : widths) wrapped += std::max(1, (px + avail - 1) / avail);
  int textCy = wrapped * 8;
  bool icon = (p->dwStyle & MB_ICONMASK) != 0;
  // A 7-unit margin, a 22-unit icon and a 7-unit gap come before the text when an icon is shown.
  int textX = icon ? 7 + 22 + 7 : 7;
  // Buttons are 50 units wide with 6-unit gaps, so three buttons need 162.
  int buttonsCx = static_cast<int>(data.buttons.size()) * 50 + (static_cast<int>(data.buttons.size()) - 1) * 6;
  int cx = std::max(textX + textCx + 7, buttonsCx + 14);
  // The button row's top lies below the taller of the text and the 20-unit icon, plus the top
  // margin and a 7-unit gap.
  int top = std::max(textCy, icon ? 20 : 0) + 7 + 7;

  std::vector<rcdata::DialogControl> controls;
  if (icon) {
    rcdata::DialogControl c;
    c.controlClass = rcdata::Number(rcdata::kClassStatic);
    UINT kind = p->dwStyle & MB_ICONMASK;
    // Each of the three named icon styles picks its own number; any other icon style gets 32516.
    uint32_t iconId = kind == MB_ICONHAND          ? 32513
                      : kind == MB_ICONQUESTION    ? 32514
                      : kind == MB_ICONEXCLAMATION ? 32515
                                                   : 32516;
    c.text = rcdata::Number(iconId);
    c.id = kIconId;
    c.style = WS_CHILD | WS_VISIBLE | SS_ICON;
    c.x = 7;
    c.y = 7;
    c.cx = 22;
    c.cy = 20;
    controls.push_back(c);
  }
  rcdata::DialogControl text;
  text.controlClass = rcdata::Number(rcdata::kClassStatic);
  text.text = rcdata::Name(record.text);
  text.id = kTextId;
  // SS_NOPREFIX shows ampersands in the message as they are instead of making them access keys.
  text.style = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOPREFIX | ((p->dwStyle & MB_RIGHT) ? SS_RIGHT : SS_LEFT);
  text.x = static_cast<int16_t>(textX);
  text.y = 7;
  text.cx = static_cast<int16_t>(textCx);
  text.cy = static_cast<int16_t>(std::max(textCy, 8));
  controls.push_back(text);
  // Centres the button row; each button steps 56 units, a 50-unit button plus a 6-unit gap.
  int x = (cx - buttonsCx) / 2;
  for (size_t i = 0; i < data.buttons.size(); ++i) {
    rcdata::DialogControl b;
    b.controlClass = rcdata::Number(rcdata::kClassButton);
    b.text = rcdata::Name(LabelOf(data.buttons[i]));
    b.id = data.buttons[i];
    b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
              (data.buttons[i] == data.defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    b.x = static_cast<int16_t>(x + static_cast<int>(i) * 56);
    b.y = static_cast<int16_t>(top);
    b.cx = 50;
    b.cy = 14;
    controls.push_back(b);
  }
  rcdata::Dialog t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.exStyle = (p->dwStyle & (MB_SYSTEMMODAL | MB_TOPMOST)) ? WS_EX_TOPMOST : 0;
  t.cx = static_cast<int16_t>(cx);
  // The window's height is the button row's top plus the 14-unit buttons and a 7-unit bottom
  // margin.
  t.cy = static_cast<int16_t>(top + 14 + 7);
  t.caption = record.caption;
  t.fontFace = "MS Sans Serif";
  t.fontSize = 8;
  t.controls = controls.data();
  t.controlCount = controls.size();

  // If creation fails, the record pushed above is removed, so ui.boxes lists only boxes that were
  // shown.
  HWND box = CreateDialogFromTemplate(p->hInstance, t, owner, BoxProc, reinterpret_cast<LPARAM>(&data));
  if (box == nullptr) {
    ui.boxes.erase(ui.boxes.begin() + static_cast<std::ptrdiff_t>(index));
    return 0;
  }
  // The owner (or, task-modal without one, every top-level window) waits disabled.
  std::vector<HWND> disabled;
  // Only windows that this call disabled are enabled again afterwards, so a window that was
  // already disabled stays disabled.
  std::vector<HWND> candidates;
  if (owner != nullptr)
    candidates.push_back(TopLevelOf(owner));
  else if (p->dwStyle & MB_TASKMODAL)
    candidates = TopLevelWindows();
  for (HWND h : candidates) {
    if (h != box && IsWindowEnabled(h)) {
      EnableWindow(h, FALSE);
      disabled.push_back(h);
    }
  }
  int defaultId = data.defaultId;
  // When RunModalDialog invokes the closure, it clicks the default button. The closure captures
  // the handle and id by value, not the BoxData.
  INT_PTR result = RunModalDialog(box, qvwin::WaitKind::MessageBox, &record, [box, defaultId] {
    HWND button = GetDlgItem(box, defaultId);
    if (button != nullptr) SendMessageA(button, BM_CLICK, 0, 0);
  });
  // A window destroyed while the box was up is skipped.
  for (HWND h : disabled)
    if (Find(h) != nullptr) EnableWindow(h, TRUE);
  if (Find(box) != nullptr) DestroyWindow(box);
  // The index is checked because ClearMessageBoxes during the modal loop can shrink the list.
  if (index < ui.boxes.size()) ui.boxes[index].answer = static_cast<int32_t>(result);
  return static_cast<int>(result);
}

// The zeroed parameters mean no instance, help id or callback.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  MSGBOXPARAMSA p{};
  p.cbSize = sizeof p;
  p.hwndOwner = owner;
  p.lpszText = text;
  p.lpszCaption = caption;
  p.dwStyle = type;
  return MessageBoxIndirectA(&p);
}

namespace qvwin {

// Returns a copy, so later boxes do not change a list the caller already holds.
std::vector<MessageBoxRecord> MessageBoxes() { return qvui::Ui().boxes; }

void ClearMessageBoxes() { qvui::Ui().boxes.clear(); }

std::vector<uint32_t> Beeps() { return std::vector<uint32_t>(qvui::Ui().beeps.begin(), qvui::Ui().beeps.end()); }

void ClearBeeps() { qvui::Ui().beeps.clear(); }

}  // namespace qvwin
