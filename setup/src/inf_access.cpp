// The INF file wrapper, the file queue with its progress callback, and the install and
// uninstall sequences.
#include "inf_access.h"

#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "crc32.h"
#include "excel_registration.h"
#include "file_names.h"
#include "install_folder.h"
#include "framework/exception.h"
#include "setup_globals.h"

void (*theSetProgressStage)(int stage) = nullptr;

namespace {

void SetStage(int stage) {
  if (theSetProgressStage != nullptr) theSetProgressStage(stage);
}

// A fault of the INF file itself: one message naming the file, where and what, then the
// operation ends.
[[noreturn]] void ReportInfFault(const std::string& path, const std::string& where, DWORD error) {
  char reason[512] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason, sizeof reason,
                 nullptr);
  std::string text = "The file " + path + " cannot be used (" + where + "): " + reason;
  MessageBoxA(GetActiveWindow(), text.c_str(), nullptr, MB_OK | MB_ICONSTOP);
  ThrowUserException();
}

// A watched run failed: the watch takes back what it may before the error is shown, and
// what it adds (the files it could not put back) joins the error's one message.
[[noreturn]] void ReportRunFailure(QueueWatch* watch) {
  const DWORD error = GetLastError();
  const std::string more = watch != nullptr ? watch->RunFailed() : std::string();
  SetLastError(error);
  ReportLastError(more);
}

// An INF field the installer reads holds at most this many characters.
constexpr size_t kMaxFieldLength = MAX_PATH;

// One field of a line, of its real length; empty when missing.
std::string FieldOf(INFCONTEXT* context, DWORD field) {
  DWORD size = 0;
  if (!SetupGetStringFieldA(context, field, nullptr, 0, &size) || size == 0) return {};
  std::vector<char> buffer(size);
  if (!SetupGetStringFieldA(context, field, buffer.data(), size, nullptr)) return {};
  return buffer.data();
}

// Whether the path fields (1 and 2) of every line of an Excel-registration section fit.
bool ExcelFieldsFit(const std::string& section) {
  if (section.empty()) return true;
  for (DWORD line = 0;; ++line) {
    std::string key = theInf.GetField(section.c_str(), line, 1);
    if (key.empty()) return true;
    if (key.size() > kMaxFieldLength || theInf.GetField(section.c_str(), line, 2).size() > kMaxFieldLength)
      return false;
  }
}

// The install record: every file an install put in place with its size, time and the
// CRC-32 of its bytes, one value "size,time,checksum,path" each under the first subkey of
// the recorded "Path"'s key, so that a later install, move or uninstall can tell the files
// still as installed from those changed or replaced since; and the folders the install
// made, one value each under the second, so that only those go when they are emptied.
// A record written before the checksum ("size,time,path") is matched by size and time.
constexpr const char* kRecordKey = "Installed Files";
constexpr const char* kFoldersKey = "Installed Folders";

struct RecordedFile {
  FileStamp stamp;
  bool hasChecksum = false;
  uint32_t checksum = 0;
};
using InstallRecord = std::map<std::string, RecordedFile>;  // by PathKey

struct EarlierInstall {
  std::string folder;  // "" when no install is recorded
  InstallRecord files;
  // Parents first. An install recorded before the folders were has its own folder here.
  std::vector<std::string> madeFolders;
};

std::string RecordKeyName(const char* subkey) {
  std::string appKey = theInf.GetString("Strings", "AppKey");
  return appKey.empty() ? std::string() : appKey + "\\" + subkey;
}

