// Profile (INI) files: read and rewritten whole on every call, other lines kept as they
// stand.
#include <cstring>
#include <fstream>
#include <sstream>

#include "sys_paths.h"
#include "win_files.h"

namespace {

// Files are written back only from `text`, so a changed line must be built through ParseLine for
// its text and fields to agree.
struct IniLine {
  // kOther covers blank lines, ';' comments and lines without '='.
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string text;  // the line as it stands
  std::string name;  // section or key name
  std::string value;
};

// Only blanks and tabs are trimmed; a line made only of them gives an empty string.
std::string Trim(std::string_view s) {
  size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = s.find_last_not_of(" \t");
  return std::string(s.substr(begin, end - begin + 1));
}

// A header without ']' takes the rest of the line as its name. A key splits at its first '=', so
// values may hold '='. Example: " Key = 'a=b' " gives the name Key and the value a=b.
IniLine ParseLine(const std::string& text) {
  IniLine line;
  line.text = text;
  std::string trimmed = Trim(text);
  if (trimmed.empty() || trimmed[0] == ';') return line;
  if (trimmed[0] == '[') {
    size_t close = trimmed.find(']');
    line.kind = IniLine::kSection;
    line.name = Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return line;
  }
  size_t equals = trimmed.find('=');
  if (equals == std::string::npos) return line;
  line.kind = IniLine::kKey;
  line.name = Trim(trimmed.substr(0, equals));
  line.value = Trim(trimmed.substr(equals + 1));
  // Both ends must hold the same quote and the value needs at least two bytes, so a lone quote
  // character stays as it is.
  if (line.value.size() >= 2 && (line.value.front() == '"' || line.value.front() == '\'') &&
      line.value.back() == line.value.front()) {
    line.value = line.value.substr(1, line.value.size() - 2);
  }
  return line;
}

// The host path of a profile file: a bare name lies in the Windows folder.
bool ProfileHost(LPCSTR file, std::string* host) {
  if (file == nullptr || *file == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string path = file;
  // No backslash, slash or colon makes the name bare: "app.ini" gives C:\WINDOWS\app.ini, while
  // "sub\app.ini" is resolved against the current folder.
  if (path.find_first_of("\\/:") == std::string::npos) path = "C:\\WINDOWS\\" + path;
  DWORD error = 0;
  if (!qvsys::HostPathOf(path, host, &error)) {
    SetLastError(error);
    return false;
  }
  return true;
}

std::vector<IniLine> ReadIni(const std::string& host) {
  std::vector<IniLine> lines;
  // A missing or unreadable file reads as no lines, so lookups fall back to defaults and a write
  // creates the file.
  std::ifstream in(host, std::ios::binary);
  std::string text;
  while (std::getline(in, text)) {
    // The CR of CRLF endings is removed; lines ending in LF alone are read as well.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back(ParseLine(text));
  }
  return lines;
}

// [first, end) of the lines of the first section named `section`; first == npos when
// there is none. `first` is the header line.
void FindSection(const std::vector<IniLine>& lines, std::string_view section, size_t* first, size_t* end) {
  *first = std::string::npos;
  *end = lines.size();
  // The first header that matches without regard to case sets `first`, and the next header of any
  // name ends the section. A later section with the same name is never reached.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != IniLine::kSection) continue;
    if (*first != std::string::npos) {
      *end = i;
      return;
    }
    if (qvsys::EqualNoCase(lines[i].name, section)) *first = i;
  }
}

// Names are packed as NUL-terminated strings followed by one more NUL, and the length without the
// final NUL is returned: {"a","bc"} gives "a\0bc\0\0" and returns 5. If the buffer is too short,
// the list is cut to size-2 bytes, closed with two NULs, and size-2 is returned.
DWORD CopyList(const std::vector<std::string>& entries, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  std::string list;
  for (const std::string& entry : entries) {
    list += entry;
    list += '\0';
  }
  if (list.size() + 1 <= size) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    // An empty list gives "\0\0" when there is room for two bytes.
    if (list.empty() && size > 1) buffer[1] = '\0';
    return static_cast<DWORD>(list.size());
  }
  // A buffer of size 1 receives only one NUL.
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

DWORD CopyValue(const std::string& value, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  // The value is cut to size-1 bytes and always NUL-terminated; the count of copied bytes is
  // returned.
  size_t count = std::min<size_t>(value.size(), size - 1);
  std::memcpy(buffer, value.data(), count);
  buffer[count] = '\0';
  return static_cast<DWORD>(count);
}

bool LookUp(LPCSTR section, LPCSTR key, LPCSTR file, std::string* value) {
  std::string host;
  if (!ProfileHost(file, &host)) return false;
  std::vector<IniLine> lines = ReadIni(host);
  size_t first, end;
  FindSection(lines, section, &first, &end);
  if (first == std::string::npos) return false;
  // The first matching key in the section wins.
  for (size_t i = first + 1; i < end; ++i) {
    if (lines[i].kind == IniLine::kKey && qvsys::EqualNoCase(lines[i].name, key)) {
      *value = lines[i].value;
      return true;
    }
  }
  return false;
}

}  // namespace

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                      DWORD nSize, LPCSTR lpFileName) {
  // A null section lists every header name in file order, duplicates included. A null key lists
  // the keys of the first section with that name. An unusable file or a missing section gives an
  // empty list.
  if (lpAppName == nullptr || lpKeyName == nullptr) {
    std::string host;
    std::vector<std::string> names;
    if (ProfileHost(lpFileName, &host)) {
      std::vector<IniLine> lines = ReadIni(host);
      if (lpAppName == nullptr) {
        for (const IniLine& line : lines) {
          if (line.kind == IniLine::kSection) names.push_back(line.name);
        }
      } else {
        size_t first, end;
        FindSection(lines, lpAppName, &first, &end);
        // When the section is missing, the loop starts at `end` and runs zero times.
        for (size_t i = first == std::string::npos ? end : first + 1; i < end; ++i) {
          if (lines[i].kind == IniLine::kKey) names.push_back(lines[i].name);
        }
      }
    }
    return CopyList(names, lpReturnedString, nSize);
  }
  std::string value;
  if (!LookUp(lpAppName, lpKeyName, lpFileName, &value)) {
    // The default is trimmed of blanks and tabs, just as stored values are.
    value = Trim(lpDefault != nullptr ? lpDefault : "");
  }
  return CopyValue(value, lpReturnedString, nSize);
}

