// INF files of the Windows 4 style: reading, checking and looking up lines and fields.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "setupapi_internal.h"
#include "win_testing_system.h"

namespace qvsetup {

namespace {

// The set of open INF handles. InfFromHandle accepts only pointers listed here.
std::set<Inf*>& LiveInfs() {
  // Never destroyed: handles may be closed by static objects ending after this one.
  static auto* live = new std::set<Inf*>;
  return *live;
}

// Only spaces and tabs are trimmed.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// One raw line split into key and fields. Quotes group text (a doubled quote inside is one
// quote); a semicolon outside quotes starts a comment.
struct Split {
  bool ok = true;
  bool hasKey = false;
  std::vector<std::string> fields;
};

Split SplitLine(std::string_view text) {
  Split out;
  // Slot 0 is kept for the key, so values keep the same indexes whether or not a key is present.
  std::vector<std::string> parts(1);
  bool inQuotes = false, keySeen = false;
  std::string current;
  bool quotedAny = false;
  auto finish = [&](bool isKey) {
    std::string value = quotedAny ? current : Trim(current);
    if (isKey) {
      out.hasKey = true;
      parts[0] = value;
    } else {
      parts.push_back(value);
    }
    current.clear();
    quotedAny = false;
  };
  // Unquoted text is trimmed at its ends; a field with quotes keeps what they enclose.
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inQuotes) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          current += '"';
          ++i;
        } else {
          inQuotes = false;
        }
      } else {
        current += c;
      }
      continue;
    }
    if (c == '"') {
      // Blanks before an opening quote are dropped: `  "a b"` gives "a b", and `x"y"` gives "xy".
      if (!quotedAny) current = Trim(current);
      inQuotes = true;
      quotedAny = true;
    } else if (c == ';') {
      break;
    } else if (c == '=' && !keySeen) {
      keySeen = true;
      finish(true);
    } else if (c == ',') {
      finish(false);
    } else {
      current += c;
    }
  }
  if (inQuotes) out.ok = false;
  // The last field is always added, so "Key=" gives one empty field and a blank value list still
  // fills fields[1].
  finish(false);
  out.fields = std::move(parts);
  return out;
}

