// The machine folder and the mapping between Windows paths and host paths.
//
// Drive letters other than R: are folders of the machine folder (C: is <machine>/C);
// R: is the root of this machine's own file system, so that files outside the machine
// folder (the build folder with the add-in, a test's temporary folder) have a Windows
// path too. Components are matched without regard to case, Windows-1252 letters
// included; a component that matches nothing keeps the spelling it was given, so that
// it can be created.
#include "sys_paths.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "win_system.h"
#include "win_testing_system.h"

namespace qvsys {
namespace {

// Shared by the functions below; `machine`, `generation` and `currentFolder` are read and written
// only with `lock` held, and the mutex is not recursive, so nothing that runs under it may call
// MachineFolder or CurrentFolder again.
struct FolderState {
  std::mutex lock;
  std::string machine;  // empty until first use
  // Raised whenever `machine` is set, on first use in MachineLocked or by qvwin::SetMachineFolder;
  // MachineGeneration sets the folder up first, so callers never see the initial 0.
  uint64_t generation = 0;
  // When empty, CurrentFolder recomputes the Windows form of getcwd on each call instead of
  // caching it.
  std::string currentFolder;  // Windows form; empty: the host working folder
};

// Never destroyed: modules detached at exit still ask for paths.
FolderState& State() {
  // Function-local static initialisation runs once even when the first calls race.
  static FolderState* state = new FolderState;
  return *state;
}

std::string HostWorkingFolder() {
  char buffer[PATH_MAX];
  // A failing getcwd (a working folder longer than PATH_MAX, or one that was removed) falls back
  // to the root.
  if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

// "/a/./b/../c" -> "/a/c" (lexically; the path must be absolute).
std::string NormaliseHost(std::string_view path) {
  // Splits on '/', and the empty components left by doubled, leading or trailing slashes are
  // dropped like ".". Example: "/a//./x/../b/" gives "a", "x" (popped by ".."), "b", so the result
  // is "/a/b".
  std::vector<std::string_view> parts;
  size_t pos = 0;
  // Using `<=` lets the component after the last slash be handled; when `pos` passes the end the
  // loop stops.
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    std::string_view part = path.substr(pos, next - pos);
    if (part == "..") {
      // ".." at the root is dropped, so "/../x" becomes "/x".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  // No components left, as with "/" or "/a/..", gives the root.
  return out.empty() ? "/" : out;
}

// The canonical form of a host path: symbolic links of its existing leading part
// resolved, the rest normalised.
std::string CanonicalHost(std::string_view path) {
  std::string absolute(path);
  // A relative path is taken against the host working folder before it is normalised.
  if (absolute.empty() || absolute[0] != '/') absolute = HostWorkingFolder() + "/" + absolute;
  absolute = NormaliseHost(absolute);
  std::string head = absolute;
  std::string tail;
  // Peels components off the end until realpath succeeds on an existing prefix, then appends the
  // peeled part unresolved. Example: with only /l existing and linking to /x, "/l/new/f" gives
  // "/x" plus "/new/f", which is "/x/new/f".
  while (true) {
    char resolved[PATH_MAX];
    if (realpath(head.c_str(), resolved) != nullptr) {
      std::string out = resolved;
      // Avoids a double slash when the existing prefix resolves to "/".
      if (!tail.empty()) out = (out == "/" ? "" : out) + tail;
      return out;
    }
    size_t slash = head.rfind('/');
    // If not even "/" resolves, the normalised path is returned as it is.
    if (slash == std::string::npos || head == "/") return absolute;
    tail = head.substr(slash) + tail;
    // A slash at index 0 means the remaining head is the root itself.
    head = slash == 0 ? "/" : head.substr(0, slash);
  }
}

std::string DefaultMachineFolder() {
  const char* env = std::getenv("QUORVEX_MACHINE_DIR");
  // A set but empty variable is ignored.
  if (env != nullptr && *env != '\0') return env;
  // Beside this library in the build tree: <build>/bin/libqvwin32.so -> <build>/machine.
  Dl_info info{};
  // dladdr on this function's own address names the shared object file that holds this code.
  if (dladdr(reinterpret_cast<void*>(&DefaultMachineFolder), &info) != 0 && info.dli_fname != nullptr) {
    std::string library = CanonicalHost(info.dli_fname);
    std::string folder = library.substr(0, library.rfind('/'));
    // A trailing "/bin" is removed, so the folder becomes a sibling of bin. A library lying
    // directly in "/bin" leaves the folder empty, which gives "/machine".
    if (folder.size() >= 4 && folder.compare(folder.size() - 4, 4, "/bin") == 0) {
      folder.resize(folder.size() - 4);
    }
    return (folder.empty() ? "" : folder) + "/machine";
  }
  // If dladdr fails, the machine folder lies in the working folder.
  return HostWorkingFolder() + "/machine";
}

// Creates each prefix of an absolute path in turn, starting after the leading slash: "/a/b" makes
// "/a" and then "/a/b". A prefix that already exists (EEXIST) is accepted; any other failure
// returns false at once.
bool MakeFolders(const std::string& host) {
  std::string path;
  size_t pos = 1;
  while (pos <= host.size()) {
    size_t next = host.find('/', pos);
    if (next == std::string::npos) next = host.size();
    path = host.substr(0, next);
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
    pos = next + 1;
  }
  return true;
}

// Declared ahead because SetUpMachine, which comes before it, resolves through it.
std::string ResolveIn(const std::string& machine, const WindowsPath& path);

// The folders a Windows machine has from the start.
void SetUpMachine(const std::string& machine) {
  MakeFolders(machine);
  // These folders must stay drive-qualified and absolute. SetUpMachine runs with state.lock held,
  // and a relative form would make the parser call CurrentFolder, which takes that same lock.
  // Resolving through ResolveIn means existing components are matched without regard to case, and
  // only missing ones are created in this spelling.
  for (const char* folder : {"C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\FONTS", "C:\\WINDOWS\\TEMP", "C:\\Program Files"}) {
    WindowsPath parsed;
    DWORD error = 0;
    if (ParseWindowsPath(folder, &parsed, &error)) MakeFolders(ResolveIn(machine, parsed));
  }
}

// The caller must hold state.lock. Only the first call picks and creates the folder; later calls
// return the stored path.
std::string MachineLocked(FolderState& state) {
  if (state.machine.empty()) {
    std::string folder = DefaultMachineFolder();
    // The folder is created before it is canonicalised, so that realpath can resolve links along
    // the whole path rather than only its existing prefix.
    MakeFolders(CanonicalHost(folder));
    state.machine = CanonicalHost(folder);
    SetUpMachine(state.machine);
    ++state.generation;
  }
  return state.machine;
}

// Bytes at 0x80 and above pass this test; only blanks, control bytes and the listed punctuation
// fail.
bool IsShortChar(unsigned char c) { return c > 0x20 && std::strchr("\"*+,/:;<=>?[\\]|.", c) == nullptr; }

// Checks the 8.3 form as given: a base of 1 to 8 bytes, and an optional dot followed by 1 to 3
// more. Case is not checked. Examples: "README.TXT" is true, "A." and "A.B.C" are false (in the
// second, the dot in "B.C" fails IsShortChar), and "LONGFILENAME.TXT" is false.
bool IsShortName(std::string_view name) {
  // "." and ".." count as short, so they are never given an alias.
  if (name == "." || name == "..") return true;
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (unsigned char c : base) {
    if (!IsShortChar(c)) return false;
  }
  for (unsigned char c : ext) {
    if (!IsShortChar(c)) return false;
  }
  return true;
}

// Base and extension of the alias of a long name: upper case, blanks and inner dots
// dropped, characters a short name cannot hold made '_'.
void AliasBasis(std::string_view name, std::string* base, std::string* ext) {
  // The last dot separates the extension; any earlier dots are removed from the stem by `clean`.
  size_t dot = name.rfind('.');
  if (dot == 0) dot = std::string_view::npos;  // a leading dot starts no extension
  std::string_view stem = name.substr(0, dot);
  std::string_view tail = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  // Skips blanks and dots, upper-cases short characters, turns all others into '_', and stops once
  // `limit` bytes are kept: no limit for the base, three for the extension.
  auto clean = [](std::string_view in, std::string* out, size_t limit) {
    out->clear();
    for (unsigned char c : in) {
      if (out->size() == limit) break;
      if (c == ' ' || c == '.') continue;
      out->push_back(IsShortChar(c) ? static_cast<char>(FoldCase(c)) : '_');
    }
  };
  clean(stem, base, std::string::npos);
  // Example: "My Long File.text" gives base "MYLONGFILE" and ext "TEX"; ".profile" gives "PROFILE"
  // with no extension; a stem of only blanks and dots gives "_".
  if (base->empty()) *base = "_";
  clean(tail, ext, 3);
}

// Listings of folders made so far (qvwin::FolderListingCount).
std::atomic<uint64_t> theFolderListings{0};

// The key that long names sharing one alias stem have in common: the first six
// characters of the alias base and its extension.
std::string AliasKey(std::string_view name) {
  std::string base, ext;
  AliasBasis(name, &base, &ext);
  // Example: "My Long File.text" gives "MYLONG.TEX". Without an extension the key ends in a bare
  // dot, so names with and without an extension never share a key.
  return base.substr(0, 6) + "." + ext;
}

// The alias of a long name that is the position-th (from 1) of its key in its folder.
std::string NumberedAlias(std::string_view name, int position) {
  std::string base, ext;
  AliasBasis(name, &base, &ext);
  std::string number = "~" + std::to_string(position);
  // The base is cut so that base plus number fits in 8 bytes. Example: "My Long File.text" at
  // position 1 gives "MYLONG~1.TEX", and at position 10 gives "MYLON~10.TEX".
  std::string alias = base.substr(0, std::min(base.size(), 8 - number.size())) + number;
  if (!ext.empty()) alias += "." + ext;
  return alias;
}

}  // namespace

std::vector<std::string> FolderEntries(const std::string& host) {
  // Counted even when the folder cannot be opened.
  ++theFolderListings;
  std::vector<std::string> entries;
  // An empty host stands for the root, as ResolveIn builds R: paths starting from an empty string.
  DIR* dir = opendir(host.empty() ? "/" : host.c_str());
  if (dir == nullptr) return entries;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.emplace_back(name);
  }
  closedir(dir);
  // Orders by folded bytes first; names that differ only in case are then ordered by their raw
  // bytes. This makes the order total and independent of readdir, which the numbering in
  // ShortNamesAmong depends on.
  std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return LessNoCase(a, b) || (!LessNoCase(b, a) && a < b);
  });
  return entries;
}

