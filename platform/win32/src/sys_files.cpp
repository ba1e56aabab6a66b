// Files, folders and searches over the machine folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "sys_handles.h"
#include "sys_paths.h"
#include "sys_running.h"
#include "win_files.h"
#include "win_testing_system.h"

namespace {

// These fixed folder names are what the folder queries report; only the temp folder ends in a
// backslash.
constexpr const char* kWindowsFolder = "C:\\WINDOWS";
constexpr const char* kSystemFolder = "C:\\WINDOWS\\SYSTEM";
constexpr const char* kTempFolder = "C:\\WINDOWS\\TEMP\\";

// The kernel object behind a CreateFileA handle. The descriptor is closed when the object is
// destroyed, and the access flags gate ReadFile, WriteFile and SetEndOfFile.
struct FileObject : qvsys::KernelObject {
  int fd = -1;
  bool canRead = false;
  bool canWrite = false;
  ~FileObject() override {
    if (fd >= 0) close(fd);
  }
};

// A search made by FindFirstFileA, with every match gathered at once; next is the index of the
// entry FindNextFileA hands out next.
struct FindObject : qvsys::KernelObject {
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

// Moves queued by MoveFileExA with MOVEFILE_DELAY_UNTIL_REBOOT; the mutex guards moves both when
// queuing and in DelayedMoves.
struct DelayedMoveList {
  std::mutex lock;
  std::vector<qvwin::DelayedMove> moves;
};

DelayedMoveList& DelayedMoveStore() {
  // The list is allocated once and never deleted, so it stays usable during static destruction.
  static DelayedMoveList* list = new DelayedMoveList;
  return *list;
}

// Copies text into a caller's buffer with the folder functions' convention.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
  // When the buffer is null or too small, the result is the size needed including the terminator;
  // on success it is the length without it. For "C:\WINDOWS" (10 characters), a size of 10 returns
  // 11 and writes nothing, while a size of 11 copies it and returns 10.
  if (buffer == nullptr || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

bool Fail(DWORD error) {
  // Sets the last error and returns false, so callers can write return Fail(e), or return Fail(e),
  // value with the comma operator.
  SetLastError(error);
  return false;
}

// The host path of a Windows path argument; sets the last error when it is unusable.
bool Host(LPCSTR path, std::string* host) {
  if (path == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  DWORD error = 0;
  // HostPathOf supplies the error for any path it cannot map.
  if (!qvsys::HostPathOf(path, host, &error)) return Fail(error);
  return true;
}

bool Stat(const std::string& host, struct stat* info) { return stat(host.c_str(), info) == 0; }

DWORD ErrorForMissing(const std::string& host, int err) {
  // A missing entry is reported through MissingError, which is given the host path; other errno
  // values are mapped directly.
  if (err == ENOENT) return qvsys::MissingError(host);
  return qvsys::ErrorFromErrno(err);
}

FILETIME FileTimeOf(const timespec& time) {
  // 100-ns intervals since 1601-01-01.
  constexpr uint64_t kEpochDifference = 11644473600ull;
  // 11644473600 is the number of seconds from 1601 to 1970. A time of 0 seconds gives
  // 116444736000000000 ticks, which is then split into its low and high 32-bit halves.
  uint64_t ticks = (static_cast<uint64_t>(time.tv_sec) + kEpochDifference) * 10000000ull +
                   static_cast<uint64_t>(time.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

DWORD AttributesOf(const struct stat& info) {
  // Anything that is not a folder is reported as archive; read-only reflects only the owner's
  // write bit.
  DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if ((info.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

bool IsReadOnly(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

// The same device and inode mean both paths name one file, whatever their spelling.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Copies the content of one host file into another, creating or truncating the target, then
// carries over the access and change times and the permission bits. On any failure the partial
// target is removed and the last error is set.
bool CopyBytes(const std::string& from, const std::string& to, const struct stat& sourceInfo) {
  int in = open(from.c_str(), O_RDONLY);
  if (in < 0) return Fail(ErrorForMissing(from, errno));
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    int err = errno;
    close(in);
    return Fail(ErrorForMissing(to, err));
  }
  char buffer[65536];
  bool ok = true;
  int err = 0;
  // Reads and writes are retried after EINTR, and a short write continues from where it stopped
  // until the whole block is out.
  while (ok) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      err = errno;
      break;
    }
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        ok = false;
        err = errno;
        break;
      }
      done += put;
    }
  }
  // Windows keeps the time of last change and the read-only state.
  timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
  if (ok) futimens(out, times);
  close(in);
  // A failing close can report a write that failed late, so it counts as a copy failure when
  // nothing failed earlier.
  if (close(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // Permissions are applied after the target is closed, so a read-only source yields a read-only
  // copy.
  if (ok) chmod(to.c_str(), sourceInfo.st_mode & 07777);
  if (!ok) {
    unlink(to.c_str());
    return Fail(qvsys::ErrorFromErrno(err));
  }
  return true;
}

// The host path for the target of a rename: the folder resolved, the last component
// spelled as given (so that a rename may change only the case of a name).
bool TargetHost(LPCSTR path, std::string* host) {
  if (path == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  qvsys::WindowsPath parsed;
  DWORD error = 0;
  if (!qvsys::ParseWindowsPath(path, &parsed, &error)) return Fail(error);
  // A path that names only a drive root cannot be a rename target.
  if (parsed.parts.empty()) return Fail(ERROR_ACCESS_DENIED);
  std::string last = parsed.parts.back();
  parsed.parts.pop_back();
  std::string folder = qvsys::HostPathOf(parsed);
  *host = (folder == "/" ? "" : folder) + "/" + last;
  return true;
}

// Moves or renames a file or folder; both MoveFileA and MoveFileExA end here for immediate moves.
bool MoveFileImpl(LPCSTR from, LPCSTR to, DWORD flags) {
  std::string source, target, resolvedTarget;
  if (!Host(from, &source)) return false;
  // The target is resolved twice: target keeps the last component as spelled for the rename, and
  // resolvedTarget is the existing entry that name may already match.
  if (!TargetHost(to, &target) || !Host(to, &resolvedTarget)) return false;
  struct stat sourceInfo, targetInfo;
  if (lstat(source.c_str(), &sourceInfo) != 0) return Fail(ErrorForMissing(source, errno));
  bool targetExists = lstat(resolvedTarget.c_str(), &targetInfo) == 0;
  // When the target resolves to the source itself, the rename goes to the spelled name, which lets
  // a move change only the case of a name.
  if (targetExists && !SameFile(sourceInfo, targetInfo)) {
    // Replacing needs MOVEFILE_REPLACE_EXISTING and works only file over file; the existing
    // entry's own host path is then renamed over, not the spelled one.
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0 || S_ISDIR(targetInfo.st_mode) || S_ISDIR(sourceInfo.st_mode)) {
      return Fail(ERROR_ALREADY_EXISTS);
    }
    if (IsReadOnly(targetInfo)) return Fail(ERROR_ACCESS_DENIED);
    target = resolvedTarget;
  }
  if (rename(source.c_str(), target.c_str()) == 0) return true;
  // Only files are copied across volumes; moving a folder between volumes fails with the mapped
  // errno.
  if (errno == EXDEV && !S_ISDIR(sourceInfo.st_mode)) {
    // Another volume: a file is copied and the original deleted.
    if (!CopyBytes(source, target, sourceInfo)) return false;
    if (unlink(source.c_str()) != 0) return Fail(qvsys::ErrorFromErrno(errno));
    return true;
  }
  // lstat found the source above, so a missing entry at this point is the target's folder.
  if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
  return Fail(qvsys::ErrorFromErrno(errno));
}

// Matches a whole name against a pattern in which '*' takes any run and '?' any one character,
// comparing other characters case-folded. For "*.txt" against "a.txt", the star first takes
// nothing and '.' fails against 'a'. The star then takes "a", and the rest matches.
bool MatchPattern(std::string_view pattern, std::string_view name) {
  // Iterative '*' matching with backtracking to the last star.
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || qvsys::FoldCase(static_cast<unsigned char>(pattern[p])) ==
                                         qvsys::FoldCase(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// alias: the entry's 8.3 name among its folder's entries.
bool FillFindData(const std::string& folder, const std::string& name, const std::string& alias,
                  WIN32_FIND_DATAA* data) {
  // Fills one search result from a stat of the entry; when the entry cannot be stat-ed this fails
  // and the entry is left out of the search.
  struct stat info;
  std::string host = (folder == "/" ? "" : folder) + "/" + name;
  if (stat(host.c_str(), &info) != 0) return false;
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = AttributesOf(info);
  // The creation time is taken from the modification time as well.
  data->ftCreationTime = FileTimeOf(info.st_mtim);
  data->ftLastAccessTime = FileTimeOf(info.st_atim);
  data->ftLastWriteTime = FileTimeOf(info.st_mtim);
  // Folders report size 0; files split their 64-bit size into high and low halves.
  uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  // The memset leaves the last byte zero, so a long name is truncated yet still terminated; the
  // 8.3 field stays empty when the alias equals the name.
  std::strncpy(data->cFileName, name.c_str(), sizeof data->cFileName - 1);
  if (alias != name) std::strncpy(data->cAlternateFileName, alias.c_str(), sizeof data->cAlternateFileName - 1);
  return true;
}

}  // namespace

// ---- folders -------------------------------------------------------------------

UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) { return CopyOut(kWindowsFolder, lpBuffer, uSize); }
UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) { return CopyOut(kSystemFolder, lpBuffer, uSize); }
// The arguments come in the opposite order to the two calls above: size first, then buffer.
DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  return CopyOut(kTempFolder, lpBuffer, nBufferLength);
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  // Reports the stored current folder, with the size convention of CopyOut.
  return CopyOut(qvsys::CurrentFolder(), lpBuffer, nBufferLength);
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
  qvsys::WindowsPath parsed;
  DWORD error = 0;
  if (lpPathName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (!qvsys::ParseWindowsPath(lpPathName, &parsed, &error)) return Fail(error);
  struct stat info;
  std::string host = qvsys::HostPathOf(parsed);
  if (!Stat(host, &info)) return Fail(ErrorForMissing(host, errno));
  if (!S_ISDIR(info.st_mode)) return Fail(ERROR_DIRECTORY);
  // The folder must exist as a host directory; what is stored is the parsed Windows text, not the
  // host path.
  qvsys::SetCurrentFolder(parsed.Text());
  return TRUE;
}

DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
  qvsys::WindowsPath parsed;
  DWORD error = 0;
  if (lpFileName == nullptr) return Fail(ERROR_INVALID_PARAMETER), 0;
  if (!qvsys::ParsePattern(lpFileName, &parsed, &error)) return Fail(error), 0;
  // The result is built only from the parse; this function makes no disk check of its own.
  std::string text = parsed.Text();
  DWORD answer = CopyOut(text, lpBuffer, nBufferLength);
  if (lpFilePart != nullptr) {
    *lpFilePart = nullptr;
    // The file part is set only when the whole path was copied and it has components past the
    // drive; it then points just after the last backslash in the buffer.
    if (answer == text.size() && !parsed.parts.empty()) *lpFilePart = lpBuffer + text.rfind('\\') + 1;
  }
  return answer;
}

// Builds the short path component by component, and each prefix must exist on the host. A
// component is replaced by its 8.3 name in its folder when that differs from the host entry's
// name; otherwise it is kept as the caller spelled it.
DWORD WINAPI GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer) {
  qvsys::WindowsPath parsed;
  DWORD error = 0;
  if (lpszLongPath == nullptr) return Fail(ERROR_INVALID_PARAMETER), 0;
  if (!qvsys::ParseWindowsPath(lpszLongPath, &parsed, &error)) return Fail(error), 0;
  qvsys::WindowsPath walked{parsed.drive, {}};
  std::string text{parsed.drive, ':'};
  for (const std::string& part : parsed.parts) {
    std::string folder = qvsys::HostPathOf(walked);
    walked.parts.push_back(part);
    std::string host = qvsys::HostPathOf(walked);
    struct stat info;
    if (!Stat(host, &info)) return Fail(ErrorForMissing(host, errno)), 0;
    std::string entry = host.substr(host.rfind('/') + 1);
    std::string alias = qvsys::ShortNameIn(folder, entry);
    text += "\\" + (alias == entry ? part : alias);
  }
  // A bare drive yields its root, as in "C:\".
  if (parsed.parts.empty()) text += "\\";
  return CopyOut(text, lpszShortPath, cchBuffer);
}

UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
  if (lpPathName == nullptr || lpTempFileName == nullptr) return Fail(ERROR_INVALID_PARAMETER), 0;
  // At most three characters of prefix are used, and the number becomes four hex digits, so prefix
  // "abc" with number 0x1A gives "abc001A.TMP" in the given folder.
  std::string prefix = lpPrefixString != nullptr ? std::string(lpPrefixString).substr(0, 3) : std::string();
  std::string folder = lpPathName;
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  auto nameFor = [&](UINT number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%.4X", number & 0xFFFFu);
    return folder + prefix + digits + ".TMP";
  };
  // A nonzero number is used as given: no file is created, no existence check is made, and the low
  // 16 bits are returned.
  if (uUnique != 0) {
    std::string name = nameFor(uUnique);
    if (name.size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE), 0;
    std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
    return uUnique & 0xFFFFu;
  }
  std::string folderHost;
  if (!Host(folder.c_str(), &folderHost)) return 0;
  struct stat info;
  if (!Stat(folderHost, &info) || !S_ISDIR(info.st_mode)) return Fail(ERROR_DIRECTORY), 0;
  // Otherwise numbers are tried upward from a value made of the process id and the time, wrapping
  // within 16 bits and skipping 0, for at most 65536 tries. O_EXCL creates the file only if the
  // name is free; on EEXIST the next number is tried.
  UINT start = static_cast<UINT>(getpid() + time(nullptr)) & 0xFFFFu;
  for (UINT step = 0; step < 0x10000u; ++step) {
    UINT number = ((start + step) & 0xFFFFu) == 0 ? 1 : (start + step) & 0xFFFFu;
    std::string name = nameFor(number);
    std::string host;
    if (!Host(name.c_str(), &host)) return 0;
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Fail(ErrorForMissing(host, errno)), 0;
    }
    close(fd);
    // The file already exists at this point, so an over-long name deletes it again before failing.
    if (name.size() >= MAX_PATH) {
      unlink(host.c_str());
      return Fail(ERROR_FILENAME_EXCED_RANGE), 0;
    }
    std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
    return number;
  }
  return Fail(ERROR_FILE_EXISTS), 0;
}

// ---- files ---------------------------------------------------------------------

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                          DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
  std::string host;
  if (!Host(lpFileName, &host)) return INVALID_HANDLE_VALUE;
  // GENERIC_ALL grants both read and write. Asking for neither opens the descriptor read-only, but
  // canRead is then false.
  bool read = (dwDesiredAccess & (GENERIC_READ | GENERIC_ALL)) != 0;
  bool write = (dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL)) != 0;
  int flags = write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
  bool truncate = false;
  // Each disposition maps to open flags; truncation is done separately with ftruncate, and only
  // for a file that already existed.
  switch (dwCreationDisposition) {
    case CREATE_NEW:
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT;
      truncate = true;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      if (!write) return Fail(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
      truncate = true;
      break;
    default:
      return Fail(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
  }
  struct stat info;
  bool existed = Stat(host, &info);
  // These checks run before opening: a folder cannot be opened as a file, CREATE_NEW refuses an
  // existing entry, and a read-only file refuses writing or truncation.
  if (existed && S_ISDIR(info.st_mode)) return Fail(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE;
  if (existed && dwCreationDisposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS), INVALID_HANDLE_VALUE;
  if (existed && (write || truncate) && IsReadOnly(info)) return Fail(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE;
  // FILE_ATTRIBUTE_READONLY gives a newly created file mode 0444; the mode has no effect on an
  // existing file.
  mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  int fd = open(host.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) {
    // EEXIST comes from CREATE_NEW's O_EXCL when the file appeared after the check above.
    DWORD error = errno == EEXIST ? ERROR_FILE_EXISTS : ErrorForMissing(host, errno);
    return Fail(error), INVALID_HANDLE_VALUE;
  }
  if (truncate && existed && ftruncate(fd, 0) != 0) {
    int err = errno;
    close(fd);
    return Fail(qvsys::ErrorFromErrno(err)), INVALID_HANDLE_VALUE;
  }
  auto file = std::make_shared<FileObject>();
  file->fd = fd;
  file->canRead = read;
  file->canWrite = write;
  HANDLE handle = qvsys::AddHandle(file);
  bool reportsExisting = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
  // After CREATE_ALWAYS or OPEN_ALWAYS finds an existing file, Win32 reports ERROR_ALREADY_EXISTS;
  // every other successful open clears the last error.
  SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
  // The count is zeroed first so that it is defined on every failure.
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
  auto file = qvsys::LookupHandleAs<FileObject>(hFile);
  if (file == nullptr) return Fail(ERROR_INVALID_HANDLE);
  if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToRead > 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!file->canRead) return Fail(ERROR_ACCESS_DENIED);
  DWORD done = 0;
  // Reads loop until the request is filled, the end of file is reached or an error occurs; EINTR
  // is retried.
  while (done < nNumberOfBytesToRead) {
    ssize_t got = read(file->fd, static_cast<char*>(lpBuffer) + done, nNumberOfBytesToRead - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Fail(qvsys::ErrorFromErrno(errno));
    }
    if (got == 0) break;  // end of file: success with fewer bytes
    done += static_cast<DWORD>(got);
  }
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
  auto file = qvsys::LookupHandleAs<FileObject>(hFile);
  if (file == nullptr) return Fail(ERROR_INVALID_HANDLE);
  if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToWrite > 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
  DWORD done = 0;
  while (done < nNumberOfBytesToWrite) {
    ssize_t put = write(file->fd, static_cast<const char*>(lpBuffer) + done, nNumberOfBytesToWrite - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      // A failed write reports the bytes already written before the error.
      if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
      return Fail(qvsys::ErrorFromErrno(errno));
    }
    done += static_cast<DWORD>(put);
  }
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LPLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  auto file = qvsys::LookupHandleAs<FileObject>(hFile);
  if (file == nullptr) return Fail(ERROR_INVALID_HANDLE), INVALID_SET_FILE_POINTER;
  int whence = dwMoveMethod == FILE_BEGIN     ? SEEK_SET
               : dwMoveMethod == FILE_CURRENT ? SEEK_CUR
               : dwMoveMethod == FILE_END     ? SEEK_END
                                              : -1;
  if (whence < 0) return Fail(ERROR_INVALID_PARAMETER), INVALID_SET_FILE_POINTER;
  // With a high part, the two halves form one signed 64-bit distance: low 0xFFFFFFFF with high -1
  // gives -1. Without a high part, the low part alone is sign-extended.
  int64_t distance = lpDistanceToMoveHigh != nullptr
                         ? static_cast<int64_t>(
                               (static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                               static_cast<uint32_t>(lDistanceToMove))
                         : static_cast<int64_t>(lDistanceToMove);
  // For FILE_CURRENT and FILE_END the base comes from an lseek of zero, and the final position is
  // then set absolutely.
  off_t base = whence == SEEK_SET ? 0 : lseek(file->fd, 0, whence);
  if (base < 0) return Fail(qvsys::ErrorFromErrno(errno)), INVALID_SET_FILE_POINTER;
  // A target before the start of the file fails with ERROR_NEGATIVE_SEEK.
  if (static_cast<int64_t>(base) + distance < 0) return Fail(ERROR_NEGATIVE_SEEK), INVALID_SET_FILE_POINTER;
  off_t position = lseek(file->fd, static_cast<off_t>(base + distance), SEEK_SET);
  if (position < 0) return Fail(qvsys::ErrorFromErrno(errno)), INVALID_SET_FILE_POINTER;
  if (lpDistanceToMoveHigh != nullptr) {
    *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
  }
  SetLastError(NO_ERROR);  // so that a position of 0xFFFFFFFF can be told from a failure
  return static_cast<DWORD>(static_cast<uint64_t>(position) & 0xFFFFFFFFu);
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  auto file = qvsys::LookupHandleAs<FileObject>(hFile);
  struct stat info;
  // Both a handle that is not a file and a failing fstat give ERROR_INVALID_HANDLE.
  if (file == nullptr || fstat(file->fd, &info) != 0) return Fail(ERROR_INVALID_HANDLE), INVALID_FILE_SIZE;
  uint64_t size = static_cast<uint64_t>(info.st_size);
  if (lpFileSizeHigh != nullptr) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  // Clearing the last error lets a caller tell a real low half of 0xFFFFFFFF from
  // INVALID_FILE_SIZE.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  auto file = qvsys::LookupHandleAs<FileObject>(hFile);
  if (file == nullptr) return Fail(ERROR_INVALID_HANDLE);
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
  off_t position = lseek(file->fd, 0, SEEK_CUR);
  // The file is cut or extended to the current position.
  if (position < 0 || ftruncate(file->fd, position) != 0) return Fail(qvsys::ErrorFromErrno(errno));
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  auto file = qvsys::LookupHandleAs<FileObject>(hFile);
  if (file == nullptr) return Fail(ERROR_INVALID_HANDLE);
  // EINVAL, which descriptors that cannot be synchronised return, counts as success.
  if (fdatasync(file->fd) != 0 && errno != EINVAL) return Fail(qvsys::ErrorFromErrno(errno));
  return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  std::string host;
  if (!Host(lpFileName, &host)) return INVALID_FILE_ATTRIBUTES;
  struct stat info;
  if (!Stat(host, &info)) return Fail(ErrorForMissing(host, errno)), INVALID_FILE_ATTRIBUTES;
  return AttributesOf(info);
}

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
  std::string host;
  if (!Host(lpFileName, &host)) return FALSE;
  struct stat info;
  if (!Stat(host, &info)) return Fail(ErrorForMissing(host, errno));
  mode_t mode = info.st_mode & 07777;
  // Setting read-only clears every write bit, while clearing it restores only the owner's; all
  // other attributes are ignored.
  mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? mode & ~mode_t{0222} : mode | S_IWUSR;
  if (chmod(host.c_str(), mode) != 0) return Fail(qvsys::ErrorFromErrno(errno));
  return TRUE;
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  std::string host;
  if (!Host(lpPathName, &host)) return FALSE;
  if (mkdir(host.c_str(), 0777) != 0) return Fail(qvsys::ErrorFromErrno(errno, true));
  return TRUE;
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
  qvsys::WindowsPath parsed;
  DWORD error = 0;
  if (lpPathName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (!qvsys::ParseWindowsPath(lpPathName, &parsed, &error)) return Fail(error);
  if (parsed.parts.empty()) return Fail(ERROR_ACCESS_DENIED);  // a drive's root
  std::string host = qvsys::HostPathOf(parsed);
  struct stat info;
  // Using lstat means a link to a folder is not followed and counts as not a folder.
  if (lstat(host.c_str(), &info) != 0) return Fail(ErrorForMissing(host, errno));
  if (!S_ISDIR(info.st_mode)) return Fail(ERROR_DIRECTORY);
  if (rmdir(host.c_str()) != 0) {
    // Both errno values a non-empty folder can give map to ERROR_DIR_NOT_EMPTY.
    return Fail(errno == EEXIST || errno == ENOTEMPTY ? ERROR_DIR_NOT_EMPTY : qvsys::ErrorFromErrno(errno));
  }
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  std::string host;
  if (!Host(lpFileName, &host)) return FALSE;
  struct stat info;
  if (lstat(host.c_str(), &info) != 0) return Fail(ErrorForMissing(host, errno));
  // Folders and read-only files cannot be deleted.
  if (S_ISDIR(info.st_mode) || IsReadOnly(info)) return Fail(ERROR_ACCESS_DENIED);
  if (qvsys::IsRunningProgram(info)) return Fail(ERROR_ACCESS_DENIED);  // a running program's file is in use
  if (unlink(host.c_str()) != 0) return Fail(qvsys::ErrorFromErrno(errno));
  return TRUE;
}

BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  std::string source, target;
  if (!Host(lpExistingFileName, &source) || !Host(lpNewFileName, &target)) return FALSE;
  struct stat sourceInfo, targetInfo;
  if (!Stat(source, &sourceInfo)) return Fail(ErrorForMissing(source, errno));
  if (S_ISDIR(sourceInfo.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // An existing target must be a writable file and not the source itself; copying a file onto
  // itself would empty it, because CopyBytes opens the target with truncation.
  if (Stat(target, &targetInfo)) {
    if (bFailIfExists) return Fail(ERROR_FILE_EXISTS);
    if (S_ISDIR(targetInfo.st_mode) || IsReadOnly(targetInfo)) return Fail(ERROR_ACCESS_DENIED);
    if (SameFile(sourceInfo, targetInfo)) return Fail(ERROR_SHARING_VIOLATION);
  }
  return CopyBytes(source, target, sourceInfo) ? TRUE : FALSE;
}

BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  // No MOVEFILE_REPLACE_EXISTING is passed, so a different existing target fails with
  // ERROR_ALREADY_EXISTS.
  return MoveFileImpl(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED) ? TRUE : FALSE;
}

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  // The call is refused unless GetVersionExA reports the NT platform.
  if (!GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT) {
    return Fail(ERROR_CALL_NOT_IMPLEMENTED);
  }
  // A delayed move only records the Windows forms of both paths and touches no file; without a new
  // name the recorded target is empty.
  if ((dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) != 0) {
    std::string source;
    if (!Host(lpExistingFileName, &source)) return FALSE;
    std::string target;
    if (lpNewFileName != nullptr) {
      if (!TargetHost(lpNewFileName, &target)) return FALSE;
      target = qvsys::WindowsPathOf(target);
    }
    DelayedMoveList& list = DelayedMoveStore();
    std::lock_guard<std::mutex> guard(list.lock);
    list.moves.push_back({qvsys::WindowsPathOf(source), target});
    return TRUE;
  }
  // An immediate move needs a new name.
  if (lpNewFileName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  return MoveFileImpl(lpExistingFileName, lpNewFileName, dwFlags) ? TRUE : FALSE;
}

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  qvsys::WindowsPath parsed;
  DWORD error = 0;
  if (lpFileName == nullptr || lpFindFileData == nullptr) return Fail(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
  if (!qvsys::ParsePattern(lpFileName, &parsed, &error)) return Fail(error), INVALID_HANDLE_VALUE;
  // A bare root has no name part to match.
  if (parsed.parts.empty()) return Fail(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
  std::string pattern = parsed.parts.back();
  parsed.parts.pop_back();
  bool root = parsed.parts.empty();
  std::string folder = qvsys::HostPathOf(parsed);
  for (const std::string& part : parsed.parts) {
    // Wildcards are allowed only in the last component.
    if (part.find_first_of("*?") != std::string::npos) return Fail(ERROR_INVALID_NAME), INVALID_HANDLE_VALUE;
  }
  struct stat info;
  if (!Stat(folder, &info) || !S_ISDIR(info.st_mode)) return Fail(ERROR_PATH_NOT_FOUND), INVALID_HANDLE_VALUE;
  // "*.*" is treated as "*", so names without a dot match as well.
  if (pattern == "*.*") pattern = "*";
  bool wildcard = pattern.find_first_of("*?") != std::string::npos;
  // One listing of the folder gives every entry and its 8.3 name: a search costs the
  // folder's entries once, however many it answers.
  std::vector<std::string> names;
  // Only non-root folders list "." and "..", and each serves as its own alias.
  if (!root) names = {".", ".."};
  std::vector<std::string> aliases = names;
  const std::vector<std::string> entries = qvsys::FolderEntries(folder);
  const std::vector<std::string> entryAliases = qvsys::ShortNamesAmong(entries);
  names.insert(names.end(), entries.begin(), entries.end());
  aliases.insert(aliases.end(), entryAliases.begin(), entryAliases.end());
  auto search = std::make_shared<FindObject>();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    // A pattern without wildcards matches a long name or an 8.3 name case-insensitively; a
    // wildcard pattern is tested against the long name only.
    bool match = wildcard ? MatchPattern(pattern, name)
                          : qvsys::EqualNoCase(pattern, name) || qvsys::EqualNoCase(pattern, aliases[i]);
    if (!match) continue;
    WIN32_FIND_DATAA data;
    if (FillFindData(folder, name, aliases[i], &data)) search->entries.push_back(data);
  }
  // The results are fixed here, so FindNextFileA does not see entries made or removed later; the
  // first result is returned now and next starts at 1.
  if (search->entries.empty()) return Fail(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
  *lpFindFileData = search->entries[0];
  search->next = 1;
  return qvsys::AddHandle(search);
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  auto search = qvsys::LookupHandleAs<FindObject>(hFindFile);
  if (search == nullptr) return Fail(ERROR_INVALID_HANDLE);
  if (lpFindFileData == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // After the last result, every call fails with ERROR_NO_MORE_FILES.
  if (search->next >= search->entries.size()) return Fail(ERROR_NO_MORE_FILES);
  *lpFindFileData = search->entries[search->next++];
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
  // Only search handles are closed here; a file handle passed in is refused and stays open.
  if (qvsys::LookupHandleAs<FindObject>(hFindFile) == nullptr || !qvsys::RemoveHandle(hFindFile)) {
    return Fail(ERROR_INVALID_HANDLE);
  }
  return TRUE;
}

namespace qvwin {

// Returns a copy of the queued moves, taken under the lock, in the order they were requested.
std::vector<DelayedMove> DelayedMoves() {
  DelayedMoveList& list = DelayedMoveStore();
  std::lock_guard<std::mutex> guard(list.lock);
  return list.moves;
}

}  // namespace qvwin
