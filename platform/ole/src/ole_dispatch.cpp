// The base of automation objects.
#include <cstring>
#include <exception>

#include "ole_host.h"

namespace qvole {

// Both interfaces answer with the same pointer, and each success adds a reference the caller must
// release.
HRESULT DispatchObject::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
    *ppvObject = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef() { return ++references_; }

ULONG DispatchObject::Release() {
  // The count is kept in a local before deleting, so the return never touches the freed object.
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT DispatchObject::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo == nullptr) return E_INVALIDARG;
  *pctinfo = 0;
  return S_OK;
}

// Every index is refused, as no type information is offered.
HRESULT DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo != nullptr) *ppTInfo = nullptr;
  return DISP_E_BADINDEX;
}

// No names are known: every requested id is set to DISPID_UNKNOWN.
HRESULT DispatchObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT cNames, LCID, DISPID* rgDispId) {
  for (UINT i = 0; rgDispId != nullptr && i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT DispatchObject::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                               VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
  // Only IID_NULL is accepted for the reserved interface argument.
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  // The arguments are checked here, before OnInvoke, so the counts agree with the arrays it is
  // handed.
  if (pDispParams == nullptr || (pDispParams->cArgs > 0 && pDispParams->rgvarg == nullptr) ||
      pDispParams->cNamedArgs > pDispParams->cArgs ||
      (pDispParams->cNamedArgs > 0 && pDispParams->rgdispidNamedArgs == nullptr)) {
    return E_INVALIDARG;
  }
  // The result starts VT_EMPTY, so a handler that sets nothing returns an empty value.
  if (pVarResult != nullptr) VariantInit(pVarResult);
  // Nothing is thrown back through the interface.
  try {
    return OnInvoke(dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
  } catch (const std::exception& failure) {
    // The exception's text becomes the description, and the caller sees DISP_E_EXCEPTION.
    return DispatchException(pExcepInfo, E_FAIL, "", failure.what());
  } catch (...) {
    return DispatchException(pExcepInfo, E_FAIL, "", "Unexpected failure.");
  }
}

HRESULT DispatchException(EXCEPINFO* pExcepInfo, SCODE code, std::string_view source, std::string_view description) {
  if (pExcepInfo != nullptr) {
    // Zeroing leaves every other EXCEPINFO field, such as the help context and deferred fill-in,
    // empty.
    std::memset(pExcepInfo, 0, sizeof *pExcepInfo);
    pExcepInfo->scode = code;
    pExcepInfo->bstrSource = ToBstr(source);
    pExcepInfo->bstrDescription = ToBstr(description);
  }
  // DISP_E_EXCEPTION is returned even when there is no EXCEPINFO to fill.
  return DISP_E_EXCEPTION;
}

}  // namespace qvole
