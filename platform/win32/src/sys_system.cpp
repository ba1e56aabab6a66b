// The last error and its texts, the handle table, the version and metrics answers, and
// the recorded calls that would reach other programs.
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "sys_handles.h"
#include "sys_paths.h"
#include "sys_running.h"
#include "win_system.h"
#include "win_testing_system.h"

// ---- last error ----------------------------------------------------------------

namespace {
// Each thread keeps its own last error, starting at ERROR_SUCCESS, so a failure on one thread
// never changes what GetLastError answers on another.
thread_local DWORD theLastError = ERROR_SUCCESS;
}

// Nothing in this file clears the value on success, so a caller reads it only after a call has
// reported failure.
DWORD WINAPI GetLastError() { return theLastError; }
void WINAPI SetLastError(DWORD dwErrCode) { theLastError = dwErrCode; }

// ---- handle table --------------------------------------------------------------

namespace qvsys {
namespace {

// One mutex guards both the counter and the map. Handle values start at 0x100 and grow by 4, so a
// handle is never zero and a closed value is not handed out again.
struct HandleTable {
  std::mutex lock;
  uintptr_t next = 0x100;
  std::map<uintptr_t, std::shared_ptr<KernelObject>> objects;
};

// The table is allocated once and never deleted, so it is not destroyed at exit and stays usable
// from other objects' destructors.
HandleTable& Handles() {
  static HandleTable* table = new HandleTable;
  return *table;
}

}  // namespace

// The value is taken before the counter advances: the first call returns 0x100, the second 0x104.
// The object stays alive as long as its map entry does.
HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  uintptr_t value = table.next;
  table.next += 4;
  table.objects[value] = std::move(object);
  return reinterpret_cast<HANDLE>(value);
}

// An unknown handle gives nullptr without setting the last error. The returned shared_ptr keeps
// the object alive even if another thread closes the handle meanwhile.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  return found == table.objects.end() ? nullptr : found->second;
}

bool RemoveHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> object;  // destroyed outside the lock
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (found == table.objects.end()) return false;
  // `object` is declared before `guard`, so on return the lock is released first and the object is
  // destroyed afterwards; a destructor that touches the table therefore cannot deadlock on this
  // lock.
  object = std::move(found->second);
  table.objects.erase(found);
  return true;
}

}  // namespace qvsys