// The REG_SZ values of a key in their order; false when the key cannot be opened.
bool ReadTexts(const std::string& name, std::vector<std::string>* texts) {
  HKEY key = nullptr;
  if (name.empty() || RegOpenKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  for (DWORD i = 0;; ++i) {
    char valueName[32], data[MAX_PATH + 64];
    DWORD nameSize = sizeof valueName, dataSize = sizeof data - 1, type = 0;
    LONG rc = RegEnumValueA(key, i, valueName, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS || type != REG_SZ) continue;
    data[dataSize] = '\0';
    texts->push_back(data);
  }
  RegCloseKey(key);
  return true;
}

// Whether the file with this stamp holds the bytes of that size and checksum: its size
// first, its content read only when that agrees.
bool HoldsBytes(const std::string& path, const FileStamp& stamp, unsigned long long size, uint32_t checksum) {
  uint32_t actual = 0;
  return stamp.Size() == size && ChecksumOf(path, &actual) && actual == checksum;
}

// The record looked up for the files of an install folder that is the recorded one
// reached another way (through another drive, say): a path is taken in the recorded
// spelling first.
class RecordView {
 public:
  explicit RecordView(const InstallRecord& files) : m_files(files) {}
  RecordView(const InstallRecord& files, const std::string& folder, const std::string& recordedFolder)
      : m_files(files), m_folder(PathKey(folder)), m_recordedFolder(PathKey(recordedFolder)) {}
  // Whether the record shows the file as the install put it there: the same bytes (the
  // size and checksum; its time may have moved, as a FAT volume moves every time by an
  // hour across daylight saving time), or, in a record without checksums, the same size
  // and time.
  bool Vouches(const std::string& path) const {
    auto found = m_files.find(KeyOf(path));
    FileStamp stamp;
    if (found == m_files.end() || !StampOf(path, &stamp)) return false;
    const RecordedFile& recorded = found->second;
    if (!recorded.hasChecksum) return stamp == recorded.stamp;
    return HoldsBytes(path, stamp, recorded.stamp.Size(), recorded.checksum);
  }

 private:
  std::string KeyOf(const std::string& path) const {
    std::string key = PathKey(path);
    if (!m_folder.empty() && key.compare(0, m_folder.size(), m_folder) == 0 &&
        (key.size() == m_folder.size() || key[m_folder.size()] == '\\'))
      key = m_recordedFolder + key.substr(m_folder.size());
    return key;
  }

  const InstallRecord& m_files;
  std::string m_folder, m_recordedFolder;
};

// The package's list of its files, written when the package is built: one line
// "size,checksum,name" per file (the name below the package folder, the checksum the
// CRC-32 in hexadecimal), and last "end,checksum" over every byte before it, so that an
// edited or damaged list proves nothing. It proves a file the package's as delivered
// wherever setup runs, its own folder too: there a target is its own source, and only
// the list tells the package's bytes from the user's edits of an earlier install's files.
class PackageList {
 public:
  // The list the INF names ("Strings"/"Checksums") in the package folder; an INF that
  // names none, a missing or a damaged list proves no file.
  PackageList() {
    const std::string name = theInf.GetString("Strings", "Checksums");
    if (name.empty()) return;
    m_path = theSetupFolder + name;
    std::string text;
    if (!ReadWholeFile(m_path, &text)) return;
    const size_t end = text.rfind("end,");
    if (end == std::string::npos || (end != 0 && text[end - 1] != '\n')) return;
    unsigned long sealed = 0;
    int used = 0;
    if (std::sscanf(text.c_str() + end, "end,%8lx%n", &sealed, &used) != 1 ||
        text.find_first_not_of("\r\n", end + static_cast<size_t>(used)) != std::string::npos ||
        Crc32(text.data(), end) != static_cast<uint32_t>(sealed))
      return;
    std::map<std::string, Entry> files;
    for (size_t at = 0; at < end;) {
      size_t next = text.find('\n', at);
      std::string line = text.substr(at, next - at);
      at = next + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      unsigned long long size = 0;
      unsigned long checksum = 0;
      used = 0;
      if (std::sscanf(line.c_str(), "%llu,%8lx,%n", &size, &checksum, &used) != 2 || used == 0 ||
          static_cast<size_t>(used) >= line.size())
        return;  // a line that does not read: the list is not the one built
      files[PathKey(theSetupFolder + line.substr(static_cast<size_t>(used)))] = {size,
                                                                                 static_cast<uint32_t>(checksum)};
    }
    m_files = std::move(files);
    m_intact = true;
  }
  // Whether there is an intact list to prove files by.
  bool Proves() const { return m_intact; }
  // Whether a file of the package folder holds the bytes the package was built with; the
  // list itself counts when it is intact.
  bool Vouches(const std::string& source) const {
    if (!m_intact) return false;
    if (SamePath(source, m_path)) return true;
    auto found = m_files.find(PathKey(source));
    FileStamp stamp;
    return found != m_files.end() && StampOf(source, &stamp) &&
           HoldsBytes(source, stamp, found->second.size, found->second.checksum);
  }

 private:
  struct Entry {
    unsigned long long size;
    uint32_t checksum;
  };
  std::string m_path;
  bool m_intact = false;
  std::map<std::string, Entry> m_files;  // by PathKey
};

// Writes texts as the values "0", "1", ... of a key made anew.
void WriteTexts(const std::string& name, const std::vector<std::string>& texts) {
  if (name.empty()) return;
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, name.c_str());
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  for (size_t i = 0; i < texts.size(); ++i)
    RegSetValueExA(key, std::to_string(i).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(texts[i].c_str()),
                   static_cast<DWORD>(texts[i].size() + 1));
  RegCloseKey(key);
}

// The folders of the "DestinationDirs" lines that name a subfolder of a custom directory
// id, in their order; `installFolder` stands for the install folder's id.
std::vector<std::string> DestinationSubfolders(const std::string& installFolder) {
  std::vector<std::string> folders;
  LONG count = SetupGetLineCountA(theInf.Handle(), "DestinationDirs");
  for (LONG i = 0; i < count; ++i) {
    INFCONTEXT context;
    DWORD size = 0;
    if (!SetupGetLineByIndexA(theInf.Handle(), "DestinationDirs", static_cast<DWORD>(i), &context) ||
        !SetupGetLineTextA(&context, nullptr, nullptr, nullptr, nullptr, 0, &size))
      continue;
    std::vector<char> text(size);
    if (!SetupGetLineTextA(&context, nullptr, nullptr, nullptr, text.data(), size, nullptr)) continue;
    long id = std::strtol(text.data(), nullptr, 10);
    std::string folder = id == static_cast<long>(kDirInstallFolder) ? installFolder
                                                                    : theInf.DirectoryOf(static_cast<DWORD>(id));
    const char* comma = std::strchr(text.data(), ',');
    // A line without a subfolder names the id's own folder, which is not ours to remove.
    if (id < 32768 || folder.empty() || comma == nullptr || comma[1] == '\0') continue;
    folders.push_back(folder + "\\" + (comma + 1));
  }
  return folders;
}

