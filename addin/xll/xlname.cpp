// Defined names, the hidden-name scheme and the name iterator.
#include "xll/xlname.h"

#include "foundation/stdexception.h"
#include "windows.h"
#include "xll/xlcall_layer.h"
#include "xll/xlref.h"

namespace {

// Excel takes texts of at most 255 characters.
constexpr int32_t kMaxRefText = 255;

}  // namespace

// ---- primitives ----------------------------------------------------------------------------

CStr XlName::GetRefText(bool fullName) const {
  // The sheet part is the full "[Book]Sheet" name by default and the short sheet name otherwise.
  // Quotes inside it are doubled before the whole sheet part is wrapped in single quotes.
  CStr sheet = fullName ? m_sheet.GetFullName() : m_sheet.GetName();
  CStr text = "'" + XlQuoteSheetName(sheet) + "'!" + m_name;
  // The check runs on the finished text, so a long sheet name counts against the 255 characters as
  // much as a long defined name does, and the throw happens before any Excel call.
  if (text.GetLength() > kMaxRefText) XlException::ThrowId(IDS_EXCEL_FAILED, xlerrName);
  return text;
}

bool XlName::Exists() const {
  if (m_name.IsEmpty()) return false;
  // Only a #NAME? answer from GET.NAME counts as absent; any other answer, including other errors,
  // is taken as an existing name.
  XlOper answer = XlCallOper(xlfGetName, XlOper(GetRefText()), XlOper::FromNumber(2));
  return !answer.EqualsError(xlerrName);
}

CStr XlName::GetDefinition() const { return XlCallString(xlfGetName, XlOper(GetRefText())); }

void XlName::GetValue(XlOper& out) const {
  XlCallTo(xlfEvaluate, out, XlOper(GetRefText()));
  XlMakeRef(out);
}

bool XlName::IsReference() const {
  XlOper value;
  GetValue(value);
  return value.IsReference();
}

bool XlName::GetReference(XlOper& out) const {
  GetValue(out);
  return out.IsReference();
}

void XlName::Define(const XlOper& refersTo, bool hidden) const {
  // The guard makes the sheet active for DEFINE.NAME and restores the user's window afterwards.
  // Unused argument slots are passed as null pointers, and the fifth slot carries the hidden flag.
  XlWindowGuard guard(m_sheet, false);
  XlOper name(m_name);
  XlOper hiddenFlag = XlOper::FromBool(hidden);
  XlOper* args[7] = {&name, const_cast<XlOper*>(&refersTo), nullptr, nullptr, &hiddenFlag, nullptr, &XlOper::True};
  XlCallv(xlcDefineName, nullptr, 7, args);
}

void XlName::Delete() const {
  // A missing name is skipped, so Delete makes no Excel call and opens no window for it.
  if (!Exists()) return;
  XlWindowGuard guard(m_sheet, false);
  XlCall(xlcDeleteName, XlOper(m_name));
}

// ---- hidden names ----------------------------------------------------------------------------

XlName::XlName(const XlSheet& sheet, char kind, int32_t index) : m_sheet(sheet) {
  // For example, kind 'D' with index 26 gives "__sm_DR_1a", and index -1 gives "__sm_DR_".
  if (index == -1)
    m_name = CStr::Format("%s%cR_", kHiddenNamePrefix, kind);
  else
    m_name = CStr::Format("%s%cR_%x", kHiddenNamePrefix, kind, static_cast<unsigned>(index));
}

XlName::XlName(const XlNameIterator& iterator) : m_sheet(0u) {
  SetHidden(iterator.GetCurrent().GetSheet(), iterator.GetCurrent().GetName());
}

CStr XlName::WithCharacter(int32_t index, char c) const {
  CStr name = m_name;
  // A name shorter than index + 1 characters comes back unchanged, so a non-hidden name is not
  // altered by the form or kind setters.
  if (name.GetLength() > index) *name.GetWritable(index) = c;
  return name;
}

void XlName::SetHidden(const XlSheet& sheet, const CStr& name) {
  m_sheet = sheet;
  m_name = name;
  // The passed name is assigned first and then has its form letter forced, so "__sm_DV_1a" becomes
  // "__sm_DR_1a".
  m_name = WithCharacter(kHiddenFormIndex, 'R');
}

void XlName::AppendIndex(int32_t index) { m_name += CStr::Format("_%x", static_cast<unsigned>(index)); }

void XlName::WithKind(XlName& out, char kind) const {
  // For example, "__sm_DV_1a" with kind 'T' becomes "__sm_TV_1a" here and then "__sm_TR_1a"
  // through SetHidden.
  XlName copy(m_sheet, WithCharacter(kHiddenKindIndex, kind));
  out.SetHidden(m_sheet, copy.m_name);
}

void XlName::GetValueTwin(XlName& out) const { out = XlName(m_sheet, WithCharacter(kHiddenFormIndex, 'V')); }

XlName XlName::CreateUnique(const XlSheet& sheet, char kind) {
  XlName name;
  // Each attempt draws a new identifier, because MakeHiddenNameId advances its counter. The loop
  // ends at the first identifier taken by neither the 'R' name nor its 'V' twin.
  do {
    name.SetHidden(sheet, MakeHiddenNameId(kind));
  } while (name.ExistsHidden());
  return name;
}

