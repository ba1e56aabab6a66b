// XlCallv, the failure text and the typed call forms' checks.
#include "xll/xlcall_layer.h"

#include <cmath>
#include <cstring>

#include "foundation/stdexception.h"
#include "xll/xlservices.h"

namespace {

// A failure message stops growing here; the exception keeps far less of it.
constexpr int32_t kMessageLimit = 4096;

// Steps 1 to 5 and 7 of a call: answers Excel's return code and the count passed.
int CallExcel(int function, XlOper* result, int32_t count, XlOper* args[], int32_t& passed) {
  // A result that is also an argument keeps its value for Excel to read; its old value
  // is freed once Excel has answered.
  bool resultIsArgument = false;
  for (int32_t i = 0; result && i < count; ++i)
    if (args[i] == result) resultIsArgument = true;
  XLOPER previous{{.num = 0}, xltypeNil};
  if (result) {
    if (resultIsArgument)
      previous = *result;
    else
      result->Free();
  }

  WORD saved[kXlMaxArguments + 2] = {};
  int32_t n = count;
  for (int32_t i = count - 1; i >= 0; --i) {
    if (!args[i]) args[i] = &XlOper::Missing;
    if (i == n - 1 && args[i]->xltype == xltypeMissing) {
      --n;  // trailing omitted arguments are never passed
      continue;
    }
    saved[i] = static_cast<WORD>(args[i]->xltype & kXlOwnerBits);
    if (saved[i]) args[i]->xltype = static_cast<WORD>(args[i]->xltype & ~kXlOwnerBits);
  }

  const int fn = (function & xlSpecial) ? function : (function | xlIntl);
  LPXLOPER passedArgs[kXlMaxArguments + 1] = {};
  for (int32_t i = 0; i < n; ++i) passedArgs[i] = args[i];
  const int rc = Excel4v(fn, result, n, passedArgs);

  // Back in the reverse order of saving, so that an argument passed twice keeps its
  // flags (only its last occurrence saved them).
  const bool answered = rc == xlretSuccess;
  for (int32_t i = 0; i < n; ++i) {
    if (!saved[i]) continue;
    if (answered && args[i] == result) continue;  // now holds Excel's answer
    args[i]->xltype = static_cast<WORD>(args[i]->xltype | saved[i]);
  }
  if (resultIsArgument && answered) XlOper::Free(previous);

  if (answered && result) {
    switch (result->xltype) {
      case xltypeStr:
      case xltypeMulti:
      case xltypeRef:
      case xltypeBigData:
        result->xltype |= xlbitXLFree;
        break;
      default:
        break;
    }
  }
  passed = n;
  return rc;
}

}  // namespace

int XlCallvNoThrow(int function, XlOper* result, int32_t count, XlOper* args[]) {
  if (count < 0 || count > kXlMaxArguments) return xlretInvCount;
  int32_t passed = 0;
  return CallExcel(function, result, count, args, passed);
}

void XlCallv(int function, XlOper* result, int32_t count, XlOper* args[]) {
  if (count < 0 || count > kXlMaxArguments) XlCallFailed(function, nullptr, count < 0 ? 0 : count, args);
  int32_t passed = 0;
  const int rc = CallExcel(function, result, count, args, passed);
  if (rc == xlretSuccess) return;
  if (rc == xlretAbort) ThrowMemoryException();
  XlCallFailed(function, result, passed, args);
}

void XlCallFailed(int function, const XlOper* result, int32_t count, XlOper* const args[]) {
  CStr message = CStr::Format("Excel function failed: fn=%d(", function);
  for (int32_t i = 0; i < count; ++i) {
    if (message.GetLength() > kMessageLimit) {
      message += "...";
      break;
    }
    if (i > 0) message += ", ";
    if (args[i]) message += args[i]->GetText();
  }
  message += ")";
  if (result) {
    message += " rv = ";
    message += result->GetText();
  }
  XlException::Throw(message, xlerrNA);
}

int32_t XlTruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

CStr xlcall_detail::AnswerString(int function, XlOper& answer, int32_t count, XlOper* const args[]) {
  if (answer.IsString()) return answer.GetString();
  if (answer.EqualsError(xlerrNA)) return CStr();
  XlCallFailed(function, &answer, count, args);
}

double xlcall_detail::AnswerNumber(int function, XlOper& answer, int32_t count, XlOper* const args[]) {
  if (!answer.IsNumber()) XlCallFailed(function, &answer, count, args);
  return answer.val.num;
}

bool xlcall_detail::AnswerBool(int function, XlOper& answer, int32_t count, XlOper* const args[]) {
  if (answer.GetType() != xltypeBool) XlCallFailed(function, &answer, count, args);
  return answer.val.xbool != 0;
}

void ExecuteExcel4Macro(const char* macroText, VARIANT* result) {
  XlServices* services = GetXlServices();
  if (!services || !services->HasAutomationLink()) XlException::ThrowId(IDS_EXCEL_FAILED, xlerrNA);
  services->ExecuteExcel4Macro(macroText ? macroText : "", result);
}

int32_t XlGetWindowMax(int32_t typeNumber) {
  XlOper answer = XlCallOper(xlfGetWindow, XlOper::FromNumber(typeNumber));
  if (!answer.IsArray()) return 0;
  double largest = 0;
  for (int32_t i = 0; i < answer.GetElementCount(); ++i) {
    const XLOPER& element = answer.Element(i);
    if ((element.xltype & kXlTypeMask) == xltypeNum && element.val.num > largest) largest = element.val.num;
  }
  return XlTruncateToInt32(largest);
}
