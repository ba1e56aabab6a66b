// The command line of a program: CCommandLineInfo, which CWinApp::ParseCommandLine fills
// from the arguments AfxWinMain(argc, argv) was given.
#pragma once

#include <string>

#include "framework/exception.h"

class CCommandLineInfo : public CObject {
 public:
  ~CCommandLineInfo() override = default;

  // One argument: `param` without its leading '/' or '-' when `flag` is set; `last` for
  // the last argument. The base takes the first argument that is no flag as the file
  // name (and the shell command becomes FileOpen); flags are read past.
  virtual void ParseParam(const char* param, BOOL flag, BOOL last);

  enum ShellCommand { FileNew, FileOpen };
  ShellCommand m_nShellCommand = FileNew;
  std::string m_strFileName;
};
