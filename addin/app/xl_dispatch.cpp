// The automation bridge.
#include "app/xl_dispatch.h"

#include <cstring>
#include <utility>
#include <vector>

#include "foundation/cstr.h"
#include "framework/exception.h"
#include "windows.h"

const CLSID theExcel8ApplicationId = {0x00024500, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID theExcel7ApplicationId = {0x00020841, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// Every byte of the VARIANT is zeroed first, so the union holds no stray data. Only VT_ERROR takes
// `code` and only VT_BOOL takes `flag`. For any other type the value stays zero until the caller
// fills it, as the number and object constructors below do.
VARIANT MakeVariant(VARTYPE type, SCODE code = 0, VARIANT_BOOL flag = VARIANT_FALSE) {
  VARIANT value;
  std::memset(&value, 0, sizeof value);
  value.vt = type;
  if (type == VT_ERROR) value.scode = code;
  if (type == VT_BOOL) value.boolVal = flag;
  return value;
}

// Windows-1252 text as a BSTR, through the system's code page as Windows converts it.
BSTR TextToBstr(const char* text) {
  // A null text is treated like an empty one and gives a zero-length BSTR, so callers never
  // receive a null BSTR.
  if (!text) text = "";
  const int length = static_cast<int>(std::strlen(text));
  // The first call only measures the wide length. A zero byte count is never passed to
  // MultiByteToWideChar, which fails on it.
  const int wide = length > 0 ? MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0) : 0;
  // With a null source, SysAllocStringLen allocates `wide` characters plus a terminator but leaves
  // them unset. The second conversion below fills them.
  BSTR bstr = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
  if (!bstr) ThrowMemoryException();
  if (wide > 0) MultiByteToWideChar(CP_ACP, 0, text, length, bstr, wide);
  return bstr;
}

// Throws what a failed Invoke stands for, giving back the server's texts.
[[noreturn]] void ThrowInvokeFailure(HRESULT result, EXCEPINFO& error) {
  // Only DISP_E_EXCEPTION means the server filled EXCEPINFO. Any other HRESULT is raised from its
  // code alone.
  if (result != DISP_E_EXCEPTION) ThrowOleException(result);
  // A server may defer filling EXCEPINFO, so its callback must run before any field is read.
  if (error.pfnDeferredFillIn) error.pfnDeferredFillIn(&error);
  // The source and help-file texts are not used, so they are freed here; the description goes on
  // to the exception.
  SysFreeString(error.bstrSource);
  SysFreeString(error.bstrHelpFile);
  CStr description = CStr::FromBSTR(error.bstrDescription, true);
  ThrowOleDispatchException(description, error.dwHelpContext, error.wCode);
}

}  // namespace

const VARIANT theVarEmpty = MakeVariant(VT_EMPTY);
// This is the value passed for an optional argument left out of a call.
const VARIANT theVarMissing = MakeVariant(VT_ERROR, DISP_E_PARAMNOTFOUND);
const VARIANT theVarTrue = MakeVariant(VT_BOOL, 0, VARIANT_TRUE);
const VARIANT theVarNull = MakeVariant(VT_NULL);
const VARIANT theVarFalse = MakeVariant(VT_BOOL, 0, VARIANT_FALSE);

void XlVariantMove(VARIANT* destination, VARIANT* source) {
  // The copy is bitwise and overwrites whatever the destination held without clearing it.
  // Afterwards the source reads VT_EMPTY, so only the destination owns the contents.
  std::memcpy(destination, source, sizeof *source);
  source->vt = VT_EMPTY;
}

void XlVariantClear(VARIANT* value) {
  if (value->vt != VT_EMPTY) VariantClear(value);
}

void XlAddRef(IUnknown* object) {
  if (object) object->AddRef();
}

void XlRelease(IUnknown* object) {
  if (object) object->Release();
}

// ---- arguments ------------------------------------------------------------------------

XlDispatchArg::XlDispatchArg(const char* text) : m_value(MakeVariant(VT_BSTR)), m_ownsText(true) {
  // Only this constructor sets m_ownsText, so the destructor frees a BSTR only when it was made
  // here.
  m_value.bstrVal = TextToBstr(text);
}

XlDispatchArg::XlDispatchArg(double number) : m_value(MakeVariant(VT_R8)) { m_value.dblVal = number; }

XlDispatchArg::XlDispatchArg(int32_t number) : m_value(MakeVariant(VT_I4)) { m_value.lVal = number; }

XlDispatchArg::XlDispatchArg(bool value) : m_value(MakeVariant(VT_BOOL, 0, value ? VARIANT_TRUE : VARIANT_FALSE)) {}

XlDispatchArg::XlDispatchArg(IDispatch* object) : m_value(MakeVariant(VT_DISPATCH)) { m_value.pdispVal = object; }

// A plain struct copy, not VariantCopy, so any BSTR or interface inside still belongs to the
// caller.
XlDispatchArg::XlDispatchArg(const VARIANT& value) : m_value(value) {}

XlDispatchArg::~XlDispatchArg() {
  if (m_ownsText) SysFreeString(m_value.bstrVal);
}

// ---- the holder -----------------------------------------------------------------------

XlDispatch::XlDispatch(IDispatch* dispatch, bool release) : m_dispatch(dispatch), m_release(release) {}

XlDispatch::XlDispatch(const XlDispatch& other)
    : m_dispatch(other.m_dispatch), m_release(other.m_dispatch != nullptr) {
  XlAddRef(m_dispatch);
}

