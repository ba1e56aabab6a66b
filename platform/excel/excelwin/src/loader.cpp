// Add-ins opened through the Windows stand-in's LoadLibrary, and the script command
// that sends a window message from outside any Excel call.
#include "excelwin/loader.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "simexcel/host.h"
#include "simexcel/shell.h"
#include "win_testing_system.h"
#include "windows.h"

namespace simexcel::excelwin {

namespace {

// A drive letter and a colon, or any backslash, marks a Windows path: "C:a.xll" and "dir\a.xll"
// count, but "/tmp/a.xll" does not.
bool IsWindowsForm(const std::string& path) {
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') return true;
  return path.find('\\') != std::string::npos;
}

// What is wrong, in words, when LoadLibrary refused `mapped` with `code`.
std::string LoadFailure(DWORD code, const std::string& mapped) {
  std::error_code ignored;
  switch (code) {
    case ERROR_MOD_NOT_FOUND:
      // The ignored error_code makes is_directory answer false when it cannot check, so such a
      // path reports "no such file".
      return std::filesystem::is_directory(mapped, ignored) ? "it is a folder, not a file" : "no such file";
    case ERROR_BAD_EXE_FORMAT: {
      const std::string problem = qvwin::LoadLibraryProblem();
      return problem.empty() ? "the file is not a library" : "the library cannot be loaded: " + problem;
    }
    case ERROR_DLL_INIT_FAILED:
      return "the library refused to start (its DllMain failed)";
    default:
      return "LoadLibrary failed with error " + std::to_string(code);
  }
}

// LoadLibrary takes the Windows path: the one given, so that GetModuleFileName answers
// it as given, else the Windows form of the library's path on this machine.
void* WindowsOpen(const std::string& given, const std::string& mapped, std::string& error) {
  std::string path = given;
  // A path already in Windows form is passed as given; any other is made absolute from the mapped
  // path, normalised, then converted.
  if (!IsWindowsForm(given)) {
    std::error_code ignored;
    path = qvwin::WindowsPath(std::filesystem::absolute(mapped, ignored).lexically_normal().string());
  }
  HMODULE module = LoadLibraryA(path.c_str());
  // GetLastError is read right after LoadLibraryA fails, before other calls can change it.
  if (!module) error = LoadFailure(GetLastError(), mapped);
  return module;
}

void* WindowsFind(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void WindowsClose(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::string WindowsFileName(void* library) {
  char buffer[1024] = {};
  DWORD length = GetModuleFileNameA(static_cast<HMODULE>(library), buffer, sizeof buffer);
  // A length equal to the buffer size means the name was cut short, so that case and zero both
  // give an empty name.
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

const shell::LibraryLoader kWindowsLoader = {WindowsOpen, WindowsFind, WindowsClose, WindowsFileName};
// The constructor saves the loader it replaces here, and the destructor puts it back.
const shell::LibraryLoader* thePreviousLoader = nullptr;

// A number in decimal or 0x hexadecimal, at most 32 bits.
bool ParseNumber(const std::string& word, unsigned long& value) {
  // Signs are refused before strtoul, which would otherwise accept them and negate the value.
  if (word.empty() || word[0] == '-' || word[0] == '+') return false;
  char* end = nullptr;
  value = std::strtoul(word.c_str(), &end,
                       word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X') ? 16 : 10);
  return end && *end == '\0' && value <= 0xFFFFFFFFul;
}

}  // namespace

WindowsLoader::WindowsLoader() { thePreviousLoader = shell::SetLibraryLoader(&kWindowsLoader); }

WindowsLoader::~WindowsLoader() { shell::SetLibraryLoader(thePreviousLoader); }

bool SendCommand(Host& host, const std::vector<std::string>& words, std::ostream& out, std::string& error) {
  unsigned long message = 0, wParam = 0;
  // Taking words[2] only when there are four words keeps it in range; the check on line size
  // short-circuits before words[3] is read.
  const std::string messageWord = words.size() == 4 ? words[2] : "";
  bool known = messageWord == "WM_TCARD" || messageWord == "WM_USER";
  if (words.size() != 4 || !(known || ParseNumber(messageWord, message)) || !ParseNumber(words[3], wParam)) {
    error = "usage: send TITLE WM_TCARD|WM_USER|MESSAGE WPARAM";
    return false;
  }
  // The message names are resolved only after the line has passed the check; a numeric word was
  // already parsed into message.
  if (known) message = messageWord == "WM_TCARD" ? WM_TCARD : WM_USER;
  std::string title = shell::ScriptWordText(words[1]);
  HWND window = FindWindowA(nullptr, title.c_str());
  if (!window) {
    error = "no window is titled \"" + title + "\"";
    return false;
  }
  LRESULT answer = SendMessageA(window, static_cast<UINT>(message), static_cast<WPARAM>(wParam), 0);
  // The active sheet is checked after the receiving window has handled the message, as
  // Workbooks.Open also does.
  host.CheckActiveSheet();
  // The echo repeats the words as typed, so a numeric message or wParam shows as it was written.
  out << "send \"" << title << "\" " << messageWord << " " << words[3] << " -> " << answer << "\n";
  return true;
}

}  // namespace simexcel::excelwin