EarlierInstall ReadEarlierInstall() {
  EarlierInstall earlier;
  earlier.folder = InstalledFolder();
  std::vector<std::string> lines;
  ReadTexts(RecordKeyName(kRecordKey), &lines);
  for (const std::string& line : lines) {
    unsigned long long size = 0, time = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%llu,%llx,%n", &size, &time, &used) < 2 || used == 0) continue;
    RecordedFile file;
    file.stamp.sizeHigh = static_cast<DWORD>(size >> 32);
    file.stamp.sizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    file.stamp.written.dwHighDateTime = static_cast<DWORD>(time >> 32);
    file.stamp.written.dwLowDateTime = static_cast<DWORD>(time & 0xFFFFFFFFu);
    std::string rest = line.substr(static_cast<size_t>(used));
    // Eight hex digits and a comma: a checksum (a full path begins with a drive or "\\").
    if (rest.size() > 9 && rest[8] == ',' && std::all_of(rest.begin(), rest.begin() + 8, [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c));
        })) {
      file.hasChecksum = true;
      file.checksum = static_cast<uint32_t>(std::strtoul(rest.substr(0, 8).c_str(), nullptr, 16));
      rest.erase(0, 9);
    }
    earlier.files[PathKey(rest)] = file;
  }
  // An install recorded before its folders were counts its own folder and the subfolders
  // the INF gives it as made, as the uninstall of that time removed them.
  if (!ReadTexts(RecordKeyName(kFoldersKey), &earlier.madeFolders) && !earlier.folder.empty()) {
    earlier.madeFolders.push_back(earlier.folder);
    for (const std::string& folder : DestinationSubfolders(earlier.folder))
      if (IsInFolder(folder, earlier.folder)) earlier.madeFolders.push_back(folder);
  }
  return earlier;
}

// Of the folders an install recorded as made, those it may remove: the ones at or below its
// install folder, or below a parent of it that it made (with every folder between made
// too). A recorded folder outside that bound, and a folder the system has (a drive's root,
// the Windows, temporary or Program Files folder), is never removed.
std::vector<std::string> RemovableFolders(const std::vector<std::string>& made, const std::string& installFolder) {
  std::vector<std::string> removable;
  if (installFolder.empty()) return removable;
  FileIdentity identity;
  auto isMade = [&](const std::string& folder) {
    return std::any_of(made.begin(), made.end(),
                       [&](const std::string& m) { return identity.SameFolder(m, folder); });
  };
  std::string bound = installFolder;
  while (isMade(bound)) {
    std::string parent = FolderOf(LongPathOf(bound));
    if (parent.empty() || IsSystemFolder(parent) || !isMade(parent)) break;
    bound = parent;
  }
  for (const std::string& folder : made)
    if (!IsSystemFolder(folder) && identity.IsInFolder(folder, bound)) removable.push_back(folder);
  return removable;
}

// Records the files this install put in place: those its copy wrote, those as the package
// has them (a copy over an equal file changes nothing; a file that is its own source when
// the package's list proves it), and those it left that the earlier record vouches for. A
// file the copy left because it was the user's is not recorded, nor a copy of a source the
// package's list disproves (the user's edit in the folder setup runs from). The folders
// recorded are those this copy made, and over the same folder also those the earlier
// install made.
void WriteInstallRecord(const CopyJournal& copies, const EarlierInstall& earlier, const RecordView& record,
                        bool sameFolder) {
  std::vector<std::string> lines;
  for (const CopyJournal::Target& target : copies.Targets()) {
    FileStamp stamp;
    uint32_t checksum = 0;
    if (!StampOf(target.path, &stamp)) continue;
    if (!target.sourcePackaged || (!target.written && !target.asPackaged && !record.Vouches(target.path))) continue;
    unsigned long long size = stamp.Size();
    unsigned long long time = (static_cast<unsigned long long>(stamp.written.dwHighDateTime) << 32) |
                              stamp.written.dwLowDateTime;
    char line[MAX_PATH + 64];
    // A file that cannot be read is recorded by its size and time alone.
    if (ChecksumOf(target.path, &checksum))
      std::snprintf(line, sizeof line, "%llu,%016llx,%08lx,%s", size, time, static_cast<unsigned long>(checksum),
                    target.path.c_str());
    else
      std::snprintf(line, sizeof line, "%llu,%016llx,%s", size, time, target.path.c_str());
    lines.push_back(line);
  }
  WriteTexts(RecordKeyName(kRecordKey), lines);
  std::vector<std::string> folders = sameFolder ? earlier.madeFolders : std::vector<std::string>();
  for (const std::string& folder : copies.MadeFolders())
    if (std::none_of(folders.begin(), folders.end(), [&](const std::string& f) { return SamePath(f, folder); }))
      folders.push_back(folder);
  WriteTexts(RecordKeyName(kFoldersKey), folders);
}

// Removes the emptied folders of a list, the deepest first; the others stay.
void RemoveEmptiedFolders(std::vector<std::string> folders) {
  std::sort(folders.begin(), folders.end(),
            [](const std::string& a, const std::string& b) { return PathKey(a).size() > PathKey(b).size(); });
  for (const std::string& folder : folders) RemoveDirectoryA(folder.c_str());
}

// A text, then one file a line.
std::string WithFiles(std::string text, const std::vector<std::string>& files) {
  for (const std::string& file : files) text += "\n" + file;
  return text;
}

// One message naming files: the text, then one file a line.
void NameFiles(const std::string& text, const std::vector<std::string>& files, UINT icon) {
  MessageBoxA(GetActiveWindow(), WithFiles(text, files).c_str(),
              theInf.GetString(theDialogSection.c_str(), "Caption").c_str(), MB_OK | icon);
}

