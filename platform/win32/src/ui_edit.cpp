// The predefined "EDIT" class: single-line edits (ES_AUTOHSCROLL) and the multi-line,
// right-aligned field; typing at the selection, Backspace, Delete, the arrows, Home and
// End (Shift extends the selection), the mouse, the text limit, and EN_UPDATE,
// EN_CHANGE, EN_MAXTEXT, EN_SETFOCUS and EN_KILLFOCUS in Windows' order.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "ui_internal.h"

namespace qvui {

TextSelection SelectionOfSetSel(WPARAM wp, LPARAM lp, size_t length, size_t caret) {
  // A start of -1 keeps the caret and drops the selection. Any other negative number means the end
  // of the text, and too large a number is clamped. With a length of 5, (0, -1) gives (0, 5) and
  // (2, 99) gives (2, 5). The first value is the anchor, so (5, 0) leaves the caret at 0.
  const auto start = static_cast<int32_t>(wp), end = static_cast<int32_t>(lp);
  if (start == -1) return {caret, caret};
  return {start < 0 ? length : std::min(static_cast<size_t>(start), length),
          end < 0 ? length : std::min(static_cast<size_t>(end), length)};
}

LRESULT AnswerGetSel(size_t start, size_t end, WPARAM wp, LPARAM lp) {
  const auto first = static_cast<DWORD>(start), last = static_cast<DWORD>(end);
  // The full positions are written through the given pointers, but the return value packs only 16
  // bits each and is -1 when either position exceeds 0xFFFF.
  if (wp != 0) *reinterpret_cast<DWORD*>(wp) = first;
  if (lp != 0) *reinterpret_cast<DWORD*>(lp) = last;
  return (first > 0xFFFF || last > 0xFFFF) ? -1 : MAKELONG(first, last);
}

namespace {

constexpr size_t kNoLimit = 0x7FFFFFFE;  // EM_LIMITTEXT 0, as on Windows NT
constexpr int kInset = 1;                // the text starts one pixel inside the client area

// Held per control. The selection is the range between the anchor and the caret in either order; a
// null font means the system font.
struct EditState : ControlState {
  size_t anchor = 0;  // the selection runs from the anchor to the caret
  size_t caret = 0;
  size_t limit = kNoLimit;
  HFONT font = nullptr;
  bool focused = false;
  // Set by every change through ReplaceSelection, including EM_REPLACESEL; cleared by WM_SETTEXT
  // and by EM_SETMODIFY with 0.
  bool modified = false;
  bool mouseDown = false;
  int scroll = 0;  // pixels of text scrolled out on the left (ES_AUTOHSCROLL)
};

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

const SystemClass theEditClass({"EDIT", CS_DBLCLKS | CS_PARENTDC, EditProc, 0, 32513, 0});

EditState* StateOf(HWND hwnd) { return ControlStateOf<EditState>(hwnd); }

void Notify(HWND hwnd, WORD code) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->parent == nullptr) return;
  // Sent to the parent with the control ID, so the parent runs before the edit goes on. A control
  // without a parent sends nothing.
  SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(hwnd));
}

