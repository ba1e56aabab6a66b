// VARIANT: initialisation, clearing, copying and type conversion.
#include <cfloat>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "oleauto.h"

void VariantInit(VARIANTARG* pvarg) {
  if (pvarg == nullptr) return;
  // Zeroing clears the whole union as well as the type, so no stale pointer survives.
  std::memset(pvarg, 0, sizeof *pvarg);
  pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
  if (pvarg == nullptr) return E_INVALIDARG;
  // Only strings and object references are owned; by-reference and plain values are reset without
  // freeing anything.
  switch (pvarg->vt) {
    case VT_BSTR:
      SysFreeString(pvarg->bstrVal);
      break;
    case VT_DISPATCH:
      if (pvarg->pdispVal != nullptr) pvarg->pdispVal->Release();
      break;
    case VT_UNKNOWN:
      if (pvarg->punkVal != nullptr) pvarg->punkVal->Release();
      break;
    default:
      // Array variants are refused and left untouched.
      if ((pvarg->vt & VT_ARRAY) != 0) return DISP_E_BADVARTYPE;  // no arrays in this subset
      break;
  }
  VariantInit(pvarg);
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  if (pvargDest == nullptr || pvargSrc == nullptr) return E_INVALIDARG;
  // Copying onto itself changes nothing.
  if (pvargDest == pvargSrc) return S_OK;
  if ((pvargSrc->vt & VT_ARRAY) != 0) return DISP_E_BADVARTYPE;
  // The source is duplicated before the destination is cleared, so an allocation failure leaves
  // the destination as it was.
  VARIANT copy = *pvargSrc;
  if (copy.vt == VT_BSTR && copy.bstrVal != nullptr) {
    // The string gets its own copy with the same length, embedded NULs included.
    copy.bstrVal = SysAllocStringLen(copy.bstrVal, SysStringLen(copy.bstrVal));
    if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
  } else if (copy.vt == VT_DISPATCH && copy.pdispVal != nullptr) {
    copy.pdispVal->AddRef();
  } else if (copy.vt == VT_UNKNOWN && copy.punkVal != nullptr) {
    copy.punkVal->AddRef();
  }
  HRESULT cleared = VariantClear(pvargDest);
  if (FAILED(cleared)) {
    // The copy's own string or reference is undone before reporting.
    VariantClear(&copy);
    return cleared;
  }
  *pvargDest = copy;
  return S_OK;
}

namespace {

// A VT_BYREF variant read through (not owning what it points to).
bool Dereference(const VARIANT& in, VARIANT* out) {
  *out = in;
  // Plain values pass through; a by-reference one loses VT_BYREF and its pointed value is read,
  // with no copy or reference taken for strings and objects.
  if ((in.vt & VT_BYREF) == 0) return true;
  // A null pointer makes the variant unreadable, which VariantChangeType reports as
  // DISP_E_BADVARTYPE.
  if (in.byref == nullptr) return false;
  out->vt = static_cast<VARTYPE>(in.vt & ~VT_BYREF);
  switch (out->vt) {
    case VT_UI1:
      out->bVal = *in.pbVal;
      return true;
    case VT_I2:
      out->iVal = *in.piVal;
      return true;
    case VT_I4:
      out->lVal = *in.plVal;
      return true;
    case VT_R4:
      out->fltVal = *in.pfltVal;
      return true;
    case VT_R8:
      out->dblVal = *in.pdblVal;
      return true;
    case VT_BOOL:
      out->boolVal = *in.pboolVal;
      return true;
    case VT_ERROR:
      out->scode = *in.pscode;
      return true;
    case VT_DATE:
      out->date = *in.pdate;
      return true;
    case VT_BSTR:
      out->bstrVal = *in.pbstrVal;
      return true;
    case VT_DISPATCH:
      out->pdispVal = *in.ppdispVal;
      return true;
    case VT_UNKNOWN:
      out->punkVal = *in.ppunkVal;
      return true;
    case VT_VARIANT:
      // A pointed-to VARIANT is read again, so it may itself be by reference.
      return Dereference(*in.pvarVal, out);
    default:
      return false;
  }
}

bool IsNumeric(VARTYPE vt) {
  // VT_BOOL counts as numeric, so conversions to it go through ToNumber.
  return vt == VT_I2 || vt == VT_I4 || vt == VT_UI1 || vt == VT_R4 || vt == VT_R8 || vt == VT_BOOL;
}

std::string Trim(const std::string& text) {
  // Only spaces and tabs are trimmed; an all-blank text becomes empty.
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// A number in the "C" locale: optional sign, digits, point, exponent; blanks around.
bool ParseNumber(const std::string& text, double* value) {
  std::string number = Trim(text);
  // from_chars takes no leading '+', so it is dropped first: " +1.5e3 " parses as 1500.
  if (!number.empty() && number[0] == '+') number.erase(0, 1);
  if (number.empty()) return false;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), *value);
  if (error == std::errc::result_out_of_range) {
    *value = std::numeric_limits<double>::infinity();
    return true;
  }
  // Trailing characters are refused, and so are the infinity and NaN words that from_chars
  // accepts.
  return error == std::errc() && end == number.data() + number.size() && std::isfinite(*value);
}