std::string RunningProgram() {
  char program[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
  return length > 0 && length < sizeof program ? std::string(program) : std::string();
}

// The copy of an install. The journal sees every file. A target that is there already is
// replaced only when it is this product's own: as the record shows the install put it
// there, or holding the package's bytes. Any other (changed since, never written by an
// install, a folder of the user's in a file's place, or with no record that applies) is
// the user's: it stays as it is and is noted. A target of this product's that is
// read-only has the attribute cleared for the copy, as Windows installers do. A target
// that is its own source (setup run from the folder it installs into, be it the
// downloaded package, the installed folder, a folder the user moved or copied it to)
// stays as it is; it is the install's when the package's list proves it the package's
// bytes or the record vouches for it, and the user's otherwise. A source the list
// disproves (the user's edit in the folder setup runs from) is copied, as the user ran
// setup from there, but the copy is not recorded as the install's.
class InstallWatch : public QueueWatch {
 public:
  InstallWatch(CopyJournal& journal, const RecordView& record, const PackageList& package)
      : m_journal(journal), m_record(record), m_package(package) {}
  UINT BeforeFile(UINT notification, const std::string& source, const std::string& target) override {
    if (notification != SPFILENOTIFY_STARTCOPY) return m_journal.BeforeFile(notification, source, target);
    if (IsFolderPath(target)) {
      kept.push_back(target);
      return FILEOP_SKIP;
    }
    if (m_identity.SameFile(source, target)) {
      const bool packaged = m_package.Vouches(source);
      m_journal.NoteOwnSource(target, packaged);
      if (!packaged && !m_record.Vouches(target)) kept.push_back(target);
      return FILEOP_SKIP;
    }
    FileStamp stamp;
    const bool existed = StampOf(target, &stamp);
    if (existed && !m_record.Vouches(target) && !SameContent(source, target)) {
      kept.push_back(target);
      return FILEOP_SKIP;
    }
    UINT answer = m_journal.BeforeFile(notification, source, target);
    if (answer == FILEOP_DOIT && existed) m_journal.ReleaseLast();
    if (answer == FILEOP_DOIT && m_package.Proves() && !m_package.Vouches(source)) m_journal.NoteSourceNotPackaged();
    return answer;
  }
  void AfterCommit() override { m_journal.Settle(); }
  // The copy goes before the error is shown, so that the message can name what stayed.
  std::string RunFailed() override {
    const std::vector<std::string> notPutBack = m_journal.TakeBack();
    if (notPutBack.empty()) return {};
    return WithFiles("Setup had copied these files and could not put them back as they were:", notPutBack);
  }
  std::vector<std::string> kept;

 private:
  CopyJournal& m_journal;
  const RecordView& m_record;
  const PackageList& m_package;
  FileIdentity m_identity;
};

// The deletions of an earlier copy or of an uninstall: only files the record vouches for
// go, a read-only one with its attribute cleared first; a file this install has in
// place is never touched, nor is the running program (its clean-up pass removes it); the
// others are kept and noted, as are the files whose deletion failed.
class RecordedFilesWatch : public QueueWatch {
 public:
  RecordedFilesWatch(const InstallRecord& record, const std::vector<std::string>& inPlace)
      : m_record(record), m_program(RunningProgram()) {
    for (const std::string& file : inPlace)
      m_inPlace.emplace(UpperCase(file.substr(file.find_last_of('\\') + 1)), file);
  }
  UINT BeforeFile(UINT notification, const std::string&, const std::string& target) override {
    if (notification != SPFILENOTIFY_STARTDELETE) return FILEOP_DOIT;
    // Only a file of the same name can be the same file: the others need no identity test.
    auto same = m_inPlace.equal_range(UpperCase(target.substr(target.find_last_of('\\') + 1)));
    for (auto file = same.first; file != same.second; ++file)
      if (m_identity.SameFile(file->second, target)) return FILEOP_SKIP;
    FileStamp stamp;
    // A folder in a file's place is the user's, whatever its name.
    if (!StampOf(target, &stamp) && !IsFolderPath(target)) return FILEOP_DOIT;  // nothing there to delete
    if (!m_record.Vouches(target)) {
      kept.push_back(target);
      return FILEOP_SKIP;
    }
    if (!m_program.empty() && m_identity.SameFile(m_program, target)) {
      programLeft = true;
      return FILEOP_SKIP;
    }
    DWORD attributes = GetFileAttributesA(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        SetFileAttributesA(target.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}))
      m_released[target] = attributes;
    return FILEOP_DOIT;
  }
  UINT DeleteFailed(const std::string& target) override {
    failed.push_back(target);
    auto released = m_released.find(target);
    if (released != m_released.end()) SetFileAttributesA(target.c_str(), released->second);
    return FILEOP_SKIP;
  }
  // After a commit the queue took back: the attributes cleared for it come back too.
  void RestoreAttributes() {
    for (const auto& [file, attributes] : m_released) SetFileAttributesA(file.c_str(), attributes);
  }
  std::vector<std::string> kept, failed;
  bool programLeft = false;

 private:
  const RecordView m_record;
  std::multimap<std::string, std::string> m_inPlace;  // by upper-case name
  const std::string m_program;
  std::map<std::string, DWORD> m_released;
  FileIdentity m_identity;
};

// Takes the earlier install's entries out of Excel's lists, with its paths made from the
// folder as it spelt it; an entry of the same path as one this install made stays.
void UnregisterEarlierExcel(const std::string& folder) {
  const std::string current = theInf.DirectoryOf(kDirInstallFolder);
  std::set<std::string> installed = ExcelAddInPaths(theInf.GetKeyField("InstallFull", "AddExcel", 1));
  if (theInf.SetDirectoryId(kDirInstallFolder, folder))
    RegisterExcelAddIns(theInf.GetKeyField("UninstallFull", "DelExcel", 1), false, installed);
  if (!current.empty()) theInf.SetDirectoryId(kDirInstallFolder, current);
}

