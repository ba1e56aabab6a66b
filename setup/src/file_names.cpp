// Names of files and folders as Windows compares them.
#include "file_names.h"

#include <cstring>
#include <vector>

#include "crc32.h"
#include "inf_access.h"
#include "windows.h"

std::string UpperCase(std::string text) {
  for (char& c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
      u = static_cast<unsigned char>(u - 0x20);
    else if (u == 0x9A || u == 0x9C || u == 0x9E)
      u = static_cast<unsigned char>(u - 0x10);
    else if (u == 0xFF)
      u = 0x9F;
    c = static_cast<char>(u);
  }
  return text;
}

std::string LongPathOf(const std::string& path) {
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) return path;
  std::string rest = full;
  while (rest.size() > 3 && rest.back() == '\\') rest.pop_back();
  // The drive's root ("C:\") or a network share's start stays as it is.
  if (rest.size() < 3 || rest[1] != ':' || rest[2] != '\\') return rest;
  std::string out = rest.substr(0, 2);
  rest.erase(0, 3);
  bool exists = true;
  while (!rest.empty()) {
    size_t cut = rest.find('\\');
    std::string part = rest.substr(0, cut);
    rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    out += '\\';
    // A name with wildcards would list other entries: it names nothing that exists.
    if (part.find_first_of("*?") != std::string::npos) exists = false;
    if (exists) {
      // Windows 95 has no GetLongPathName: the folder's own listing gives the long name.
      WIN32_FIND_DATAA found;
      HANDLE search = FindFirstFileA((out + part).c_str(), &found);
      exists = search != INVALID_HANDLE_VALUE;
      if (exists) {
        FindClose(search);
        part = found.cFileName;
      }
    }
    out += part;
  }
  return out.size() == 2 ? out + '\\' : out;
}

std::string PathKey(const std::string& path) { return UpperCase(LongPathOf(path)); }

namespace {

bool IsFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

// A file open for reading, closed when it goes.
class FileReader {
 public:
  explicit FileReader(const std::string& path)
      : m_file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~FileReader() {
    if (IsOpen()) CloseHandle(m_file);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  bool IsOpen() const { return m_file != INVALID_HANDLE_VALUE; }
  // The bytes read into the buffer (0 at the end); false when reading fails.
  bool Read(char* buffer, DWORD size, DWORD* got) { return ReadFile(m_file, buffer, size, got, nullptr) != FALSE; }

 private:
  HANDLE m_file;
};

constexpr DWORD kBlock = 1 << 16;

}  // namespace

std::string FolderOf(const std::string& path) {
  size_t cut = path.find_last_of('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool SameFolder(const std::string& a, const std::string& b) {
  if (SamePath(a, b)) return true;
  if (!IsFolder(a) || !IsFolder(b)) return false;
  // A uniquely named marker made through b: a is the same folder when the marker is there
  // through a, and gone through a once deleted through b (so that a file of that name that
  // lies in a by chance proves nothing).
  char marker[MAX_PATH];
  if (GetTempFileNameA(b.c_str(), "qsm", 0, marker) == 0) return false;
  const std::string seen = a + "\\" + NameOf(marker);
  bool same = GetFileAttributesA(seen.c_str()) != INVALID_FILE_ATTRIBUTES;
  DeleteFileA(marker);
  return same && GetFileAttributesA(seen.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool FileIdentity::SameFolder(const std::string& a, const std::string& b) {
  auto known = m_folders.find({a, b});
  if (known != m_folders.end()) return known->second;
  return m_folders[{a, b}] = ::SameFolder(a, b);
}

bool FileIdentity::SameFile(const std::string& a, const std::string& b) {
  // An 8.3 alias of the name is no other file either.
  if (UpperCase(NameOf(a)) != UpperCase(NameOf(b)) && !SamePath(a, b)) return false;
  if (GetFileAttributesA(a.c_str()) == INVALID_FILE_ATTRIBUTES ||
      GetFileAttributesA(b.c_str()) == INVALID_FILE_ATTRIBUTES)
    return false;
  return SamePath(a, b) || SameFolder(FolderOf(a), FolderOf(b));
}

bool FileIdentity::IsInFolder(const std::string& path, const std::string& folder) {
  if (::IsInFolder(path, folder)) return true;
  // Reached another way (a SUBST or mapped drive): one of the path's folders is that folder.
  if (!IsFolder(folder)) return false;
  for (std::string part = path; PathKey(part).size() > 3; part = FolderOf(part))
    if (IsFolder(part) && SameFolder(part, folder)) return true;
  return false;
}

bool IsInFolder(const std::string& path, const std::string& folder) {
  std::string inner = PathKey(path), outer = PathKey(folder);
  if (inner.compare(0, outer.size(), outer) != 0) return false;
  return inner.size() == outer.size() || inner[outer.size()] == '\\' || outer.back() == '\\';
}

std::string ProgramFilesFolder() {
  char folder[MAX_PATH];
  if (ReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                         folder, sizeof folder))
    return folder;
  return "C:\\Program Files";
}

bool IsSystemFolder(const std::string& folder) {
  const std::string key = PathKey(folder);
  if (key.size() <= 3) return true;  // a drive's root
  char windows[MAX_PATH] = "", system[MAX_PATH] = "", temporary[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, sizeof windows);
  GetSystemDirectoryA(system, sizeof system);
  GetTempPathA(sizeof temporary, temporary);
  std::vector<std::string> own = {windows, system, temporary, ProgramFilesFolder()};
  // Their drives' roots too: a root reached through another drive (a SUBST or mapped drive)
  // is no short path.
  for (size_t i = 0, count = own.size(); i < count; ++i) {
    const std::string full = LongPathOf(own[i]);
    if (full.size() >= 3 && full[1] == ':') own.push_back(full.substr(0, 3));
  }
  for (const std::string& path : own)
    if (!path.empty() && (PathKey(path) == key || SameFolder(folder, path))) return true;
  return false;
}

bool SameContent(const std::string& a, const std::string& b) {
  FileReader first(a), second(b);
  if (!first.IsOpen() || !second.IsOpen()) return false;
  std::string one(kBlock, '\0'), other(kBlock, '\0');
  for (;;) {
    DWORD got = 0, gotOther = 0;
    if (!first.Read(one.data(), kBlock, &got) || !second.Read(other.data(), kBlock, &gotOther)) return false;
    if (got != gotOther || std::memcmp(one.data(), other.data(), got) != 0) return false;
    if (got == 0) return true;
  }
}

bool ChecksumOf(const std::string& path, uint32_t* checksum) {
  FileReader file(path);
  if (!file.IsOpen()) return false;
  std::string block(kBlock, '\0');
  uint32_t crc = 0xFFFFFFFFu;
  for (;;) {
    DWORD got = 0;
    if (!file.Read(block.data(), kBlock, &got)) return false;
    if (got == 0) break;
    crc = Crc32Update(crc, reinterpret_cast<const unsigned char*>(block.data()), got);
  }
  *checksum = crc ^ 0xFFFFFFFFu;
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  FileReader file(path);
  if (!file.IsOpen()) return false;
  bytes->clear();
  std::string block(kBlock, '\0');
  for (;;) {
    DWORD got = 0;
    if (!file.Read(block.data(), kBlock, &got)) return false;
    if (got == 0) return true;
    bytes->append(block.data(), got);
  }
}

bool IsFolderPath(const std::string& path) { return IsFolder(path); }
