/*
 * Provides single-line edit controls used as plain dialog fields or as the in-place editors of an
 * edit list. The base class sends navigation keys (Tab, Return, Escape, paging, and the up and
 * down arrows) to its parent window, which inside an edit list reaches the list's key handling.
 * The numeric field vets each typed character and each Delete press by building the text the edit
 * would produce and checking it against its digits and decimals. It also converts between that
 * text and a double, with an empty or unreadable text as theMissingValue. The string field stops
 * printable characters at its length limit.
 */
#include "ui/ui_field.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

#include "numerics/missing.h"
#include "ui/ui_list.h"

namespace {

constexpr UINT kVkTab = 9, kVkReturn = 13, kVkEscape = 27, kVkPrior = 33, kVkNext = 34, kVkUp = 38, kVkDown = 40,
               kVkDelete = 46;
constexpr int kBackspace = 8, kDeleteChar = 9;

void Selection(HWND edit, int32_t& start, int32_t& end) {
  DWORD s = 0, e = 0;
  ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = static_cast<int32_t>(s);
  end = static_cast<int32_t>(e);
}

std::string TextOf(HWND window) {
  // Sized with room for the terminator GetWindowTextA writes, then cut to the count it reports
  // copying.
  std::string text(static_cast<size_t>(::GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(::GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Whether the text (a leading '-' aside) has at most `digits` characters before its
// point and at most `decimals` after it.
bool Fits(const std::string& text, int32_t digits, int32_t decimals) {
  // Example: "-12.345" with 2 digits and 3 decimals has begin 1 and the point at 3, so 2 before
  // and 3 after, and it fits; "1.5" with 0 decimals has 1 after and does not fit.
  const size_t begin = !text.empty() && text[0] == '-' ? 1 : 0;
  const size_t point = text.find('.', begin);
  const size_t before = (point == std::string::npos ? text.size() : point) - begin;
  const size_t after = point == std::string::npos ? 0 : text.size() - point - 1;
  return before <= static_cast<size_t>(digits) && after <= static_cast<size_t>(decimals);
}

}  // namespace

// ---- ControlField ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ControlField, Control)
ON_MESSAGE(WM_KEYDOWN, OnKeyDownMessage)
ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCodeMessage)
END_MESSAGE_MAP()

bool ControlField::CreateField(CWnd* parent, const RECT& rect) {
  // No control id is given; the font is taken from the parent.
  if (!CreateEx(0, "Edit", "Edit", 0x50010080, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                parent != nullptr ? parent->m_hWnd : nullptr, nullptr))
    return false;
  if (parent != nullptr) SendMessage(WM_SETFONT, parent->SendMessage(WM_GETFONT), TRUE);
  return true;
}

LRESULT ControlField::OnKeyDownMessage(WPARAM key, LPARAM data) {
  switch (key) {
    case kVkTab:
    case kVkReturn:
    case kVkEscape:
    case kVkPrior:
    case kVkNext:
    case kVkUp:
    case kVkDown:
      ::SendMessageA(::GetParent(m_hWnd), WM_KEYDOWN, key, data);
      return 0;
    default:
      return Default();
  }
}

LRESULT ControlField::OnGetDlgCodeMessage(WPARAM, LPARAM) {
  // Inside the edit list Tab and Enter must reach the field, to be forwarded.
  auto* list = dynamic_cast<ControlList*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
  return list != nullptr && list->IsEditList() ? 0x8D : 0x89;
}

// ---- ControlFieldNumeric ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ControlFieldNumeric, ControlField)
ON_MESSAGE(WM_CHAR, OnCharMessage)
ON_MESSAGE(WM_KEYDOWN, OnNumericKeyDownMessage)
END_MESSAGE_MAP()

bool ControlFieldNumeric::CreateInPlace(CWnd* parent, const RECT& rect, int32_t digits, int32_t decimals,
                                        bool negative, double value) {
  // The format comes before the value so the text limit and the formatting use the new digits and
  // decimals.
  if (!CreateField(parent, rect)) return false;
  SetFormat(digits, decimals, negative);
  SetValue(value);
  return true;
}

bool ControlFieldNumeric::Create(const RECT& rect, CWnd* parent, UINT id, int32_t digits, int32_t decimals,
                                 bool negative) {
  if (!CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", 0x50010006, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, parent != nullptr ? parent->m_hWnd : nullptr,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
    return false;
  SetFormat(digits, decimals, negative);
  return true;
}

bool ControlFieldNumeric::Subclass(CWnd* dialog, UINT id, int32_t digits, int32_t decimals, bool negative) {
  if (!SubclassDlgItem(id, dialog)) return false;
  SetFormat(digits, decimals, negative);
  return true;
}

void ControlFieldNumeric::SetFormat(int32_t digits, int32_t decimals, bool negative) {
  // Digits and decimals are capped at 10. For the limit, 6 digits, 2 decimals and negatives give 6
  // + 2 + 1 for the point + 1 for the sign = 10; 10 and 10 with a sign would give 22, capped at
  // 15.
  m_digits = digits < 10 ? digits : 10;
  m_decimals = decimals < 10 ? decimals : 10;
  m_negative = negative;
  int32_t limit = m_digits + m_decimals + (m_decimals > 0 ? 1 : 0) + (negative ? 1 : 0);
  if (limit > 15) limit = 15;
  SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(limit));
}

CStr ControlFieldNumeric::FormatValue(double value, int32_t digits, int32_t decimals, bool keepZeros) {
  // A missing value shows as an empty field.
  if (IsMissing(value)) return CStr();
  // The width pads the whole text, not only the digits: 3 with 6 digits and 2 decimals formats as
  // "  3.00".
  std::string text = CStr::Format("%*.*f", static_cast<int>(digits), static_cast<int>(decimals), value).c_str();
  // Without keepZeros, trailing zeros after the point go and then a bare point: "  3.00" becomes "
  // 3", and the trim below gives "3".
  if (!keepZeros && text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  // With no digits before the point the leading 0 goes: 0.5 with 2 decimals becomes "0.50", then
  // "0.5", then ".5".
  if (digits == 0 && !text.empty() && text[0] == '0') text.erase(0, 1);
  const size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t");
  return first == std::string::npos ? CStr() : CStr(text.substr(first, last - first + 1).c_str());
}

void ControlFieldNumeric::SetValue(double value, bool keepZeros) {
  ::SetWindowTextA(m_hWnd, FormatValue(value, m_digits, m_decimals, keepZeros));
}

double ControlFieldNumeric::GetValue() const { return ParseValue(TextOf(m_hWnd).c_str()); }

double ControlFieldNumeric::ParseValue(const char* text) {
  const std::string s = text;
  // Leading and trailing spaces and tabs are ignored; an all-blank text reads as missing.
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return theMissingValue;
  const size_t last = s.find_last_not_of(" \t");
  // A sign, a point or a number with text after it reads as no value, as an empty field
  // does, rather than as the part before it ("-" as 0). from_chars reads the "C"
  // locale's numbers whatever the process locale, but takes no leading '+'.
  const char* begin = s.data() + first;
  const char* end = s.data() + last + 1;
  // A leading '+' is skipped unless it stands alone or comes before '-': "+3.5" reads 3.5, while
  // "+-3" keeps its '+', which from_chars does not take, so it reads as missing.
  if (*begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
  if (std::find_if(begin, end, [](char c) { return c >= '0' && c <= '9'; }) == end) return theMissingValue;
  double value = 0;
  const std::from_chars_result read = std::from_chars(begin, end, value);
  // Text left after the number, as in "12abc", reads as missing rather than 12.
  if (read.ec != std::errc() || read.ptr != end) return theMissingValue;
  return value;
}

bool ControlFieldNumeric::AllowsEdit(const char* text, int32_t start, int32_t end, int ch, int32_t digits,
                                     int32_t decimals) {
  const bool digit = ch >= '0' && ch <= '9';
  // Only digits, backspace, delete and the point are vetted; any other character is refused here.
  if (!digit && ch != kBackspace && ch != kDeleteChar && ch != '.') return false;
  const std::string old = text;
  const int32_t length = static_cast<int32_t>(old.size());
  // Start and end are clamped into the text, with end never before start.
  start = start < 0 ? 0 : (start > length ? length : start);
  end = end < start ? start : (end > length ? length : end);
  std::string before = old.substr(0, static_cast<size_t>(start));
  std::string after = old.substr(static_cast<size_t>(end));
  // With nothing selected, backspace removes the character before the caret and delete the one
  // after it; with a selection, both remove only the selection.
  if (start == end) {
    if (ch == kBackspace && !before.empty()) before.pop_back();
    if (ch == kDeleteChar && !after.empty()) after.erase(0, 1);
  }
  // Example: "12.34" with the caret at its end and 2 decimals, typing '5' gives "12.345", which
  // has 3 after the point, so it is refused.
  std::string edited = before;
  if (digit || ch == '.') edited += static_cast<char>(ch);
  edited += after;
  // Only a sign the new text still has is left out of the count: a digit typed over a
  // selected '-' counts.
  return Fits(edited, digits, decimals);
}

bool ControlFieldNumeric::AllowsEdit(int ch) const {
  int32_t start = 0, end = 0;
  // This form vets the character against the field's current text, selection and format.
  Selection(m_hWnd, start, end);
  return AllowsEdit(TextOf(m_hWnd).c_str(), start, end, ch, m_digits, m_decimals);
}

LRESULT ControlFieldNumeric::OnCharMessage(WPARAM ch, LPARAM) {
  int32_t start = 0, end = 0;
  Selection(m_hWnd, start, end);
  // The text outside the selection is what stays once the typed character replaces the selection.
  std::string remaining = TextOf(m_hWnd);
  if (start < end && static_cast<size_t>(end) <= remaining.size())
    remaining.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
  bool accept = false;
  if (ch == '-') {
    // A '-' is taken only when negatives are allowed, no '-' stays outside the selection, and the
    // caret or selection starts at 0.
    accept = m_negative && remaining.find('-') == std::string::npos && start == 0;
  } else if (ch == '.') {
    // The point must leave a text that fits too: ".12" has two decimals.
    accept = m_decimals > 0 && remaining.find('.') == std::string::npos && AllowsEdit('.');
  } else if ((ch >= '0' && ch <= '9') || ch == kBackspace) {
    // Digits and backspace go through AllowsEdit; any other character, control characters
    // included, is refused.
    accept = AllowsEdit(static_cast<int>(ch));
  }
  if (accept) return Default();
  // A typed character the field cannot take is refused audibly, so that no one reads
  // the number it leaves (1.5 typed into a whole-number field shows 15) as the one typed.
  if (ch >= ' ') ::MessageBeep(MB_OK);
  return 0;
}

LRESULT ControlFieldNumeric::OnNumericKeyDownMessage(WPARAM key, LPARAM data) {
  // Delete arrives as a key, not as a character, so it is vetted here as kDeleteChar before the
  // base key handling.
  if (key == kVkDelete && !AllowsEdit(kDeleteChar)) return 0;
  return OnKeyDownMessage(key, data);
}

// ---- ControlFieldString ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ControlFieldString, ControlField)
ON_MESSAGE(WM_CHAR, OnCharMessage)
END_MESSAGE_MAP()

bool ControlFieldString::CreateInPlace(CWnd* parent, const RECT& rect, int32_t maxLength, const char* text) {
  if (!CreateField(parent, rect)) return false;
  m_maxLength = maxLength;
  // The limit is also set on the edit, so pasted text is cut to it too.
  SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(maxLength));
  ::SetWindowTextA(m_hWnd, text != nullptr ? text : "");
  return true;
}

bool ControlFieldString::Subclass(CWnd* dialog, UINT id, int32_t maxLength) {
  if (!SubclassDlgItem(id, dialog)) return false;
  m_maxLength = maxLength;
  SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(maxLength));
  return true;
}

LRESULT ControlFieldString::OnCharMessage(WPARAM ch, LPARAM) {
  // At the limit a printable character is dropped unless there is a selection for it to replace;
  // characters below 32, such as backspace, always pass.
  if (ch >= 32 && ::GetWindowTextLengthA(m_hWnd) >= m_maxLength && !HasSelection()) return 0;
  return Default();
}
