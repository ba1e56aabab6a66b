// The registry: two hives kept as text files in <machine>/registry.
//
// File format (one file per hive, HKEY_CURRENT_USER.txt and HKEY_LOCAL_MACHINE.txt):
//   REGISTRY 1 HKEY_CURRENT_USER          first line, exactly
//   [SOFTWARE\Quorvex]                    a key: its path below the hive's root
//   "ShowAutoLoad"=dword:00000001         a REG_DWORD of 4 bytes, little-endian in memory
//   "Path"=sz:"C:\Program Files"          a REG_SZ ending in one NUL (not written)
//   @=hex(3):01,02,ff                     any other value: type number and bytes
// Every key is listed, empty ones too; "[]" is the root. In names and texts the bytes
// below 0x20, from 0x7F, '%' and '"' are written %XX. Lines starting with '#' and blank
// lines are ignored. A file that does not read is renamed (kept aside) and its hive
// starts empty.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "sys_paths.h"
#include "win_registry.h"

namespace {

// One named value of a key. An empty name is the key's default value, written as '@'. The data is
// the raw bytes in whatever layout the type implies.
struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// One key. Children are keyed by their upper-case name, so lookups ignore case while Node::name
// keeps the spelling. The map's order, which is upper-case byte order, is the order WriteNode
// writes subkeys and RegEnumKeyExA lists them.
struct Node {
  std::string name;
  std::vector<Value> values;                              // in creation order
  std::map<std::string, std::unique_ptr<Node>> children;  // by upper-case name

