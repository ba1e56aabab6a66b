/*
 * Calls an add-in's exported procedure through a C function type that is chosen from its REGISTER
 * type text. Parse normalises the codes, and PickInvoker and Pick map them onto one compiled
 * Invoke instantiation per result code and argument codes, which is stored for later calls. Call
 * converts each Value to its code's native form (numbers coerced and range-checked, XLOPERs built
 * in a holder that lives through the call) and hands them to that invoker. The invoker casts the
 * address, calls it, and turns the native result back into a Value. Parse must succeed first, or
 * Call answers #VALUE!.
 */
#include "simexcel/shell.h"

#include <cmath>
#include <limits>
#include <utility>

#include "shell_args.h"
#include "text_util.h"

namespace simexcel::shell {

namespace {

// One converted argument; the invoker reads the member that its code names.
struct NativeArgument {
  short i = 0;
  int32_t j = 0;
  double b = 0;
  LPXLOPER p = nullptr;
};

// Only the five specialisations below exist, so Get, ResultValue and Invoke can be built for no
// other code.
template <char C>
struct Native;
template <>
struct Native<'A'> {
  using type = short;
};
template <>
struct Native<'I'> {
  using type = short;
};
template <>
struct Native<'J'> {
  using type = int32_t;
};
template <>
struct Native<'B'> {
  using type = double;
};
template <>
struct Native<'P'> {
  using type = LPXLOPER;
};

template <char C>
typename Native<C>::type Get(const NativeArgument& a) {
  if constexpr (C == 'A' || C == 'I') {
    return a.i;
  } else if constexpr (C == 'J') {
    return a.j;
  } else if constexpr (C == 'B') {
    return a.b;
  } else {
    return a.p;
  }
}

// A answers TRUE for any nonzero short, and B answers #NUM! for NaN or an infinity. For P, a null
// pointer is #NUM! and an undecodable XLOPER is #VALUE!.
template <char R>
Value ResultValue(typename Native<R>::type result, const ProcedureRelease& release) {
  if constexpr (R == 'A') {
    return Value::Bool(result != 0);
  } else if constexpr (R == 'I' || R == 'J') {
    return Value::Number(result);
  } else if constexpr (R == 'B') {
    return std::isfinite(result) ? Value::Number(result) : Value::Error(xlerrNum);
  } else {
    if (!result) return Value::Error(xlerrNum);
    Value value;
    if (!DecodeXloper(result, value)) value = Value::Error(xlerrValue);
    // The value is read before the release, since the release hands the XLOPER back. xlbitDLLFree
    // is checked first, and nothing is released when the matching hook is null.
    if ((result->xltype & xlbitDLLFree) && release.autoFree) {
      release.autoFree(result);
    } else if ((result->xltype & xlbitXLFree) && release.hostFree) {
      release.hostFree(result);
    }
    return value;
  }
}

template <char R, char... A, size_t... I>
Value InvokeWith(void* address, const NativeArgument* arguments, const ProcedureRelease& release,
                 std::index_sequence<I...>) {
  using Function = typename Native<R>::type (*)(typename Native<A>::type...);
  Function function = reinterpret_cast<Function>(address);
  // The index pack pairs each argument code with its slot, so the code at position k reads
  // arguments[k].
  return ResultValue<R>(function(Get<A>(arguments[I])...), release);
}

using Invoker = Value (*)(void*, const NativeArgument*, const ProcedureRelease&);

template <char R, char... A>
Value Invoke(void* address, const NativeArgument* arguments, const ProcedureRelease& release) {
  return InvokeWith<R, A...>(address, arguments, release, std::make_index_sequence<sizeof...(A)>{});
}

// This bounds Pick's recursion: with five codes there are 1 + 5 + 25 = 31 invokers per result
// code, or 155 in all.
constexpr size_t kMaxArguments = 2;

// The invoker for result code R, the argument codes chosen so far and `rest`.
template <char R, char... Chosen>
Invoker Pick(std::string_view rest) {
  if (rest.empty()) return &Invoke<R, Chosen...>;
  // Without `if constexpr`, Pick would instantiate itself without end. A third argument code falls
  // through to the null return, so a type text such as "JJJJ" fails to parse.
  if constexpr (sizeof...(Chosen) < kMaxArguments) {
    switch (rest[0]) {
      case 'A':
        return Pick<R, Chosen..., 'A'>(rest.substr(1));
      case 'I':
        return Pick<R, Chosen..., 'I'>(rest.substr(1));
      case 'J':
        return Pick<R, Chosen..., 'J'>(rest.substr(1));
      case 'B':
        return Pick<R, Chosen..., 'B'>(rest.substr(1));
      case 'P':
        return Pick<R, Chosen..., 'P'>(rest.substr(1));
      default:
        return nullptr;
    }
  }
  return nullptr;
}

// A result code outside A, I, J, B, P (after R became P) answers null, and Parse then fails.
Invoker PickInvoker(char result, std::string_view arguments) {
  switch (result) {
    case 'A':
      return Pick<'A'>(arguments);
    case 'I':
      return Pick<'I'>(arguments);
    case 'J':
      return Pick<'J'>(arguments);
    case 'B':
      return Pick<'B'>(arguments);
    case 'P':
      return Pick<'P'>(arguments);
    default:
      return nullptr;
  }
}

// The number an integer or double argument takes from `value`, as Excel coerces it.
bool NumberArgument(const Value& value, double& number) {
  // A missing argument counts as 0, a Boolean as 1 or 0, and text must parse as a number. Any
  // other value goes through AsNumber.
  if (Omitted(value)) {
    number = 0;
    return true;
  }
  if (value.IsBool()) {
    number = value.boolean() ? 1 : 0;
    return true;
  }
  if (value.IsText()) return ParseNumber(value.str(), number);
  return AsNumber(value, number);
}

bool Convert(char code, const Value& value, NativeArgument& native) {
  double number;
  switch (code) {
    case 'A':
      if (value.IsText()) {
        // Text is accepted only as "TRUE" or "FALSE" in any case. Other text fails rather than
        // being parsed as a number.
        if (!EqualsNoCase(value.str(), "TRUE") && !EqualsNoCase(value.str(), "FALSE")) return false;
        native.i = EqualsNoCase(value.str(), "TRUE");
        return true;
      }
      if (!NumberArgument(value, number)) return false;
      native.i = number != 0;
      return true;
    case 'I':
      if (!NumberArgument(value, number)) return false;
      // The value is truncated toward zero before the range test: 3.9 becomes 3, -2.5 becomes -2,
      // and 40000 is rejected.
      number = std::trunc(number);
      if (number < -32768 || number > 32767) return false;
      native.i = static_cast<short>(number);
      return true;
    case 'J':
      if (!NumberArgument(value, number)) return false;
      number = std::trunc(number);
      if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) return false;
      native.j = static_cast<int32_t>(number);
      return true;
    case 'B':
      if (!NumberArgument(value, number)) return false;
      native.b = number;
      return true;
    // P is never converted here; Call builds XLOPER arguments itself.
    default:
      return false;
  }
}

}  // namespace

