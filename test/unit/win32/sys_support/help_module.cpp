// A library for the help viewer's tests: routines of each declared type that log their
// calls, an embedded window class, and routines that call WinHelp back while their
// macro runs. Logs to the file named by QV_HELP_TEST_LOG; the help file it calls back is
// QV_HELP_TEST_FILE.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "windows.h"

#define HELP_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void Log(const std::string& line) {
  const char* file = std::getenv("QV_HELP_TEST_LOG");
  if (file == nullptr) return;
  if (std::FILE* out = std::fopen(file, "a")) {
    std::fprintf(out, "%s\n", line.c_str());
    std::fclose(out);
  }
}

std::string Caption(HWND window) {
  char text[128] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

LRESULT CALLBACK EmbedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Log("embed create in " + Caption(GetParent(hwnd)));
      return 0;
    case WM_DESTROY:
      Log("embed destroy");
      return 0;
    case 0x706B: {
      int32_t* size = reinterpret_cast<int32_t*>(lParam);
      size[0] = 40;
      size[1] = 20;
      return 1;
    }
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

HELP_TEST_EXPORT int32_t noteNumber(int32_t n) {
  Log("number " + std::to_string(n));
  return n;
}

HELP_TEST_EXPORT void noteQuietly(int32_t n) { Log("quiet " + std::to_string(n)); }

HELP_TEST_EXPORT int32_t noteWindow(HWND embedded) {
  RECT r{};
  GetWindowRect(embedded, &r);
  Log("window " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + " in " +
      Caption(GetParent(embedded)));
  return 1;
}

HELP_TEST_EXPORT void noteNone() { Log("none"); }

// Asks the viewer, from inside a macro, to close the window "main" (code 1) or to show
// topic `code` in it; logs what the viewer answered and whether the window is still there.
HELP_TEST_EXPORT int32_t callBack(int32_t code) {
  const char* file = std::getenv("QV_HELP_TEST_FILE");
  std::string path = std::string(file != nullptr ? file : "") + ">main";
  BOOL answer = code == 1
                    ? WinHelpA(nullptr, path.c_str(), HELP_COMMAND, reinterpret_cast<ULONG_PTR>("CloseWindow(main)"))
                    : WinHelpA(nullptr, path.c_str(), HELP_CONTEXT, static_cast<ULONG_PTR>(code));
  HWND window = FindWindowA("QvHelpViewer", nullptr);
  Log("called back " + std::to_string(answer) + ", window " + (window != nullptr ? Caption(window) : "gone"));
  return answer;
}

HELP_TEST_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(instance, path, sizeof path);
    Log(std::string("attach ") + path);
    WNDCLASSA wc{};
    wc.lpfnWndProc = EmbedProc;
    wc.hInstance = instance;
    wc.lpszClassName = "QvTestEmbed";
    RegisterClassA(&wc);
  } else if (reason == DLL_PROCESS_DETACH) {
    UnregisterClassA("QvTestEmbed", instance);
    Log("detach");
  }
  return TRUE;
}