  // Case-insensitive lookup of an existing subkey; null when there is none.
  Node* Child(std::string_view childName) {
    auto found = children.find(qvsys::UpperCase(childName));
    return found == children.end() ? nullptr : found->second.get();
  }
  // The subkey of that name, made when it is missing (keeping the name's spelling).
  Node* ChildOrNew(const std::string& childName) {
    // operator[] inserts an empty slot for a missing name. The first spelling seen wins:
    // ChildOrNew("software") after ChildOrNew("SOFTWARE") returns the same node, and its name
    // stays "SOFTWARE".
    std::unique_ptr<Node>& slot = children[qvsys::UpperCase(childName)];
    if (slot == nullptr) {
      slot = std::make_unique<Node>();
      slot->name = childName;
    }
    return slot.get();
  }
  // Linear scan in creation order, ignoring case. ParseHive refuses duplicate names and
  // RegSetValueExA reuses an existing entry, so each name occurs at most once per key.
  Value* FindValue(std::string_view valueName) {
    for (Value& value : values) {
      if (qvsys::EqualNoCase(value.name, valueName)) return &value;
    }
    return nullptr;
  }
};

// The in-memory copy of one hive file, plus what Sync needs to tell whether the file changed.
// fileExists and fileText are compared with the file on every Sync. A changed generation, or
// loaded being false, forces a fresh parse.
struct Hive {
  const char* rootName;
  Node root;
  bool loaded = false;
  bool writable = true;  // false when a damaged file could not be kept aside
  uint64_t generation = 0;
  bool fileExists = false;
  std::string fileText;  // the file as last read or written
};

// An open key, recorded as a hive index (0 current user, 1 local machine) and a list of names from
// the root rather than a Node pointer. This lets it survive Sync rebuilding the tree. access holds
// the rights after Rights has expanded them.
struct KeyHandle {
  int hive = 0;
  std::vector<std::string> path;
  REGSAM access = 0;
};

// All registry state of the process. The mutex is recursive, and every public call holds it while
// it looks up handles, syncs hives and changes the tree.
struct Registry {
  std::recursive_mutex lock;
  Hive hives[2] = {{"HKEY_CURRENT_USER", {}, false, true, 0, false, {}},
                   {"HKEY_LOCAL_MACHINE", {}, false, true, 0, false, {}}};
  std::map<uintptr_t, KeyHandle> handles;
  // NewHandle hands out 0x1000, 0x1004, 0x1008 and so on. Values are never reused within the
  // process, so a closed handle stays invalid.
  uintptr_t nextHandle = 0x1000;
};

Registry& TheRegistry() {
  // Allocated once and never deleted, so no destructor runs at exit.
  static Registry* registry = new Registry;
  return *registry;
}

std::string RegistryFolder() { return qvsys::MachineFolder() + "/registry"; }
// For example <machine>/registry/HKEY_LOCAL_MACHINE.txt.
std::string HiveFile(const Hive& hive) { return RegistryFolder() + "/" + hive.rootName + ".txt"; }

bool FileExists(const std::string& file) {
  struct stat info;
  return stat(file.c_str(), &info) == 0;
}

// Reads the bytes unchanged. It returns false only when the file cannot be opened, and text is
// left untouched in that case.
bool ReadWholeFile(const std::string& file, std::string* text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return true;
}

// ---- text form -----------------------------------------------------------------

std::string Escape(std::string_view text) {
  // Each byte below 0x20, from 0x7F, '%' or '"' becomes '%' and two upper-case hex digits. A tab
  // becomes "%09" and '%' becomes "%25"; other bytes pass through.
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7F || c == '%' || c == '"') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Either case of hex digit is accepted. A '%' without two hex digits after it fails, for example
// "%4" at the end or "%G1"; out may then be partly filled. Every other byte, even an unescaped
// quote, is copied as it is.
bool Unescape(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
    if (high < 0 || low < 0) return false;
    out->push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return true;
}

void WriteValue(std::ostream& out, const Value& value) {
  if (value.name.empty()) {
    out << '@';
  } else {
    out << '"' << Escape(value.name) << '"';
  }
  out << '=';
  const std::vector<BYTE>& d = value.data;
  // sz form only for REG_SZ data with exactly one NUL, at its end. The bytes 'a','b',0 give
  // sz:"ab". The bytes 'a',0,'b',0 or a REG_SZ without a final NUL fall through to the hex form.
  bool plainText = value.type == REG_SZ && !d.empty() && d.back() == 0 &&
                   std::find(d.begin(), d.end() - 1, 0) == d.end() - 1;
  // Only a 4-byte REG_DWORD gets the dword form, since other sizes would not round-trip. The bytes
  // are read little-endian: 2A 00 00 00 is written as dword:0000002A.
  if (value.type == REG_DWORD && d.size() == 4) {
    uint32_t number = static_cast<uint32_t>(d[0]) | (static_cast<uint32_t>(d[1]) << 8) |
                      (static_cast<uint32_t>(d[2]) << 16) | (static_cast<uint32_t>(d[3]) << 24);
    char text[16];
    std::snprintf(text, sizeof text, "%08X", number);
    out << "dword:" << text;
  } else if (plainText) {
    // The final NUL is left out here; ParseValueLine appends it again.
    out << "sz:\"" << Escape(std::string_view(reinterpret_cast<const char*>(d.data()), d.size() - 1)) << '"';
  } else {
    // The type is written in decimal, then lower-case byte pairs separated by commas. Empty data
    // gives just "hex(n):", which ParseValueLine reads back as zero bytes.
    out << "hex(" << value.type << "):";
    for (size_t i = 0; i < d.size(); ++i) {
      char text[4];
      std::snprintf(text, sizeof text, "%02x", d[i]);
      out << (i > 0 ? "," : "") << text;
    }
  }
  out << '\n';
}

// Depth-first, parents before children. The path is built from escaped names joined by
// backslashes. Every non-root key gets its own line even when it has no values, so empty keys
// survive a save. The root's "[]" line appears only when the root holds values.
void WriteNode(std::ostream& out, const Node& node, const std::string& path, bool isRoot) {
  if (!isRoot || !node.values.empty()) out << '[' << path << "]\n";
  for (const Value& value : node.values) WriteValue(out, value);
  for (const auto& [upper, child] : node.children) {
    WriteNode(out, *child, path.empty() ? Escape(child->name) : path + "\\" + Escape(child->name), false);
  }
}

// Takes the text up to the next quote. Escape writes '"' as %22, so the first raw quote closes the
// string. rest moves past the closing quote only on success.
bool ParseQuoted(std::string_view* rest, std::string* text) {
  if (rest->empty() || rest->front() != '"') return false;
  size_t close = rest->find('"', 1);
  if (close == std::string_view::npos) return false;
  if (!Unescape(rest->substr(1, close - 1), text)) return false;
  rest->remove_prefix(close + 1);
  return true;
}

// value must start default-constructed, since '@' leaves the name empty. After '=', exactly one of
// the three forms must follow, with nothing after it. On failure why gets the reason.
bool ParseValueLine(std::string_view line, Value* value, std::string* why) {
  std::string_view rest = line;
  if (!rest.empty() && rest.front() == '@') {
    rest.remove_prefix(1);
  } else if (!ParseQuoted(&rest, &value->name)) {
    *why = "a value name in quotes was expected";
    return false;
  }
  if (rest.empty() || rest.front() != '=') {
    *why = "'=' was expected after the value name";
    return false;
  }
  rest.remove_prefix(1);
  if (rest.starts_with("dword:")) {
    rest.remove_prefix(6);
    // Exactly 8 digits. "0000002A" gives 42, stored as the bytes 2A 00 00 00.
    if (rest.size() != 8) {
      *why = "a dword needs 8 hexadecimal digits";
      return false;
    }
    uint32_t number = 0;
    for (char c : rest) {
      int digit = HexDigit(c);
      if (digit < 0) {
        *why = "a dword needs 8 hexadecimal digits";
        return false;
      }
      number = number * 16 + static_cast<uint32_t>(digit);
    }
    value->type = REG_DWORD;
    value->data = {static_cast<BYTE>(number & 0xFF), static_cast<BYTE>((number >> 8) & 0xFF),
                   static_cast<BYTE>((number >> 16) & 0xFF), static_cast<BYTE>((number >> 24) & 0xFF)};
    return true;
  }
  if (rest.starts_with("sz:")) {
    rest.remove_prefix(3);
    std::string text;
    if (!ParseQuoted(&rest, &text) || !rest.empty()) {
      *why = "a text in quotes was expected after sz:";
      return false;
    }
    value->type = REG_SZ;
    value->data.assign(text.begin(), text.end());
    value->data.push_back(0);
    return true;
  }
  if (rest.starts_with("hex(")) {
    rest.remove_prefix(4);
    size_t close = rest.find("):");
    // At most 10 decimal digits, which is enough for 4294967295. The uint64_t accumulator cannot
    // overflow on 10 digits, so the range check below catches anything larger.
    if (close == std::string_view::npos || close == 0 || close > 10) {
      *why = "hex(type): was expected";
      return false;
    }
    uint64_t type = 0;
    for (char c : rest.substr(0, close)) {
      if (c < '0' || c > '9') {
        *why = "the type of hex(type): must be a decimal number";
        return false;
      }
      type = type * 10 + static_cast<uint64_t>(c - '0');
    }
    if (type > 0xFFFFFFFFu) {
      *why = "the value type is out of range";
      return false;
    }
    value->type = static_cast<DWORD>(type);
    rest.remove_prefix(close + 2);
    value->data.clear();
    while (!rest.empty()) {
      int high = HexDigit(rest[0]);
      int low = rest.size() > 1 ? HexDigit(rest[1]) : -1;
      // Each byte is two hex digits followed by a comma or the end of the line. A remainder of
      // size 3 is a pair with a trailing comma and nothing after it, such as "ff,", and is
      // refused. "01,ff" yields 01 and then ff.
      if (high < 0 || low < 0 || (rest.size() > 2 && rest[2] != ',') || rest.size() == 3) {
        *why = "bytes must be pairs of hexadecimal digits separated by commas";
        return false;
      }
      value->data.push_back(static_cast<BYTE>(high * 16 + low));
      rest.remove_prefix(rest.size() > 2 ? 3 : 2);
    }
    return true;
  }
  *why = "unknown value type";
  return false;
}

// Parses a hive file into root; false with the line number and the reason.
bool ParseHive(const std::string& text, const char* rootName, Node* root, int* lineNumber, std::string* why) {
  std::istringstream in(text);
  std::string line;
  *lineNumber = 0;
  Node* current = nullptr;
  std::string header = std::string("REGISTRY 1 ") + rootName;
  while (std::getline(in, line)) {
    ++*lineNumber;
    // Dropping a final CR lets files with CRLF line ends parse.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The header must be the very first line; a comment or blank line is not allowed before it.
    if (*lineNumber == 1) {
      if (line != header) {
        *why = "the first line must be \"" + header + "\"";
        return false;
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    // A key line makes that key current, creating it and its ancestors as needed. Keys may appear
    // in any order, and naming a key again just makes it current again. "[]" selects the root.
    if (line[0] == '[') {
      if (line.back() != ']') {
        *why = "a key line must end with ']'";
        return false;
      }
      std::string_view path = std::string_view(line).substr(1, line.size() - 2);
      current = root;
      size_t pos = 0;
      // Splits at backslashes. pos <= path.size() makes a trailing backslash produce an empty last
      // name, which fails, as do a leading backslash or a doubled one. "[A\B]" walks to A, then B.
      while (!path.empty() && pos <= path.size()) {
        size_t next = path.find('\\', pos);
        if (next == std::string_view::npos) next = path.size();
        std::string name;
        if (next == pos || !Unescape(path.substr(pos, next - pos), &name)) {
          *why = "a key path has an empty or badly escaped name";
          return false;
        }
        current = current->ChildOrNew(name);
        pos = next + 1;
      }
      continue;
    }
    // Values need a key line before them, even if it is only "[]".
    if (current == nullptr) {
      *why = "a value stands before the first key line";
      return false;
    }
    Value value;
    if (!ParseValueLine(line, &value, why)) return false;
    // Compared ignoring case, as FindValue does.
    if (current->FindValue(value.name) != nullptr) {
      *why = "the value \"" + Escape(value.name) + "\" is given twice";
      return false;
    }
    current->values.push_back(std::move(value));
  }
  // Only a file with no lines at all fails here. A file with just the header line is an empty
  // hive.
  if (*lineNumber == 0) {
    *why = "the file is empty";
    return false;
  }
  return true;
}

// ---- loading and saving --------------------------------------------------------

// Brings the hive up to date with its file (another process may have changed it; the
// file is small, so it is compared whole). Callers hold the registry lock.
void Sync(Hive& hive) {
  // A new machine generation discards the loaded state and gives a hive that was unwritable
  // another chance.
  uint64_t generation = qvsys::MachineGeneration();
  if (hive.generation != generation) {
    hive.loaded = false;
    hive.writable = true;
    hive.generation = generation;
  }
  std::string file = HiveFile(hive);
  std::string text;
  bool exists = ReadWholeFile(file, &text);
  // The file is byte-for-byte what was last read or written, so the existing tree, and nodes found
  // in it, stay valid.
  if (hive.loaded && exists == hive.fileExists && text == hive.fileText) return;
  // Reset before parsing, so a missing file means an empty hive.
  hive.root = Node{};
  hive.loaded = true;
  hive.fileExists = exists;
  hive.fileText = text;
  if (!exists) return;
  // Parsed into a separate tree, so a file that fails halfway leaves no partial keys in the hive.
  Node root;
  int lineNumber = 0;
  std::string why;
  if (ParseHive(text, hive.rootName, &root, &lineNumber, &why)) {
    hive.root = std::move(root);
    return;
  }
  // Damaged: keep the file aside under a new name and start with an empty hive.
  std::string aside;
  // The first free name among .damaged, .damaged-2 and so on up to .damaged-999. When all are
  // taken, the rename targets .damaged-999.
  for (int n = 1; n < 1000; ++n) {
    aside = file + ".damaged" + (n > 1 ? "-" + std::to_string(n) : std::string());
    if (!FileExists(aside)) break;
  }
  bool kept = rename(file.c_str(), aside.c_str()) == 0;
  std::string fate = kept ? "the file is kept as " + aside : "the file could not be renamed and is left as it is";
  std::fprintf(stderr, "registry: %s is damaged (line %d: %s); %s; %s starts empty\n", file.c_str(), lineNumber,
               why.c_str(), fate.c_str(), hive.rootName);
  // When the file could not be moved aside, Save refuses to overwrite it. fileExists and fileText
  // are set to match what the next Sync will read: a missing file after a rename, or the damaged
  // text otherwise. That next Sync therefore returns early instead of parsing and reporting again.
  hive.writable = kept;
  hive.fileExists = !kept;
  hive.fileText = kept ? std::string() : text;
}

// Writes the hive to its file through a temporary file and a rename.
LONG Save(Hive& hive) {
  // Set false by Sync when a damaged file is still in place.
  if (!hive.writable) return ERROR_CANTWRITE;
  std::string folder = RegistryFolder();
  // The result is ignored; the folder usually exists already.
  mkdir(folder.c_str(), 0777);
  std::string file = HiveFile(hive);
  // The process id in the name keeps processes from writing the same temporary file. The rename
  // within one folder then replaces the hive file in a single step.
  std::string temporary = file + ".new-" + std::to_string(getpid());
  std::ostringstream text;
  text << "REGISTRY 1 " << hive.rootName << '\n';
  // The whole text is built first. It is written and also kept as fileText, so the next Sync
  // recognises this process's own write and keeps the tree.
  WriteNode(text, hive.root, "", true);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text.str();
    // Closing before testing the stream makes a failed final flush count as a failed write.
    out.close();
    if (!out) {
      unlink(temporary.c_str());
      return ERROR_CANTWRITE;
    }
  }
  if (rename(temporary.c_str(), file.c_str()) != 0) {
    unlink(temporary.c_str());
    return ERROR_CANTWRITE;
  }
  hive.fileExists = true;
  hive.fileText = text.str();
  return ERROR_SUCCESS;
}

// Serialises changes among processes: the lock is held from reading the newest file to
// writing the changed one.
class FileLock {
 public:
  // Takes an exclusive flock on <registry>/.lock, blocking until other processes release it. If
  // the file cannot be opened, fd_ stays -1 and no lock is held.
  FileLock() {
    std::string folder = RegistryFolder();
    mkdir(folder.c_str(), 0777);
    fd_ = open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) {
      flock(fd_, LOCK_UN);
      close(fd_);
    }
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

// ---- handles -------------------------------------------------------------------

constexpr uintptr_t kCurrentUser = 0x80000001u;
constexpr uintptr_t kLocalMachine = 0x80000002u;

// Keeps the low 32 bits, undoing the sign extension of a predefined key held in a 64-bit HKEY.
uintptr_t Predefined(HKEY key) { return reinterpret_cast<uintptr_t>(key) & 0xFFFFFFFFu; }
bool IsPredefined(HKEY key) {
  // The predefined values are compared after a cast to LONG, where they are negative. On a 64-bit
  // build HKEY_CURRENT_USER is 0xFFFFFFFF80000001, and that is what this accepts.
  intptr_t value = reinterpret_cast<intptr_t>(key);
  return value == static_cast<intptr_t>(static_cast<LONG>(kCurrentUser)) ||
         value == static_cast<intptr_t>(static_cast<LONG>(kLocalMachine));
}

// The key a handle stands for; null with an error code.
const KeyHandle* LookUpHandle(Registry& registry, HKEY key, KeyHandle* predefined, LONG* error) {
  // A predefined key is filled into the caller's scratch with full access and an empty path. The
  // returned pointer is valid only as long as scratch.
  if (IsPredefined(key)) {
    predefined->hive = Predefined(key) == kCurrentUser ? 0 : 1;
    predefined->path.clear();
    predefined->access = KEY_ALL_ACCESS;
    return predefined;
  }
  // Any other handle must be one NewHandle returned and RegCloseKey has not yet removed.
  auto found = registry.handles.find(reinterpret_cast<uintptr_t>(key));
  if (found == registry.handles.end()) {
    *error = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  return &found->second;
}

// Null when any key along the path has gone, deleted by this or another process since the handle
// was opened.
Node* Resolve(Node& root, const std::vector<std::string>& path) {
  Node* node = &root;
  for (const std::string& name : path) {
    node = node->Child(name);
    if (node == nullptr) return nullptr;
  }
  return node;
}

// Splits a subkey path; false for an empty component or a leading backslash.
bool SplitSubKey(LPCSTR subKey, std::vector<std::string>* parts) {
  // A null or empty subKey gives zero parts, meaning the key itself. One trailing backslash is
  // dropped: "A\B\" gives A and B. "\A", "A\\B" and any name over 255 characters fail.
  parts->clear();
  if (subKey == nullptr || *subKey == '\0') return true;
  std::string_view text = subKey;
  if (text.back() == '\\') text.remove_suffix(1);
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t next = text.find('\\', pos);
    if (next == std::string_view::npos) next = text.size();
    if (next == pos || next - pos > 255) return false;
    parts->emplace_back(text.substr(pos, next - pos));
    pos = next + 1;
  }
  return true;
}

REGSAM Rights(REGSAM access) {
  // Generic rights add the matching key rights. A handle opened with GENERIC_READ then passes
  // KEY_QUERY_VALUE and KEY_ENUMERATE_SUB_KEYS checks.
  if ((access & GENERIC_ALL) != 0) access |= KEY_ALL_ACCESS;
  if ((access & GENERIC_READ) != 0) access |= KEY_READ;
  if ((access & GENERIC_WRITE) != 0) access |= KEY_WRITE;
  return access;
}

HKEY NewHandle(Registry& registry, int hive, std::vector<std::string> path, REGSAM access) {
  uintptr_t value = registry.nextHandle;
  registry.nextHandle += 4;
  // Rights are stored already expanded, so later checks only test bits.
  registry.handles[value] = KeyHandle{hive, std::move(path), Rights(access)};
  return reinterpret_cast<HKEY>(value);
}

// The key and node for an operation that needs `right`.
struct Target {
  Hive* hive = nullptr;
  Node* node = nullptr;
  const KeyHandle* key = nullptr;
};

// Checks the handle and the right (0 means no right is needed) before touching the file. It then
// syncs the hive and resolves the path. A key removed meanwhile gives ERROR_KEY_DELETED.
LONG Open(Registry& registry, HKEY key, REGSAM right, KeyHandle* scratch, Target* target) {
  LONG error = ERROR_SUCCESS;
  const KeyHandle* handle = LookUpHandle(registry, key, scratch, &error);
  if (handle == nullptr) return error;
  if (right != 0 && (handle->access & right) != right) return ERROR_ACCESS_DENIED;
  Hive& hive = registry.hives[handle->hive];
  Sync(hive);
  Node* node = Resolve(hive.root, handle->path);
  if (node == nullptr) return ERROR_KEY_DELETED;
  *target = Target{&hive, node, handle};
  return ERROR_SUCCESS;
}

// Changes the node of an open key: under the process's lock and the file lock shared by
// all processes, on the hive as it is in its file now; the hive is written at once, and a
// change that cannot be written is dropped (the hive is read again on the next call).
template <typename Change>
LONG ChangeKey(HKEY hKey, REGSAM access, Change change) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(registry.lock);
  KeyHandle scratch;
  Target target;
  // Refused handles fail before the file lock is taken.
  if (LONG error = Open(registry, hKey, access, &scratch, &target); error != ERROR_SUCCESS) return error;
  FileLock fileLock;
  if (LONG error = Open(registry, hKey, access, &scratch, &target); error != ERROR_SUCCESS) return error;
  if (LONG error = change(*target.node); error != ERROR_SUCCESS) return error;
  if (LONG error = Save(*target.hive); error != ERROR_SUCCESS) {
    // Marking the hive unloaded makes the next Sync re-parse the file, dropping the in-memory
    // change that was not written.
    target.hive->loaded = false;
    return error;
  }
  return ERROR_SUCCESS;
}

}  // namespace

// Opens only existing keys and takes no inter-process lock. No right is checked on hKey;
// samDesired is simply recorded on the new handle.
LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  std::vector<std::string> parts;
  if (!SplitSubKey(lpSubKey, &parts)) return ERROR_BAD_PATHNAME;
  Registry& registry = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(registry.lock);
  KeyHandle scratch;
  Target target;
  if (LONG error = Open(registry, hKey, 0, &scratch, &target); error != ERROR_SUCCESS) return error;
  std::vector<std::string> path = target.key->path;
  Node* node = target.node;
  for (const std::string& part : parts) {
    node = node->Child(part);
    if (node == nullptr) return ERROR_FILE_NOT_FOUND;
    // The stored spelling is recorded, so the handle's path matches the tree's names whatever case
    // the caller used.
    path.push_back(node->name);
  }
  *phkResult = NewHandle(registry, target.key->hive, std::move(path), samDesired);
  return ERROR_SUCCESS;
}

LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired, LPSECURITY_ATTRIBUTES,
                            PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  std::vector<std::string> parts;
  // Unlike RegOpenKeyExA, a null subkey is refused. An empty string reopens hKey's own key as an
  // existing key.
  if (lpSubKey == nullptr || !SplitSubKey(lpSubKey, &parts)) return ERROR_BAD_PATHNAME;
  Registry& registry = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(registry.lock);
  KeyHandle scratch;
  Target target;
  if (LONG error = Open(registry, hKey, 0, &scratch, &target); error != ERROR_SUCCESS) return error;
  // Walk what exists; create the rest under the inter-process lock.
  bool exists = true;
  for (Node* node = target.node; const std::string& part : parts) {
    node = node->Child(part);
    if (node == nullptr) {
      exists = false;
      break;
    }
  }
  if (!exists) {
    // Creating needs KEY_CREATE_SUB_KEY on the parent handle; predefined keys always have it.
    if ((target.key->access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
    FileLock fileLock;
    // The hive is re-synced under the file lock. Keys another process created meanwhile are then
    // found by ChildOrNew, and only those still missing are made.
    if (LONG error = Open(registry, hKey, 0, &scratch, &target); error != ERROR_SUCCESS) return error;
    Node* node = target.node;
    for (const std::string& part : parts) node = node->ChildOrNew(part);
    if (LONG error = Save(*target.hive); error != ERROR_SUCCESS) {
      target.hive->loaded = false;  // drop the change that could not be kept
      return error;
    }
  }
  std::vector<std::string> path = target.key->path;
  // Every part exists in the current tree at this point, either found by the first walk or created
  // above with no Sync since, so Child does not return null here.
  for (Node* node = target.node; const std::string& part : parts) {
    node = node->Child(part);
    path.push_back(node->name);
  }
  // The disposition reflects the walk made before the file lock was taken.
  if (lpdwDisposition != nullptr) *lpdwDisposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *phkResult = NewHandle(registry, target.key->hive, std::move(path), samDesired);
  return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData) {
  // Asking for data without a size pointer is refused.
  if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) return ERROR_INVALID_PARAMETER;
  Registry& registry = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(registry.lock);
  KeyHandle scratch;
  Target target;
  if (LONG error = Open(registry, hKey, KEY_QUERY_VALUE, &scratch, &target); error != ERROR_SUCCESS) return error;
  // A null name and "" both mean the default value.
  const Value* value = target.node->FindValue(lpValueName != nullptr ? lpValueName : "");
  if (value == nullptr) return ERROR_FILE_NOT_FOUND;
  if (lpType != nullptr) *lpType = value->type;
  DWORD size = static_cast<DWORD>(value->data.size());
  // With no size pointer only the type is reported.
  if (lpcbData == nullptr) return ERROR_SUCCESS;
  if (lpData != nullptr) {
    // If the buffer is too small, nothing is copied; the needed size is returned with
    // ERROR_MORE_DATA. A 4-byte DWORD with *lpcbData of 2 sets *lpcbData to 4. lpType has already
    // been filled.
    if (*lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (size > 0) std::memcpy(lpData, value->data.data(), size);
  }
  *lpcbData = size;
  return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  // cbData of 0 with a null pointer stores empty data.
  if (lpData == nullptr && cbData > 0) return ERROR_INVALID_PARAMETER;
  // An existing value, matched ignoring case, keeps its spelling and position; a new one goes
  // last. The type is not checked against the data: a 2-byte REG_DWORD is stored and saved in hex
  // form.
  return ChangeKey(hKey, KEY_SET_VALUE, [&](Node& node) {
    std::string name = lpValueName != nullptr ? lpValueName : "";
    Value* value = node.FindValue(name);
    if (value == nullptr) {
      node.values.push_back(Value{name, REG_NONE, {}});
      value = &node.values.back();
    }
    value->type = dwType;
    value->data.assign(lpData, lpData + cbData);
    return ERROR_SUCCESS;
  });
}

LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  // A missing value returns ERROR_FILE_NOT_FOUND before Save, so the file is not rewritten.
  return ChangeKey(hKey, KEY_SET_VALUE, [&](Node& node) -> LONG {
    std::string name = lpValueName != nullptr ? lpValueName : "";
    auto found = std::find_if(node.values.begin(), node.values.end(),
                              [&](const Value& value) { return qvsys::EqualNoCase(value.name, name); });
    if (found == node.values.end()) return ERROR_FILE_NOT_FOUND;
    node.values.erase(found);
    return ERROR_SUCCESS;
  });
}

LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  std::vector<std::string> parts;
  // An empty subkey is refused, so a handle's own key cannot be deleted through it.
  if (lpSubKey == nullptr || *lpSubKey == '\0') return ERROR_INVALID_PARAMETER;
  if (!SplitSubKey(lpSubKey, &parts)) return ERROR_BAD_PATHNAME;
  // No right is required on hKey. The subkey's values go with it. Handles still open on it then
  // fail with ERROR_KEY_DELETED.
  return ChangeKey(hKey, 0, [&](Node& key) -> LONG {
    Node* parent = &key;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      parent = parent->Child(parts[i]);
      if (parent == nullptr) return ERROR_FILE_NOT_FOUND;
    }
    Node* node = parent->Child(parts.back());
    if (node == nullptr) return ERROR_FILE_NOT_FOUND;
    // Only keys without subkeys can be deleted.
    if (!node->children.empty()) return ERROR_ACCESS_DENIED;
    // Erased by the upper-case name, which is the map's key.
    parent->children.erase(qvsys::UpperCase(parts.back()));
    return ERROR_SUCCESS;
  });
}

LONG WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                          LPSTR lpClass, LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime) {
  if (lpName == nullptr || lpcchName == nullptr || lpReserved != nullptr) return ERROR_INVALID_PARAMETER;
  Registry& registry = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(registry.lock);
  KeyHandle scratch;
  Target target;
  if (LONG error = Open(registry, hKey, KEY_ENUMERATE_SUB_KEYS, &scratch, &target); error != ERROR_SUCCESS) {
    return error;
  }
  // dwIndex counts subkeys in map order, that is by upper-case name, not in creation order. Keys
  // added or removed between calls shift the indexes.
  if (dwIndex >= target.node->children.size()) return ERROR_NO_MORE_ITEMS;
  auto it = target.node->children.begin();
  std::advance(it, dwIndex);
  const std::string& name = it->second->name;
  // *lpcchName is a capacity including the NUL, while the count written back excludes it. "Run"
  // needs at least 4 and sets 3. When the buffer is too small, *lpcchName is left unchanged.
  if (name.size() + 1 > *lpcchName) return ERROR_MORE_DATA;
  std::memcpy(lpName, name.c_str(), name.size() + 1);
  *lpcchName = static_cast<DWORD>(name.size());
  // Keys have no class and no write time here, so an empty class and a zero time are reported.
  if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) lpClass[0] = '\0';
  if (lpcchClass != nullptr) *lpcchClass = 0;
  if (lpftLastWriteTime != nullptr) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LONG WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                          LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpValueName == nullptr || lpcchValueName == nullptr || lpReserved != nullptr ||
      (lpData != nullptr && lpcbData == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  Registry& registry = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(registry.lock);
  KeyHandle scratch;
  Target target;
  if (LONG error = Open(registry, hKey, KEY_QUERY_VALUE, &scratch, &target); error != ERROR_SUCCESS) return error;
  // Values are listed in creation order, with the same buffer rules as RegQueryValueExA for the
  // data.
  if (dwIndex >= target.node->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& value = target.node->values[dwIndex];
  // The name capacity includes the NUL; on ERROR_MORE_DATA neither the name nor the sizes are
  // changed.
  if (value.name.size() + 1 > *lpcchValueName) return ERROR_MORE_DATA;
  std::memcpy(lpValueName, value.name.c_str(), value.name.size() + 1);
  *lpcchValueName = static_cast<DWORD>(value.name.size());
  if (lpType != nullptr) *lpType = value.type;
  DWORD size = static_cast<DWORD>(value.data.size());
  if (lpcbData == nullptr) return ERROR_SUCCESS;
  if (lpData != nullptr) {
    if (*lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (size > 0) std::memcpy(lpData, value.data.data(), size);
  }
  *lpcbData = size;
  return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY hKey) {
  // Closing a predefined key always succeeds. An unknown or already closed handle gives
  // ERROR_INVALID_HANDLE.
  if (IsPredefined(hKey)) return ERROR_SUCCESS;
  Registry& registry = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(registry.lock);
  return registry.handles.erase(reinterpret_cast<uintptr_t>(hKey)) > 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