// Each long name takes the next number of its key, in the order given: "Long Name A.txt" and "Long
// Name B.txt" share the key "LONGNA.TXT" and get "LONGNA~1.TXT" and "LONGNA~2.TXT". Short names
// stand for themselves and take no number.
std::vector<std::string> ShortNamesAmong(const std::vector<std::string>& entries) {
  std::map<std::string, int> taken;
  std::vector<std::string> aliases;
  aliases.reserve(entries.size());
  for (const std::string& entry : entries)
    aliases.push_back(IsShortName(entry) ? entry : NumberedAlias(entry, ++taken[AliasKey(entry)]));
  return aliases;
}

namespace {

// The entry of `folder` that the Windows name `part` means, or empty.
std::string MatchEntry(const std::string& folder, const std::string& part) {
  struct stat info;
  std::string exact = folder + "/" + part;
  // lstat lets a dangling symbolic link still match by its own name.
  if (lstat(exact.c_str(), &info) == 0) return part;
  std::vector<std::string> entries = FolderEntries(folder);
  for (const std::string& entry : entries) {
    if (EqualNoCase(entry, part)) return entry;
  }
  if (part.find('~') != std::string::npos) {
    const std::vector<std::string> aliases = ShortNamesAmong(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
      // Short entries are skipped here because their alias is the name itself, which the loop
      // above has already compared.
      if (!IsShortName(entries[i]) && EqualNoCase(aliases[i], part)) return entries[i];
    }
  }
  return {};
}

// R: starts at the host root; any other drive starts at <machine>/<letter>. Components are matched
// only while each folder exists. After the first miss the rest is appended as written. Example:
// with <machine>/C/Windows present, "C:\WINDOWS\NEW\A" gives <machine>/C/Windows/NEW/A.
std::string ResolveIn(const std::string& machine, const WindowsPath& path) {
  std::string host = path.drive == kHostDrive ? std::string() : machine + "/" + path.drive;
  bool exists = true;
  for (const std::string& part : path.parts) {
    if (exists) {
      std::string found = MatchEntry(host, part);
      if (!found.empty()) {
        host += "/" + found;
        continue;
      }
      exists = false;
    }
    host += "/" + part;
  }
  // "R:\" with no components gives "/".
  return host.empty() ? "/" : host;
}

bool IsInvalidNameChar(unsigned char c, bool allowWildcards) {
  // Slashes and backslashes never reach this test, because the parser splits on them first.
  if (c < 0x20) return true;
  if (c == '<' || c == '>' || c == ':' || c == '"' || c == '|') return true;
  return !allowWildcards && (c == '*' || c == '?');
}

}  // namespace

