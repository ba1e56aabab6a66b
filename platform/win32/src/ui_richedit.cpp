// The rich edit control ("RICHEDIT"): text streamed in with EM_STREAMIN (plain text, or
// RTF read down to its text), readable with WM_GETTEXT; the selection (EM_SETSEL,
// EM_GETSEL) and the focus, so that the dialog manager's select-all on Tab reaches it.
// Formatting is read past, not kept; the text is shown with the control's font.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "ui_internal.h"
#include "win_commctrl.h"

namespace qvui {
namespace {

constexpr LONG kStreamBlock = 4096;

struct RichEditState : ControlState {
  size_t anchor = 0;
  size_t caret = 0;
  HFONT font = nullptr;
};

LRESULT CALLBACK RichEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

const SystemClass theRichEditClass({RICHEDIT_CLASS10A, CS_DBLCLKS, RichEditProc, 0, 32513, 0});

RichEditState* StateOf(HWND hwnd) { return ControlStateOf<RichEditState>(hwnd); }

// Groups whose text is not part of the document: tables, document information, pictures,
// fields' instructions and every group marked \*.
bool IsSkippedDestination(const std::string& word) {
  static const char* const kSkipped[] = {"fonttbl", "colortbl", "stylesheet", "info",      "pict",
                                         "header",  "footer",   "headerl",    "headerr",   "footerl",
                                         "footerr", "fldinst",  "object",     "listtable", "listoverridetable",
                                         "revtbl",  "filetbl",  "xe",         "tc"};
  for (const char* s : kSkipped)
    if (word == s) return true;
  return false;
}

// Windows-1252 bytes of the symbol control words.
char SymbolOf(const std::string& word) {
  static const struct {
    const char* word;
    unsigned char byte;
  } kSymbols[] = {{"tab", '\t'},    {"emdash", 0x97},    {"endash", 0x96},    {"lquote", 0x91},
                  {"rquote", 0x92}, {"ldblquote", 0x93}, {"rdblquote", 0x94}, {"bullet", 0x95}};
  for (const auto& s : kSymbols)
    if (word == s.word) return static_cast<char>(s.byte);
  return '\0';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The text of an RTF document: control words read past, groups of other destinations
// skipped, paragraphs and line breaks as CR LF, \'hh as the byte, \uN as its fallback.
std::string TextOfRtf(const std::string& rtf) {
  std::string text;
  struct Group {
    bool skip;
    int unicodeSkip;
  };
  std::vector<Group> groups{{false, 1}};
  int pendingSkip = 0;  // fallback characters still to drop after \uN
  auto emit = [&](char c) {
    if (groups.back().skip) return;
    if (pendingSkip > 0) {
      --pendingSkip;
      return;
    }
    text.push_back(c);
  };
  size_t i = 0;
  bool groupStart = false;  // just after '{': a \* or destination word decides the group
  while (i < rtf.size()) {
    char c = rtf[i];
    if (c == '{') {
      groups.push_back(groups.back());
      groupStart = true;
      ++i;
      continue;
    }
    if (c == '}') {
      if (groups.size() > 1) groups.pop_back();
      groupStart = false;
      pendingSkip = 0;
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      emit(c);
      groupStart = false;
      ++i;
      continue;
    }
    // A control symbol or a control word.
    if (i + 1 >= rtf.size()) break;
    char next = rtf[i + 1];
    if (next == '*') {
      if (groupStart) groups.back().skip = true;
      i += 2;
      continue;
    }
    if (next == '\'') {
      int high = i + 2 < rtf.size() ? HexDigit(rtf[i + 2]) : -1;
      int low = i + 3 < rtf.size() ? HexDigit(rtf[i + 3]) : -1;
      if (high >= 0 && low >= 0) emit(static_cast<char>(high * 16 + low));
      i += 4;
      groupStart = false;
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(next))) {
      switch (next) {
        case '~':
          emit(static_cast<char>(0xA0));
          break;
        case '_':
          emit('-');
          break;
        case '\r':
        case '\n':
          emit('\r');
          emit('\n');
          break;
        case '-':
          break;  // an optional hyphen
        default:
          emit(next);  // \\, \{, \} and any other symbol stand for themselves
          break;
      }
      i += 2;
      groupStart = false;
      continue;
    }
    size_t start = i + 1, end = start;
    while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
    std::string word = rtf.substr(start, end - start);
    bool hasParameter = false;
    long parameter = 0;
    size_t p = end;
    if (p < rtf.size() && (rtf[p] == '-' || std::isdigit(static_cast<unsigned char>(rtf[p])))) {
      size_t digits = p + (rtf[p] == '-' ? 1 : 0);
      size_t q = digits;
      while (q < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[q])) && q - digits < 10) ++q;
      if (q > digits) {
        hasParameter = true;
        parameter = std::strtol(rtf.substr(p, q - p).c_str(), nullptr, 10);
        p = q;
      }
    }
    if (p < rtf.size() && rtf[p] == ' ') ++p;  // the delimiting blank belongs to the word
    i = p;
    if (groupStart && IsSkippedDestination(word)) groups.back().skip = true;
    groupStart = false;
    if (word == "par" || word == "line") {
      emit('\r');
      emit('\n');
    } else if (word == "uc" && hasParameter) {
      groups.back().unicodeSkip = static_cast<int>(std::max(0L, parameter));
    } else if (word == "u" && hasParameter) {
      emit('?');  // no Windows-1252 byte is looked up for a Unicode character
      pendingSkip = groups.back().unicodeSkip;
    } else if (char symbol = SymbolOf(word)) {
      emit(symbol);
    }
  }
  return text;
}

