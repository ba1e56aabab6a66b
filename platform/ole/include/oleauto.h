// Automation types of the OLE stand-in: BSTR (UTF-16 text), VARIANT, IUnknown and
// IDispatch. Needs only the base types, so that code that merely frees a BSTR handed to
// it (the add-in's string class) can include it without the rest of the Windows API.
#pragma once

#include <string>
#include <string_view>

#include "win_types.h"

#define STDMETHODCALLTYPE
#define STDAPI HRESULT

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
// A BSTR points at its characters; the byte length stands in the 4 bytes before them,
// and a terminator follows. A null BSTR is the empty text.
typedef OLECHAR* BSTR;
typedef LONG DISPID;
typedef DWORD LCID;
typedef LONG SCODE;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef double DATE;

#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400

// ---- result codes --------------------------------------------------------------

#define DISP_E_UNKNOWNINTERFACE static_cast<HRESULT>(0x80020001u)
#define DISP_E_MEMBERNOTFOUND static_cast<HRESULT>(0x80020003u)
#define DISP_E_PARAMNOTFOUND static_cast<HRESULT>(0x80020004u)
#define DISP_E_TYPEMISMATCH static_cast<HRESULT>(0x80020005u)
#define DISP_E_UNKNOWNNAME static_cast<HRESULT>(0x80020006u)
#define DISP_E_NONAMEDARGS static_cast<HRESULT>(0x80020007u)
#define DISP_E_BADVARTYPE static_cast<HRESULT>(0x80020008u)
#define DISP_E_EXCEPTION static_cast<HRESULT>(0x80020009u)
#define DISP_E_OVERFLOW static_cast<HRESULT>(0x8002000Au)
#define DISP_E_BADINDEX static_cast<HRESULT>(0x8002000Bu)
#define DISP_E_BADPARAMCOUNT static_cast<HRESULT>(0x8002000Eu)
#define DISP_E_PARAMNOTOPTIONAL static_cast<HRESULT>(0x8002000Fu)

// ---- class and interface ids ---------------------------------------------------

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}
#define IsEqualIID IsEqualGUID
#define IsEqualCLSID IsEqualGUID
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }

extern const IID IID_NULL;       // all zeros
extern const IID IID_IUnknown;   // {00000000-0000-0000-C000-000000000046}
extern const IID IID_IDispatch;  // {00020400-0000-0000-C000-000000000046}

// ---- interfaces ----------------------------------------------------------------

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  ~IUnknown() = default;  // objects end through Release
};
typedef IUnknown* LPUNKNOWN;

struct ITypeInfo;  // not provided: GetTypeInfo answers failure
struct IDispatch;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    BYTE bVal;
    SHORT iVal;
    LONG lVal;
    FLOAT fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    FLOAT* pfltVal;
    double* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    VARIANT* pvarVal;
    void* byref;
  };
};
typedef VARIANT VARIANTARG;
typedef VARIANT* LPVARIANT;
typedef VARIANT* LPVARIANTARG;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_UI1 = 17,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

struct DISPPARAMS {
  VARIANTARG* rgvarg;  // the arguments in reverse order
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

#define DISPID_VALUE 0
#define DISPID_UNKNOWN (-1)
#define DISPID_PROPERTYPUT (-3)

struct IDispatch : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                                  DISPID* rgDispId) = 0;
  virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                           DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                           UINT* puArgErr) = 0;

 protected:
  ~IDispatch() = default;
};
typedef IDispatch* LPDISPATCH;

// ---- BSTR ----------------------------------------------------------------------

BSTR SysAllocString(const OLECHAR* psz);                // null: null
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);  // strIn null: ui characters 0
void SysFreeString(BSTR bstrString);                    // null: nothing
UINT SysStringLen(BSTR pbstr);                          // characters, without the terminator
UINT SysStringByteLen(BSTR bstr);

// ---- VARIANT -------------------------------------------------------------------

#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02

void VariantInit(VARIANTARG* pvarg);
// Frees a BSTR, releases an interface; VT_BYREF values are not owned. Then VT_EMPTY.
HRESULT VariantClear(VARIANTARG* pvarg);
// Clears the destination, then copies (a new BSTR, a new reference).
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// Among VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_UI1, VT_R4, VT_R8, VT_BOOL, VT_BSTR,
// VT_ERROR, VT_DISPATCH and VT_UNKNOWN; a VT_BYREF source is read through. Numbers round
// to the nearest integer (halves to even); too large: DISP_E_OVERFLOW. Texts are read
// and written in the "C" locale (a number to text with at most 15 significant digits);
// a Boolean becomes "-1" or "0", or "True" or "False" with VARIANT_ALPHABOOL; "True" and
// "False" read as Booleans. An object converts through its value property
// (DISPID_VALUE) unless VARIANT_NOVALUEPROP. Anything else: DISP_E_TYPEMISMATCH.
// pvargDest may be pvarSrc.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);

// For automation objects: the argument at `position` (0 = the first the caller wrote),
// taken from the named arguments when one has the dispatch id `position`, else from the
// positional ones (which DISPPARAMS holds last first, after the named ones), converted
// to vtTarg into *pvarResult (which the caller clears). DISP_E_PARAMNOTFOUND when the
// call has no such argument; a failed conversion answers its error and puts the
// argument's index in rgvarg into *puArgErr.
HRESULT DispGetParam(DISPPARAMS* pdispparams, UINT position, VARTYPE vtTarg, VARIANT* pvarResult, UINT* puArgErr);

// ---- helpers of this stand-in ----------------------------------------------------

namespace qvole {

// Windows-1252 text <-> BSTR, exactly (characters outside Windows-1252 become '?').
BSTR ToBstr(std::string_view text);
std::string FromBstr(const OLECHAR* text, size_t length);
std::string FromBstr(BSTR text);  // SysStringLen characters

}  // namespace qvole
