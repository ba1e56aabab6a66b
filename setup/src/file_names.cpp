// Names of files and folders as Windows compares them.
#include "file_names.h"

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