// True when the line holds only blanks or a comment.
bool IsBlank(std::string_view line) {
  for (char c : line) {
    if (c == ';') return true;
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

// The last character outside quotes and comment, or 0.
bool EndsWithContinuation(std::string_view line, size_t* cut) {
  bool inQuotes = false;
  size_t end = line.size();
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"')
      inQuotes = !inQuotes;
    else if (line[i] == ';' && !inQuotes) {
      end = i;
      break;
    }
  }
  size_t e = end;
  while (e > 0 && (line[e - 1] == ' ' || line[e - 1] == '\t')) --e;
  if (e > 0 && line[e - 1] == '\\' && !inQuotes) {
    *cut = e - 1;
    return true;
  }
  return false;
}

// The position matters: CheckInf treats index 0 as CopyFiles and index 1 as DelFiles.
const char* const kDirectives[] = {"CopyFiles", "DelFiles", "AddReg", "DelReg", "UpdateInis"};
// A keyed line naming any of these in any section makes the whole file fail with
// ERROR_NOT_SUPPORTED.
const char* const kRefusedDirectives[] = {"RenFiles",   "Ini2Reg",      "UpdateIniFields", "LogConfig", "BitReg",
                                          "AddService", "DelService",   "ProfileItems",    "Include",   "Needs",
                                          "CopyINF",    "RegisterDlls", "UnregisterDlls",  "AddIme",    "DelIme"};

// line stays 0 for faults that belong to no single line, such as the wrong signature.
struct Fault {
  DWORD error = 0;
  UINT line = 0;
};

// Copy lists check the target and the source (fields 1 and 2), while delete lists check only the
// target. The target must not be empty, but a copy's source may be.
bool CheckFileList(const Inf& inf, const InfSection& list, bool copy, Fault* fault) {
  for (const InfLine& line : list.lines) {
    size_t count = copy ? 2 : 1;
    for (size_t f = 1; f <= count && f < line.fields.size(); ++f) {
      const std::string name = inf.Substitute(line.fields[f]);
      if (name.size() > kMaxFieldLength) return *fault = {ERROR_FILENAME_EXCED_RANGE, line.fileLine}, false;
      if (f == 1 && name.empty()) return *fault = {ERROR_INVALID_NAME, line.fileLine}, false;
      if (!name.empty() && !IsContainedName(name, false)) return *fault = {ERROR_BAD_PATHNAME, line.fileLine}, false;
    }
  }
  return true;
}

// The whole file is checked once it is read, so that a damaged or hostile file is refused
// before anything is done with it.
bool CheckInf(const Inf& inf, Fault* fault) {
  const InfSection* version = inf.Find("Version");
  bool signed4 = false;
  // The last Signature line decides, and its value is compared without substitution.
  if (version != nullptr)
    for (const InfLine& line : version->lines)
      if (line.hasKey && EqualNoCase(line.fields[0], "Signature") && line.fields.size() > 1)
        signed4 = EqualNoCase(line.fields[1], "$Chicago$") || EqualNoCase(line.fields[1], "$Windows NT$") ||
                  EqualNoCase(line.fields[1], "$Windows 95$");
  if (!signed4) return *fault = {ERROR_WRONG_INF_STYLE, 0}, false;

  // The directory id must be decimal digits in full, so strtol has to consume everything: "11"
  // passes, while "" and "11a" fail with ERROR_GENERAL_SYNTAX. The subfolder may contain folder
  // separators.
  if (const InfSection* dirs = inf.Find("DestinationDirs"))
    for (const InfLine& line : dirs->lines) {
      char* end = nullptr;
      std::string id = inf.Field(line, 1);
      std::strtol(id.c_str(), &end, 10);
      if (id.empty() || *end != '\0') return *fault = {ERROR_GENERAL_SYNTAX, line.fileLine}, false;
      std::string sub = inf.Field(line, 2);
      if (sub.size() > kMaxFieldLength) return *fault = {ERROR_FILENAME_EXCED_RANGE, line.fileLine}, false;
      if (!sub.empty() && !IsContainedName(sub, true)) return *fault = {ERROR_BAD_PATHNAME, line.fileLine}, false;
    }
  if (const InfSection* sources = inf.Find("SourceDisksFiles"))
    for (const InfLine& line : sources->lines) {
      // The file name comes from the key, or from the first value when the line has no key.
      std::string name = inf.Substitute(line.hasKey ? line.fields[0] : line.fields[1]);
      std::string sub = line.hasKey ? inf.Field(line, 2) : std::string();
      if (name.size() > kMaxFieldLength || sub.size() > kMaxFieldLength)
        return *fault = {ERROR_FILENAME_EXCED_RANGE, line.fileLine}, false;
      if (!IsContainedName(name, false) || (!sub.empty() && !IsContainedName(sub, true)))
        return *fault = {ERROR_BAD_PATHNAME, line.fileLine}, false;
    }

  // Every keyed line in every section is checked, not only those of sections an install would
  // reach.
  for (const InfSection& section : inf.sections)
    for (const InfLine& line : section.lines) {
      if (!line.hasKey) continue;
      for (const char* refused : kRefusedDirectives)
        if (EqualNoCase(line.fields[0], refused)) return *fault = {ERROR_NOT_SUPPORTED, line.fileLine}, false;
      int directive = -1;
      for (int d = 0; d < 5; ++d)
        if (EqualNoCase(line.fields[0], kDirectives[d])) directive = d;
      if (directive < 0) continue;
      for (size_t f = 1; f < line.fields.size(); ++f) {
        std::string name = inf.Substitute(line.fields[f]);
        if (name.empty()) continue;
        // The "@name" form under CopyFiles names one file, so it is checked as a name without
        // folders instead of being looked up as a section.
        if (directive == 0 && name[0] == '@') {
          if (name.size() - 1 > kMaxFieldLength) return *fault = {ERROR_FILENAME_EXCED_RANGE, line.fileLine}, false;
          if (!IsContainedName(name.substr(1), false)) return *fault = {ERROR_BAD_PATHNAME, line.fileLine}, false;
          continue;
        }
        const InfSection* list = inf.Find(name);
        if (list == nullptr) return *fault = {ERROR_SECTION_NOT_FOUND, line.fileLine}, false;
        // AddReg, DelReg and UpdateInis only need their sections to exist; only the file lists are
        // checked further.
        if (directive <= 1 && !CheckFileList(inf, *list, directive == 0, fault)) return false;
      }
    }
  return true;
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
  // Lengths are compared first, so names of different lengths never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

const InfSection* Inf::Find(std::string_view section) const {
  int i = IndexOf(section);
  // A header seen twice joins the earlier section when the file is read, so the first match is the
  // only one.
  return i < 0 ? nullptr : &sections[static_cast<size_t>(i)];
}

int Inf::IndexOf(std::string_view section) const {
  for (size_t i = 0; i < sections.size(); ++i)
    if (EqualNoCase(sections[i].name, section)) return static_cast<int>(i);
  return -1;
}

bool Inf::DirectoryOf(DWORD id, std::string* folder) const {
  // Ids set through SetupSetDirectoryIdA win over the built-in ones.
  auto custom = directoryIds.find(id);
  if (custom != directoryIds.end()) return *folder = custom->second, true;
  char buffer[MAX_PATH];
  switch (id) {
    case 10:
      GetWindowsDirectoryA(buffer, sizeof buffer);
      break;
    case 11:
      GetSystemDirectoryA(buffer, sizeof buffer);
      break;
    case 17:
      GetWindowsDirectoryA(buffer, sizeof buffer);
      std::strcat(buffer, "\\INF");
      break;
    case 20:
      GetWindowsDirectoryA(buffer, sizeof buffer);
      std::strcat(buffer, "\\FONTS");
      break;
    // Built in are 10 (Windows folder), 11 (system folder), 17 (Windows\INF) and 20
    // (Windows\FONTS); any other id is not found.
    default:
      return false;
  }
  *folder = buffer;
  return true;
}

std::string Inf::Substitute(const std::string& raw) const {
  // Text without '%' comes back unchanged.
  if (raw.find('%') == std::string::npos) return raw;
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      out += raw[i];
      continue;
    }
    size_t close = raw.find('%', i + 1);
    // A lone '%' with no closing one is kept, together with everything after it.
    if (close == std::string::npos) {
      out += raw.substr(i);
      break;
    }
    std::string name = raw.substr(i + 1, close - i - 1);
    std::string value;
    bool found = false;
    // "%%" stands for one '%'.
    if (name.empty()) {
      value = "%";
      found = true;
    } else if (std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
               name.size() < 10) {
      // All digits and at most nine of them, so the number always fits a DWORD: "%10%\x" becomes
      // the Windows folder followed by "\x".
      found = DirectoryOf(static_cast<DWORD>(std::strtoul(name.c_str(), nullptr, 10)), &value);
    } else if (const InfSection* strings = Find("Strings")) {
      for (const InfLine& line : strings->lines)
        if (line.hasKey && EqualNoCase(line.fields[0], name)) {
          // The value comes from the Strings section as written, with no second round of
          // substitution.
          value = line.fields.size() > 1 ? line.fields[1] : std::string();
          found = true;
          break;
        }
    }
    // An unknown token stays as written, so "%X%" remains "%X%". Jumping to close keeps the
    // closing '%' from starting a new token.
    out += found ? value : raw.substr(i, close - i + 1);
    i = close;
  }
  return out;
}