XlDispatch& XlDispatch::operator=(const XlDispatch& other) {
  if (this != &other) {
    XlAddRef(other.m_dispatch);  // before releasing: the two may hold one object
    Release();
    m_dispatch = other.m_dispatch;
    m_release = other.m_dispatch != nullptr;
  }
  return *this;
}

XlDispatch::XlDispatch(XlDispatch&& other) noexcept
    : m_dispatch(std::exchange(other.m_dispatch, nullptr)), m_release(std::exchange(other.m_release, false)) {}

XlDispatch& XlDispatch::operator=(XlDispatch&& other) noexcept {
  if (this != &other) {
    // The held reference is dropped first, then `other`'s pointer and ownership are taken over.
    // `other` is left empty and non-owning.
    Release();
    m_dispatch = std::exchange(other.m_dispatch, nullptr);
    m_release = std::exchange(other.m_release, false);
  }
  return *this;
}

void XlDispatch::Attach(IDispatch* dispatch, bool release) {
  Release();
  m_dispatch = dispatch;
  m_release = release;
}

void XlDispatch::Release() {
  IDispatch* held = std::exchange(m_dispatch, nullptr);
  // The exchange clears ownership together with the pointer. A non-owning holder's interface is
  // never released.
  if (held && std::exchange(m_release, false)) held->Release();
  m_release = false;
}

void XlDispatch::Invoke(DISPID id, WORD flags, VARTYPE resultType, void* result, XlDispatchArgs args) const {
  // An empty holder raises E_UNEXPECTED rather than dereferencing null.
  if (!m_dispatch) ThrowOleException(E_UNEXPECTED);
  // DISPPARAMS holds the arguments last first; the VARIANTs are lent, not copied.
  std::vector<VARIANT> arguments(args.size());
  // The arguments are filled from the back. For example, {a, b, c} become [c, b, a], the order
  // DISPPARAMS expects.
  size_t i = args.size();
  for (const XlDispatchArg& arg : args) arguments[--i] = arg.Get();
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params = {arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
  // A property put must name its value argument DISPID_PROPERTYPUT, or Invoke rejects the call.
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  VARIANT answer;
  VariantInit(&answer);
  EXCEPINFO error;
  std::memset(&error, 0, sizeof error);
  UINT argumentError = 0;
  HRESULT invoked = m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                       resultType == VT_EMPTY ? nullptr : &answer, &error, &argumentError);
  if (FAILED(invoked)) ThrowInvokeFailure(invoked, error);

  if (resultType == VT_VARIANT) {
    // The answer moves to the caller's VARIANT, which the caller must clear.
    XlVariantMove(static_cast<VARIANT*>(result), &answer);
  } else if (resultType == VT_DISPATCH) {
    IDispatch** object = static_cast<IDispatch**>(result);
    *object = nullptr;
    // An empty or null answer leaves *object null, so the holder built from it is empty.
    if (answer.vt == VT_EMPTY || answer.vt == VT_NULL) return;
    if (answer.vt != VT_DISPATCH) {
      // Any other type is converted in place. On failure the answer is cleared before the throw,
      // so nothing leaks.
      HRESULT converted = VariantChangeType(&answer, &answer, 0, VT_DISPATCH);
      if (FAILED(converted)) {
        XlVariantClear(&answer);
        ThrowOleException(converted);
      }
    }
    *object = answer.pdispVal;  // the answer's reference passes to the caller
  } else {
    // For any other result type, the answer is discarded and `result` is not touched.
    XlVariantClear(&answer);
  }
}

XlDispatch XlDispatch::GetDispatchProperty(DISPID id) const {
  IDispatch* object = nullptr;
  Invoke(id, DISPATCH_PROPERTYGET, VT_DISPATCH, &object, {});
  return XlDispatch(object, true);
}

XlDispatch XlDispatch::GetDispatchItem(DISPID id, XlDispatchArgs args) const {
  IDispatch* object = nullptr;
  try {
    // Every framework exception is deleted here and answered with an empty holder, whatever the
    // HRESULT was.
    Invoke(id, DISPATCH_PROPERTYGET, VT_DISPATCH, &object, args);
  } catch (CException* e) {
    e->Delete();
    return XlDispatch();
  }
  return XlDispatch(object, true);
}

XlDispatch XlDispatch::CallDispatch(DISPID id, XlDispatchArgs args) const {
  IDispatch* object = nullptr;
  // Both flags are passed so that a member the server exposes either as a method or as a property
  // answers.
  Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, VT_DISPATCH, &object, args);
  return XlDispatch(object, true);
}

VARIANT XlDispatch::CallVariant(DISPID id, XlDispatchArgs args) const {
  VARIANT answer;
  VariantInit(&answer);
  Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, VT_VARIANT, &answer, args);
  return answer;
}

void XlDispatch::CallVoid(DISPID id, XlDispatchArgs args) const {
  Invoke(id, DISPATCH_METHOD, VT_EMPTY, nullptr, args);
}

void XlDispatch::SetBoolProperty(DISPID id, bool value) const {
  // The one Boolean argument goes as the named DISPID_PROPERTYPUT value.
  Invoke(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, {value});
}

IDispatch* GetActiveExcel(const CLSID& classId) {
  IUnknown* running = nullptr;
  HRESULT found = GetActiveObject(classId, nullptr, &running);
  if (FAILED(found)) ThrowOleException(found);
  IDispatch* dispatch = nullptr;
  HRESULT asked = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  // The running object's IUnknown is released whether or not QueryInterface succeeded. Only the
  // IDispatch reference goes to the caller.
  running->Release();
  if (FAILED(asked)) ThrowOleException(asked);
  return dispatch;
}
