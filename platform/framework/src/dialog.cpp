// CDialog: modal dialogs from resource templates routed through the framework's window
// procedure; data exchange with its parse-error messages.
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <limits>

#include "framework/dialog.h"
#include "framework_internal.h"

namespace {

// The dialog procedure of every framework dialog: WM_INITDIALOG goes to OnInitDialog;
// everything else reaches the object through the framework's window procedure first.
INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  // Only WM_INITDIALOG is handled here; FALSE for every other message tells the dialog manager to
  // do its default processing. When no CDialog is mapped to the handle, TRUE lets the dialog
  // manager give the default control the focus.
  if (msg != WM_INITDIALOG) return FALSE;
  auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
  return dialog != nullptr ? dialog->OnInitDialog() : TRUE;
}

// Only spaces and tabs are stripped, from both ends. The result is a view into the caller's
// string, so that string must outlive it. For example, "\t 42 " gives "42", and text made only of
// blanks gives an empty view.
std::string_view Trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  return std::string_view(text).substr(first, last - first);
}

// Drops a leading '+' (from_chars takes only '-'); a sign after it makes the text invalid.
std::string_view Unsigned(std::string_view s) {
  // For example, "+7" gives "7" and "-7" is returned unchanged. "++7" and "+-7" give an empty
  // view, which both parsers reject.
  if (s.empty() || s[0] != '+') return s;
  s.remove_prefix(1);
  return !s.empty() && (s[0] == '+' || s[0] == '-') ? std::string_view() : s;
}

// A whole integer, blanks around it allowed.
bool ParseInteger(const std::string& text, long long min, long long max, long long* out) {
  // Trimming comes before the sign is dropped, so "  +5 " parses as 5. In " + 5", the blank left
  // between sign and digit makes from_chars fail, because it skips no whitespace.
  std::string_view s = Unsigned(Trimmed(text));
  if (s.empty()) return false;
  long long value = 0;
  // from_chars reports out-of-range beyond long long, and end must reach the view's end, so
  // "12abc" fails. The min/max check then narrows the value to the target type: for int,
  // "3000000000" fails.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || value < min || value > max) return false;
  *out = value;
  return true;
}