std::string Inf::Field(const InfLine& line, size_t index) const {
  // An index past the end gives an empty string, which callers treat as an absent field.
  return index < line.fields.size() ? Substitute(line.fields[index]) : std::string();
}

Inf* InfFromHandle(HINF handle) {
  Inf* inf = static_cast<Inf*>(handle);
  // Null, closed and foreign handles all fail with ERROR_INVALID_HANDLE.
  if (handle == nullptr || LiveInfs().count(inf) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return inf;
}

bool IsContainedName(std::string_view name, bool allowFolders) {
  if (name.empty() || name.size() > kMaxFieldLength) return false;
  // Only relative names pass. A leading separator fails here, and a drive such as "C:" fails on
  // the ':' below.
  if (name[0] == '\\' || name[0] == '/') return false;
  size_t start = 0;
  // Looping while start is at most the size makes a trailing separator produce an empty last part,
  // which is refused: "a\" fails, "a\b" passes when folders are allowed.
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    // Without allowFolders any separator at all fails.
    if (end != name.size() && !allowFolders) return false;
    // Windows drops trailing dots and blanks of a name, so ".. " and "..." are ".." or
    // nothing: a part must keep something else.
    size_t keep = part.size();
    while (keep > 0 && (part[keep - 1] == '.' || part[keep - 1] == ' ')) --keep;
    if (keep == 0) return false;
    for (char c : part) {
      unsigned char u = static_cast<unsigned char>(c);
      // Control characters and the characters Windows reserves in names are refused.
      if (u < 0x20 || std::strchr(":*?\"<>|", c) != nullptr) return false;
    }
    start = end + 1;
  }
  return true;
}

