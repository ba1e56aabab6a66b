// A library with its own application object, loaded by the framework tests through
// LoadLibrary: its InitInstance and ExitInstance log to the file named by
// QV_FW_MODULE_LOG what the framework shows them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/afxwin.h"
#include "rcdata.h"

namespace {

const rcdata::StringEntry kStrings[] = {{AFX_IDS_APP_TITLE, "Module Title"}};
const rcdata::ModuleResources kResources{kStrings, 1, nullptr, 0, nullptr, 0, nullptr, 0};

struct Registration {
  Registration() { rcdata::RegisterModule("qvfwtestapp.dll", &kResources); }
  ~Registration() { rcdata::UnregisterModule("qvfwtestapp.dll", &kResources); }
} theRegistration;

void Log(const char* line) {
  const char* file = std::getenv("QV_FW_MODULE_LOG");
  if (file == nullptr) return;
  if (std::FILE* out = std::fopen(file, "a")) {
    std::fprintf(out, "%s\n", line);
    std::fclose(out);
  }
}

class ModuleApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(AfxGetInstanceHandle(), path, sizeof path);
    char line[3 * MAX_PATH];
    std::snprintf(line, sizeof line, "init current=%d title=%s help=%s module=%s", AfxGetApp() == this ? 1 : 0,
                  m_pszAppName, m_pszHelpFilePath, path);
    Log(line);
    // The help path is replaced as the add-in does: the old copy freed, a new one given.
    static const char kHelp[] = "C:\\Q\\system\\quorvex.hlp";
    delete[] m_pszHelpFilePath;
    auto* help = new char[sizeof kHelp];
    std::memcpy(help, kHelp, sizeof kHelp);
    m_pszHelpFilePath = help;
    return std::getenv("QV_FW_MODULE_REFUSE") == nullptr;
  }
  int ExitInstance() override {
    char line[MAX_PATH + 32];
    std::snprintf(line, sizeof line, "exit help=%s", m_pszHelpFilePath);
    Log(line);
    return 0;
  }
};

ModuleApp theModuleApp;

}  // namespace

QV_FRAMEWORK_DLLMAIN()

extern "C" __attribute__((visibility("default"))) int ModuleAppIsCurrent() { return AfxGetApp() == &theModuleApp; }