// A finite number in the "C" locale, blanks around it allowed.
bool ParseReal(const std::string& text, double* out) {
  std::string_view s = Unsigned(Trimmed(text));
  if (s.empty()) return false;
  double value = 0;
  // The general format accepts fixed and scientific forms such as "1.5e3", but no hex form and no
  // locale separators. from_chars accepts "inf" and "nan", so isfinite is what rejects them;
  // overflowing text such as "1e400" fails through ec.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

std::string ControlText(HWND control) {
  // The buffer holds the reported length plus room for the terminator that GetWindowTextA writes.
  // It is then cut to the count actually copied, or to 0 on failure, so an empty control yields
  // "".
  std::string text(static_cast<size_t>(::GetWindowTextLengthA(control)) + 1, '\0');
  int n = ::GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  return text;
}

template <typename T>
std::string Format(T value, int precision = 0) {
  // Integers ignore precision. Reals use the general format with that many significant digits, so
  // 0.1 at 15 digits prints "0.1" and 1e20 prints "1e+20".
  char buffer[64];
  std::to_chars_result r;
  if constexpr (std::is_floating_point_v<T>)
    r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  else
    r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

[[noreturn]] void ParseFailure(CDataExchange* dx, const char* text, UINT prompt) {
  // The help context is HID_BASE_PROMPT plus the prompt id, so each kind of parse message gets its
  // own help context.
  AfxMessageBox(text, MB_ICONEXCLAMATION, static_cast<UINT>(HID_BASE_PROMPT + prompt));
  // Fail ends by throwing a CUserException, which UpdateData catches; nothing after this call
  // runs.
  dx->Fail();
}

template <typename T>
void ExchangeInteger(CDataExchange* dx, int id, T& value, long long min, long long max, const char* failText,
                     UINT prompt) {
  // A missing control makes the exchange do nothing in either direction, and value is left as it
  // was. PrepareEditCtrl also records the control, so a later failure puts the focus on it.
  HWND control = dx->PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (!dx->m_bSaveAndValidate) {
    ::SetWindowTextA(control, Format(value).c_str());
    return;
  }
  long long parsed = 0;
  // A failed parse throws, so value is assigned only after a successful parse. The cast cannot
  // change the number, because min and max are the target type's own limits; for UINT, "-1" is
  // rejected rather than wrapped.
  if (!ParseInteger(ControlText(control), min, max, &parsed)) ParseFailure(dx, failText, prompt);
  value = static_cast<T>(parsed);
}

constexpr const char* kEnterInteger = "Please enter an integer.";
constexpr const char* kEnterPositive = "Please enter a positive integer.";
constexpr const char* kEnterNumber = "Please enter a number.";

// A double or float in the "C" locale: written with `digits` significant digits, read back
// only when the whole text is a finite number within the type's range.
template <typename Real>
void ExchangeReal(CDataExchange* dx, int id, Real& value, int digits) {
  HWND control = dx->PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (!dx->m_bSaveAndValidate) {
    ::SetWindowTextA(control, Format(value, digits).c_str());
    return;
  }
  // Text is parsed as a double even for a float, and the magnitude check then applies the target
  // type's range. For example, "1e39" is a valid double but exceeds FLT_MAX, so it fails for a
  // float.
  double parsed = 0;
  if (!ParseReal(ControlText(control), &parsed) || std::fabs(parsed) > std::numeric_limits<Real>::max())
    ParseFailure(dx, kEnterNumber, AFX_IDP_PARSE_REAL);
  // For a float, the cast rounds to the nearest float, and a magnitude too small for a float can
  // become zero.
  value = static_cast<Real>(parsed);
}

}  // namespace

// ---- CDialog ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCE(templateId)), m_nIDHelp(templateId), m_pParentWnd(parent) {}

// An integer resource id is kept as the pointer value itself. A string name is copied into
// m_templateName, and m_lpszTemplateName points into that copy, so the caller's string need not
// outlive the constructor call.
CDialog::CDialog(LPCSTR templateName, CWnd* parent) : m_pParentWnd(parent) {
  if (IS_INTRESOURCE(templateName)) {
    m_lpszTemplateName = templateName;
  } else {
    m_templateName = templateName;
    m_lpszTemplateName = m_templateName.c_str();
  }
}

CDialog::~CDialog() {
  // A modal dialog's window is gone when DoModal returns; a dialog object destroyed
  // while its window exists ends it.
  if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
}

INT_PTR CDialog::DoModal() {
  HINSTANCE instance = AfxGetResourceHandle();
  // The template is looked up first, so a missing resource returns -1 before any hook is set or
  // window made.
  if (::FindResourceA(instance, m_lpszTemplateName, RT_DIALOG) == nullptr) return -1;
  HWND parent = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
  // The hook and unhook bracket DialogBoxParamA, which runs the whole modal loop. AfxDlgProc
  // depends on FromHandlePermanent finding this object by the time WM_INITDIALOG arrives.
  AfxHookWindowCreate(this);
  INT_PTR result = ::DialogBoxParamA(instance, m_lpszTemplateName, parent, &AfxDlgProc, 0);
  AfxUnhookWindowCreate();
  // The window is already destroyed when DialogBoxParamA returns, so a handle still recorded is
  // only detached. This keeps the destructor from calling DestroyWindow on a dead handle.
  if (m_hWnd != nullptr) Detach();
  return result;
}

BOOL CDialog::ExecuteDlgInit(LPCSTR templateName) {
  HINSTANCE instance = AfxGetResourceHandle();
  HRSRC found = ::FindResourceA(instance, templateName, RT_DLGINIT);
  // A template with no RT_DLGINIT resource is a success, so OnInitDialog goes on.
  if (found == nullptr) return TRUE;  // nothing to send
  auto* data = static_cast<const unsigned char*>(::LockResource(::LoadResource(instance, found)));
  size_t size = ::SizeofResource(instance, found);
  if (data == nullptr) return FALSE;
  // Records of {16-bit control id, 16-bit message, 32-bit length, bytes}, little-endian,
  // ended by an id of 0. The message 0x403 (as resource editors write it) adds an item
  // to a combo box.
  constexpr UINT kOldComboAddString = 0x0403;
  size_t at = 0;
  auto word = [&](size_t i) { return static_cast<uint32_t>(data[i] | (data[i + 1] << 8)); };
  for (;;) {
    // Each read is checked against size before word touches the bytes: 2 bytes for the id, then
    // the full 8-byte header. A record cut short makes the whole call fail.
    if (at + 2 > size) return FALSE;
    uint32_t id = word(at);
    if (id == 0) return TRUE;
    if (at + 8 > size) return FALSE;
    uint32_t message = word(at + 2);
    // The 32-bit length joins the low and high words; for example, bytes 05 00 00 00 give 5.
    uint32_t length = word(at + 4) | (word(at + 6) << 16);
    at += 8;
    // The test is written as size - at rather than at + length, so a huge length cannot wrap
    // around. The check at + 8 <= size above keeps the subtraction from underflowing.
    if (length > size - at) return FALSE;
    std::string text(reinterpret_cast<const char*>(data + at), length);
    // The text stops at its first NUL. find returns npos when there is none, and min then keeps
    // the whole length.
    text.resize(std::min(text.size(), text.find('\0')));
    at += length;
    // Records carrying any other message are stepped over without being sent.
    if (message == kOldComboAddString || message == CB_ADDSTRING)
      ::SendDlgItemMessageA(m_hWnd, static_cast<int>(id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

BOOL CDialog::OnInitDialog() {
  // Combo-box items are added before UpdateData(FALSE), so DDX_CBIndex can select one of them.
  // Either failure ends the dialog, and DoModal returns -1.
  if (!ExecuteDlgInit(m_lpszTemplateName)) {
    EndDialog(-1);
    return FALSE;
  }
  if (!UpdateData(FALSE)) {
    EndDialog(-1);
    return FALSE;
  }
  return TRUE;
}

void CDialog::OnOK() {
  // When validation fails, the dialog stays open, with focus on the control that Fail picked.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (CException* e) {
    // Only a CUserException is swallowed, since ParseFailure has already shown its message. Any
    // other exception is rethrown as the same pointer, still undeleted.
    if (dynamic_cast<CUserException*>(e) == nullptr) throw;
    e->Delete();  // the user was told already
    return FALSE;
  }
  return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  // WM_NEXTDLGCTL with TRUE treats wParam as a control handle. The dialog manager then also
  // updates the default button and selects an edit control's text.
  if (control != nullptr) ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

// ---- data exchange -------------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
  HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  if (control == nullptr) return nullptr;
  // Only a control that exists replaces the last-prepared record; an unknown id leaves the
  // previous record in place.
  m_hWndLastControl = control;
  m_bEditLastControl = FALSE;
  return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND control = PrepareCtrl(id);
  if (control != nullptr) m_bEditLastControl = TRUE;
  return control;
}

void CDataExchange::Fail() {
  // The dialog manager gives an edit control the focus with its whole text selected.
  if (m_hWndLastControl != nullptr)
    ::SendMessageA(m_pDlgWnd->m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hWndLastControl), TRUE);
  ThrowUserException();
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  ExchangeInteger(dx, id, value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), kEnterInteger,
                  AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  // The range is 0 to UINT_MAX, so "-1" fails instead of wrapping, while "0" is accepted.
  ExchangeInteger(dx, id, value, 0, std::numeric_limits<UINT>::max(), kEnterPositive, AFX_IDP_PARSE_UINT);
}

void DDX_Text(CDataExchange* dx, int id, long& value) {
  ExchangeInteger(dx, id, value, std::numeric_limits<long>::min(), std::numeric_limits<long>::max(), kEnterInteger,
                  AFX_IDP_PARSE_INT);
}

// DBL_DIG is 15 significant digits, so 0.1 shows as "0.1". A value that needs more digits to
// round-trip is rounded when it is written.
void DDX_Text(CDataExchange* dx, int id, double& value) { ExchangeReal(dx, id, value, DBL_DIG); }

void DDX_Text(CDataExchange* dx, int id, float& value) { ExchangeReal(dx, id, value, FLT_DIG); }

// Text is taken exactly as typed, with no trimming or checks, so this exchange never fails.
void DDX_Text(CDataExchange* dx, int id, std::string& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (dx->m_bSaveAndValidate)
    value = ControlText(control);
  else
    ::SetWindowTextA(control, value.c_str());
}

// The check state is read straight from BM_GETCHECK, so a three-state box can store
// BST_INDETERMINATE as well as 0 or 1.
void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (control == nullptr) return;
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
  else
    ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// CB_GETCURSEL yields CB_ERR (-1) when nothing is selected, and writing -1 clears the selection.
void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (control == nullptr) return;
  if (dx->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessageA(control, CB_GETCURSEL, 0, 0));
  else
    ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// id names the first button of a group. The walk covers later siblings up to the next window with
// WS_GROUP. Only radio buttons are counted: for A, a static, B and C, the indexes are A=0, B=1,
// C=2.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (control == nullptr) return;
  // Saving starts from -1, so a group with nothing checked stores -1. If several buttons are
  // checked, the last one wins.
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND h = control; h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h != control && (::GetWindowLongA(h, GWL_STYLE) & WS_GROUP)) break;
    if ((::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) == 0) continue;
    if (dx->m_bSaveAndValidate) {
      // Any state other than unchecked, including indeterminate, counts as checked. When loading,
      // a value matching no index unchecks every button.
      if (::SendMessageA(h, BM_GETCHECK, 0, 0) != BST_UNCHECKED) value = index;
    } else {
      ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}