// Takes the earlier copy in another folder away as its uninstall would, but for the install
// record and for the files that are no longer as it put them: its files, its entries in
// Excel's lists and the emptied folders it made. The user is told which files stayed. A
// failure has been shown to the user and ends only this removal.
void RemoveEarlierCopy(const EarlierInstall& earlier, const CopyJournal& current, HWND owner) {
  const std::string installFolder = theInf.DirectoryOf(kDirInstallFolder);
  std::vector<std::string> inPlace;
  for (const CopyJournal::Target& target : current.Targets()) inPlace.push_back(target.path);
  RecordedFilesWatch watch(earlier.files, inPlace);
  UnregisterEarlierExcel(earlier.folder);
  try {
    if (theInf.SetDirectoryId(kDirInstallFolder, earlier.folder)) {
      {
        FileQueue queue;
        queue.AddSection("UninstallFull", 0);
        queue.Commit(owner, &watch);
      }
      const std::vector<std::string> removable = RemovableFolders(earlier.madeFolders, earlier.folder);
      RemoveDestinationDirs(removable);
      RemoveEmptiedFolders(removable);
    }
  } catch (CException* e) {
    e->Delete();
  }
  if (!installFolder.empty()) theInf.SetDirectoryId(kDirInstallFolder, installFolder);
  std::vector<std::string> kept = watch.kept;
  kept.insert(kept.end(), watch.failed.begin(), watch.failed.end());
  if (kept.empty()) return;
  NameFiles("Quorvex is now installed in " + installFolder +
                ". These files in the folder it was installed in before, " + earlier.folder +
                ", were changed after Setup installed them, were not installed by Setup, or could not be removed, "
                "and were kept:",
            kept, MB_ICONINFORMATION);
}

// The context of a watched commit: the default callback's and the watch.
struct WatchedCommit {
  PVOID defaultContext;
  QueueWatch* watch;
};

UINT CALLBACK WatchedQueueCallback(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR param2) {
  auto* commit = static_cast<WatchedCommit*>(context);
  const auto* paths = reinterpret_cast<const FILEPATHS_A*>(param1);
  if (notification == SPFILENOTIFY_STARTCOPY || notification == SPFILENOTIFY_STARTDELETE) {
    UINT answer = commit->watch->BeforeFile(notification, paths->Source != nullptr ? paths->Source : "",
                                            paths->Target);
    if (answer != FILEOP_DOIT) return answer;
  }
  if (notification == SPFILENOTIFY_DELETEERROR) return commit->watch->DeleteFailed(paths->Target);
  return QueueProgressCallback(commit->defaultContext, notification, param1, param2);
}

}  // namespace

bool InstallPathsFit(const char* section, const std::string& installFolder) {
  if (!theInf.SetDirectoryId(kDirInstallFolder, installFolder)) return false;
  if (!ExcelFieldsFit(theInf.GetKeyField(section, "AddExcel", 1)) ||
      !ExcelFieldsFit(theInf.GetKeyField(section, "DelExcel", 1)))
    return false;
  HSPFILEQ queue = SetupOpenFileQueue();
  bool fits = SetupInstallFilesFromInfSectionA(theInf.Handle(), nullptr, queue, section, theSetupFolder.c_str(), 0) ||
              GetLastError() != ERROR_FILENAME_EXCED_RANGE;
  SetupCloseFileQueue(queue);
  return fits;
}

InfFile::~InfFile() { Close(); }

void InfFile::Close() {
  if (m_inf != nullptr) SetupCloseInfFile(m_inf);
  m_inf = nullptr;
  m_count = 0;
}

void InfFile::Open(const std::string& path) {
  Close();
  UINT line = 0;
  HINF inf = SetupOpenInfFileA(path.c_str(), nullptr, INF_STYLE_WIN4, &line);
  if (inf == INVALID_HANDLE_VALUE) {
    if (line == 0) ReportLastError();
    ReportInfFault(path, "line " + std::to_string(line), GetLastError());
  }
  m_inf = inf;
  SetDirectoryId(kDirProgramFiles, ProgramFilesFolder());
}

bool InfFile::SetDirectoryId(DWORD id, const std::string& folder) {
  if (!SetupSetDirectoryIdA(m_inf, id, folder.c_str())) return false;
  for (int i = 0; i < m_count; ++i)
    if (m_ids[i].id == id) return m_ids[i].folder = folder, true;
  if (m_count < 10) m_ids[m_count++] = {id, folder};
  return true;
}

std::string InfFile::DirectoryOf(DWORD id) const {
  for (int i = 0; i < m_count; ++i)
    if (m_ids[i].id == id) return m_ids[i].folder;
  return {};
}

std::string InfFile::GetString(const char* section, const char* key) const {
  DWORD size = 0;
  if (!SetupGetLineTextA(nullptr, m_inf, section, key, nullptr, 0, &size) || size == 0) return {};
  std::vector<char> buffer(size);
  if (!SetupGetLineTextA(nullptr, m_inf, section, key, buffer.data(), size, nullptr)) return {};
  std::string text(buffer.data());
  // The INF cannot hold a line break; the byte 0xAC stands for one.
  for (char& c : text)
    if (static_cast<unsigned char>(c) == 0xAC) c = '\n';
  return text;
}