// Closing the same handle twice fails the second time with ERROR_INVALID_HANDLE, because the first
// close erased the entry.
BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (!qvsys::RemoveHandle(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// ---- error texts and local memory ----------------------------------------------

namespace {

// Returns a string literal for each known code and nullptr for any other code, which
// FormatMessageA turns into a failure.
const char* ErrorText(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return "The operation completed successfully.";
    case ERROR_INVALID_FUNCTION:
      return "Incorrect function.";
    case ERROR_FILE_NOT_FOUND:
      return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND:
      return "The system cannot find the path specified.";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "The system cannot open the file.";
    case ERROR_ACCESS_DENIED:
      return "Access is denied.";
    case ERROR_INVALID_HANDLE:
      return "The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "Not enough storage is available to process this command.";
    case ERROR_BAD_FORMAT:
      return "An attempt was made to load a program with an incorrect format.";
    case ERROR_INVALID_DATA:
      return "The data is invalid.";
    case ERROR_OUTOFMEMORY:
      return "Not enough storage is available to complete this operation.";
    case ERROR_NO_MORE_FILES:
      return "There are no more files.";
    case ERROR_WRITE_FAULT:
      return "The system cannot write to the specified device.";
    case ERROR_READ_FAULT:
      return "The system cannot read from the specified device.";
    case ERROR_GEN_FAILURE:
      return "A device attached to the system is not functioning.";
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process.";
    case ERROR_HANDLE_EOF:
      return "Reached the end of the file.";
    case ERROR_NOT_SUPPORTED:
      return "The request is not supported.";
    case ERROR_BAD_NETPATH:
      return "The network path was not found.";
    case ERROR_FILE_EXISTS:
      return "The file exists.";
    case ERROR_INVALID_PARAMETER:
      return "The parameter is incorrect.";
    case ERROR_DISK_FULL:
      return "There is not enough space on the disk.";
    case ERROR_CALL_NOT_IMPLEMENTED:
      return "This function is not supported on this system.";
    case ERROR_INSUFFICIENT_BUFFER:
      return "The data area passed to a system call is too small.";
    case ERROR_INVALID_NAME:
      return "The filename, directory name, or volume label syntax is incorrect.";
    case ERROR_MOD_NOT_FOUND:
      return "The specified module could not be found.";
    case ERROR_PROC_NOT_FOUND:
      return "The specified procedure could not be found.";
    case ERROR_NEGATIVE_SEEK:
      return "An attempt was made to move the file pointer before the beginning of the file.";
    case ERROR_DIR_NOT_EMPTY:
      return "The directory is not empty.";
    case ERROR_BAD_PATHNAME:
      return "The specified path is invalid.";
    case ERROR_ALREADY_EXISTS:
      return "Cannot create a file when that file already exists.";
    case ERROR_BAD_EXE_FORMAT:
      return "The file is not a valid module.";
    case ERROR_FILENAME_EXCED_RANGE:
      return "The filename or extension is too long.";
    case ERROR_MORE_DATA:
      return "More data is available.";
    case ERROR_NO_MORE_ITEMS:
      return "No more data is available.";
    case ERROR_DIRECTORY:
      return "The directory name is invalid.";
    case ERROR_DLL_INIT_FAILED:
      return "A dynamic link library (DLL) initialization routine failed.";
    case ERROR_NOT_FOUND:
      return "Element not found.";
    case ERROR_BADDB:
      return "The configuration registry database is corrupt.";
    case ERROR_BADKEY:
      return "The configuration registry key is invalid.";
    case ERROR_CANTOPEN:
      return "The configuration registry key could not be opened.";
    case ERROR_CANTREAD:
      return "The configuration registry key could not be read.";
    case ERROR_CANTWRITE:
      return "The configuration registry key could not be written.";
    case ERROR_KEY_DELETED:
      return "Illegal operation attempted on a registry key that has been marked for deletion.";
    case ERROR_RESOURCE_DATA_NOT_FOUND:
      return "The specified image file did not contain a resource section.";
    case ERROR_RESOURCE_TYPE_NOT_FOUND:
      return "The specified resource type cannot be found in the image file.";
    case ERROR_RESOURCE_NAME_NOT_FOUND:
      return "The specified resource name cannot be found in the image file.";
    // The Setup API's errors (platform/setupapi answers them).
    case 1223:
      return "The operation was canceled by the user.";
    case 0xE0000000u:
      return "A section name was expected in the INF file.";
    case 0xE0000001u:
      return "A section name line of the INF file is not valid.";
    case 0xE0000002u:
      return "A section name in the INF file is too long.";
    case 0xE0000003u:
      return "The syntax of the INF file is invalid.";
    case 0xE0000100u:
      return "The style of the INF file is wrong.";
    case 0xE0000101u:
      return "The required section was not found in the INF file.";
    case 0xE0000102u:
      return "The required line was not found in the INF file.";
    default:
      return nullptr;
  }
}

}  // namespace

// Only FORMAT_MESSAGE_FROM_SYSTEM is served; the source, language and arguments are ignored. The
// text gets "\r\n" appended, and the result counts characters without the terminator:
// ERROR_FILE_EXISTS gives "The file exists.\r\n", 18 characters, needing 19 bytes.
DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize, void*) {
  const char* text = (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) != 0 ? ErrorText(dwMessageId) : nullptr;
  if (text == nullptr) {
    // Without FORMAT_MESSAGE_FROM_SYSTEM the call fails with ERROR_INVALID_PARAMETER; with it, an
    // unknown code fails with ERROR_MR_MID_NOT_FOUND.
    SetLastError((dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) != 0 ? ERROR_MR_MID_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string message = std::string(text) + "\r\n";
  // A null buffer is refused in both modes; in the allocating mode lpBuffer is really the address
  // of an LPSTR that receives the block.
  if (lpBuffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if ((dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
    // In the allocating mode nSize is a minimum: with nSize 64 the 18-character message gets a
    // 64-byte zeroed block. The caller frees it with LocalFree.
    size_t size = std::max<size_t>(message.size() + 1, nSize);
    char* block = static_cast<char*>(LocalAlloc(LPTR, size));
    if (block == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    std::memcpy(block, message.c_str(), message.size() + 1);
    *reinterpret_cast<LPSTR*>(lpBuffer) = block;
    return static_cast<DWORD>(message.size());
  }
  // Here nSize counts bytes including the terminator: the 18-character message fails with nSize 18
  // and fits with 19. Nothing is written on failure.
  if (message.size() + 1 > nSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpBuffer, message.c_str(), message.size() + 1);
  return static_cast<DWORD>(message.size());
}

// A request for zero bytes still gets a one-byte block, so success always returns non-null. Flags
// other than LMEM_ZEROINIT are ignored, and the block is a plain C heap pointer, which is why
// LocalFree can hand it to std::free.
HLOCAL WINAPI LocalAlloc(UINT uFlags, size_t uBytes) {
  void* block = (uFlags & LMEM_ZEROINIT) != 0 ? std::calloc(uBytes == 0 ? 1 : uBytes, 1)
                                              : std::malloc(uBytes == 0 ? 1 : uBytes);
  if (block == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

// Always answers nullptr, the success value; a null hMem is a no-op for std::free.
HLOCAL WINAPI LocalFree(HLOCAL hMem) {
  std::free(hMem);
  return nullptr;
}

// ---- answers and records -------------------------------------------------------

namespace {

// Subtracted from the screen height when deriving the full-screen and maximized heights.
constexpr int kTaskbarHeight = 28;

// A single lock guards every field. The answers (metrics through createProcessError) are restored
// by ResetAnswers; the call vectors are emptied only by ClearSystemRecords; nextProcessId and
// fontTable are reset by neither.
struct SystemState {
  std::mutex lock;
  std::array<int, SM_CMETRICS> metrics{};
  qvwin::VersionAnswer version;
  bool winHelpFails = false;
  std::function<bool(const qvwin::WinHelpCall&)> winHelpHandler;
  // Both defaults lie above the ranges Win32 uses for failure (32 and below for ShellExecute, 31
  // and below for WinExec), so callers see success.
  intptr_t shellExecuteResult = 42;
  uint32_t winExecResult = 33;
  // Zero lets CreateProcessA succeed; any other value makes it fail with this code as the last
  // error.
  uint32_t createProcessError = 0;
  // Each successful CreateProcessA takes this value as the process id and value+4 as the thread
  // id, then advances by 8: 0x120/0x124, then 0x128/0x12C.
  DWORD nextProcessId = 0x120;
  std::vector<qvwin::WinHelpCall> winHelpCalls;
  std::vector<qvwin::ShellExecuteCall> shellExecuteCalls;
  std::vector<qvwin::WinExecCall> winExecCalls;
  std::vector<qvwin::CreateProcessCall> createProcessCalls;
  std::vector<qvwin::FontResourceCall> fontCalls;
  std::vector<std::string> fontTable;

  // The constructor applies the same defaults that ResetSystemAnswers restores.
  SystemState() { ResetAnswers(); }

  // Derives the full-screen and maximized sizes from SM_CYCAPTION, SM_CXFRAME and SM_CYFRAME as
  // they stand, so those must be set first. For 1024x768 with caption 18 and frames 4: full-screen
  // height 768-28-18 = 722, maximized 1032 by 748.
  void SetScreen(int width, int height) {
    metrics[SM_CXSCREEN] = width;
    metrics[SM_CYSCREEN] = height;
    metrics[SM_CXFULLSCREEN] = width;
    metrics[SM_CYFULLSCREEN] = height - kTaskbarHeight - metrics[SM_CYCAPTION];
    metrics[SM_CXMAXIMIZED] = width + 2 * metrics[SM_CXFRAME];
    metrics[SM_CYMAXIMIZED] = height - kTaskbarHeight + 2 * metrics[SM_CYFRAME];
  }

  void ResetAnswers() {
    // Zeroing first means every metric not in the list below answers 0.
    metrics.fill(0);
    const std::pair<int, int> defaults[] = {
        {SM_CXVSCROLL, 16},     {SM_CYHSCROLL, 16},    {SM_CYCAPTION, 18},   {SM_CXBORDER, 1},
        {SM_CYBORDER, 1},       {SM_CXDLGFRAME, 3},    {SM_CYDLGFRAME, 3},   {SM_CYVTHUMB, 16},
        {SM_CXHTHUMB, 16},      {SM_CXICON, 32},       {SM_CYICON, 32},      {SM_CXCURSOR, 32},
        {SM_CYCURSOR, 32},      {SM_CYMENU, 18},       {SM_MOUSEPRESENT, 1}, {SM_CYVSCROLL, 16},
        {SM_CXHSCROLL, 16},     {SM_CXMIN, 112},       {SM_CYMIN, 27},       {SM_CXSIZE, 18},
        {SM_CYSIZE, 18},        {SM_CXFRAME, 4},       {SM_CYFRAME, 4},      {SM_CXMINTRACK, 112},
        {SM_CYMINTRACK, 27},    {SM_CXDOUBLECLK, 4},   {SM_CYDOUBLECLK, 4},  {SM_CXICONSPACING, 75},
        {SM_CYICONSPACING, 75}, {SM_CMOUSEBUTTONS, 2}, {SM_CXEDGE, 2},       {SM_CYEDGE, 2},
        {SM_CXSMICON, 16},      {SM_CYSMICON, 16},     {SM_CYSMCAPTION, 15}, {SM_CXDRAG, 2},
        {SM_CYDRAG, 2},         {SM_CXMENUCHECK, 13},  {SM_CYMENUCHECK, 13},
    };
    for (const auto& [index, value] : defaults) metrics[index] = value;
    // Must follow the defaults loop, because SetScreen reads the caption and frame sizes just
    // stored.
    SetScreen(1024, 768);
    version = qvwin::VersionAnswer{};
    winHelpFails = false;
    winHelpHandler = nullptr;
    shellExecuteResult = 42;
    winExecResult = 33;
    createProcessError = 0;
  }
};

// Created on first use and never deleted, like the handle table.
SystemState& System() {
  static SystemState* state = new SystemState;
  return *state;
}

// A null pointer becomes an empty string, so the records cannot tell null from "".
std::string TextOf(LPCSTR text) { return text != nullptr ? std::string(text) : std::string(); }

// Carries no data: process and thread handles exist only to be looked up and closed.
struct ProcessObject : qvsys::KernelObject {};

// The Windows path of a font file: a bare name lies in the fonts folder.
bool FontFile(LPCSTR file, std::string* windowsPath) {
  // A null or empty name is never a font file.
  if (file == nullptr || *file == '\0') return false;
  std::string path = file;
  // Only a name with no backslash, slash or colon is placed in the fonts folder: "arial.ttf"
  // becomes "C:\WINDOWS\FONTS\arial.ttf", while "fonts\arial.ttf" stays as given.
  if (path.find_first_of("\\/:") == std::string::npos) path = "C:\\WINDOWS\\FONTS\\" + path;
  std::string host;
  DWORD error = 0;
  // The mapping's own error code is dropped; each caller reports its own failure.
  if (!qvsys::HostPathOf(path, &host, &error)) return false;
  struct stat info;
  // The path must name an existing regular file; a folder or a missing file fails.
  if (stat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  *windowsPath = qvsys::WindowsPathOf(host);
  return true;
}

}  // namespace

// Packs major into the low byte, minor into the next, 15 bits of build into the high word, and
// sets the top bit for non-NT platforms: NT 5.1 build 2600 gives 0x0A280105.
DWORD WINAPI GetVersion() {
  SystemState& state = System();
  std::lock_guard<std::mutex> guard(state.lock);
  const qvwin::VersionAnswer& v = state.version;
  DWORD value = (v.major & 0xFF) | ((v.minor & 0xFF) << 8) | ((v.build & 0x7FFF) << 16);
  if (v.platform != VER_PLATFORM_WIN32_NT) value |= 0x80000000u;
  return value;
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
  // The size field must equal sizeof(OSVERSIONINFOA) exactly, so a larger structure is refused
  // like a null pointer, with ERROR_INSUFFICIENT_BUFFER.
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  SystemState& state = System();
  std::lock_guard<std::mutex> guard(state.lock);
  const qvwin::VersionAnswer& v = state.version;
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  // For non-NT platforms the build number also carries the version in its high word: 4.10 build
  // 2222 gives 0x040A08AE.
  info->dwBuildNumber = v.platform == VER_PLATFORM_WIN32_NT
                            ? v.build
                            : ((v.major & 0xFF) << 24) | ((v.minor & 0xFF) << 16) | (v.build & 0xFFFF);
  info->dwPlatformId = v.platform;
  // Zero-filling, then copying at most size-1 bytes, keeps szCSDVersion terminated and cuts a
  // longer service-pack text.
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  std::strncpy(info->szCSDVersion, v.servicePack.c_str(), sizeof info->szCSDVersion - 1);
  return TRUE;
}

int WINAPI GetSystemMetrics(int nIndex) {
  SystemState& state = System();
  std::lock_guard<std::mutex> guard(state.lock);
  // An out-of-range index answers 0 rather than reading outside the array.
  if (nIndex < 0 || nIndex >= SM_CMETRICS) return 0;
  return state.metrics[static_cast<size_t>(nIndex)];
}

BOOL WINAPI WinHelpA(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
  qvwin::WinHelpCall call;
  call.window = hWndMain;
  call.path = TextOf(lpszHelp);
  // A path of the form "file>window" is split at the first '>': "app.hlp>main" gives file
  // "app.hlp" and window "main"; without '>', substr(0, npos) keeps the whole path as the file.
  size_t suffix = call.path.find('>');
  call.file = call.path.substr(0, suffix);
  if (suffix != std::string::npos) call.helpWindow = call.path.substr(suffix + 1);
  call.command = uCommand;
  call.data = dwData;
  // dwData is read only for these commands: a text pointer for the keyword and command forms, or
  // an array of DWORD pairs ended by a 0,0 pair for the context-help forms. For every other
  // command it is kept only as a number.
  if (dwData != 0) {
    if (uCommand == HELP_COMMAND || uCommand == HELP_KEY || uCommand == HELP_PARTIALKEY) {
      call.text = reinterpret_cast<const char*>(dwData);
    } else if (uCommand == HELP_CONTEXTMENU || uCommand == HELP_WM_HELP) {
      for (const DWORD* pair = reinterpret_cast<const DWORD*>(dwData); pair[0] != 0 || pair[1] != 0; pair += 2) {
        call.ids.emplace_back(pair[0], pair[1]);
      }
    }
  }
  SystemState& state = System();
  std::function<bool(const qvwin::WinHelpCall&)> handler;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    handler = state.winHelpHandler;
    call.answered = !state.winHelpFails;
  }
  // A viewer that cannot be started finds no file; a help viewer may act on the call
  // (outside the lock: it may call back), setting the last error when it refuses.
  if (!call.answered) SetLastError(ERROR_FILE_NOT_FOUND);
  // The handler is consulted only when the viewer is not set to fail, and its answer becomes the
  // result.
  if (call.answered && handler) call.answered = handler(call);
  // Every call is recorded, failed or not, after the handler returns, so a WinHelpA made from
  // inside the handler appears before the call that caused it.
  std::lock_guard<std::mutex> guard(state.lock);
  state.winHelpCalls.push_back(call);
  return call.answered ? TRUE : FALSE;
}

// Nothing is started: the call is recorded and the configured result returned as the instance
// value, without touching the last error.
HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                               INT nShowCmd) {
  SystemState& state = System();
  std::lock_guard<std::mutex> guard(state.lock);
  state.shellExecuteCalls.push_back(
      {hwnd, TextOf(lpOperation), TextOf(lpFile), TextOf(lpParameters), TextOf(lpDirectory), nShowCmd});
  return reinterpret_cast<HINSTANCE>(state.shellExecuteResult);
}

// Only recorded; the configured result is returned whatever the command line.
UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow) {
  SystemState& state = System();
  std::lock_guard<std::mutex> guard(state.lock);
  state.winExecCalls.push_back({TextOf(lpCmdLine), uCmdShow});
  return state.winExecResult;
}

BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID,
                           LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation) {
  // These invalid calls fail before being recorded.
  if (lpStartupInfo == nullptr || lpProcessInformation == nullptr ||
      (lpApplicationName == nullptr && lpCommandLine == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  qvwin::CreateProcessCall call;
  call.application = TextOf(lpApplicationName);
  call.commandLine = TextOf(lpCommandLine);
  call.currentDirectory = TextOf(lpCurrentDirectory);
  call.inheritHandles = bInheritHandles != FALSE;
  call.creationFlags = dwCreationFlags;
  // showWindow keeps its default unless STARTF_USESHOWWINDOW is set.
  if ((lpStartupInfo->dwFlags & STARTF_USESHOWWINDOW) != 0) call.showWindow = lpStartupInfo->wShowWindow;
  SystemState& state = System();
  std::unique_lock<std::mutex> guard(state.lock);
  // Recorded before the configured error is checked, so failing calls appear in the record too.
  state.createProcessCalls.push_back(call);
  if (state.createProcessError != 0) {
    DWORD error = state.createProcessError;
    guard.unlock();
    // On this failure lpProcessInformation is left untouched and no handles are created.
    SetLastError(error);
    return FALSE;
  }
  // The counter's ids are assigned even when a real program starts; then only dwProcessId is
  // replaced by the started program's id, while the thread id keeps the counter's value.
  lpProcessInformation->dwProcessId = state.nextProcessId;
  lpProcessInformation->dwThreadId = state.nextProcessId + 4;
  state.nextProcessId += 8;
  guard.unlock();
  // An executable of the machine folder really starts (with the command line's arguments).
  std::string host;
  int processId = 0;
  // Only an application name is tried, never the command line alone; when mapping or starting
  // fails, the call still succeeds with the counter's id.
  if (!call.application.empty() && qvwin::HostPath(call.application, &host) &&
      qvsys::StartMachineProgram(host, call.commandLine, &processId))
    lpProcessInformation->dwProcessId = static_cast<DWORD>(processId);
  // Each success adds two new table entries that the caller must close with CloseHandle.
  lpProcessInformation->hProcess = qvsys::AddHandle(std::make_shared<ProcessObject>());
  lpProcessInformation->hThread = qvsys::AddHandle(std::make_shared<ProcessObject>());
  return TRUE;
}

// Returns 1 or 0. A file added twice gets two entries in the table and needs two removals before
// it is gone.
int WINAPI AddFontResourceA(LPCSTR lpFileName) {
  std::string path;
  int added = FontFile(lpFileName, &path) ? 1 : 0;
  SystemState& state = System();
  std::lock_guard<std::mutex> guard(state.lock);
  if (added != 0) state.fontTable.push_back(path);
  state.fontCalls.push_back({true, TextOf(lpFileName), added});
  return added;
}

// Removes only the first entry whose path matches case-insensitively; a file that exists but was
// never added fails with ERROR_FILE_NOT_FOUND.
BOOL WINAPI RemoveFontResourceA(LPCSTR lpFileName) {
  std::string path;
  bool known = FontFile(lpFileName, &path);
  SystemState& state = System();
  std::lock_guard<std::mutex> guard(state.lock);
  bool removed = false;
  if (known) {
    for (auto it = state.fontTable.begin(); it != state.fontTable.end(); ++it) {
      if (qvsys::EqualNoCase(*it, path)) {
        state.fontTable.erase(it);
        removed = true;
        break;
      }
    }
  }
  state.fontCalls.push_back({false, TextOf(lpFileName), removed ? 1 : 0});
  if (!removed) SetLastError(ERROR_FILE_NOT_FOUND);
  return removed ? TRUE : FALSE;
}

namespace {

// One field of the state, read or set under its lock.
template <typename T>
T Get(T SystemState::*field) {
  // Returns a copy taken under the lock, so callers get a snapshot that later calls do not change.
  SystemState& state = System();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.*field;
}

template <typename T, typename V>
void Set(T SystemState::*field, V&& value) {
  SystemState& state = System();
  std::lock_guard<std::mutex> guard(state.lock);
  // Forwarding lets a moved std::function land in the field without a copy.
  state.*field = std::forward<V>(value);
}

}  // namespace

namespace qvwin {

std::vector<WinHelpCall> WinHelpCalls() { return Get(&SystemState::winHelpCalls); }

void SetWinHelpFails(bool fails) { Set(&SystemState::winHelpFails, fails); }

void SetWinHelpHandler(std::function<bool(const WinHelpCall&)> handler) {
  Set(&SystemState::winHelpHandler, std::move(handler));
}

std::vector<ShellExecuteCall> ShellExecuteCalls() { return Get(&SystemState::shellExecuteCalls); }

void SetShellExecuteResult(intptr_t result) { Set(&SystemState::shellExecuteResult, result); }

std::vector<WinExecCall> WinExecCalls() { return Get(&SystemState::winExecCalls); }

void SetWinExecResult(uint32_t result) { Set(&SystemState::winExecResult, result); }

std::vector<CreateProcessCall> CreateProcessCalls() { return Get(&SystemState::createProcessCalls); }

// Passing 0 restores success.
void SetCreateProcessError(uint32_t error) { Set(&SystemState::createProcessError, error); }

std::vector<FontResourceCall> FontResourceCalls() { return Get(&SystemState::fontCalls); }

std::vector<std::string> FontTable() { return Get(&SystemState::fontTable); }

// Answers, the font table and the process-id counter are left as they are.
void ClearSystemRecords() {
  SystemState& state = System();
  std::lock_guard<std::mutex> guard(state.lock);
  state.winHelpCalls.clear();
  state.shellExecuteCalls.clear();
  state.winExecCalls.clear();
  state.createProcessCalls.clear();
  state.fontCalls.clear();
}

// An out-of-range index is ignored. Changing a caption or frame size does not update the derived
// screen metrics until SetScreenSize runs again.
void SetSystemMetric(int index, int value) {
  SystemState& state = System();
  std::lock_guard<std::mutex> guard(state.lock);
  if (index >= 0 && index < SM_CMETRICS) state.metrics[static_cast<size_t>(index)] = value;
}

// Recomputes the derived sizes from the current caption and frame metrics.
void SetScreenSize(int width, int height) {
  SystemState& state = System();
  std::lock_guard<std::mutex> guard(state.lock);
  state.SetScreen(width, height);
}

// The call records are kept; only the answers return to their defaults.
void ResetSystemAnswers() {
  SystemState& state = System();
  std::lock_guard<std::mutex> guard(state.lock);
  state.ResetAnswers();
}

void SetVersion(const VersionAnswer& version) { Set(&SystemState::version, version); }

}  // namespace qvwin