unsigned char FoldCase(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  // The upper block is folded down by 0x20, for example 0xE9 to 0xC9; 0xF7 is left unchanged.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A:
      return 0x8A;  // s caron
    case 0x9C:
      return 0x8C;  // oe
    case 0x9E:
      return 0x8E;  // z caron
    case 0xFF:
      return 0x9F;  // y diaeresis
    default:
      return c;
  }
}

// Compares byte by byte, so names of different lengths never match.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Folded bytes are compared as unsigned, so bytes at 0x80 and above sort after ASCII; of two names
// where one is a prefix of the other, the prefix sorts first.
bool LessNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = FoldCase(static_cast<unsigned char>(a[i]));
    unsigned char y = FoldCase(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
  return out;
}

std::string MachineFolder() {
  FolderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return MachineLocked(state);
}

// Calls MachineLocked so that a first query sets the folder up and counts that setup.
uint64_t MachineGeneration() {
  FolderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  MachineLocked(state);
  return state.generation;
}

std::string WindowsPath::Text() const {
  std::string out{drive, ':', '\\'};
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += parts[i];
  }
  return out;
}

// Forward slashes are treated as backslashes. Three forms are handled: "X:..." with a drive,
// "\..." rooted on the current drive, and a bare relative name. Relative forms start from the
// parsed current folder, and then each component of `rest` is applied in turn. `relativeAllowed`
// is false only in the nested parse of the current folder, so that parse cannot recurse again.
bool ParseWindowsPathImpl(std::string_view path, WindowsPath* out, DWORD* error, bool allowWildcards,
                          bool relativeAllowed = true) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '/', '\\');
  if (text.empty()) {
    *error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  // A UNC form like "\\server\share" is refused before any drive handling.
  if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
    *error = ERROR_BAD_NETPATH;
    return false;
  }
  // The current folder, for the relative forms (it is always stored absolute).
  auto current = [&](WindowsPath* folder) {
    DWORD ignored = 0;
    // A current folder that fails to parse, or any call made while relative forms are not allowed,
    // counts as having no current folder.
    return relativeAllowed && ParseWindowsPathImpl(CurrentFolder(), folder, &ignored, false, false);
  };
  WindowsPath result;
  std::string_view rest = text;
  if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
    result.drive = static_cast<char>(FoldCase(static_cast<unsigned char>(text[0])));
    rest.remove_prefix(2);
    // "D:name" is relative to the current folder when that lies on drive D.
    WindowsPath folder;
    // Example: with the current folder "D:\WORK", "D:a" gives D:\WORK\a and "D:" alone gives
    // D:\WORK. "E:a" gives E:\a, because no folder is kept for other drives.
    if ((rest.empty() || rest[0] != '\\') && current(&folder) && folder.drive == result.drive) {
      result.parts = folder.parts;
    }
  } else if (text[0] == '\\') {
    WindowsPath folder;
    // `rest` keeps its leading backslash; that empty first component is skipped below. Without a
    // usable current folder the drive is C.
    result.drive = current(&folder) ? folder.drive : 'C';
  } else if (!current(&result)) {
    *error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  size_t pos = 0;
  // Empty components from doubled or trailing backslashes become empty here and are skipped after
  // trimming.
  while (pos <= rest.size()) {
    size_t next = rest.find('\\', pos);
    if (next == std::string_view::npos) next = rest.size();
    std::string part(rest.substr(pos, next - pos));
    pos = next + 1;
    if (part == ".") continue;
    if (part == "..") {
      // ".." at the root is dropped: "C:\..\A" gives C:\A.
      if (!result.parts.empty()) result.parts.pop_back();
      continue;
    }
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
    if (part.empty()) continue;
    // A single bad byte fails the whole path, and `*out` is left unchanged.
    for (unsigned char c : part) {
      if (IsInvalidNameChar(c, allowWildcards)) {
        *error = ERROR_INVALID_NAME;
        return false;
      }
    }
    result.parts.push_back(std::move(part));
  }
  *out = std::move(result);
  return true;
}

