// The COM subset of the OLE stand-in: the automation types (oleauto.h), OLE start-up,
// class id texts and the running-object table. Objects live in this process; the
// running-object table is this process's.
#pragma once

#include "oleauto.h"
#include "win_types.h"

#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154u)
#define MK_E_UNAVAILABLE static_cast<HRESULT>(0x800401E3u)
#define MK_S_MONIKERALREADYREGISTERED static_cast<HRESULT>(0x000401E7)
#define CO_E_NOTINITIALIZED static_cast<HRESULT>(0x800401F0u)
#define CO_E_CLASSSTRING static_cast<HRESULT>(0x800401F3u)

// ---- class id texts ------------------------------------------------------------

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (hexadecimal digits of either case) -> id;
// CO_E_CLASSSTRING otherwise.
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);
// The braced form in upper case; answers the characters written with the terminator
// (39), 0 when cchMax is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);

// ---- OLE start-up and the running-object table ---------------------------------

// Counted per thread: the first call answers S_OK, later ones S_FALSE.
HRESULT OleInitialize(LPVOID pvReserved);
void OleUninitialize();
HRESULT CoInitialize(LPVOID pvReserved);
void CoUninitialize();

#define ACTIVEOBJECT_STRONG 0x0
#define ACTIVEOBJECT_WEAK 0x1

// Registers punk as the running object of its class; a strong registration holds a
// reference. When the class has a running object already, the answer is
// MK_S_MONIKERALREADYREGISTERED and GetActiveObject keeps handing out the first.
HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister);
HRESULT RevokeActiveObject(DWORD dwRegister, void* pvReserved);
// The running object of the class, with a new reference; MK_E_UNAVAILABLE when there is
// none, CO_E_NOTINITIALIZED before OleInitialize on this thread.
HRESULT GetActiveObject(REFCLSID rclsid, void* pvReserved, IUnknown** ppunk);