std::string InfFile::GetField(const char* section, DWORD line, DWORD field) const {
  INFCONTEXT context;
  if (!SetupGetLineByIndexA(m_inf, section, line, &context)) return {};
  return FieldOf(&context, field);
}

std::string InfFile::GetKeyField(const char* section, const char* key, DWORD field) const {
  INFCONTEXT context;
  if (!SetupFindFirstLineA(m_inf, section, key, &context)) return {};
  return FieldOf(&context, field);
}

int InfFile::GetIntField(const char* section, DWORD line, DWORD field) const {
  INFCONTEXT context;
  INT value = 0;
  if (!SetupGetLineByIndexA(m_inf, section, line, &context) || !SetupGetIntField(&context, field, &value)) return 0;
  return value;
}

std::string InstalledFolder() {
  char path[MAX_PATH];
  std::string appKey = theInf.GetString("Strings", "AppKey");
  if (!appKey.empty() && ReadRegistryString(HKEY_LOCAL_MACHINE, appKey.c_str(), "Path", path, sizeof path))
    return path;
  return {};
}

bool ReadRegistryString(HKEY root, const char* subkey, const char* valueName, char* buffer, DWORD size) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, got = size;
  bool ok = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &got) ==
                ERROR_SUCCESS &&
            type == REG_SZ && got > 0;
  RegCloseKey(key);
  if (ok) buffer[got - 1] = '\0';
  return ok;
}

FileQueue::FileQueue() : m_queue(SetupOpenFileQueue()) {
  if (m_queue == INVALID_HANDLE_VALUE || m_queue == nullptr) ReportLastError();
}

FileQueue::~FileQueue() { SetupCloseFileQueue(m_queue); }

void FileQueue::AddSection(const char* section, UINT copyStyle) {
  if (!SetupInstallFilesFromInfSectionA(theInf.Handle(), nullptr, m_queue, section, theSetupFolder.c_str(),
                                        copyStyle))
    ReportLastError();
}

void FileQueue::Commit(HWND owner, QueueWatch* watch) {
  PVOID context = SetupInitDefaultQueueCallback(owner);
  WatchedCommit watched{context, watch};
  BOOL ok = watch != nullptr ? SetupCommitFileQueueA(owner, m_queue, WatchedQueueCallback, &watched)
                             : SetupCommitFileQueueA(owner, m_queue, QueueProgressCallback, context);
  DWORD error = GetLastError();
  SetupTermDefaultQueueCallback(context);
  if (!ok) {
    if (watch != nullptr) watch->CommitFailed();
    SetLastError(error);
    ReportRunFailure(watch);
  }
}

UINT CALLBACK QueueProgressCallback(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR param2) {
  switch (notification) {
    case SPFILENOTIFY_STARTQUEUE:
    case SPFILENOTIFY_ENDQUEUE:
      return 1;
    case SPFILENOTIFY_STARTSUBQUEUE:
      if (theProgressWindow == nullptr) break;
      SendMessageA(theProgressWindow, kProgressMessage, param1, static_cast<LPARAM>(param2));
      return 1;
    case SPFILENOTIFY_ENDDELETE:
    case SPFILENOTIFY_ENDRENAME:
    case SPFILENOTIFY_ENDCOPY:
      if (theProgressWindow == nullptr) break;
      SendMessageA(theProgressWindow, kProgressMessage, static_cast<WPARAM>(-1), 1);
      return 1;
    case SPFILENOTIFY_DELETEERROR:
      return FILEOP_SKIP;
    default:
      break;
  }
  return SetupDefaultQueueCallbackA(context, notification, param1, param2);
}

void InstallInfSection(HWND owner, const char* section, UINT flags, QueueWatch* watch) {
  if (flags == 0xF0000000u || (flags & 0x1F) == 0x1F) {
    const std::string addSection = theInf.GetKeyField(section, "AddExcel", 1);
    if (!RegisterExcelAddIns(addSection, true)) {
      // The install itself is complete; the user is told how to start the add-in.
      std::string text =
          "Setup could not enter Quorvex in Excel's list of add-ins to start. To start Quorvex, "
          "choose Add-Ins on Excel's Tools menu, click Browse and choose the file " +
          theInf.GetField(addSection.c_str(), 0, 2) + ".";
      MessageBoxA(GetActiveWindow(), text.c_str(), theInf.GetString(theDialogSection.c_str(), "Caption").c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
    }
    RegisterExcelAddIns(theInf.GetKeyField(section, "DelExcel", 1), false);
  }
  if ((flags & 0x1F) == 0) return;
  if (!SetupInstallFromInfSectionA(owner, theInf.Handle(), section, flags, nullptr, nullptr, 0, nullptr, nullptr,
                                   nullptr, nullptr))
    ReportRunFailure(watch);
  if (flags & SPINST_INIFILES) {
    WinExec("grpconv -o", SW_HIDE);
    SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATH, "C:\\os\\start menu\\Programs", nullptr);
  }
}