bool XlName::ExistsHidden() const {
  XlName reference(m_sheet, WithCharacter(kHiddenFormIndex, 'R'));
  if (reference.Exists()) return true;
  XlName twin;
  GetValueTwin(twin);
  return twin.Exists();
}

bool XlName::HasValueArray() const {
  XlName twin;
  GetValueTwin(twin);
  XlOper value;
  twin.GetValue(value);
  return value.IsArray();
}

bool XlName::GetValues(XlOper& out, int32_t minCount) const {
  XlName twin;
  GetValueTwin(twin);
  twin.GetValue(out);
  // When this is false, out still holds whatever EVALUATE answered for the twin.
  return out.IsArray() && out.GetColumns() == 1 && out.GetRows() >= minCount;
}

bool XlName::GetValueText(CStr& out) const {
  XlName twin;
  GetValueTwin(twin);
  // When the twin is missing, out is left untouched.
  if (!twin.Exists()) return false;
  out = twin.GetDefinition();
  return true;
}

void XlName::SetValues(const XlOper& value, bool hidden) const {
  XlName twin;
  GetValueTwin(twin);
  // Only the 'V' twin is defined; the 'R' name is neither created nor changed.
  twin.Define(value, hidden);
}

void XlName::SetValueText(const CStr& text, bool hidden) const {
  XlName twin;
  GetValueTwin(twin);
  twin.Define(XlOper(text), hidden);
}

void XlName::DeleteHidden() const {
  XlName reference(m_sheet, WithCharacter(kHiddenFormIndex, 'R'));
  // When the 'R' name is missing, nothing is deleted, even if a 'V' twin exists without it.
  if (!reference.Exists()) return;
  reference.Delete();
  XlName twin;
  GetValueTwin(twin);
  twin.Delete();
}

CStr MakeHiddenNameId(char kind) {
  static uint32_t counter = 0;
  SYSTEMTIME now;
  GetSystemTime(&now);
  // The UTC date and time fields are folded together with shifts and XORs. The static counter,
  // post-incremented, makes two calls within the same millisecond give different values. The
  // result is printed in lower-case hexadecimal, as the name scheme requires.
  uint32_t x = (uint32_t{now.wMonth} << 5) ^ now.wDay ^ now.wMilliseconds;
  x = (x << 5) ^ now.wHour;
  x = (x << 3) ^ now.wYear;
  x = (x << 3) ^ now.wMinute;
  x = (x << 6) ^ now.wSecond;
  x = (x << 7) ^ counter++;
  return CStr::Format("%s%cR_%lx", kHiddenNamePrefix, kind, static_cast<unsigned long>(x));
}

// ---- the iterator ---------------------------------------------------------------------------

XlNameIterator::XlNameIterator(const XlSheet& sheet, const char* pattern, int32_t nameType, bool workbookLevel)
    : m_sheet(sheet) {
  Start(sheet, pattern, nameType, workbookLevel);
}

void XlNameIterator::Start(const XlSheet& sheet, const char* pattern, int32_t nameType, bool workbookLevel) {
  m_sheet = sheet;
  m_current = XlName();
  m_index = 0;
  m_names.Free();
  // The iterator keeps no state from an earlier walk, so one object can be started again for
  // another sheet or pattern.
  m_names.SetNA();  // #N/A until NAMES answers
  CStr document = workbookLevel ? sheet.GetWorkbookName() : sheet.GetFullName();
  XlCallTo(xlfNames, m_names, XlOper(document), XlOper::FromNumber(nameType), XlOper(pattern ? pattern : "*"));
}

// Every element of the NAMES answer is counted, including any that are not strings, so the count
// can exceed the number of names Next yields.
int32_t XlNameIterator::GetCount() const { return m_names.IsArray() ? m_names.GetElementCount() : 0; }

bool XlNameIterator::Next() {
  // m_index moves past skipped non-string elements too, and Reset rewinds the walk over the same
  // stored answer without calling NAMES again.
  while (m_names.IsArray() && m_index < m_names.GetElementCount()) {
    const XLOPER& element = m_names.Element(m_index++);
    if ((element.xltype & kXlTypeMask) != xltypeStr) continue;
    m_current = XlName(m_sheet, XlArrayElement::GetString(&element));
    return true;
  }
  return false;
}

void FindHiddenNames(XlNameIterator& out, const XlSheet& sheet, char kind, int32_t index, bool twin) {
  const char form = twin ? 'V' : 'R';
  // For example, kind 'D' with index 26 gives the pattern "__sm_DR_1a_*", which matches the
  // indexed names under identifier 1a; index -1 gives "__sm_DR*".
  CStr pattern = index == -1
                     ? CStr::Format("%s%c%c*", kHiddenNamePrefix, kind, form)
                     : CStr::Format("%s%c%c_%x_*", kHiddenNamePrefix, kind, form, static_cast<unsigned>(index));
  out.Start(sheet, pattern, kXlNamesAll, false);
}

void DeleteHiddenNames(const XlSheet& sheet, char kind, int32_t index) {
  // Each pass starts its own iterator. The names come from one stored NAMES answer, so deleting
  // them inside the loop does not disturb the walk.
  for (bool twin : {true, false}) {
    XlNameIterator names;
    FindHiddenNames(names, sheet, kind, index, twin);
    while (names.Next()) names.GetCurrent().Delete();
  }
}
