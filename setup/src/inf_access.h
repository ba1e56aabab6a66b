// The open INF file, the file queue and the install and uninstall sequences.
#pragma once

#include <string>
#include <vector>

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

// Sees each file of a commit before the queue copies or deletes it.
class QueueWatch {
 public:
  virtual ~QueueWatch() = default;
  // `notification` is SPFILENOTIFY_STARTCOPY (with the file's source) or
  // SPFILENOTIFY_STARTDELETE (source empty); answers FILEOP_DOIT, FILEOP_SKIP to leave the
  // target as it is, or FILEOP_ABORT to end the commit (the queue takes back what it did).
  virtual UINT BeforeFile(UINT notification, const std::string& source, const std::string& target) = 0;
  // A deletion that failed: answers FILEOP_SKIP to go on without it, or FILEOP_ABORT to
  // end the commit (the queue puts back every file it deleted).
  virtual UINT DeleteFailed(const std::string& /*target*/) { return FILEOP_SKIP; }
  // After a commit that succeeded; may end the operation (a framework exception).
  virtual void AfterCommit() {}
  // After a commit that failed, before the system's error is shown: may tell the user
  // itself and end the operation (a framework exception).
  virtual void CommitFailed() {}
  // The run failed (its commit, or a step after it), before the system's error is shown:
  // may take back its work, and answers what the error's message adds (empty: nothing).
  virtual std::string RunFailed() { return {}; }
};

class FileQueue {
 public:
  FileQueue();
  ~FileQueue();
  void AddSection(const char* section, UINT copyStyle);
  void Commit(HWND owner, QueueWatch* watch = nullptr);

 private:
  HSPFILEQ m_queue;
};

// A file's size and time of last change, as its folder lists them.
struct FileStamp {
  DWORD sizeHigh = 0, sizeLow = 0;
  FILETIME written{};
  bool operator==(const FileStamp& other) const;
  unsigned long long Size() const { return (static_cast<unsigned long long>(sizeHigh) << 32) | sizeLow; }
};
// False when there is no such file.
bool StampOf(const std::string& path, FileStamp* stamp);

// What one install's copy did to each of its targets. An existing target is kept in a
// temporary copy until the install is through, so that a failure after the copy can take
// back exactly what this run wrote: the files it made go, the files it replaced come back,
// files it left alone (the user's, say) stay as they are.
class CopyJournal : public QueueWatch {
 public:
  CopyJournal() = default;
  CopyJournal(const CopyJournal&) = delete;
  CopyJournal& operator=(const CopyJournal&) = delete;
  ~CopyJournal() override;  // the temporary copies go, read-only or not

  UINT BeforeFile(UINT notification, const std::string& source, const std::string& target) override;
  // Clears the read-only attribute of the target just journalled, a file of this product
  // that the copy is to replace; it comes back if the copy leaves or takes back the file.
  void ReleaseLast();
  // Notes a target that is its own source (setup run from the folder it installs into): it
  // stays as it is; `packaged` when the package's list of its files proves it the
  // package's bytes.
  void NoteOwnSource(const std::string& target, bool packaged);
  // Notes that the source of the target just journalled is not the package's as built (a
  // file the user changed in a folder setup runs from): the copy is made, never recorded.
  void NoteSourceNotPackaged();
  // After a commit that succeeded: marks the targets the copy made or changed.
  void Settle();
  void AfterCommit() override { Settle(); }
  // Deletes the files made, restores the files replaced, removes the folders made when
  // they are empty. After a commit that did not succeed (the queue took its own work
  // back) only the attributes this journal cleared come back. Answers the files that are
  // not as they were before the copy, as found on the disk afterwards (a temporary copy
  // deleted meanwhile, a file made that is in use), in the order of the copy. Once only.
  std::vector<std::string> TakeBack();

  struct Target {
    std::string path, source;
    bool existed = false;
    FileStamp before;
    DWORD attributes = 0;   // before the copy, when it existed
    bool released = false;  // its read-only attribute cleared for the copy
    bool ownSource = false;
    bool sourcePackaged = true;  // false when the package's list disproves the source
    std::string backup;          // the temporary copy of an existing target
    bool written = false;        // set by Settle
    bool asPackaged = false;     // set by Settle: the bytes of its source (or as noted, for its own source)
  };
  const std::vector<Target>& Targets() const { return m_targets; }
  // The folders the copy made, parents first.
  const std::vector<std::string>& MadeFolders() const { return m_madeFolders; }

 private:
  std::vector<Target> m_targets;
  std::vector<std::string> m_madeFolders;
  bool m_settled = false;
  bool m_takenBack = false;
};

UINT CALLBACK QueueProgressCallback(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR param2);

// Whether every path a run of the section makes from the install folder fits in MAX_PATH:
// the folder itself, the Excel registration's fields once the folder is put in, and every
// file's target. Sets the folder as the install folder id when it can.
bool InstallPathsFit(const char* section, const std::string& installFolder);

// `watch`, when given, sees the file queue's commit and is told when it succeeded, and when
// the run failed, before the error is shown.
void RunInfSection(const char* section, const std::string& installFolder, HWND owner, QueueWatch* watch = nullptr);
// Installs into the folder and records the files it put there with their sizes, times and
// checksums, and the folders it made (the install record, beside the recorded "Path"). A
// failure after the copy takes back what the copy wrote. A file already in the way is
// replaced, whatever its time, only when it is this product's own: as the record shows the
// install put it there, or holding the package's bytes (as the package's list of its
// files has them, where a file is its own source); any other, and a folder in a file's
// place, is the user's: it is kept as it is and named to the user. An install into another folder takes the earlier
// copy away: of its files only those the earlier record vouches for, never one this install has in place; the others
// are kept and named to the user.
void RunInstall(const std::string& installFolder, HWND owner);
// Removes the files the install record vouches for (the others, and a folder in a file's
// place, are kept and named), then
// the settings and Excel's entries, and the emptied folders the install made at or below
// its folder. A file of the install that cannot be removed is named and ends the uninstall
// (a framework exception) with every file put back and before any setting goes, so that
// nothing is removed and it can be run again; a file that could not be put back is named. Sets `theProgramToRemove`
// and `theCleanupFolder` when the running program is one of the install's files.
void RunUninstall(const std::string& installFolder, HWND owner);
// A failure is shown, with what `watch` (when given) adds to it, and ends the run.
void InstallInfSection(HWND owner, const char* section, UINT flags, QueueWatch* watch = nullptr);
// Removes the emptied folders of the "DestinationDirs" lines (a custom id and a subfolder)
// that are among `removable`, the folders the install made.
void RemoveDestinationDirs(const std::vector<std::string>& removable);

// Sets the progress page's stage text (the page does it; a seam so the engine needs no UI).
extern void (*theSetProgressStage)(int stage);