BSTR FormatNumber(double value, int digits) {
  char buffer[64];
  // General format with the given significant digits: 0.1 at 15 digits gives "0.1", and 1e20 gives
  // "1e+20", which becomes "1E+20" below.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  std::string text(buffer, error == std::errc() ? end : buffer);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return qvole::ToBstr(text);
}

bool EqualsNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    // Compared with toupper in the current C locale.
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The number a source stands for.
HRESULT NumberOf(const VARIANT& source, VARTYPE target, double* value) {
  switch (source.vt) {
    case VT_EMPTY:
      *value = 0;
      return S_OK;
    case VT_UI1:
      *value = source.bVal;
      return S_OK;
    case VT_I2:
      *value = source.iVal;
      return S_OK;
    case VT_I4:
      *value = source.lVal;
      return S_OK;
    case VT_R4:
      *value = source.fltVal;
      return S_OK;
    case VT_R8:
      *value = source.dblVal;
      return S_OK;
    case VT_BOOL:
      *value = source.boolVal != 0 ? -1 : 0;
      return S_OK;
    case VT_BSTR: {
      std::string text = Trim(qvole::FromBstr(source.bstrVal));
      // "True" and "False" in any case are accepted only for a boolean target; converting "True"
      // to VT_I4 is a type mismatch.
      if (target == VT_BOOL && EqualsNoCase(text, "True")) {
        *value = -1;
        return S_OK;
      }
      if (target == VT_BOOL && EqualsNoCase(text, "False")) {
        *value = 0;
        return S_OK;
      }
      if (!ParseNumber(text, value)) return DISP_E_TYPEMISMATCH;
      return std::isfinite(*value) ? S_OK : DISP_E_OVERFLOW;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

HRESULT ToNumber(const VARIANT& source, VARTYPE target, VARIANT* out) {
  double value = 0;
  // The source's own type no longer matters once its number is known, so every numeric pair goes
  // through a double.
  if (HRESULT result = NumberOf(source, target, &value); FAILED(result)) return result;
  out->vt = target;
  if (target == VT_R8) {
    out->dblVal = value;
    return S_OK;
  }
  if (target == VT_R4) {
    // A value beyond FLT_MAX overflows rather than becoming infinity.
    if (std::fabs(value) > FLT_MAX) return DISP_E_OVERFLOW;
    out->fltVal = static_cast<float>(value);
    return S_OK;
  }
  if (target == VT_BOOL) {
    // Any nonzero number is true: 0.5 gives VARIANT_TRUE.
    out->boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  // For example, 2.5 gives 2 and 3.5 gives 4.
  double rounded = std::nearbyint(value);  // to nearest, halves to even
  double low = target == VT_I2 ? -32768.0 : target == VT_I4 ? -2147483648.0 : 0.0;
  double high = target == VT_I2 ? 32767.0 : target == VT_I4 ? 2147483647.0 : 255.0;
  // The negated test also refuses NaN; 32767.5 rounds to 32768, above the VT_I2 limit, so it
  // overflows.
  if (!(rounded >= low && rounded <= high)) return DISP_E_OVERFLOW;
  if (target == VT_I2) out->iVal = static_cast<SHORT>(rounded);
  if (target == VT_I4) out->lVal = static_cast<LONG>(rounded);
  if (target == VT_UI1) out->bVal = static_cast<BYTE>(rounded);
  return S_OK;
}

HRESULT ToText(const VARIANT& source, USHORT flags, VARIANT* out) {
  BSTR text = nullptr;
  switch (source.vt) {
    case VT_EMPTY:
      text = SysAllocStringLen(nullptr, 0);
      break;
    case VT_UI1:
      text = qvole::ToBstr(std::to_string(source.bVal));
      break;
    case VT_I2:
      text = qvole::ToBstr(std::to_string(source.iVal));
      break;
    case VT_I4:
      text = qvole::ToBstr(std::to_string(source.lVal));
      break;
    case VT_R4:
      // Single precision shows 7 significant digits, double precision 15.
      text = FormatNumber(source.fltVal, 7);
      break;
    case VT_R8:
      text = FormatNumber(source.dblVal, 15);
      break;
    case VT_BOOL:
      if ((flags & VARIANT_ALPHABOOL) != 0) {
        text = qvole::ToBstr(source.boolVal != 0 ? "True" : "False");
      } else {
        text = qvole::ToBstr(source.boolVal != 0 ? "-1" : "0");
      }
      break;
    case VT_BSTR:
      // A null string source gives an empty, non-null copy.
      text = SysAllocStringLen(source.bstrVal, SysStringLen(source.bstrVal));
      break;
    default:
      return DISP_E_TYPEMISMATCH;
  }
  if (text == nullptr) return E_OUTOFMEMORY;
  out->vt = VT_BSTR;
  out->bstrVal = text;
  return S_OK;
}

HRESULT Convert(const VARIANT& source, USHORT flags, VARTYPE vt, VARIANT* out) {
  // Starting VT_EMPTY means every failure leaves out empty.
  VariantInit(out);
  bool isObject = source.vt == VT_DISPATCH || source.vt == VT_UNKNOWN;
  if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
    // punkVal is read for both object kinds, as they share the same union slot.
    if (!isObject || source.punkVal == nullptr) {
      // A null object converts only to its own type; a null VT_DISPATCH to VT_UNKNOWN is a
      // mismatch.
      if (isObject && source.vt == vt) {  // a null object stays null
        out->vt = vt;
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
    }
    if (vt == VT_UNKNOWN) {
      // VT_UNKNOWN keeps the same pointer with one more reference, without QueryInterface.
      source.punkVal->AddRef();
      out->vt = VT_UNKNOWN;
      out->punkVal = source.punkVal;
      return S_OK;
    }
    void* dispatch = nullptr;
    if (source.vt == VT_DISPATCH) {
      source.pdispVal->AddRef();
      dispatch = source.pdispVal;
    } else if (FAILED(source.punkVal->QueryInterface(IID_IDispatch, &dispatch))) {
      return DISP_E_TYPEMISMATCH;
    }
    out->vt = VT_DISPATCH;
    out->pdispVal = static_cast<IDispatch*>(dispatch);
    return S_OK;
  }
  // VARIANT_NOVALUEPROP skips this lookup, which leaves an object convertible only to an object
  // type.
  if (source.vt == VT_DISPATCH && (flags & VARIANT_NOVALUEPROP) == 0) {
    // An object converts through its value property.
    if (source.pdispVal == nullptr) return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT value;
    VariantInit(&value);
    HRESULT result = source.pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr,
                                             nullptr);
    if (FAILED(result)) return result;
    // The flag is added so that an object returned as the value is not unwrapped again: one level
    // only.
    result = Convert(value, static_cast<USHORT>(flags | VARIANT_NOVALUEPROP), vt, out);
    // The value's own string or reference is released once out holds its own.
    VariantClear(&value);
    return result;
  }
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_ERROR:
      // These types are only kept as they are, never produced from another type.
      if (source.vt != vt) return DISP_E_TYPEMISMATCH;
      *out = source;
      return S_OK;
    case VT_BSTR:
      return ToText(source, flags, out);
    default:
      if (IsNumeric(vt)) return ToNumber(source, vt, out);
      // Other targets, such as VT_DATE, are not supported.
      return DISP_E_BADVARTYPE;
  }
}

}  // namespace

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
  if (pvargDest == nullptr || pvarSrc == nullptr) return E_INVALIDARG;
  // Only a bare type is a valid target; VT_BYREF or VT_ARRAY bits are refused.
  if ((vt & ~VT_TYPEMASK) != 0) return DISP_E_BADVARTYPE;
  VARIANT source;
  // A by-reference source is read through first, so the conversion sees the pointed value.
  if (!Dereference(*pvarSrc, &source)) return DISP_E_BADVARTYPE;
  VARIANT converted;
  if (HRESULT result = Convert(source, wFlags, vt, &converted); FAILED(result)) return result;
  // The source is read before the destination (which may be the source) is cleared.
  if (HRESULT cleared = VariantClear(pvargDest); FAILED(cleared)) {
    VariantClear(&converted);
    return cleared;
  }
  *pvargDest = converted;
  return S_OK;
}

