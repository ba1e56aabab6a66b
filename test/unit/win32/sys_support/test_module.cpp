// A small module for the LoadLibrary tests: it logs its DllMain notifications to the
// file named by QV_TEST_MODULE_LOG, and registers a string table under its file name
// while it is loaded.
#include <cstdio>
#include <cstdlib>

#include "rcdata.h"
#include "windows.h"

namespace {

const rcdata::StringEntry kStrings[] = {{1, "loaded module"}};
const rcdata::ModuleResources kResources{kStrings, 1, nullptr, 0, nullptr, 0, nullptr, 0};

struct Registration {
  Registration() { rcdata::RegisterModule("qvtestmod.dll", &kResources); }
  ~Registration() { rcdata::UnregisterModule("qvtestmod.dll", &kResources); }
} theRegistration;

void Log(const char* event, HINSTANCE instance, LPVOID reserved) {
  const char* file = std::getenv("QV_TEST_MODULE_LOG");
  if (file == nullptr) return;
  char path[MAX_PATH] = "";
  GetModuleFileNameA(instance, path, sizeof path);
  if (std::FILE* out = std::fopen(file, "a")) {
    std::fprintf(out, "%s %s %s\n", event, reserved != nullptr ? "exit" : "call", path);
    std::fclose(out);
  }
}

}  // namespace

extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    Log("attach", instance, reserved);
    // QV_TEST_MODULE_REFUSE makes the module refuse to load.
    return std::getenv("QV_TEST_MODULE_REFUSE") == nullptr ? TRUE : FALSE;
  }
  if (reason == DLL_PROCESS_DETACH) Log("detach", instance, reserved);
  return TRUE;
}

extern "C" int TestModuleAnswer() { return 42; }
