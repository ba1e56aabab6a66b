// The installer's command line and its clean-up pass.
#pragma once

#include <string>
#include <vector>

struct SetupCommandLineInfo {
  bool uninstall = false;  // /U
  bool cleanup = false;    // /C
  std::string fileName;    // the first parameter that is not a switch

  // Switches start with '/' or '-' and are compared ignoring case.
  void ParseParam(const std::string& param);
  void Parse(const std::vector<std::string>& args);
};

// Deletes the program file at `path` (retrying every 10 ms while it is in use, at most a
// bounded time), then removes its emptied folders up to the drive.
void RunCleanupPass(const std::string& path);
