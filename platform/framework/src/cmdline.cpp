// CCommandLineInfo and CWinApp::ParseCommandLine over the arguments of AfxWinMain.
#include "framework/cmdline.h"

#include <string>
#include <vector>

#include "framework/app.h"

namespace {

// Filled by AfxSetCommandLineArguments and read by ParseCommandLine, so arguments set later are
// not seen by an earlier parse.
std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL) {
  // Only the first non-flag argument is kept, as the file to open; flags and any later arguments
  // are ignored.
  if (flag || param == nullptr) return;
  if (m_strFileName.empty()) {
    m_strFileName = param;
    m_nShellCommand = FileOpen;
  }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  const std::vector<std::string> arguments = Arguments();
  for (size_t i = 0; i < arguments.size(); ++i) {
    const char* param = arguments[i].c_str();
    // A leading '/' or '-' marks a flag and is stripped: "-p x.txt" gives ParseParam("p", TRUE,
    // FALSE), then ParseParam("x.txt", FALSE, TRUE). An empty argument is not a flag.
    BOOL flag = param[0] == '/' || param[0] == '-';
    info.ParseParam(flag ? param + 1 : param, flag, i + 1 == arguments.size());
  }
}

void AfxSetCommandLineArguments(int argc, char** argv) {
  Arguments().clear();
  // argv[0] (the program) is skipped, and a null argument becomes "".
  for (int i = 1; i < argc; ++i) Arguments().push_back(argv[i] != nullptr ? argv[i] : "");
}

int AfxWinMain(int argc, char** argv) {
  AfxSetCommandLineArguments(argc, argv);
  return AfxWinMain();
}
