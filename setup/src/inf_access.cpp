// The INF file wrapper, the file queue with its progress callback, and the install and
// uninstall sequences.
#include "inf_access.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "excel_registration.h"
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

// Folders compare without regard to case or a trailing backslash, as Windows names them.
bool SameFolder(std::string a, std::string b) {
  for (std::string* folder : {&a, &b}) {
    while (!folder->empty() && folder->back() == '\\') folder->pop_back();
    for (char& c : *folder)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return a == b;
}

// Takes an installed copy in the folder away as its uninstall would, but for the install
// record: its files, its entries in Excel's lists and its emptied folders. The user's own
// files stay. A failure has been shown to the user and ends only this removal.
void RemoveCopy(const std::string& folder, HWND owner) {
  const std::string current = theInf.DirectoryOf(kDirInstallFolder);
  try {
    if (theInf.SetDirectoryId(kDirInstallFolder, folder)) {
      {
        FileQueue queue;
        queue.AddSection("UninstallFull", 0);
        queue.Commit(owner);
      }
      RegisterExcelAddIns(theInf.GetKeyField("UninstallFull", "DelExcel", 1), false);
      RemoveDestinationDirs();
      RemoveDirectoryA(folder.c_str());
    }
  } catch (CException* e) {
    e->Delete();
  }
  if (!current.empty()) theInf.SetDirectoryId(kDirInstallFolder, current);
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
  char folder[MAX_PATH];
  if (!ReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                          folder, sizeof folder))
    std::snprintf(folder, sizeof folder, "%s", "C:\\Program Files");
  SetDirectoryId(kDirProgramFiles, folder);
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

void FileQueue::Commit(HWND owner) {
  PVOID context = SetupInitDefaultQueueCallback(owner);
  BOOL ok = SetupCommitFileQueueA(owner, m_queue, QueueProgressCallback, context);
  DWORD error = GetLastError();
  SetupTermDefaultQueueCallback(context);
  if (!ok) {
    SetLastError(error);
    ReportLastError();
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

void InstallInfSection(HWND owner, const char* section, UINT flags) {
  if (flags == 0xF0000000u || (flags & 0x1F) == 0x1F) {
    RegisterExcelAddIns(theInf.GetKeyField(section, "AddExcel", 1), true);
    RegisterExcelAddIns(theInf.GetKeyField(section, "DelExcel", 1), false);
  }
  if ((flags & 0x1F) == 0) return;
  if (!SetupInstallFromInfSectionA(owner, theInf.Handle(), section, flags, nullptr, nullptr, 0, nullptr, nullptr,
                                   nullptr, nullptr))
    ReportLastError();
  if (flags & SPINST_INIFILES) {
    WinExec("grpconv -o", SW_HIDE);
    SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATH, "C:\\os\\start menu\\Programs", nullptr);
  }
}

void RunInfSection(const char* section, const std::string& installFolder, HWND owner, bool* filesCopied) {
  if (filesCopied != nullptr) *filesCopied = false;
  FileQueue queue;
  if (!installFolder.empty()) {
    // Every path is measured, the folder put in, before the first file is copied.
    if (!InstallPathsFit(section, installFolder)) {
      MessageBoxA(GetActiveWindow(), FolderTooLongText(installFolder).c_str(), nullptr, MB_OK | MB_ICONSTOP);
      ThrowUserException();
    }
    queue.AddSection(section, SP_COPY_NEWER | SP_COPY_NOSKIP | SP_COPY_NOBROWSE);
    queue.Commit(owner);
    if (filesCopied != nullptr) *filesCopied = true;
    char shortPath[MAX_PATH];
    DWORD got = GetShortPathNameA(installFolder.c_str(), shortPath, sizeof shortPath);
    theInf.SetDirectoryId(kDirInstallFolderShort, got > 0 && got < sizeof shortPath ? shortPath : installFolder);
  }
  SetStage(3);
  InstallInfSection(owner, section, SPINST_INIFILES);
  SetStage(4);
  InstallInfSection(owner, section, SPINST_LOGCONFIG | SPINST_REGISTRY | SPINST_INI2REG);
  SetStage(5);
  InstallInfSection(owner, section, 0xF0000000u);
}

void RunInstall(const std::string& installFolder, HWND owner) {
  const std::string earlier = InstalledFolder();
  const bool moved = !earlier.empty() && !SameFolder(earlier, installFolder);
  bool filesCopied = false;
  try {
    RunInfSection("InstallFull", installFolder, owner, &filesCopied);
  } catch (CException*) {
    // Nothing would record files copied by an install that failed later, so nothing
    // could uninstall them: they go again. Files that replaced a recorded install in the
    // same folder stay for its uninstall.
    if (filesCopied && (earlier.empty() || moved)) RemoveCopy(installFolder, owner);
    throw;
  }
  // Installed elsewhere: the earlier copy goes, or Excel would start both and no
  // uninstall would know it.
  if (moved) RemoveCopy(earlier, owner);
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  for (const char* font : {"\\FONTS\\VERDANA.TTF", "\\FONTS\\VERDANAB.TTF"})
    AddFontResourceA((std::string(windows) + font).c_str());
  SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
}

void RunUninstall(const std::string& installFolder, HWND owner) {
  RunInfSection("UninstallFull", installFolder, owner);
  RemoveDestinationDirs();
}

void RemoveDestinationDirs() {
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
    std::string folder = theInf.DirectoryOf(static_cast<DWORD>(id));
    const char* comma = std::strchr(text.data(), ',');
    // A line without a subfolder names the id's own folder, which is not ours to remove.
    if (id < 32768 || folder.empty() || comma == nullptr || comma[1] == '\0') continue;
    RemoveDirectoryA((folder + "\\" + (comma + 1)).c_str());
  }
}
