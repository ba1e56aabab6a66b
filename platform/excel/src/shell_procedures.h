// Calling an add-in's exported procedure by its REGISTER type text.
//
// The first code of a type text is the result, the others are the arguments:
//   A  16-bit Boolean        I  16-bit integer      J  32-bit integer
//   B  double                P, R  pointer to an XLOPER
// A trailing "!" (volatile) or "#" (may call macro functions) is accepted and does
// not change the call. A procedure takes at most two arguments, which covers every
// form the add-ins use ("A", "AJ", "PJ", "PP", ...).
#pragma once

#include <string>
#include <vector>

#include "simexcel/value.h"
#include "xlcall.h"

namespace simexcel::shell {

// How an XLOPER that a procedure answers is given back once it was read: one marked
// xlbitDLLFree to the add-in's xlAutoFree, one marked xlbitXLFree to the host's own
// xlFree.
struct ProcedureRelease {
  void (*autoFree)(LPXLOPER) = nullptr;
  void (*hostFree)(LPXLOPER) = nullptr;
};

class ProcedureSignature {
 public:
  // Parses `typeText`; false when it is not a supported form.
  bool Parse(const std::string& typeText);
  size_t ArgumentCount() const { return arguments_.size(); }
  const std::string& Text() const { return text_; }

  // Calls `address` with `arguments` converted to the argument codes as Excel
  // converts them; left-out trailing arguments are passed as missing (P), 0 or
  // FALSE. Answers #VALUE! without calling when an argument cannot be converted or
  // there are too many, #NUM! for a null XLOPER pointer or a double that is not
  // finite.
  Value Call(void* address, const std::vector<Value>& arguments, const ProcedureRelease& release) const;

 private:
  std::string text_;
  std::string arguments_;
  void* invoker_ = nullptr;
};

}  // namespace simexcel::shell