// Returning false lets callers answer FALSE, or nullptr through the comma operator, with the error
// set in one step.
bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

bool DestinationOf(const Inf& inf, std::string_view listSection, std::string* folder) {
  const InfSection* dirs = inf.Find("DestinationDirs");
  const InfLine* entry = nullptr;
  if (dirs != nullptr) {
    // Of several lines for the same section, the last one wins; DefaultDestDir is used only when
    // none matches.
    for (const InfLine& line : dirs->lines)
      if (line.hasKey && EqualNoCase(inf.Substitute(line.fields[0]), listSection)) entry = &line;
    if (entry == nullptr)
      for (const InfLine& line : dirs->lines)
        if (line.hasKey && EqualNoCase(line.fields[0], "DefaultDestDir")) entry = &line;
  }
  if (entry == nullptr) return Fail(ERROR_LINE_NOT_FOUND);
  std::string id = inf.Field(*entry, 1), sub = inf.Field(*entry, 2);
  char* end = nullptr;
  // With "MyFiles=11,sub" the folder is the system folder followed by "\sub". A non-numeric or
  // unknown id fails with ERROR_INVALID_DATA.
  unsigned long number = std::strtoul(id.c_str(), &end, 10);
  if (id.empty() || *end != '\0' || !inf.DirectoryOf(static_cast<DWORD>(number), folder))
    return Fail(ERROR_INVALID_DATA);
  if (!sub.empty()) {
    if (!IsContainedName(sub, true)) return Fail(ERROR_BAD_PATHNAME);
    *folder += "\\" + sub;
  }
  return true;
}

}  // namespace qvsetup

using qvsetup::Fail;
using qvsetup::Inf;
using qvsetup::InfLine;
using qvsetup::InfSection;

