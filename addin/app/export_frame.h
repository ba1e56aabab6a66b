// The export frame: what most exports run their operation inside.
//
//   1. the entry guard (XLL::EnterExport: the version check on the first call, then
//      ERROR(FALSE));
//   2. a status scope with no message, screen updating on and ESC not allowed;
//   3. the operation;
//   4. the exit guard (XLL::LeaveExport: ERROR(TRUE)), then the scope closes.
//
// Nothing escapes the frame. A framework exception raised in steps 1 to 4 is deleted
// without a message and the exit guard runs; the one exception shown to the user is
// the entry guard's refusal of an Excel version, reported with ReportException before
// it is deleted. Anything else that is thrown (which no operation should let out) is
// dropped the same way.
#pragma once

#include <type_traits>

#include "framework/exception.h"
#include "xlcall.h"

// What became of a framed operation.
struct ExportOutcome {
  bool ran = false;             // the operation returned normally
  WORD failureError = xlerrNA;  // after a failure: the XlException's Excel error, else #N/A
};

// The frame around an operation given as a callback and its context.
ExportOutcome RunInExportFrame(void (*operation)(void*), void* context) noexcept;

template <typename Operation>
ExportOutcome RunInExportFrame(Operation&& operation) noexcept {
  using Callable = std::remove_reference_t<Operation>;
  return RunInExportFrame([](void* context) { (*static_cast<Callable*>(context))(); },
                          const_cast<void*>(static_cast<const void*>(&operation)));
}

// The Excel error value a caught exception stands for: an XlException's own Excel
// error, #N/A for any other exception.
WORD ExcelErrorOf(const CException* e);