// Only leading decimal digits are read: "42abc" gives 42, and "-5" or "abc" give 0. The default is
// used only when the key is not found.
UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  std::string value;
  if (lpAppName == nullptr || lpKeyName == nullptr || !LookUp(lpAppName, lpKeyName, lpFileName, &value)) {
    return static_cast<UINT>(nDefault);
  }
  UINT number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') break;
    number = number * 10 + static_cast<UINT>(c - '0');
  }
  return number;
}

// The whole file is rewritten from the edited lines. A null key removes the first matching section
// from its header up to the next header. A null value removes the first matching key. Otherwise
// the key's line is replaced, or a new line goes after the section's last non-blank line, or a new
// section is added at the end.
BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  std::string host;
  if (!ProfileHost(lpFileName, &host)) return FALSE;
  // With both the key and the value null this is only a flush; nothing is cached, so it succeeds
  // without writing.
  if (lpAppName == nullptr) return lpKeyName == nullptr && lpString == nullptr ? TRUE : FALSE;  // a flush
  std::vector<IniLine> lines = ReadIni(host);
  size_t first, end;
  FindSection(lines, lpAppName, &first, &end);
  if (lpKeyName == nullptr) {
    // Removing a missing section succeeds without rewriting the file.
    if (first == std::string::npos) return TRUE;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.begin() + static_cast<std::ptrdiff_t>(end));
  } else {
    size_t found = std::string::npos;
    // `last` starts at the header, so in a section with nothing but blank lines the new key goes
    // right after the header, and the blank lines stay below it.
    size_t last = first;  // the section's last line that is not blank
    for (size_t i = first == std::string::npos ? end : first + 1; i < end; ++i) {
      if (lines[i].kind == IniLine::kKey && qvsys::EqualNoCase(lines[i].name, lpKeyName) &&
          found == std::string::npos) {
        found = i;
      }
      if (!Trim(lines[i].text).empty()) last = i;
    }
    if (lpString == nullptr) {
      // Removing a missing key succeeds without rewriting the file.
      if (found == std::string::npos) return TRUE;
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(found));
    } else {
      // The value is written exactly as given, but reading it back trims it and strips matching
      // quotes: writing "  x" stores "k=  x", which reads as x.
      IniLine line = ParseLine(std::string(lpKeyName) + "=" + lpString);
      if (found != std::string::npos) {
        lines[found] = line;
      } else if (first != std::string::npos) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last + 1), line);
      } else {
        lines.push_back(ParseLine("[" + std::string(lpAppName) + "]"));
        lines.push_back(line);
      }
    }
  }
  std::ostringstream text;
  for (const IniLine& line : lines) text << line.text << "\r\n";
  // Binary mode keeps the CRLF endings byte for byte.
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out << text.str();
  out.close();
  if (!out) {
    // A failed open or write reports ERROR_FILE_NOT_FOUND when the folder of the file exists, else
    // ERROR_PATH_NOT_FOUND.
    SetLastError(qvsys::MissingError(host));
    return FALSE;
  }
  return TRUE;
}
