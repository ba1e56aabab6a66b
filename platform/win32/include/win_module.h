// Modules and resources of the headless Windows stand-in.
//
// A module is a shared library opened through the dynamic loader (LoadLibrary) or the
// running program itself. Its HMODULE (= HINSTANCE) is the address at which the loader
// mapped it, as on Windows. LoadLibrary calls the module's exported
//   extern "C" BOOL DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
// with DLL_PROCESS_ATTACH after its static objects are built, and FreeLibrary calls it
// with DLL_PROCESS_DETACH before the last reference goes and the static objects are
// destroyed. Modules still loaded when the process exits receive DLL_PROCESS_DETACH
// (reserved non-null) before their static objects are destroyed.
//
// Resources come from the resource registry (platform/resources, rcdata.h), keyed by
// the module's file name ("quorvex.xll", "setup"). FindResource answers RT_BITMAP,
// RT_RCDATA, RT_GROUP_ICON and named types (such as "AVI") with their bytes; RT_MENU
// and RT_DIALOG answer the structured rcdata::Menu / rcdata::Dialog, whose address
// LockResource hands out (SizeofResource gives the size of that structure).
#pragma once

#include <string>
#include <string_view>

#include "win_types.h"

// A procedure of unknown type; callers cast it to the real one (this form casts without
// a warning about incompatible function types).
typedef void(WINAPI* FARPROC)();

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_DLGINIT MAKEINTRESOURCE(240)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// ---- modules -------------------------------------------------------------------

// lpFileName: a Windows path, or a bare file name searched for in the folder of the
// program, the current folder, the system folder and the Windows folder. A name without
// extension gets ".dll"; a trailing "." means no extension. Null on failure
// (GetLastError: ERROR_MOD_NOT_FOUND, ERROR_DLL_INIT_FAILED when DllMain refuses).
HMODULE WINAPI LoadLibraryA(LPCSTR lpFileName);
BOOL WINAPI FreeLibrary(HMODULE hModule);
// Only symbols defined in the module itself; by name only (no ordinals).
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// Null: the running program. A bare name is compared with the modules' file names
// without regard to case (".dll" added as for LoadLibrary); a path with their paths.
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
// The module's Windows path (see win_files.h for the mapping); null hModule: the
// program. Answers the length; a short buffer receives nSize - 1 characters and the
// terminator, the answer is nSize and the last error ERROR_INSUFFICIENT_BUFFER.
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

#define LoadLibrary LoadLibraryA
#define GetModuleHandle GetModuleHandleA
#define GetModuleFileName GetModuleFileNameA

// ---- resources -----------------------------------------------------------------

// lpName and lpType are MAKEINTRESOURCE numbers, "#123" numbers, or names (compared
// without regard to case). Null when the module or resource is unknown
// (ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND).
HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID WINAPI LockResource(HGLOBAL hResData);
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL WINAPI FreeResource(HGLOBAL hResData);
// Copies at most cchBufferMax - 1 characters and the terminator; answers the number
// copied, 0 for an unknown id (the buffer then holds the empty text).
int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

#define FindResource FindResourceA
#define LoadString LoadStringA

// ---- for the other stand-ins and the hosts --------------------------------------

namespace qvwin {

// The resource-module name of an instance handle: the file name of the module
// ("quorvex.xll"), the name given to ResourceModule, or the program's file name for a
// null handle. Empty for a handle that names no module.
std::string ModuleResourceName(HINSTANCE instance);

// Why this thread's last LoadLibrary that failed with ERROR_BAD_EXE_FORMAT could not load
// the file: the dynamic loader's words when the file is a shared object of this system
// (a missing dependency, an unresolved symbol), empty when it is none (a text file, a
// workbook). LoadLibrary prints nothing itself.
std::string LoadLibraryProblem();

// A handle that stands for the resources registered under `name` without a loaded file
// (as a library loaded as a data file): for tests that link a module's code into the
// test program. The same name always gives the same handle.
HINSTANCE ResourceModule(std::string_view name);

// The module that contains `address` (code or data of a loaded module or the program);
// null when no module contains it. Usable from static constructors that run while
// LoadLibrary is opening their module.
HMODULE ModuleFromAddress(const void* address);

}  // namespace qvwin
