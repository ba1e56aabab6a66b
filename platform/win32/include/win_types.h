// Basic Windows types of the headless Windows stand-in.
//
// The system was written for 32-bit Windows: its integers of 32 bits are exactly 32 bits
// here too (int32_t / uint32_t), while pointer-sized values (WPARAM, LPARAM, LRESULT,
// handles) follow the pointer size of this machine.
#pragma once

#include <cstddef>
#include <cstdint>

// Gives the Windows scalar, string, handle, geometry and GUID types fixed C++ definitions, along
// with the packing helpers and HRESULT codes that code written against them expects. Fixed-width
// integers keep every 32-bit type at 32 bits, so packed results such as MAKELONG and RGB fit a
// DWORD on any machine. Handles made with QV_DECLARE_HANDLE are distinct pointer types, while all
// GDI handles share void*.
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef char TCHAR;
typedef char16_t WCHAR;  // UTF-16 code unit, as in BSTR
typedef float FLOAT;
typedef int32_t HRESULT;
typedef uint16_t ATOM;

typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;

typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;

typedef void* HANDLE;
// Each use declares its own struct and a pointer to it, so passing an HMENU where an HWND is
// expected is a compile error; the int member only gives the struct a body.
#define QV_DECLARE_HANDLE(name) \
  struct name##__ {             \
    int unused;                 \
  };                            \
  typedef struct name##__* name
QV_DECLARE_HANDLE(HWND);
QV_DECLARE_HANDLE(HINSTANCE);
QV_DECLARE_HANDLE(HMENU);
QV_DECLARE_HANDLE(HDC);
QV_DECLARE_HANDLE(HKEY);
QV_DECLARE_HANDLE(HICON);
QV_DECLARE_HANDLE(HRSRC);
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
typedef void* HGLOBAL;
// GDI objects share one handle space, so that SelectObject can take any of them.
typedef void* HGDIOBJ;
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HBRUSH;
typedef HGDIOBJ HPEN;
typedef HGDIOBJ HFONT;
typedef HGDIOBJ HPALETTE;
typedef HGDIOBJ HRGN;

typedef DWORD COLORREF;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define WINAPI
#define CALLBACK
#define APIENTRY
#define PASCAL

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef POINT* LPPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef GUID CLSID;
typedef GUID IID;
typedef const GUID& REFGUID;
typedef const CLSID& REFCLSID;
typedef const IID& REFIID;

// Taking DWORD_PTR lets a WPARAM or LPARAM be passed without a cast, and bits above 31 are
// ignored. For 0x00120034, LOWORD gives 0x0034 and HIWORD gives 0x0012, and MAKELONG(0x0034,
// 0x0012) rebuilds it.
constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr LONG MAKELONG(WORD lo, WORD hi) {
  return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
// MAKEWPARAM goes through DWORD, so on a 64-bit machine a high word of 0x8000 or more is
// zero-extended. MAKELPARAM and MAKELRESULT convert the negative LONG directly and so sign-extend
// it. LOWORD and HIWORD read back the same two words either way.
#define MAKEWPARAM(lo, hi) static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi)))
#define MAKELPARAM(lo, hi) static_cast<LPARAM>(MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) static_cast<LRESULT>(MAKELONG(lo, hi))
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// MAKEINTRESOURCE truncates the id to 16 bits and carries it as the pointer's value.
// IS_INTRESOURCE is true when no bit at 16 or above is set, which holds for such ids and for null,
// and is false for a string at address 0x10000 or higher.
#define MAKEINTRESOURCE(id) reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id)))
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

// The error codes have bit 31 set, so as a 32-bit HRESULT they are negative. SUCCEEDED and FAILED
// test only the sign, which makes S_FALSE a success.
#define S_OK static_cast<HRESULT>(0)
#define S_FALSE static_cast<HRESULT>(1)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001u)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define E_POINTER static_cast<HRESULT>(0x80004003u)
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#define E_UNEXPECTED static_cast<HRESULT>(0x8000FFFFu)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#define MAX_PATH 260