bool ParseWindowsPath(std::string_view path, WindowsPath* out, DWORD* error) {
  return ParseWindowsPathImpl(path, out, error, false);
}

bool ParsePattern(std::string_view path, WindowsPath* out, DWORD* error) {
  return ParseWindowsPathImpl(path, out, error, true);
}

std::string HostPathOf(const WindowsPath& path) { return ResolveIn(MachineFolder(), path); }

// `*error` is set only by parsing; resolution itself cannot fail.
bool HostPathOf(std::string_view windowsPath, std::string* host, DWORD* error) {
  WindowsPath parsed;
  if (!ParseWindowsPath(windowsPath, &parsed, error)) return false;
  *host = HostPathOf(parsed);
  return true;
}

// The path is canonicalised first, so links and relative forms compare equal to the canonical
// machine folder. A path below <machine>/<A-Z other than R> becomes that drive; everything else,
// including the machine folder itself, maps to R: with the full host path. Example:
// <machine>/C/Windows gives "C:\Windows" and /tmp/x gives "R:\tmp\x". Host spellings are kept, not
// aliases.
std::string WindowsPathOf(std::string_view hostPath) {
  std::string host = CanonicalHost(hostPath);
  std::string machine = MachineFolder();
  std::string_view rest = host;
  char drive = kHostDrive;
  // Requiring at least one byte after the slash makes inside[0] valid to read.
  if (host.size() >= machine.size() + 2 && host.compare(0, machine.size(), machine) == 0 &&
      host[machine.size()] == '/') {
    std::string_view inside = std::string_view(host).substr(machine.size() + 1);
    char letter = inside[0];
    if (letter >= 'A' && letter <= 'Z' && letter != kHostDrive && (inside.size() == 1 || inside[1] == '/')) {
      drive = letter;
      rest = inside.substr(1);
    }
  }
  std::string out{drive, ':'};
  // Only a drive root ends in a backslash: <machine>/C gives "C:\".
  if (rest.empty() || rest == "/") return out + "\\";
  for (char c : rest) out += c == '/' ? '\\' : c;
  return out;
}