bool ProcedureSignature::Parse(const std::string& typeText) {
  std::string codes;
  for (char c : typeText) {
    // "!" and "#" are dropped wherever they stand, lower-case codes count as upper-case, and R is
    // read as P. For example, "pj!" gives the codes "PJ": a P result with one J argument.
    if (c == '!' || c == '#') continue;
    codes += c == 'R' ? 'P' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (codes.empty()) return false;
  Invoker invoker = PickInvoker(codes[0], std::string_view(codes).substr(1));
  if (!invoker) return false;
  // The members change only once the type text is known to be callable, so a failed Parse leaves
  // the previous signature in place.
  text_ = typeText;
  arguments_ = codes.substr(1);
  invoker_ = reinterpret_cast<void*>(invoker);
  return true;
}

Value ProcedureSignature::Call(void* address, const std::vector<Value>& arguments,
                               const ProcedureRelease& release) const {
  // More arguments than codes answers #VALUE!. Fewer are padded with Missing, which P passes as
  // missing, I, J and B read as 0, and A reads as FALSE.
  if (!invoker_ || !address || arguments.size() > arguments_.size()) return Value::Error(xlerrValue);
  NativeArgument natives[kMaxArguments];
  // The holder is destroyed only when Call returns, after the invoker's call, so the pointers in
  // natives stay valid for the procedure.
  XloperHolder opers;  // the XLOPER arguments live until the call returns
  for (size_t k = 0; k < arguments_.size(); ++k) {
    Value argument = k < arguments.size() ? arguments[k] : Value::Missing();
    if (arguments_[k] == 'P') {
      natives[k].p = opers.Build(argument);
    } else if (!Convert(arguments_[k], argument, natives[k])) {
      // A failed conversion returns before the procedure is called.
      return Value::Error(xlerrValue);
    }
  }
  return reinterpret_cast<Invoker>(invoker_)(address, natives, release);
}

}  // namespace simexcel::shell