bool IsRtf(const std::string& bytes) { return bytes.rfind("{\\rtf", 0) == 0; }

LRESULT StreamIn(HWND hwnd, RichEditState& s, WPARAM format, EDITSTREAM* stream) {
  if (stream == nullptr || stream->pfnCallback == nullptr || (format & (SF_TEXT | SF_RTF)) == 0) return 0;
  if (format & SFF_SELECTION) return 0;  // replacing only the selection is not offered
  std::string bytes;
  stream->dwError = 0;
  std::vector<BYTE> block(static_cast<size_t>(kStreamBlock));
  for (;;) {
    LONG got = 0;
    DWORD answer = stream->pfnCallback(stream->dwCookie, block.data(), kStreamBlock, &got);
    if (answer != 0) {
      stream->dwError = answer;
      break;
    }
    if (got <= 0) break;
    bytes.append(reinterpret_cast<const char*>(block.data()), static_cast<size_t>(std::min(got, kStreamBlock)));
  }
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  // A stream that is no RTF document is taken as text, as the control does.
  w->text = (format & SF_RTF) && IsRtf(bytes) ? TextOfRtf(bytes) : bytes;
  s.anchor = s.caret = 0;
  InvalidateRect(hwnd, nullptr, TRUE);
  return static_cast<LRESULT>(bytes.size());
}

void Paint(HWND hwnd, const RichEditState& s) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  Window* w = Find(hwnd);
  if (w != nullptr) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(hdc, &r, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ old = SelectObject(hdc, s.font != nullptr ? s.font : GetStockObject(SYSTEM_FONT));
    SetBkMode(hdc, TRANSPARENT);
    DrawTextA(hdc, w->text.c_str(), static_cast<int>(w->text.size()), &r, DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(hdc, old);
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK RichEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  RichEditState* s = StateOf(hwnd);
  Window* w = Find(hwnd);
  if (s == nullptr || w == nullptr) return 0;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case WM_SETTEXT:
      w->text = TextOf(reinterpret_cast<LPCSTR>(lp));
      s->anchor = s->caret = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case EM_STREAMIN:
      return StreamIn(hwnd, *s, wp, reinterpret_cast<EDITSTREAM*>(lp));
    case EM_GETSEL:
      return AnswerGetSel(std::min(s->anchor, s->caret), std::max(s->anchor, s->caret), wp, lp);
    case EM_SETSEL: {
      const TextSelection selection = SelectionOfSetSel(wp, lp, w->text.size(), s->caret);
      s->anchor = selection.anchor;
      s->caret = selection.caret;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND:
      return 1;  // the paint fills the background
    case WM_PAINT:
      Paint(hwnd, *s);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace
}  // namespace qvui
