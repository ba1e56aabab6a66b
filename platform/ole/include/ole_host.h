// Host side of the OLE stand-in: a base for automation objects, and the hook through
// which the simulated Excel registers its Application object under the class id of its
// version, so that the add-in's GetActiveObject finds it.
#pragma once

#include <atomic>
#include <string_view>

#include "ole2.h"

namespace qvole {

// Class ids of Excel's Application object.
extern const CLSID CLSID_ExcelApplication8;  // {00024500-0000-0000-C000-000000000046}
extern const CLSID CLSID_ExcelApplication7;  // {00020841-0000-0000-C000-000000000046}

// The class id of the Application object of an Excel version: 7 -> Excel 7's, any
// other -> Excel 8's.
const CLSID& ExcelApplicationClassId(int excelVersion);

// As Excel does when it starts: initialises OLE on this thread (counted, like any
// OleInitialize) and registers the Application object strongly in the running-object
// table under its version's class id. Answers RegisterActiveObject's result; *cookie
// is for RevokeActiveObject when Excel closes (the OLE initialisation stays).
HRESULT RegisterExcelApplication(IDispatch* application, int excelVersion, DWORD* cookie);

// An automation object: IUnknown and IDispatch with a reference count, answering
// QueryInterface for IUnknown and IDispatch. The creator holds the first reference;
// the last Release deletes the object. Subclasses answer OnInvoke; names
// (GetIDsOfNames) and type information are not offered.
class DispatchObject : public IDispatch {
 public:
  DispatchObject() = default;
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                          DISPID* rgDispId) override;
  // Checks riid (IID_NULL) and the parameters, then OnInvoke; an exception that leaves
  // OnInvoke answers DISP_E_EXCEPTION with its text.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

  ULONG References() const { return references_.load(); }

 protected:
  virtual ~DispatchObject() = default;
  // pVarResult may be null (the caller wants no result); it arrives as VT_EMPTY.
  virtual HRESULT OnInvoke(DISPID dispIdMember, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                           EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

 private:
  std::atomic<ULONG> references_{1};
};

// Fills pExcepInfo (when not null) with the code, source and description, and answers
// DISP_E_EXCEPTION, as an automation server reports a failure of its own.
HRESULT DispatchException(EXCEPINFO* pExcepInfo, SCODE code, std::string_view source, std::string_view description);

// Revokes every running object and forgets OLE start-up on this thread (for tests).
void ResetOle();

// Makes the next OleInitialize (or CoInitialize) on this thread answer `code` without
// initialising anything, as when the system cannot start OLE (for tests).
void FailNextOleInitialize(HRESULT code);

}  // namespace qvole