HINF WINAPI SetupOpenInfFileA(LPCSTR FileName, LPCSTR InfClass, DWORD InfStyle, PUINT ErrorLine) {
  if (ErrorLine != nullptr) *ErrorLine = 0;
  // Any class filter or a style other than WIN4 is refused, and so is a null name.
  if (FileName == nullptr || InfClass != nullptr || InfStyle != INF_STYLE_WIN4) {
    SetLastError(FileName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_WRONG_INF_STYLE);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE file = CreateFileA(FileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // A file that cannot be opened fails with the error CreateFileA left.
  if (file == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  std::string text;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) text.append(block, got);
  CloseHandle(file);

  auto inf = std::make_unique<Inf>();
  char full[MAX_PATH];
  // The full form is kept when it can be found; otherwise the name is kept as given.
  inf->path = GetFullPathNameA(FileName, sizeof full, full, nullptr) > 0 ? full : FileName;
  // Every refusal reports the line number and returns no handle. The unique_ptr then frees the
  // partly built Inf.
  auto refuse = [&](DWORD error, UINT line) {
    if (ErrorLine != nullptr) *ErrorLine = line;
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  };

  InfSection* current = nullptr;
  UINT lineNumber = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    std::string logical;
    // Errors in a continued line report its first physical line.
    UINT first = lineNumber + 1;
    for (;;) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string_view raw(text.data() + pos, end - pos);
      // Stripping the carriage return accepts both CRLF and LF line ends.
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      pos = end + 1;
      ++lineNumber;
      // A NUL or a 0x1A byte anywhere in a line refuses the whole file.
      if (raw.find('\0') != std::string_view::npos || raw.find('\x1a') != std::string_view::npos)
        return refuse(ERROR_GENERAL_SYNTAX, lineNumber);
      size_t cut = 0;
      bool more = qvsetup::EndsWithContinuation(raw, &cut);
      logical.append(more ? raw.substr(0, cut) : raw);
      if (logical.size() > qvsetup::kMaxLineLength) return refuse(ERROR_GENERAL_SYNTAX, first);
      // A continuation on the last line of the file simply ends the logical line.
      if (!more || pos >= text.size()) break;
    }
    if (qvsetup::IsBlank(logical)) continue;
    std::string trimmed = qvsetup::Trim(logical);
    // trimmed is not empty here, because blank and comment-only lines were skipped above.
    if (trimmed[0] == '[') {
      size_t close = trimmed.find(']');
      // Only blanks or a comment may follow the closing bracket.
      if (close == std::string::npos || !qvsetup::IsBlank(std::string_view(trimmed).substr(close + 1)))
        return refuse(ERROR_BAD_SECTION_NAME_LINE, first);
      std::string name = trimmed.substr(1, close - 1);
      if (name.size() > 255) return refuse(ERROR_SECTION_NAME_TOO_LONG, first);
      // A repeated header reopens the earlier section, so its lines are appended there.
      int existing = inf->IndexOf(name);
      if (existing >= 0) {
        current = &inf->sections[static_cast<size_t>(existing)];
      } else {
        inf->sections.push_back({name, {}});
        current = &inf->sections.back();
      }
      continue;
    }
    // A line with content before any section header is refused.
    if (current == nullptr) return refuse(ERROR_EXPECTED_SECTION_NAME, first);
    qvsetup::Split split = qvsetup::SplitLine(logical);
    if (!split.ok) return refuse(ERROR_GENERAL_SYNTAX, first);
    current->lines.push_back({first, split.hasKey, std::move(split.fields)});
  }
  qvsetup::Fault fault;
  // The whole file is checked before a handle exists, so a refused file never becomes usable.
  if (!qvsetup::CheckInf(*inf, &fault)) return refuse(fault.error, fault.line);
  Inf* handle = inf.release();
  qvsetup::LiveInfs().insert(handle);
  SetLastError(ERROR_SUCCESS);
  return handle;
}

void WINAPI SetupCloseInfFile(HINF InfHandle) {
  Inf* inf = qvsetup::InfFromHandle(InfHandle);
  if (inf == nullptr) return;
  // The handle is removed from the set before the Inf is freed, so any context still pointing at
  // it fails from then on.
  qvsetup::LiveInfs().erase(inf);
  delete inf;
}