void RunInfSection(const char* section, const std::string& installFolder, HWND owner, QueueWatch* watch) {
  FileQueue queue;
  if (!installFolder.empty()) {
    // Every path is measured, the folder put in, before the first file is copied.
    if (!InstallPathsFit(section, installFolder)) {
      MessageBoxA(GetActiveWindow(), FolderTooLongText(installFolder).c_str(), nullptr, MB_OK | MB_ICONSTOP);
      ThrowUserException();
    }
    // No SP_COPY_NEWER: the watch lets the copy reach only files proven this product's
    // own, and those are replaced whatever their time, or an own file dated after the
    // release (restored from a backup, a wrong clock) would stay old without a word.
    queue.AddSection(section, SP_COPY_NOSKIP | SP_COPY_NOBROWSE);
    queue.Commit(owner, watch);
    if (watch != nullptr) watch->AfterCommit();
    char shortPath[MAX_PATH];
    DWORD got = GetShortPathNameA(installFolder.c_str(), shortPath, sizeof shortPath);
    theInf.SetDirectoryId(kDirInstallFolderShort, got > 0 && got < sizeof shortPath ? shortPath : installFolder);
  }
  SetStage(3);
  InstallInfSection(owner, section, SPINST_INIFILES, watch);
  SetStage(4);
  InstallInfSection(owner, section, SPINST_LOGCONFIG | SPINST_REGISTRY | SPINST_INI2REG, watch);
  SetStage(5);
  InstallInfSection(owner, section, 0xF0000000u, watch);
}

void RunInstall(const std::string& installFolder, HWND owner) {
  const EarlierInstall earlier = ReadEarlierInstall();
  // One folder however it is reached: a short alias, another case or another drive onto
  // it is no move.
  const bool moved = !earlier.folder.empty() && !SameFolder(earlier.folder, installFolder);
  const bool sameFolder = !earlier.folder.empty() && !moved;
  CopyJournal copies;
  const RecordView record = sameFolder ? RecordView(earlier.files, installFolder, earlier.folder)
                                       : RecordView(earlier.files);
  const PackageList package;
  InstallWatch watch(copies, record, package);
  try {
    RunInfSection("InstallFull", installFolder, owner, &watch);
  } catch (CException*) {
    // The watch took the copy back before the failure was shown; this is for a failure
    // that came another way.
    copies.TakeBack();
    throw;
  }
  WriteInstallRecord(copies, earlier, record, sameFolder);
  if (moved) {
    // Installed elsewhere: the earlier copy goes, or Excel would start both and no
    // uninstall would know it.
    RemoveEarlierCopy(earlier, copies, owner);
  } else if (sameFolder) {
    // The same folder, perhaps reached another way: Excel's entries in the earlier
    // spelling would start the add-in a second time.
    UnregisterEarlierExcel(earlier.folder);
  }
  if (!watch.kept.empty())
    NameFiles("These files in " + installFolder +
                  " were changed after Setup installed them, or were not installed by Setup, and were kept as they "
                  "are; Setup did not replace them:",
              watch.kept, MB_ICONINFORMATION);
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  for (const char* font : {"\\FONTS\\VERDANA.TTF", "\\FONTS\\VERDANAB.TTF"})
    AddFontResourceA((std::string(windows) + font).c_str());
  SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
}

namespace {

// The uninstall's deletions: a file of the install that cannot be removed ends the
// commit, the queue puts back every file it deleted, and the uninstall ends before its
// settings go, so that nothing is removed and the user can run it again. A file the queue
// could not put back (its temporary copy gone, say) is named as removed.
class UninstallWatch : public RecordedFilesWatch {
 public:
  UninstallWatch(const InstallRecord& record, const std::string& folder)
      : RecordedFilesWatch(record, {}), m_folder(folder) {}
  UINT BeforeFile(UINT notification, const std::string& source, const std::string& target) override {
    UINT answer = RecordedFilesWatch::BeforeFile(notification, source, target);
    if (answer == FILEOP_DOIT && notification == SPFILENOTIFY_STARTDELETE &&
        GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES)
      m_deleted.push_back(target);
    return answer;
  }
  UINT DeleteFailed(const std::string& target) override {
    RecordedFilesWatch::DeleteFailed(target);
    m_deleted.erase(std::remove(m_deleted.begin(), m_deleted.end(), target), m_deleted.end());
    return FILEOP_ABORT;
  }
  void CommitFailed() override {
    if (failed.empty()) return;
    RestoreAttributes();
    std::vector<std::string> lost;
    for (const std::string& file : m_deleted)
      if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) lost.push_back(file);
    if (lost.empty()) {
      NameFiles("Quorvex was not removed, and nothing was removed: Setup could not remove these files from " +
                    m_folder + ". Close the programs that use them, then run the uninstall again:",
                failed, MB_ICONSTOP);
    } else {
      NameFiles(WithFiles("Quorvex was not removed: Setup could not remove these files from " + m_folder +
                              ". Close the programs that use them, then run the uninstall again:",
                          failed) +
                    "\nSetup had removed these files and could not put them back:",
                lost, MB_ICONSTOP);
    }
    ThrowUserException();
  }

 private:
  std::string m_folder;
  std::vector<std::string> m_deleted;  // the files the queue was let delete
};

}  // namespace

void RunUninstall(const std::string& installFolder, HWND owner) {
  // Read before the settings go: the record lies below the product's key.
  const EarlierInstall installed = ReadEarlierInstall();
  UninstallWatch watch(installed.files, installFolder);
  theProgramToRemove.clear();
  theCleanupFolder.clear();
  RunInfSection("UninstallFull", installFolder, owner, &watch);
  const std::vector<std::string> removable = RemovableFolders(installed.madeFolders, installFolder);
  RemoveDestinationDirs(removable);
  RemoveEmptiedFolders(removable);
  // Only a program the uninstall found among the install's own files goes, in the
  // clean-up pass, with its folders up to the outermost removable one that holds it.
  if (watch.programLeft) {
    theProgramToRemove = RunningProgram();
    for (const std::string& folder : removable)
      if (IsInFolder(theProgramToRemove, folder) &&
          (theCleanupFolder.empty() || IsInFolder(theCleanupFolder, folder)))
        theCleanupFolder = folder;
  }
  if (!watch.kept.empty())
    NameFiles("Quorvex has been removed. These files in " + installFolder +
                  " were changed after Setup installed them, or were not installed by Setup, and were kept:",
              watch.kept, MB_ICONINFORMATION);
}

