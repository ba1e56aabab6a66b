// The open INF file, the file queue and the install and uninstall sequences.
#pragma once

#include <string>

#include "setupapi.h"

// Custom directory ids set on the INF file.
inline constexpr DWORD kDirInstallFolder = 32768;
inline constexpr DWORD kDirProgramFiles = 32800;
inline constexpr DWORD kDirInstallFolderShort = 32868;

// Progress stage texts and progress messages (the progress page handles them).
inline constexpr UINT kProgressMessage = WM_USER + 1;  // wParam a stage or -1, lParam a count
inline constexpr UINT kStartEngineMessage = WM_USER + 2;

class InfFile {
 public:
  ~InfFile();
  // SetupOpenInfFile (Windows 4 style); a failure is reported (ReportLastError), or, for a
  // file that does not read, one message naming the file, the line and the fault.
  void Open(const std::string& path);
  void Close();
  bool IsOpen() const { return m_inf != nullptr; }
  HINF Handle() const { return m_inf; }
  // False (nothing changed) when the Setup API refuses the folder, as it does one of
  // MAX_PATH characters or more.
  bool SetDirectoryId(DWORD id, const std::string& folder);
  std::string DirectoryOf(DWORD id) const;  // "" when the id is not in the table

  std::string GetString(const char* section, const char* key) const;
  // One field of a line (by index, or the first line with the key), of its real length;
  // empty when missing.
  std::string GetField(const char* section, DWORD line, DWORD field) const;
  std::string GetKeyField(const char* section, const char* key, DWORD field) const;
  int GetIntField(const char* section, DWORD line, DWORD field) const;

 private:
  HINF m_inf = nullptr;
  struct Entry {
    DWORD id;
    std::string folder;
  } m_ids[10];
  int m_count = 0;
};

bool ReadRegistryString(HKEY root, const char* subkey, const char* valueName, char* buffer, DWORD size);

// The folder the last install recorded ("Path" of the key "Strings"/"AppKey" under
// HKEY_LOCAL_MACHINE); empty when there is none.
std::string InstalledFolder();

class FileQueue {
 public:
  FileQueue();
  ~FileQueue();
  void AddSection(const char* section, UINT copyStyle);
  void Commit(HWND owner);

 private:
  HSPFILEQ m_queue;
};

UINT CALLBACK QueueProgressCallback(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR param2);

// Whether every path a run of the section makes from the install folder fits in MAX_PATH:
// the folder itself, the Excel registration's fields once the folder is put in, and every
// file's target. Sets the folder as the install folder id when it can.
bool InstallPathsFit(const char* section, const std::string& installFolder);

// *filesCopied, when given, tells whether the run got as far as copying its files.
void RunInfSection(const char* section, const std::string& installFolder, HWND owner,
                   bool* filesCopied = nullptr);
// Installs into the folder. A failure after the files were copied takes them away again;
// an install into another folder than the recorded one takes the earlier copy away.
void RunInstall(const std::string& installFolder, HWND owner);
void RunUninstall(const std::string& installFolder, HWND owner);
void InstallInfSection(HWND owner, const char* section, UINT flags);
void RemoveDestinationDirs();

// Sets the progress page's stage text (the page does it; a seam so the engine needs no UI).
extern void (*theSetProgressStage)(int stage);
