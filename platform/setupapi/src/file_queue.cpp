// File queues: copies and deletions queued from an INF's file lists, committed with
// notifications to a callback, and taken back whole when the callback aborts.
#include <cstring>
#include <memory>
#include <set>
#include <sys/stat.h>

#include "setupapi_internal.h"
#include "win_testing_system.h"

namespace qvsetup {

namespace {

// One queued operation. target is a full path, source stays empty for deletions, and copyStyle
// holds the CopyFlags given when the file was queued.
struct QueuedFile {
  UINT operation = FILEOP_COPY;
  std::string source, target;
  UINT copyStyle = 0;
};

// A queue handle is a pointer to this struct, and it is valid only while it is listed in
// LiveQueues.
struct FileQueue {
  std::vector<QueuedFile> files;
};

std::set<FileQueue*>& LiveQueues() {
  // Never destroyed: handles may be closed by static objects ending after this one.
  static auto* live = new std::set<FileQueue*>;
  return *live;
}

FileQueue* QueueFromHandle(HSPFILEQ handle) {
  FileQueue* queue = static_cast<FileQueue*>(handle);
  // Checking membership makes a closed or foreign handle fail with ERROR_INVALID_HANDLE, so a
  // second close is refused instead of deleting twice.
  if (handle == nullptr || LiveQueues().count(queue) == 0) return Fail(ERROR_INVALID_HANDLE), nullptr;
  return queue;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Seconds of the last change, through the host path (0 when missing).
int64_t ModifiedTime(const std::string& windowsPath) {
  std::string host;
  struct stat info;
  // A missing host path and a failed stat both give 0, so a missing file counts as older than any
  // existing one.
  if (!qvwin::HostPath(windowsPath, &host) || stat(host.c_str(), &info) != 0) return 0;
  // Seconds and nanoseconds are folded into one count, so two changes within the same second still
  // compare in order.
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Deletes a temporary copy, which keeps the attributes of its file (read-only among them).
void DeleteTemporary(const std::string& path) {
  // Clearing the attributes first lets DeleteFileA remove a copy taken from a read-only file.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
}

// What a commit changed, so that an abort can take it back.
struct Journal {
  // Targets that did not exist before their copy. Restore deletes them, since there is nothing to
  // put back.
  std::vector<std::string> createdFiles;
  std::vector<std::pair<std::string, std::string>> backups;  // original path, temporary copy
  // Folders made by MakeFolders. Because its recursion creates parents first, a parent is always
  // listed before its children.
  std::vector<std::string> createdFolders;

  // GetTempFileNameA creates the temporary file itself, so a failed copy must delete it. The
  // copy's error is saved across that cleanup so the caller still sees it.
  bool Backup(const std::string& path) {
    char folder[MAX_PATH], temp[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    if (GetTempFileNameA(folder, "qsb", 0, temp) == 0) return false;
    if (!CopyFileA(path.c_str(), temp, FALSE)) {
      DWORD error = GetLastError();
      DeleteTemporary(temp);
      SetLastError(error);
      return false;
    }
    backups.emplace_back(path, temp);
    return true;
  }
  // After a successful commit the originals are no longer needed, so only the temporary copies are
  // deleted.
  void Discard() {
    for (auto& [original, temp] : backups) DeleteTemporary(temp);
  }
  // Undoes the changes in reverse: new files go first, then overwritten or deleted files are
  // copied back, then folders are removed deepest first. RemoveDirectoryA fails on a folder that
  // is not empty, so a folder holding other files stays.
  void Restore() {
    for (auto f = createdFiles.rbegin(); f != createdFiles.rend(); ++f) {
      SetFileAttributesA(f->c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(f->c_str());
    }
    for (auto b = backups.rbegin(); b != backups.rend(); ++b) {
      SetFileAttributesA(b->first.c_str(), FILE_ATTRIBUTE_NORMAL);
      CopyFileA(b->second.c_str(), b->first.c_str(), FALSE);
      DeleteTemporary(b->second);
    }
    for (auto d = createdFolders.rbegin(); d != createdFolders.rend(); ++d) RemoveDirectoryA(d->c_str());
  }
};

// Creates the folders of a path that are missing, recording them.
bool MakeFolders(const std::string& folder, Journal* journal) {
  // A path of three characters or fewer, such as "C:\" or an empty folder, is never created.
  if (folder.size() <= 3 || Exists(folder)) return true;
  size_t cut = folder.find_last_of('\\');
  if (cut != std::string::npos && !MakeFolders(folder.substr(0, cut), journal)) return false;
  // A folder that could not be created is not recorded, and the last error stays that of
  // CreateDirectoryA.
  if (!CreateDirectoryA(folder.c_str(), nullptr)) return false;
  journal->createdFolders.push_back(folder);
  return true;
}

// A destination folder may be given with "." and ".." parts: the target is its full form,
// so that the folders made for it are the ones it stands for. False with the last error
// set (ERROR_FILENAME_EXCED_RANGE for a full form of MAX_PATH or more).
bool FullPathOf(const std::string& path, std::string* full) {
  char buffer[MAX_PATH];
  // When the buffer is too small, GetFullPathNameA returns the size needed including the
  // terminator, and that size is never below the buffer size. For example, a full form of 260
  // characters needs 261 and is refused.
  DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  if (length == 0) return false;
  if (length >= sizeof buffer) return Fail(ERROR_FILENAME_EXCED_RANGE);
  *full = buffer;
  return true;
}

// "C:\A\b.dll" gives "C:\A". A path without a backslash gives an empty string, which MakeFolders
// passes over.
std::string FolderOf(const std::string& path) {
  size_t cut = path.find_last_of('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// One file operation; false with the last error set.
bool Perform(const QueuedFile& file, Journal* journal, bool* done) {
  *done = false;
  // Deleting a target that is already missing succeeds with done left false.
  if (file.operation == FILEOP_DELETE) {
    if (!Exists(file.target)) return true;
    // The backup comes before the deletion so that an abort can put the file back.
    if (!journal->Backup(file.target)) return false;
    if (!DeleteFileA(file.target.c_str())) {
      DWORD error = GetLastError();
      // The backup just taken is dropped, so the journal lists only changes that really happened.
      DeleteTemporary(journal->backups.back().second);
      journal->backups.pop_back();
      SetLastError(error);
      return false;
    }
    *done = true;
    return true;
  }
  // The source is checked first, so a missing source fails even when a style flag would have
  // skipped the copy.
  if (!Exists(file.source)) return Fail(ERROR_FILE_NOT_FOUND);
  const bool existed = Exists(file.target);
  // The style skips below succeed without copying, leaving done false.
  if (existed && (file.copyStyle & SP_COPY_NOOVERWRITE)) return true;
  if (!existed && (file.copyStyle & SP_COPY_REPLACEONLY)) return true;
  // SP_COPY_NEWER: a target changed later than the source is newer and stays.
  if (existed && (file.copyStyle & SP_COPY_NEWER) && ModifiedTime(file.target) > ModifiedTime(file.source))
    return true;
  // Missing folders are made and recorded before the target is touched, so an abort also removes
  // them.
  if (!MakeFolders(FolderOf(file.target), journal)) return false;
  if (existed && !journal->Backup(file.target)) return false;
  if (!CopyFileA(file.source.c_str(), file.target.c_str(), FALSE)) {
    DWORD error = GetLastError();
    if (existed) {
      DeleteTemporary(journal->backups.back().second);
      journal->backups.pop_back();
    }
    SetLastError(error);
    return false;
  }
  // Only new files are recorded as created; an overwritten file is restored from its backup
  // instead.
  if (!existed) journal->createdFiles.push_back(file.target);
  *done = true;
  return true;
}

}  // namespace

}  // namespace qvsetup

using qvsetup::Fail;
using qvsetup::FileQueue;
using qvsetup::Inf;
using qvsetup::InfLine;
using qvsetup::InfSection;
using qvsetup::QueuedFile;

HSPFILEQ WINAPI SetupOpenFileQueue() {
  // Registered so that later calls can tell a live queue from any other pointer.
  auto* queue = new FileQueue;
  qvsetup::LiveQueues().insert(queue);
  return queue;
}

BOOL WINAPI SetupCloseFileQueue(HSPFILEQ QueueHandle) {
  FileQueue* queue = qvsetup::QueueFromHandle(QueueHandle);
  if (queue == nullptr) return FALSE;
  // The handle is removed from the set before it is freed, so it fails validation from then on.
  qvsetup::LiveQueues().erase(queue);
  delete queue;
  return TRUE;
}

BOOL WINAPI SetupInstallFilesFromInfSectionA(HINF InfHandle, HINF LayoutInfHandle, HSPFILEQ FileQueue,
                                             LPCSTR SectionName, LPCSTR SourceRootPath, UINT CopyFlags) {
  Inf* inf = qvsetup::InfFromHandle(InfHandle);
  if (inf == nullptr) return FALSE;
  qvsetup::FileQueue* queue = qvsetup::QueueFromHandle(FileQueue);
  if (queue == nullptr) return FALSE;
  if (SectionName == nullptr || (LayoutInfHandle != nullptr && LayoutInfHandle != InfHandle))
    return Fail(ERROR_INVALID_PARAMETER);
  const InfSection* section = inf->Find(SectionName);
  if (section == nullptr) return Fail(ERROR_SECTION_NOT_FOUND);
  // Trailing backslashes are dropped so that joining adds exactly one: "D:\src\" becomes "D:\src".
  std::string root = SourceRootPath != nullptr ? SourceRootPath : "";
  while (!root.empty() && root.back() == '\\') root.pop_back();

  // A SourceDisksFiles line keyed by the name may add a subfolder from its second value. With root
  // "D:\src" and the line "a.dll=1,bin", the source of a.dll is "D:\src\bin\a.dll", or
  // "D:\src\a.dll" when no line matches.
  auto sourceOf = [&](const std::string& name) {
    std::string folder = root;
    if (const InfSection* sources = inf->Find("SourceDisksFiles"))
      for (const InfLine& line : sources->lines)
        if (line.hasKey && qvsetup::IsContainedName(name, false) &&
            qvsetup::EqualNoCase(inf->Substitute(line.fields[0]), name)) {
          std::string sub = inf->Field(line, 2);
          if (!sub.empty()) folder += "\\" + sub;
        }
    return folder + "\\" + name;
  };

  // Everything is worked out before anything joins the queue, so that a fault leaves the
  // queue as it was.
  std::vector<QueuedFile> added;
  // Only keyed CopyFiles and DelFiles lines are used here, with the key compared after
  // substitution; other lines are left to other parts.
  for (const InfLine& line : section->lines) {
    if (!line.hasKey) continue;
    std::string key = inf->Substitute(line.fields[0]);
    bool copy = qvsetup::EqualNoCase(key, "CopyFiles"), remove = qvsetup::EqualNoCase(key, "DelFiles");
    if (!copy && !remove) continue;
    for (size_t f = 1; f < line.fields.size(); ++f) {
      std::string name = inf->Field(line, f);
      if (name.empty()) continue;
      std::vector<std::pair<std::string, std::string>> files;  // target, source name
      std::string folder;
      // "@name" under CopyFiles names one file directly. It goes to the DefaultDestDir folder
      // under the same name.
      if (copy && name[0] == '@') {
        if (!qvsetup::DestinationOf(*inf, "DefaultDestDir", &folder)) return FALSE;
        files.emplace_back(name.substr(1), name.substr(1));
      } else {
        const InfSection* list = inf->Find(name);
        if (list == nullptr) return Fail(ERROR_SECTION_NOT_FOUND);
        if (!qvsetup::DestinationOf(*inf, name, &folder)) return FALSE;
        // Each list line gives the target in field 1 and an optional source name in field 2.
        // "new.dll,old.dll" copies old.dll to new.dll, and "a.dll" copies a.dll to itself.
        for (const InfLine& entry : list->lines) {
          std::string target = inf->Field(entry, 1), source = inf->Field(entry, 2);
          files.emplace_back(target, source.empty() ? target : source);
        }
      }
      for (auto& [target, source] : files) {
        if (!qvsetup::IsContainedName(target, false) || !qvsetup::IsContainedName(source, false))
          return Fail(ERROR_BAD_PATHNAME);
        QueuedFile file;
        file.operation = copy ? FILEOP_COPY : FILEOP_DELETE;
        // The full form resolves "." and ".." parts and is refused with ERROR_FILENAME_EXCED_RANGE
        // when it reaches MAX_PATH.
        if (!qvsetup::FullPathOf(folder + "\\" + target, &file.target)) return FALSE;
        if (copy) file.source = sourceOf(source);
        file.copyStyle = CopyFlags;
        if (file.source.size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE);
        added.push_back(std::move(file));
      }
    }
  }
  // The section's entries are appended only after every one of them was built without a fault.
  queue->files.insert(queue->files.end(), added.begin(), added.end());
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WINAPI SetupCommitFileQueueA(HWND Owner, HSPFILEQ QueueHandle, PSP_FILE_CALLBACK_A MsgHandler, PVOID Context) {
  qvsetup::FileQueue* queue = qvsetup::QueueFromHandle(QueueHandle);
  if (queue == nullptr) return FALSE;
  if (MsgHandler == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  qvsetup::Journal journal;
  auto notify = [&](UINT n, UINT_PTR p1, UINT_PTR p2) { return MsgHandler(Context, n, p1, p2); };
  // Param1 carries the owner window. An answer of 0 cancels before any file is touched, and no
  // ENDQUEUE follows.
  if (notify(SPFILENOTIFY_STARTQUEUE, reinterpret_cast<UINT_PTR>(Owner), 0) == 0) return Fail(ERROR_CANCELLED);

  bool aborted = false;
  DWORD abortError = ERROR_CANCELLED;
  // Deletions run before copies, as the Setup API orders its sub-queues.
  for (UINT operation : {static_cast<UINT>(FILEOP_DELETE), static_cast<UINT>(FILEOP_COPY)}) {
    if (aborted) break;
    // Pointers into queue->files stay valid because the vector is not changed until the commit has
    // finished.
    std::vector<const QueuedFile*> files;
    for (const QueuedFile& f : queue->files)
      if (f.operation == operation) files.push_back(&f);
    if (files.empty()) continue;
    // Param1 is the operation and Param2 the number of files in this sub-queue. An answer of 0
    // aborts.
    if (notify(SPFILENOTIFY_STARTSUBQUEUE, operation, files.size()) == 0) {
      aborted = true;
      break;
    }
    const UINT start = operation == FILEOP_COPY ? SPFILENOTIFY_STARTCOPY : SPFILENOTIFY_STARTDELETE;
    for (const QueuedFile* file : files) {
      FILEPATHS_A paths{file->target.c_str(), operation == FILEOP_COPY ? file->source.c_str() : nullptr, 0, 0};
      // Skipping at the start notification moves on with no end notification for that file.
      UINT answer = notify(start, reinterpret_cast<UINT_PTR>(&paths), operation);
      if (answer == FILEOP_ABORT) {
        aborted = true;
        break;
      }
      if (answer == FILEOP_SKIP) continue;
      // Each failure asks the callback. FILEOP_RETRY tries again, FILEOP_SKIP moves on, and any
      // other answer aborts with the file's own error.
      for (;;) {
        bool done = false;
        if (qvsetup::Perform(*file, &journal, &done)) break;
        paths.Win32Error = GetLastError();
        answer = notify(start + 2, reinterpret_cast<UINT_PTR>(&paths), 0);
        // A copy queued with SP_COPY_NOSKIP cannot be skipped: skipping ends the commit.
        if (answer == FILEOP_SKIP && !(operation == FILEOP_COPY && (file->copyStyle & SP_COPY_NOSKIP))) break;
        if (answer != FILEOP_RETRY) {
          abortError = paths.Win32Error;
          aborted = true;
          break;
        }
      }
      // A skip after an error still gets the end notification below, with Win32Error cleared.
      if (aborted) break;
      paths.Win32Error = 0;
      notify(start + 1, reinterpret_cast<UINT_PTR>(&paths), 0);
    }
    // An aborted sub-queue gets no end notification.
    if (!aborted) notify(SPFILENOTIFY_ENDSUBQUEUE, operation, 0);
  }
  // On abort the journal is rolled back, ENDQUEUE reports 0, and the queue keeps its files so it
  // can be committed again. The error is ERROR_CANCELLED, or the failing file's error when an
  // error notification ended the commit.
  if (aborted) {
    journal.Restore();
    notify(SPFILENOTIFY_ENDQUEUE, 0, 0);
    return Fail(abortError);
  }
  journal.Discard();
  // Only a fully successful commit empties the queue, and ENDQUEUE then reports 1.
  queue->files.clear();
  notify(SPFILENOTIFY_ENDQUEUE, 1, 0);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

namespace {

// The owner window is the parent of the message boxes shown for errors.
struct DefaultContext {
  HWND owner = nullptr;
};

std::set<DefaultContext*>& LiveContexts() {
  // Never destroyed: handles may be closed by static objects ending after this one.
  static auto* live = new std::set<DefaultContext*>;
  return *live;
}

}  // namespace

PVOID WINAPI SetupInitDefaultQueueCallback(HWND OwnerWindow) {
  auto* context = new DefaultContext{OwnerWindow};
  LiveContexts().insert(context);
  return context;
}

void WINAPI SetupTermDefaultQueueCallback(PVOID Context) {
  auto* context = static_cast<DefaultContext*>(Context);
  // Only contexts made by SetupInitDefaultQueueCallback are freed; unknown pointers are ignored.
  if (LiveContexts().erase(context) != 0) delete context;
}

UINT WINAPI SetupDefaultQueueCallbackA(PVOID Context, UINT Notification, UINT_PTR Param1, UINT_PTR /*Param2*/) {
  auto* context = static_cast<DefaultContext*>(Context);
  // An unknown context aborts whatever is running and sets ERROR_INVALID_PARAMETER.
  if (LiveContexts().count(context) == 0) return Fail(ERROR_INVALID_PARAMETER), FILEOP_ABORT;
  switch (Notification) {
    case SPFILENOTIFY_STARTQUEUE:
    case SPFILENOTIFY_STARTSUBQUEUE:
    case SPFILENOTIFY_STARTDELETE:
    case SPFILENOTIFY_STARTRENAME:
    case SPFILENOTIFY_STARTCOPY:
      return FILEOP_DOIT;
    case SPFILENOTIFY_ENDQUEUE:
    case SPFILENOTIFY_ENDSUBQUEUE:
    case SPFILENOTIFY_ENDDELETE:
    case SPFILENOTIFY_ENDRENAME:
    case SPFILENOTIFY_ENDCOPY:
      // The commit ignores the answers to end notifications.
      return NO_ERROR;
    case SPFILENOTIFY_DELETEERROR:
    case SPFILENOTIFY_RENAMEERROR:
    case SPFILENOTIFY_COPYERROR: {
      // The user is asked, naming the file and the system's reason: Abort, Retry or Ignore.
      const auto* paths = reinterpret_cast<const FILEPATHS_A*>(Param1);
      char reason[512] = "";
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, paths->Win32Error, 0,
                     reason, sizeof reason, nullptr);
      std::string text = Notification == SPFILENOTIFY_COPYERROR
                             ? "The file " + std::string(paths->Source) + " could not be copied to " + paths->Target
                             : "The file " + std::string(paths->Target) + " could not be " +
                                   (Notification == SPFILENOTIFY_DELETEERROR ? "deleted" : "renamed");
      text += ".\n";
      text += reason;
      int answer = MessageBoxA(context->owner, text.c_str(), "Files Needed", MB_ABORTRETRYIGNORE | MB_ICONSTOP);
      // Retry maps to FILEOP_RETRY, Ignore to FILEOP_SKIP, and anything else, a closed box
      // included, to FILEOP_ABORT.
      if (answer == IDRETRY) return FILEOP_RETRY;
      if (answer == IDIGNORE) return FILEOP_SKIP;
      return FILEOP_ABORT;
    }
    default:
      // Any other notification is allowed to proceed.
      return FILEOP_DOIT;
  }
}