void RemoveDestinationDirs(const std::vector<std::string>& removable) {
  for (const std::string& folder : DestinationSubfolders(theInf.DirectoryOf(kDirInstallFolder)))
    if (std::any_of(removable.begin(), removable.end(), [&](const std::string& r) { return SamePath(r, folder); }))
      RemoveDirectoryA(folder.c_str());
}

bool FileStamp::operator==(const FileStamp& other) const {
  return sizeHigh == other.sizeHigh && sizeLow == other.sizeLow &&
         written.dwHighDateTime == other.written.dwHighDateTime &&
         written.dwLowDateTime == other.written.dwLowDateTime;
}

bool StampOf(const std::string& path, FileStamp* stamp) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  stamp->sizeHigh = found.nFileSizeHigh;
  stamp->sizeLow = found.nFileSizeLow;
  stamp->written = found.ftLastWriteTime;
  return true;
}

CopyJournal::~CopyJournal() {
  // A backup keeps the attributes of its file, read-only among them.
  for (const Target& target : m_targets) {
    if (target.backup.empty()) continue;
    SetFileAttributesA(target.backup.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(target.backup.c_str());
  }
}

void CopyJournal::ReleaseLast() {
  if (m_targets.empty() || !m_targets.back().existed) return;
  Target& target = m_targets.back();
  target.attributes = GetFileAttributesA(target.path.c_str());
  if (target.attributes == INVALID_FILE_ATTRIBUTES || (target.attributes & FILE_ATTRIBUTE_READONLY) == 0) return;
  target.released = SetFileAttributesA(target.path.c_str(), target.attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) !=
                    FALSE;
}

void CopyJournal::NoteOwnSource(const std::string& path, bool packaged) {
  Target target;
  target.path = path;
  target.existed = StampOf(path, &target.before);
  target.ownSource = true;
  target.asPackaged = packaged;
  m_targets.push_back(std::move(target));
}

void CopyJournal::NoteSourceNotPackaged() {
  if (!m_targets.empty()) m_targets.back().sourcePackaged = false;
}

UINT CopyJournal::BeforeFile(UINT notification, const std::string& source, const std::string& path) {
  if (notification != SPFILENOTIFY_STARTCOPY) return FILEOP_DOIT;
  Target target;
  target.path = path;
  target.source = source;
  target.existed = StampOf(path, &target.before);
  if (target.existed) {
    char folder[MAX_PATH], backup[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    // A file that could not be restored is not replaced: the copy ends there, and the
    // queue takes back what it did.
    if (GetTempFileNameA(folder, "qsr", 0, backup) == 0) return FILEOP_ABORT;
    if (!CopyFileA(path.c_str(), backup, FALSE)) {
      DeleteFileA(backup);
      return FILEOP_ABORT;
    }
    target.backup = backup;
  }
  // The folders the copy will make for it, deepest last.
  std::vector<std::string> missing;
  for (std::string folder = path.substr(0, path.find_last_of('\\'));
       folder.size() > 3 && GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
       folder.resize(folder.find_last_of('\\')))
    missing.insert(missing.begin(), folder);
  for (const std::string& folder : missing)
    if (std::find(m_madeFolders.begin(), m_madeFolders.end(), folder) == m_madeFolders.end())
      m_madeFolders.push_back(folder);
  m_targets.push_back(std::move(target));
  return FILEOP_DOIT;
}

void CopyJournal::Settle() {
  m_settled = true;
  for (Target& target : m_targets) {
    FileStamp now;
    bool exists = StampOf(target.path, &now);
    target.written = exists && (!target.existed || !(now == target.before));
    if (!target.ownSource) target.asPackaged = exists && SameContent(target.source, target.path);
    // A file the copy left keeps its read-only attribute.
    if (target.released && !target.written) SetFileAttributesA(target.path.c_str(), target.attributes);
  }
}

std::vector<std::string> CopyJournal::TakeBack() {
  if (m_takenBack) return {};
  m_takenBack = true;
  if (!m_settled) {
    // The queue put back the files; the attributes cleared for the copy come back too.
    for (const Target& target : m_targets)
      if (target.released) SetFileAttributesA(target.path.c_str(), target.attributes);
  } else {
    // In the reverse order of the copy, so that a target copied twice ends as it was first.
    for (auto target = m_targets.rbegin(); target != m_targets.rend(); ++target) {
      if (!target->written) continue;
      SetFileAttributesA(target->path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (target->existed)
        CopyFileA(target->backup.c_str(), target->path.c_str(), FALSE);
      else
        DeleteFileA(target->path.c_str());
    }
    for (auto folder = m_madeFolders.rbegin(); folder != m_madeFolders.rend(); ++folder)
      RemoveDirectoryA(folder->c_str());
  }
  // Whoever put them back, the disk tells which files are not as they were before their
  // first copy.
  std::vector<std::string> notPutBack;
  std::set<std::string> seen;
  for (const Target& target : m_targets) {
    if (!seen.insert(PathKey(target.path)).second) continue;
    FileStamp now;
    const bool exists = StampOf(target.path, &now);
    if (exists != target.existed || (exists && !(now == target.before))) notPutBack.push_back(target.path);
  }
  return notPutBack;
}
