// The predefined "BUTTON" class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons, with the notifications Windows sends, in its order.
#include "ui_internal.h"

namespace qvui {
namespace {

// Per-button state. pushed is what Paint draws as pressed, while mouseDown and keyDown record
// which input started the press, so that only the matching release, or a lost capture or focus,
// ends it.
struct ButtonState : ControlState {
  // Holds BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE; SetCheck folds anything above
  // BST_CHECKED to BST_CHECKED unless the type is a three-state one.
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool mouseDown = false;
  bool keyDown = false;
  // Set by WM_SETFONT; while null, Paint selects the stock SYSTEM_FONT instead.
  HFONT font = nullptr;
  // Exchanged by BM_SETIMAGE, which returns the previous handle, and read back by BM_GETIMAGE.
  HANDLE image = nullptr;
};

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Registers ButtonProc under the class name "BUTTON"; CS_DBLCLKS is what makes Windows deliver the
// WM_LBUTTONDBLCLK that ButtonProc turns into BN_DOUBLECLICKED for some types and into an ordinary
// press for the rest.
const SystemClass theButtonClass({"BUTTON", CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, ButtonProc, 0, 32512,
                                  0});

// Null when hwnd carries no ButtonState; every caller checks for that before touching the state.
ButtonState* StateOf(HWND hwnd) { return ControlStateOf<ButtonState>(hwnd); }

// The BS_* type from the low style bits; an unknown window yields 0, the same value as
// BS_PUSHBUTTON.
UINT TypeOf(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr ? (w->style & BS_TYPEMASK) : 0;
}

// The types that keep a check state; for every other type BM_GETCHECK reports BST_UNCHECKED and
// SetCheck does nothing.
bool IsCheckType(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
         type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsRadioType(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// The send is synchronous, so the parent can change or destroy the button before it returns, which
// is why callers look their state up again afterwards. A button without a parent notifies no one.
void Notify(HWND hwnd, WORD code) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->parent == nullptr) return;
  SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(hwnd));
}

void SetCheck(HWND hwnd, UINT check) {
  ButtonState* s = StateOf(hwnd);
  UINT type = TypeOf(hwnd);
  if (s == nullptr || !IsCheckType(type)) return;
  // Example: BM_SETCHECK with BST_INDETERMINATE (2) on a BS_AUTOCHECKBOX stores BST_CHECKED (1),
  // while on a BS_3STATE it stays 2.
  if (type != BS_3STATE && type != BS_AUTO3STATE && check > BST_CHECKED) check = BST_CHECKED;
  // Repaints only on a real change; the value is stored either way.
  if (s->check != check) InvalidateRect(hwnd, nullptr, TRUE);
  s->check = check;
  if (IsRadioType(type)) {
    // The checked radio button of a group is the one that Tab reaches.
    Window* w = Find(hwnd);
    if (check)
      w->style |= WS_TABSTOP;
    else
      w->style &= ~static_cast<DWORD>(WS_TABSTOP);
  }
}

// The other radio buttons of hwnd's group among its siblings.
std::vector<HWND> RadioGroup(HWND hwnd) {
  // Example: siblings A (WS_GROUP, radio), B (radio), C (radio, hwnd), D (WS_GROUP) give first = 0
  // and return A and B.
  Window* w = Find(hwnd);
  std::vector<HWND> out;
  if (w == nullptr || w->parent == nullptr) return out;
  std::vector<HWND> siblings = ChildrenOf(w->parent);
  size_t at = 0;
  while (at < siblings.size() && siblings[at] != hwnd) ++at;
  // Walks back to the nearest sibling with WS_GROUP, or to the first sibling when none has it;
  // that sibling opens the group.
  size_t first = at;
  while (first > 0 && !(Find(siblings[first])->style & WS_GROUP)) --first;
  for (size_t i = first; i < siblings.size(); ++i) {
    // The group ends at the next WS_GROUP sibling; of its members only BUTTON-class radio types
    // other than hwnd are kept.
    if (i > first && (Find(siblings[i])->style & WS_GROUP)) break;
    if (siblings[i] != hwnd && EqualNoCase(ClassNameOf(siblings[i]), "BUTTON") && IsRadioType(TypeOf(siblings[i])))
      out.push_back(siblings[i]);
  }
  return out;
}

// The action of a completed press. Auto types change their own check first, and then BN_CLICKED
// goes to the parent for every type, so a BS_CHECKBOX or BS_RADIOBUTTON only notifies and leaves
// its check to the parent.
void Click(HWND hwnd) {
  ButtonState* s = StateOf(hwnd);
  if (s == nullptr) return;
  switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX:
      SetCheck(hwnd, s->check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED);
      break;
    case BS_AUTO3STATE:
      // Cycles through unchecked, checked and indeterminate: 0 to 1, 1 to 2, 2 to 0.
      SetCheck(hwnd, (s->check + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      // Sent as BM_SETCHECK so that each sibling runs its own SetCheck, repainting and dropping
      // WS_TABSTOP, before this button is checked and takes the tab stop.
      for (HWND other : RadioGroup(hwnd)) SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
      SetCheck(hwnd, BST_CHECKED);
      break;
    default:
      break;
  }
  Notify(hwnd, BN_CLICKED);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  ButtonState* s = StateOf(hwnd);
  Window* w = Find(hwnd);
  if (s == nullptr || w == nullptr) {
    EndPaint(hwnd, &ps);
    return;
  }
  UINT type = w->style & BS_TYPEMASK;
  RECT r;
  GetClientRect(hwnd, &r);
  if (type == BS_OWNERDRAW) {
    // An owner-drawn button is painted by its parent through WM_DRAWITEM, with state bits taken
    // from pushed, focused and WS_DISABLED.
    UINT state = (s->pushed ? ODS_SELECTED : 0) | (s->focused ? ODS_FOCUS : 0) |
                 ((w->style & WS_DISABLED) ? ODS_DISABLED : 0);
    SendDrawItem(hwnd, *w, ODT_BUTTON, state, hdc, r);
    EndPaint(hwnd, &ps);
    return;
  }
  // BS_PUSHLIKE makes a check box or radio button draw as a push button, which appears sunken
  // while it is checked.
  bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (w->style & BS_PUSHLIKE);
  HBRUSH brush = nullptr;
  // The parent supplies the background brush: WM_CTLCOLORBTN for push-like buttons and
  // WM_CTLCOLORSTATIC for the rest. Without a parent, no background is filled.
  if (w->parent != nullptr)
    brush = reinterpret_cast<HBRUSH>(SendMessageA(w->parent, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC,
                                                  reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
  // The parent ran code during that send and may have destroyed the button, so its Window is
  // looked up again before drawing.
  if ((w = Find(hwnd)) == nullptr) {
    EndPaint(hwnd, &ps);
    return;
  }
  HGDIOBJ oldFont = SelectObject(hdc, s->font != nullptr ? s->font : GetStockObject(SYSTEM_FONT));
  if ((w->style & WS_DISABLED) != 0) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(hdc, TRANSPARENT);
  UINT prefix = 0;
  RECT text = r;
  if (push) {
    if (brush != nullptr) FillRect(hdc, &r, brush);
    RECT edge = r;
    // The default push button gets an extra one-pixel black frame, and its raised edge is drawn
    // inside that frame.
    if (type == BS_DEFPUSHBUTTON) {
      FrameRect(hdc, &edge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      InflateRect(&edge, -1, -1);
    }
    bool sunken = s->pushed || (IsCheckType(type) && s->check == BST_CHECKED);
    DrawEdge(hdc, &edge, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
    DrawTextA(hdc, w->text.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | prefix);
  } else if (type == BS_GROUPBOX) {
    RECT frame = r;
    // The frame starts 6 pixels down and the caption starts 8 pixels in, so the caption sits
    // across the frame's top line.
    frame.top += 6;
    DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
    text.left += 8;
    DrawTextA(hdc, w->text.c_str(), -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE | prefix);
  } else {
    if (brush != nullptr) FillRect(hdc, &r, brush);
    const int box = 13;
    // A 13-pixel box centred vertically. Example: a client height of 21 puts it from r.top + 4 to
    // r.top + 17.
    RECT check{r.left, r.top + (r.bottom - r.top - box) / 2, r.left + box,
               r.top + (r.bottom - r.top - box) / 2 + box};
    // BS_LEFTTEXT moves the box to the right edge: an offset of right - 13 - left puts its right
    // side on r.right.
    if (w->style & BS_LEFTTEXT) OffsetRect(&check, r.right - box - r.left, 0);
    DrawEdge(hdc, &check, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
    if (s->check == BST_CHECKED) {
      MoveToEx(hdc, check.left + 3, check.top + 6, nullptr);
      LineTo(hdc, check.left + 5, check.top + 8);
      LineTo(hdc, check.left + 10, check.top + 3);
    } else if (s->check == BST_INDETERMINATE) {
      RECT mid = check;
      InflateRect(&mid, -3, -3);
      FillRect(hdc, &mid, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    // The text gets the rest of the width, with a 4-pixel gap beside the box.
    if (w->style & BS_LEFTTEXT)
      text.right -= box + 4;
    else
      text.left += box + 4;
    UINT align = (w->style & BS_MULTILINE) ? DT_WORDBREAK : (DT_VCENTER | DT_SINGLELINE);
    DrawTextA(hdc, w->text.c_str(), -1, &text, DT_LEFT | align | prefix);
  }
  // The focus rectangle is drawn only when there is a caption; for push buttons it sits 4 pixels
  // inside the client area.
  if (s->focused && !w->text.empty()) {
    RECT focus = text;
    if (push) InflateRect(&focus, -4, -4);
    DrawFocusRect(hdc, &focus);
  }
  SelectObject(hdc, oldFont);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  ButtonState* s = StateOf(hwnd);
  if (s == nullptr) return 0;
  UINT type = TypeOf(hwnd);
  switch (msg) {
    // Tells the dialog manager which buttons act as default or non-default push buttons and which
    // as radio buttons; a group box answers as a static control.
    case WM_GETDLGCODE:
      switch (type) {
        case BS_PUSHBUTTON:
          return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON:
          return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
          return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
          return DLGC_STATIC;
        default:
          return DLGC_BUTTON;
      }
    case BM_GETCHECK:
      return IsCheckType(type) ? s->check : BST_UNCHECKED;
    case BM_SETCHECK:
      SetCheck(hwnd, static_cast<UINT>(wp));
      return 0;
    case BM_GETSTATE:
      return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      // BM_SETSTATE sets pushed without mouseDown or keyDown, so no release or mouse move clears
      // it; only another BM_SETSTATE or a new press and release does.
      if (s->pushed != (wp != 0)) InvalidateRect(hwnd, nullptr, TRUE);
      s->pushed = wp != 0;
      return 0;
    case BM_SETSTYLE: {
      Window* w = Find(hwnd);
      // Only the low word, which holds the BS_* bits, is replaced; the high-word WS_* styles are
      // kept. A nonzero lp repaints.
      w->style = (w->style & 0xFFFF0000u) | LOWORD(wp);
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      // A press and release inside the button, whatever its size.
      SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      // The press may have changed or destroyed the button, so its state is fetched again. A
      // started press finishes as a release without a position check.
      if ((s = StateOf(hwnd)) != nullptr && s->mouseDown) {
        s->mouseDown = false;
        s->pushed = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        InvalidateRect(hwnd, nullptr, TRUE);
        Click(hwnd);
      }
      return 0;
    case BM_SETIMAGE: {
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s->image);
    case WM_LBUTTONDBLCLK:
      // Radio buttons, owner-drawn buttons and BS_NOTIFY buttons report the double click; every
      // other type treats the second click as a fresh press.
      if (IsRadioType(type) || type == BS_OWNERDRAW || (Find(hwnd)->style & BS_NOTIFY)) {
        Notify(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      // SetFocus runs WM_SETFOCUS, and with it BN_SETFOCUS, which can destroy the button; that is
      // why the state is looked up again.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if ((s = StateOf(hwnd)) == nullptr) return 0;
      // Capture makes the release arrive even when it happens outside the button.
      SetCapture(hwnd);
      s->mouseDown = true;
      s->pushed = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_MOUSEMOVE:
      if (s->mouseDown) {
        RECT r;
        GetClientRect(hwnd, &r);
        // Coordinates are signed 16-bit client values. pushed follows the pointer, so dragging out
        // pops the button up and dragging back presses it again.
        bool inside = PtInRect(&r, POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))});
        if (inside != s->pushed) InvalidateRect(hwnd, nullptr, TRUE);
        s->pushed = inside;
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!s->mouseDown) return 0;
      s->mouseDown = false;
      bool wasPushed = s->pushed;
      s->pushed = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      InvalidateRect(hwnd, nullptr, TRUE);
      RECT r;
      GetClientRect(hwnd, &r);
      // A click counts only when the pointer is released inside the button and the button was
      // still pushed at that moment.
      if (wasPushed && PtInRect(&r, POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))}))
        Click(hwnd);
      return 0;
    }
    case WM_KEYDOWN:
      if (wp != VK_SPACE) return DefWindowProcA(hwnd, msg, wp, lp);  // F1 asks for help
      // Auto-repeated key-down messages while Space is held change nothing once keyDown is set.
      if (!s->keyDown) {
        s->keyDown = true;
        s->pushed = true;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_KEYUP:
      if (wp == VK_SPACE && s->keyDown) {
        s->keyDown = false;
        s->pushed = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        Click(hwnd);
      }
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (Find(hwnd)->style & BS_NOTIFY) Notify(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      // Losing focus during a Space press cancels it without a click; a mouse press is left to the
      // capture handling.
      if (s->keyDown) {
        s->keyDown = false;
        s->pushed = false;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      if (Find(hwnd)->style & BS_NOTIFY) Notify(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_CAPTURECHANGED:
      // When another window takes the capture, the press is dropped without BN_CLICKED.
      if (s->mouseDown && reinterpret_cast<HWND>(lp) != hwnd) {
        s->mouseDown = false;
        s->pushed = false;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ERASEBKGND:
      // Nothing is erased here; Paint fills the background itself through the parent's brush.
      return 1;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace
}  // namespace qvui
