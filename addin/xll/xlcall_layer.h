// The Excel call layer: XlCallv is the only caller of Excel4v, and the typed call forms
// around it check the type of Excel's answer.
//
// Every call is made in Excel's English form (xlIntl is added to every function number
// but the special ones), the ownership flags of the arguments are hidden from Excel for
// the call and put back afterwards, trailing omitted arguments are not passed, and
// every failed call throws an XlException whose text names the function number, the
// arguments and the result. Excel's abort return code throws the framework's memory
// exception.
//
// Arguments of the typed forms are XlOper values, pointers to them, or nullptr for an
// omitted argument:
//
//   XlRef cell = ...;
//   double width = XlCallNumber(xlfGetCell, XlOper::FromNumber(16), cell);
//
// Running one of the add-in's macros from outside an Excel call goes through the
// automation link instead (ExecuteExcel4Macro, below).
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/cstr.h"
#include "framework/exception.h"
#include "xll/xloper.h"

// Excel's own limit on the arguments of one call.
constexpr int32_t kXlMaxArguments = 30;

// Calls Excel. `result` (may be null) is freed first, unless it is also one of the
// arguments, in which case its old value is freed once Excel has answered. Null entries
// of `args` are replaced by &XlOper::Missing. More than 30 arguments are refused with
// an XlException before anything is called.
void XlCallv(int function, XlOper* result, int32_t count, XlOper* args[]);

// The same call without exceptions: answers Excel's return code (or xlretInvCount for
// a refused count). Used where nothing may be thrown: freeing values and diagnostic
// texts.
int XlCallvNoThrow(int function, XlOper* result, int32_t count, XlOper* args[]);

// Throws the XlException of a failed call: "Excel function failed: fn=<n>(<args>)" and,
// when a result is given, " rv = <result>". Code 0, Excel error #N/A.
[[noreturn]] void XlCallFailed(int function, const XlOper* result, int32_t count, XlOper* const args[]);

// The number truncated toward zero to a 32-bit integer (saturating; NaN gives 0).
int32_t XlTruncateToInt32(double value);

namespace xlcall_detail {
inline XlOper* ArgPointer(const XlOper& value) { return const_cast<XlOper*>(&value); }
inline XlOper* ArgPointer(const XlOper* value) { return const_cast<XlOper*>(value); }
inline XlOper* ArgPointer(std::nullptr_t) { return nullptr; }

// Collects the arguments of a typed call form into an array of pointers. The flags of
// an argument are changed during the call and restored, which is why a const argument
// may be passed: what Excel sees is the same value.
template <typename... Args>
struct ArgList {
  static_assert(sizeof...(Args) <= kXlMaxArguments, "Excel takes at most 30 arguments");
  explicit ArgList(const Args&... args) : pointers{ArgPointer(args)..., nullptr} {}
  int32_t Count() const { return static_cast<int32_t>(sizeof...(Args)); }
  XlOper* pointers[sizeof...(Args) + 1];
};

// The typed forms' checks, out of line.
CStr AnswerString(int function, XlOper& answer, int32_t count, XlOper* const args[]);
double AnswerNumber(int function, XlOper& answer, int32_t count, XlOper* const args[]);
bool AnswerBool(int function, XlOper& answer, int32_t count, XlOper* const args[]);
}  // namespace xlcall_detail

// A call whose answer is not wanted.
template <typename... Args>
void XlCall(int function, const Args&... args) {
  xlcall_detail::ArgList<Args...> list(args...);
  XlCallv(function, nullptr, list.Count(), list.pointers);
}

// The answer written into `result` (what it held is freed first).
template <typename... Args>
void XlCallTo(int function, XlOper& result, const Args&... args) {
  xlcall_detail::ArgList<Args...> list(args...);
  XlCallv(function, &result, list.Count(), list.pointers);
}

// A new XlOper that owns the answer.
template <typename... Args>
XlOper XlCallOper(int function, const Args&... args) {
  XlOper answer;
  XlCallTo(function, answer, args...);
  return answer;
}

template <typename... Args>
XlOper XlCallOperNA(int function, const Args&... args) {
  return XlCallOper(function, args...);
}

// XlCallRef, whose answer is an XlRef, lives in xlref.h.

namespace xlcall_detail {
// Calls Excel and hands the answer to the check of a typed form.
template <typename Check, typename... Args>
auto CallChecked(int function, Check check, const Args&... args) {
  ArgList<Args...> list(args...);
  XlOper answer;
  XlCallv(function, &answer, list.Count(), list.pointers);
  return check(function, answer, list.Count(), list.pointers);
}
}  // namespace xlcall_detail

// The answer as text; the error #N/A gives "". Any other type fails the call.
template <typename... Args>
CStr XlCallString(int function, const Args&... args) {
  return xlcall_detail::CallChecked(function, xlcall_detail::AnswerString, args...);
}

// The answer as a number; any other type fails the call.
template <typename... Args>
double XlCallNumber(int function, const Args&... args) {
  return xlcall_detail::CallChecked(function, xlcall_detail::AnswerNumber, args...);
}

// The answer as a bool (value not 0); any other type fails the call.
template <typename... Args>
bool XlCallBool(int function, const Args&... args) {
  return xlcall_detail::CallChecked(function, xlcall_detail::AnswerBool, args...);
}

// The numeric answer truncated toward zero to a 32-bit integer.
template <typename... Args>
int32_t XlCallInt(int function, const Args&... args) {
  return XlTruncateToInt32(XlCallNumber(function, args...));
}

template <typename... Args>
int32_t XlCallLong(int function, const Args&... args) {
  return XlCallInt(function, args...);
}

// Has Excel run a macro text ("QUORVEX.TCARD(30001)") through the automation link to
// its Application object: the one way to reach Excel while no Excel call is under way
// (the channel window, the automation start-up). The answer goes into *result when
// one is given (the caller clears it). Without the link it fails with XlException
// 57502, calling nothing.
struct VARIANT;
void ExecuteExcel4Macro(const char* macroText, VARIANT* result = nullptr);

// Runs a step whose failure is of no consequence to the caller (restoring Excel's
// settings, switching its error handling): whatever the step raises ends here, a
// framework exception being deleted.
template <typename Step>
void XlIgnoreFailure(Step step) noexcept {
  try {
    step();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
}

// GET.WINDOW(type) of the active window: the largest numeric element of the array it
// answers, truncated; 0 when no element is above 0 or the answer is no array.
int32_t XlGetWindowMax(int32_t typeNumber);
