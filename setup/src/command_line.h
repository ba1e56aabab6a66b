// The installer's command line and its clean-up pass.
#pragma once

#include <string>

#include "framework/cmdline.h"

// The switches /U (uninstall) and /C (clean-up pass); the first parameter that is not a
// switch is the framework's file name (m_strFileName), the second, in a clean-up pass, the
// outermost folder it may remove.
class SetupCommandLineInfo : public CCommandLineInfo {
 public:
  // Switches come with '/' or '-' (the framework takes it off) and are compared ignoring
  // case.
  void ParseParam(const char* param, BOOL flag, BOOL last) override;

  bool uninstall = false;  // /U
  bool cleanup = false;    // /C
  std::string cleanupFolder;
};

// Deletes the program file at `path` (retrying every 10 ms while it is in use, at most a
// bounded time), then removes its emptied folders up to `folder`, the outermost one the
// install made; none when `folder` is empty, does not hold the program, or is a drive's
// root or a folder of the system's (IsSystemFolder), which no install makes.
void RunCleanupPass(const std::string& path, const std::string& folder);