HRESULT DispGetParam(DISPPARAMS* pdispparams, UINT position, VARTYPE vtTarg, VARIANT* pvarResult, UINT* puArgErr) {
  if (pdispparams == nullptr || pvarResult == nullptr) return E_INVALIDARG;
  // Initialised first, so every early error leaves the result VT_EMPTY.
  VariantInit(pvarResult);
  const DISPPARAMS& params = *pdispparams;
  if (params.cNamedArgs > params.cArgs || (params.cArgs > 0 && params.rgvarg == nullptr) ||
      (params.cNamedArgs > 0 && params.rgdispidNamedArgs == nullptr)) {
    return E_INVALIDARG;
  }
  // cArgs marks "not found", as no real slot index reaches it.
  UINT index = params.cArgs;  // none
  for (UINT i = 0; i < params.cNamedArgs; ++i) {
    // Named arguments fill the first cNamedArgs slots and are matched by their dispid; with
    // duplicates the last one wins.
    if (params.rgdispidNamedArgs[i] == static_cast<DISPID>(position)) index = i;
  }
  // Positional arguments are stored last to first: with cArgs 3 and cNamedArgs 1, position 0 is
  // slot 2, position 1 is slot 1, and position 2 is found only if named.
  if (index == params.cArgs && position < params.cArgs - params.cNamedArgs) index = params.cArgs - 1 - position;
  if (index == params.cArgs) return DISP_E_PARAMNOTFOUND;
  HRESULT result = VariantChangeType(pvarResult, &params.rgvarg[index], 0, vtTarg);
  // On failure the reported argument is the slot index in rgvarg, not the position.
  if (FAILED(result) && puArgErr != nullptr) *puArgErr = index;
  return result;
}
