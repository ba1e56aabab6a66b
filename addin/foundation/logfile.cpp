// The diagnostic log.
#include "foundation/logfile.h"

#include <cstring>
#include <string>

#include "win_files.h"
#include "win_testing_system.h"

CLogFile theLog;

namespace {

constexpr uint32_t kFolderBuffer = 511;

uint32_t CopyFolder(const char* folder, char* buffer, uint32_t size) {
  size_t length = std::strlen(folder);
  if (length == 0) return 0;
  if (length + 1 > size) return static_cast<uint32_t>(length + 1);
  std::memcpy(buffer, folder, length + 1);
  return static_cast<uint32_t>(length);
}

// The Windows directory, as Windows answers it, turned into a path of this machine: the
// C runtime here opens files by host paths, and the Windows stand-in maps its folders onto
// the machine folder.
uint32_t DefaultWindowsFolder(char* buffer, uint32_t size) {
  char windows[kFolderBuffer + 1];
  UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  if (length == 0 || length >= sizeof windows) return 0;
  std::string host;
  if (!qvwin::HostPath(windows, &host)) return 0;
  return CopyFolder(host.c_str(), buffer, size);
}

WindowsFolderFunction g_windowsFolder = DefaultWindowsFolder;

}  // namespace

WindowsFolderFunction SetWindowsFolderFunction(WindowsFolderFunction f) {
  WindowsFolderFunction previous = g_windowsFolder;
  g_windowsFolder = f ? f : DefaultWindowsFolder;
  return previous;
}

uint32_t GetLogFolder(char* buffer, uint32_t size) { return g_windowsFolder(buffer, size); }

bool CLogFile::Open() {
  char folder[kFolderBuffer + 1];
  uint32_t length = GetLogFolder(folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return false;
  char path[kFolderBuffer + 64];
  const char* separator = (folder[length - 1] == '/' || folder[length - 1] == '\\') ? "" : "/";
  std::snprintf(path, sizeof path, "%s%s%s", folder, separator, kLogFileName);
  // An earlier run's log is extended; a missing one is created.
  m_file = std::fopen(path, "rb+");
  if (m_file) {
    if (std::fseek(m_file, 0, SEEK_END) != 0) Close();
  } else {
    m_file = std::fopen(path, "wb+");
  }
  return m_file != nullptr;
}

void CLogFile::Write(const char* message) {
  if (!m_file && !Open()) return;
  auto put = [this](char c) { std::fputc(static_cast<unsigned char>(c) ^ kLogMask, m_file); };
  for (const char* p = message ? message : ""; *p; ++p) put(*p);
  put('\r');
  put('\n');
  std::fflush(m_file);
}

void CLogFile::Close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}
