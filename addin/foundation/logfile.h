// The diagnostic log: a few technical lines appended to "Quorvex.log" in the Windows
// folder. Every byte of a line (CR LF included) is combined with kLogMask by exclusive
// or. The file opens on the first line and stays open until the library unloads.
// Failures are silent: a line that cannot be written is dropped and the next line tries
// again.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr uint8_t kLogMask = 0x5A;
constexpr const char* kLogFileName = "Quorvex.log";

class CLogFile {
 public:
  CLogFile() = default;
  ~CLogFile() { Close(); }
  CLogFile(const CLogFile&) = delete;
  CLogFile& operator=(const CLogFile&) = delete;

  void Write(const char* message);
  void Close();
  bool IsOpen() const { return m_file != nullptr; }

 private:
  bool Open();
  std::FILE* m_file = nullptr;
};

extern CLogFile theLog;

// The Windows folder, as a path of this machine, into buffer (size characters with the
// terminator); answers the length, 0 when the folder is not available, or the size
// needed when the buffer is too small. The default answers GetWindowsDirectory, mapped
// onto this machine by the Windows stand-in.
using WindowsFolderFunction = uint32_t (*)(char* buffer, uint32_t size);
// Installs f (null: the default); answers the previous function.
WindowsFolderFunction SetWindowsFolderFunction(WindowsFolderFunction f);
uint32_t GetLogFolder(char* buffer, uint32_t size);