namespace {

bool FillContext(Inf* inf, int section, size_t line, PINFCONTEXT context) {
  context->Inf = inf;
  context->CurrentInf = inf;
  // Section and Line are indexes, and LineOf checks them again on every read.
  context->Section = static_cast<UINT>(section);
  context->Line = static_cast<UINT>(line);
  SetLastError(ERROR_SUCCESS);
  return true;
}

const InfLine* LineOf(PINFCONTEXT context) {
  if (context == nullptr) return Fail(ERROR_INVALID_PARAMETER), nullptr;
  // The handle is looked up again, so a context from a closed file fails instead of reading freed
  // memory.
  Inf* inf = qvsetup::InfFromHandle(context->Inf);
  if (inf == nullptr) return nullptr;
  if (context->Section >= inf->sections.size() || context->Line >= inf->sections[context->Section].lines.size())
    return Fail(ERROR_LINE_NOT_FOUND), nullptr;
  return &inf->sections[context->Section].lines[context->Line];
}

// Copies text (with its terminator, and a second one for a multi-string) the Setup API way.
BOOL Answer(const std::string& text, LPSTR buffer, DWORD size, PDWORD required) {
  // The size needed counts the terminator. For "abc" it is 4, and a buffer of 3 fails with
  // ERROR_INSUFFICIENT_BUFFER.
  DWORD need = static_cast<DWORD>(text.size() + 1);
  if (required != nullptr) *required = need;
  // A null buffer with size 0 asks only for the size; a null buffer with any other size is
  // refused.
  if (buffer == nullptr) {
    if (size != 0) return Fail(ERROR_INVALID_PARAMETER);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  if (size < need) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace

BOOL WINAPI SetupFindFirstLineA(HINF InfHandle, LPCSTR Section, LPCSTR Key, PINFCONTEXT Context) {
  Inf* inf = qvsetup::InfFromHandle(InfHandle);
  if (inf == nullptr) return FALSE;
  if (Section == nullptr || Context == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  int section = inf->IndexOf(Section);
  if (section < 0) return Fail(ERROR_SECTION_NOT_FOUND);
  const InfSection& s = inf->sections[static_cast<size_t>(section)];
  // A null Key matches the first line. Otherwise the key is compared after substitution, and lines
  // without a key never match.
  for (size_t i = 0; i < s.lines.size(); ++i)
    if (Key == nullptr || (s.lines[i].hasKey && qvsetup::EqualNoCase(inf->Substitute(s.lines[i].fields[0]), Key)))
      return FillContext(inf, section, i, Context);
  return Fail(ERROR_LINE_NOT_FOUND);
}

BOOL WINAPI SetupGetLineByIndexA(HINF InfHandle, LPCSTR Section, DWORD Index, PINFCONTEXT Context) {
  Inf* inf = qvsetup::InfFromHandle(InfHandle);
  if (inf == nullptr) return FALSE;
  if (Section == nullptr || Context == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  int section = inf->IndexOf(Section);
  if (section < 0) return Fail(ERROR_SECTION_NOT_FOUND);
  // Index counts every line of the section, keyed or not, from 0.
  if (Index >= inf->sections[static_cast<size_t>(section)].lines.size()) return Fail(ERROR_LINE_NOT_FOUND);
  return FillContext(inf, section, Index, Context);
}

LONG WINAPI SetupGetLineCountA(HINF InfHandle, LPCSTR Section) {
  Inf* inf = qvsetup::InfFromHandle(InfHandle);
  // Every failure answers -1; a null handle or section leaves the error from the handle check or
  // unchanged.
  if (inf == nullptr || Section == nullptr) return -1;
  const InfSection* s = inf->Find(Section);
  if (s == nullptr) return Fail(ERROR_SECTION_NOT_FOUND), -1;
  SetLastError(ERROR_SUCCESS);
  return static_cast<LONG>(s->lines.size());
}

BOOL WINAPI SetupGetLineTextA(PINFCONTEXT Context, HINF InfHandle, LPCSTR Section, LPCSTR Key, LPSTR ReturnBuffer,
                              DWORD ReturnBufferSize, PDWORD RequiredSize) {
  INFCONTEXT found;
  // Without a context, the line is found by Section and Key as in SetupFindFirstLineA.
  if (Context == nullptr) {
    if (!SetupFindFirstLineA(InfHandle, Section, Key, &found)) return FALSE;
    Context = &found;
  }
  const InfLine* line = LineOf(Context);
  if (line == nullptr) return FALSE;
  const Inf* inf = static_cast<Inf*>(Context->Inf);
  std::string text;
  // The key is left out. The values are joined with commas after substitution, so "K=a,%b%" gives
  // "a," followed by the value of b.
  for (size_t f = 1; f < line->fields.size(); ++f) {
    if (f > 1) text += ',';
    text += inf->Substitute(line->fields[f]);
  }
  return Answer(text, ReturnBuffer, ReturnBufferSize, RequiredSize);
}

BOOL WINAPI SetupGetStringFieldA(PINFCONTEXT Context, DWORD FieldIndex, LPSTR ReturnBuffer, DWORD ReturnBufferSize,
                                 PDWORD RequiredSize) {
  const InfLine* line = LineOf(Context);
  if (line == nullptr) return FALSE;
  // Field 0 is the key, so it can be read only from a keyed line.
  if (FieldIndex >= line->fields.size() || (FieldIndex == 0 && !line->hasKey)) return Fail(ERROR_INVALID_PARAMETER);
  return Answer(static_cast<Inf*>(Context->Inf)->Substitute(line->fields[FieldIndex]), ReturnBuffer, ReturnBufferSize,
                RequiredSize);
}

BOOL WINAPI SetupGetMultiSzFieldA(PINFCONTEXT Context, DWORD FieldIndex, LPSTR ReturnBuffer, DWORD ReturnBufferSize,
                                  LPDWORD RequiredSize) {
  const InfLine* line = LineOf(Context);
  if (line == nullptr) return FALSE;
  if (FieldIndex == 0 || FieldIndex >= line->fields.size()) return Fail(ERROR_INVALID_PARAMETER);
  const Inf* inf = static_cast<Inf*>(Context->Inf);
  std::string text;
  // Each field is followed by a NUL, and Answer adds the final one: "a","b" gives "a\0b\0\0" with
  // a required size of 5.
  for (size_t f = FieldIndex; f < line->fields.size(); ++f) {
    std::string field = inf->Substitute(line->fields[f]);
    if (field.empty()) break;  // a multi-string ends at its first empty string
    text += field;
    text += '\0';
  }
  return Answer(text, ReturnBuffer, ReturnBufferSize, RequiredSize);
}

BOOL WINAPI SetupGetIntField(PINFCONTEXT Context, DWORD FieldIndex, PINT IntegerValue) {
  const InfLine* line = LineOf(Context);
  if (line == nullptr) return FALSE;
  if (IntegerValue == nullptr || FieldIndex >= line->fields.size() || (FieldIndex == 0 && !line->hasKey))
    return Fail(ERROR_INVALID_PARAMETER);
  std::string text = static_cast<Inf*>(Context->Inf)->Substitute(line->fields[FieldIndex]);
  if (text.empty()) return Fail(ERROR_INVALID_DATA);
  char* end = nullptr;
  // Base 0 reads "0x10" as 16 and "010" as 8. Anything left over after the number fails with
  // ERROR_INVALID_DATA.
  long long value = std::strtoll(text.c_str(), &end, 0);
  if (*end != '\0') return Fail(ERROR_INVALID_DATA);
  *IntegerValue = static_cast<INT>(value);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WINAPI SetupSetDirectoryIdA(HINF InfHandle, DWORD Id, LPCSTR Directory) {
  Inf* inf = qvsetup::InfFromHandle(InfHandle);
  if (inf == nullptr) return FALSE;
  // Only the user-defined range may be set (as documented: 0x8000 and above).
  if (Id < 0x8000) return Fail(ERROR_INVALID_PARAMETER);
  // A null folder removes the id, and with it the override of a built-in one.
  if (Directory == nullptr) {
    inf->directoryIds.erase(Id);
  } else {
    std::string folder = Directory;
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    if (folder.size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE);
    inf->directoryIds[Id] = folder;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