size_t SelStart(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t SelEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

HFONT FontOf(const EditState& s) {
  return s.font != nullptr ? s.font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

int TextWidth(const EditState& s, std::string_view text) { return qvgdi::TextExtent(FontOf(s), text).cx; }

// Keeps the caret inside the visible part of a single-line edit.
void ScrollToCaret(HWND hwnd, EditState& s) {
  Window* w = Find(hwnd);
  // Multi-line edits and edits without ES_AUTOHSCROLL never scroll.
  if (w == nullptr || (w->style & ES_MULTILINE) || (w->style & ES_AUTOHSCROLL) == 0) {
    s.scroll = 0;
    return;
  }
  RECT client = ClientRectOf(*w);
  int visible = std::max<int>(client.right - 2 * kInset, 1);
  int caretX = TextWidth(s, std::string_view(w->text).substr(0, s.caret));
  // Scrolls just far enough to show the caret: with 100 visible pixels, a caret at x = 130 and
  // scroll 0, the scroll becomes 30.
  if (caretX < s.scroll) s.scroll = caretX;
  if (caretX > s.scroll + visible) s.scroll = caretX - visible;
}

void SetSelection(HWND hwnd, EditState& s, size_t anchor, size_t caret) {
  Window* w = Find(hwnd);
  size_t length = w != nullptr ? w->text.size() : 0;
  // Positions past the end are clamped to the text length.
  s.anchor = std::min(anchor, length);
  s.caret = std::min(caret, length);
  ScrollToCaret(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Replaces the selection by `text`; with `user` the limit holds and EN_MAXTEXT tells a
// refusal. Answers whether the text changed. EN_UPDATE and EN_CHANGE follow a change.
bool ReplaceSelection(HWND hwnd, std::string_view text, bool user) {
  Window* w = Find(hwnd);
  EditState* s = StateOf(hwnd);
  if (w == nullptr || s == nullptr) return false;
  size_t start = SelStart(*s), end = SelEnd(*s);
  size_t kept = w->text.size() - (end - start);
  // The limit applies to the text that remains after the selection is removed. With a limit of 10,
  // 8 characters of text, 2 of them selected, and 5 typed: kept is 6, so only 4 fit, and
  // EN_MAXTEXT goes out before the change. Backspace and Delete pass user as false and bypass this
  // check.
  if (user && kept + text.size() > s->limit) {
    size_t room = s->limit > kept ? s->limit - kept : 0;
    text = text.substr(0, room);
    Notify(hwnd, EN_MAXTEXT);
    // The parent may destroy or change the control while handling EN_MAXTEXT, so both are looked
    // up again.
    if ((w = Find(hwnd)) == nullptr || (s = StateOf(hwnd)) == nullptr) return false;
    if (text.empty()) return false;
  }
  // An empty selection with nothing to insert is no change, and sends no notifications.
  if (start == end && text.empty()) return false;
  w->text.replace(start, end - start, text);
  s->anchor = s->caret = start + text.size();
  s->modified = true;
  ScrollToCaret(hwnd, *s);
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, EN_UPDATE);
  Notify(hwnd, EN_CHANGE);
  return true;
}

// The position in the text nearest to client x.
size_t PositionAt(HWND hwnd, const EditState& s, int x) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  RECT client = ClientRectOf(*w);
  int origin = kInset - s.scroll;
  // Right-aligned text ends one inset from the right edge, so its origin moves with the text
  // width.
  if (w->style & ES_RIGHT) origin = client.right - kInset - TextWidth(s, w->text);
  size_t best = 0;
  int bestDistance = std::abs(x - origin);
  // Measures every prefix and keeps the closest; on a tie the earlier position stays.
  for (size_t i = 1; i <= w->text.size(); ++i) {
    int distance = std::abs(x - (origin + TextWidth(s, std::string_view(w->text).substr(0, i))));
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  Window* w = Find(hwnd);
  EditState* s = StateOf(hwnd);
  if (w == nullptr || s == nullptr) {
    EndPaint(hwnd, &ps);
    return;
  }
  RECT r;
  GetClientRect(hwnd, &r);
  HGDIOBJ oldFont = SelectObject(hdc, FontOf(*s));
  bool disabled = (w->style & WS_DISABLED) != 0;
  HBRUSH brush = nullptr;
  if (w->parent != nullptr)
    brush = reinterpret_cast<HBRUSH>(SendMessageA(w->parent, disabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                  reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
  if ((w = Find(hwnd)) == nullptr) return;
  if (brush != nullptr) FillRect(hdc, &r, brush);
  if (disabled) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(hdc, TRANSPARENT);
  // The text is drawn transparently first. The selection is then drawn again over it, opaque in
  // highlight colours, and only while the control has the focus.
  int x = (w->style & ES_RIGHT) ? r.right - kInset - TextWidth(*s, w->text) : kInset - s->scroll;
  if (!w->text.empty()) TextOutA(hdc, x, kInset, w->text.data(), static_cast<int>(w->text.size()));
  size_t start = SelStart(*s), end = SelEnd(*s);
  if (s->focused && start < end) {
    // The selected part again, in the highlight colours.
    std::string_view text(w->text);
    int from = x + TextWidth(*s, text.substr(0, start));
    int to = x + TextWidth(*s, text.substr(0, end));
    RECT band{from, kInset, to, kInset + qvgdi::FontMetrics(FontOf(*s)).tmHeight};
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
    std::string part(text.substr(start, end - start));
    ExtTextOutA(hdc, from, kInset, ETO_OPAQUE, &band, part.data(), static_cast<UINT>(part.size()), nullptr);
  }
  SelectObject(hdc, oldFont);
  EndPaint(hwnd, &ps);
}

LRESULT KeyDown(HWND hwnd, EditState& s, WPARAM key, LPARAM lp) {
  Window* w = Find(hwnd);
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  size_t length = w->text.size();
  // With Shift the anchor stays, so the selection grows or shrinks; without it both ends move to
  // the caret.
  auto moveTo = [&](size_t caret) { SetSelection(hwnd, s, shift ? s.anchor : caret, caret); };
  switch (key) {
    case VK_LEFT:
    case VK_UP:
      // Without Shift, an existing selection collapses to its start for Left and Up, and to its
      // end for Right and Down.
      if (!shift && s.anchor != s.caret)
        moveTo(SelStart(s));
      else
        moveTo(s.caret > 0 ? s.caret - 1 : 0);
      return 0;
    case VK_RIGHT:
    case VK_DOWN:
      if (!shift && s.anchor != s.caret)
        moveTo(SelEnd(s));
      else
        moveTo(std::min(s.caret + 1, length));
      return 0;
    case VK_HOME:
      moveTo(0);
      return 0;
    case VK_END:
      moveTo(length);
      return 0;
    case VK_DELETE:
      if (w->style & ES_READONLY) return 0;
      if (s.anchor == s.caret) {
        if (s.caret >= length) return 0;
        // Delete with no selection widens it by one character after the caret; at the end of the
        // text it does nothing.
        s.anchor = s.caret + 1;
      }
      ReplaceSelection(hwnd, "", false);
      return 0;
    default:
      return DefWindowProcA(hwnd, WM_KEYDOWN, key, lp);  // F1 asks for help
  }
}

void Char(HWND hwnd, EditState& s, char c) {
  Window* w = Find(hwnd);
  if (w->style & ES_READONLY) return;
  if (c == '\b') {
    if (s.anchor == s.caret) {
      if (s.caret == 0) return;
      // Backspace with no selection widens it by one character before the caret; at the start of
      // the text it does nothing.
      s.anchor = s.caret - 1;
    }
    ReplaceSelection(hwnd, "", false);
    return;
  }
  // Enter inserts CR LF only in a multi-line ES_WANTRETURN edit; otherwise it is dropped with the
  // other control characters.
  if (c == '\r' && (w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN)) {
    ReplaceSelection(hwnd, "\r\n", true);
    return;
  }
  if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return;  // other control characters
  if ((w->style & ES_NUMBER) && (c < '0' || c > '9')) return;
  char typed = c;
  if (w->style & ES_UPPERCASE) typed = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Applied after ES_UPPERCASE, so a control with both styles gets lower case.
  if (w->style & ES_LOWERCASE) typed = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ReplaceSelection(hwnd, std::string_view(&typed, 1), true);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  EditState* s = StateOf(hwnd);
  Window* w = Find(hwnd);
  if (s == nullptr || w == nullptr) return 0;
  switch (msg) {
    case WM_CREATE:
      s->anchor = s->caret = 0;
      return 0;
    case WM_GETDLGCODE: {
      // Every edit asks for characters and arrows, so IsDialogMessageA leaves typing and arrows to
      // it. DLGC_HASSETSEL makes FocusControl select all its text.
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (w->style & ES_MULTILINE) {
        // A multi-line edit wants every key but Tab, Esc and (without ES_WANTRETURN) Enter.
        code |= DLGC_WANTALLKEYS;
        auto* m = reinterpret_cast<const MSG*>(lp);
        if (m != nullptr && m->message == WM_KEYDOWN &&
            (m->wParam == VK_TAB || m->wParam == VK_ESCAPE ||
             (m->wParam == VK_RETURN && (w->style & ES_WANTRETURN) == 0)))
          code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
      }
      return code;
    }
    case WM_SETTEXT: {
      // New text replaces the old without the limit, resets the selection, scroll and modified
      // flag, and still sends EN_UPDATE and EN_CHANGE.
      w->text = TextOf(reinterpret_cast<LPCSTR>(lp));
      s->anchor = s->caret = 0;
      s->scroll = 0;
      s->modified = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_UPDATE);
      Notify(hwnd, EN_CHANGE);
      return TRUE;
    }
    case EM_GETSEL:
      return AnswerGetSel(SelStart(*s), SelEnd(*s), wp, lp);
    case EM_SETSEL: {
      const TextSelection selection = SelectionOfSetSel(wp, lp, w->text.size(), s->caret);
      SetSelection(hwnd, *s, selection.anchor, selection.caret);
      return 0;
    }
    case EM_REPLACESEL:
      ReplaceSelection(hwnd, TextOf(reinterpret_cast<LPCSTR>(lp)), true);
      return 0;
    case EM_LIMITTEXT:
      // A limit applies only to later typing; text already longer than the limit is kept.
      s->limit = wp == 0 ? kNoLimit : static_cast<size_t>(wp);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(s->limit);
    case EM_GETMODIFY:
      return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      s->modified = wp != 0;
      return 0;
    case WM_KEYDOWN:
      return KeyDown(hwnd, *s, wp, lp);
    case WM_CHAR:
      Char(hwnd, *s, static_cast<char>(wp));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // Taking the focus sends EN_SETFOCUS to the parent, which may destroy the control, so its
      // state is looked up again.
      if ((s = StateOf(hwnd)) == nullptr) return 0;
      size_t at = PositionAt(hwnd, *s, static_cast<SHORT>(LOWORD(lp)));
      bool shift = (wp & MK_SHIFT) != 0;
      // Shift-click extends from the old anchor. The capture lets WM_MOUSEMOVE go on moving the
      // caret while dragging; a double-click acts like a single click.
      SetSelection(hwnd, *s, shift ? s->anchor : at, at);
      s->mouseDown = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->mouseDown) SetSelection(hwnd, *s, s->anchor, PositionAt(hwnd, *s, static_cast<SHORT>(LOWORD(lp))));
      return 0;
    case WM_LBUTTONUP:
      if (s->mouseDown) {
        s->mouseDown = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken by another window ends the drag.
      if (reinterpret_cast<HWND>(lp) != hwnd) s->mouseDown = false;
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_SETFONT:
      // The font is only stored, not owned; a nonzero lp asks for a redraw.
      s->font = reinterpret_cast<HFONT>(wp);
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint fills the background
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace
}  // namespace qvui