// The lock is released before WindowsPathOf, because that calls MachineFolder, which takes the
// same non-recursive mutex.
std::string CurrentFolder() {
  FolderState& state = State();
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.currentFolder.empty()) return state.currentFolder;
  }
  return WindowsPathOf(HostWorkingFolder());
}

void SetCurrentFolder(const std::string& windowsPath) {
  FolderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  // Stored without parsing. An empty string brings back the host working folder. A value that does
  // not parse as an absolute path makes the relative forms of the parser fail.
  state.currentFolder = windowsPath;
}

// A name already present in the folder, matched byte for byte, gets the alias that ShortNamesAmong
// gives it in the full listing. Otherwise the long entries sharing its key are counted: with two
// "LONGNA" entries, "Long Name C.txt" gets "LONGNA~3.TXT".
std::string ShortNameIn(const std::string& hostFolder, const std::string& name) {
  if (IsShortName(name)) return name;
  const std::vector<std::string> entries = FolderEntries(hostFolder);
  const std::vector<std::string> aliases = ShortNamesAmong(entries);
  const std::string key = AliasKey(name);
  int same = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == name) return aliases[i];
    if (!IsShortName(entries[i]) && AliasKey(entries[i]) == key) ++same;
  }
  return NumberedAlias(name, same + 1);  // not there yet: the next free number
}

DWORD ErrorFromErrno(int err, bool missingIsPath) {
  switch (err) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      // ENOTDIR always means a path error; ENOENT does only when `missingIsPath` is set. Codes not
      // listed become ERROR_GEN_FAILURE.
      return missingIsPath ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EBUSY:
      return ERROR_SHARING_VIOLATION;
    default:
      return ERROR_GEN_FAILURE;
  }
}

DWORD MissingError(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  // Checks the parent: if it is a folder, only the last component is missing. Example: "/m/C/A/f"
  // with /m/C/A a folder gives ERROR_FILE_NOT_FOUND; for "/f" the root is checked.
  std::string folder = slash == 0 || slash == std::string::npos ? "/" : hostPath.substr(0, slash);
  struct stat info;
  if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

}  // namespace qvsys

namespace qvwin {

uint64_t FolderListingCount() { return qvsys::theFolderListings.load(); }

// An empty argument selects the default folder again. This replaces a folder that is already set
// and raises the generation even when the path is unchanged; currentFolder is left as it stands.
void SetMachineFolder(const std::string& folder) {
  qvsys::FolderState& state = qvsys::State();
  std::lock_guard<std::mutex> guard(state.lock);
  std::string chosen = folder.empty() ? qvsys::DefaultMachineFolder() : folder;
  qvsys::MakeFolders(qvsys::CanonicalHost(chosen));
  state.machine = qvsys::CanonicalHost(chosen);
  qvsys::SetUpMachine(state.machine);
  ++state.generation;
}

std::string MachineFolder() { return qvsys::MachineFolder(); }

bool HostPath(std::string_view windowsPath, std::string* hostPath) {
  DWORD error = 0;
  // The Windows error code is dropped; only success is reported.
  return qvsys::HostPathOf(windowsPath, hostPath, &error);
}

std::string WindowsPath(std::string_view hostPath) { return qvsys::WindowsPathOf(hostPath); }

}  // namespace qvwin
