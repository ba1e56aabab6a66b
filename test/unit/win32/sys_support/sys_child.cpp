// A second process for the system stand-in's tests:
//   sys_child reg-set <HKCU|HKLM> <key> <name> dword <number> | sz <text>
//   sys_child reg-get <HKCU|HKLM> <key> <name>     prints "dword <n>" or "sz <text>"
//   sys_child load <module>                        loads and ends without FreeLibrary
// The machine folder comes from QUORVEX_MACHINE_DIR. Exit status 0 on success.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "windows.h"

namespace {

HKEY Root(const char* name) { return std::strcmp(name, "HKLM") == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

int SetValue(int argc, char** argv) {
  if (argc != 7) return 2;
  HKEY key = nullptr;
  if (RegCreateKeyExA(Root(argv[2]), argv[3], 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return 3;
  }
  LONG result;
  if (std::strcmp(argv[5], "dword") == 0) {
    DWORD number = static_cast<DWORD>(std::strtoul(argv[6], nullptr, 0));
    BYTE bytes[4] = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                     static_cast<BYTE>(number >> 24)};
    result = RegSetValueExA(key, argv[4], 0, REG_DWORD, bytes, sizeof bytes);
  } else {
    result = RegSetValueExA(key, argv[4], 0, REG_SZ, reinterpret_cast<const BYTE*>(argv[6]),
                            static_cast<DWORD>(std::strlen(argv[6]) + 1));
  }
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? 0 : 4;
}

int GetValue(int argc, char** argv) {
  if (argc != 5) return 2;
  HKEY key = nullptr;
  if (RegOpenKeyExA(Root(argv[2]), argv[3], 0, KEY_READ, &key) != ERROR_SUCCESS) return 3;
  BYTE data[512];
  DWORD size = sizeof data;
  DWORD type = 0;
  LONG result = RegQueryValueExA(key, argv[4], nullptr, &type, data, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return 4;
  if (type == REG_DWORD && size == 4) {
    unsigned long number = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<unsigned long>(data[3]) << 24);
    std::printf("dword %lu\n", number);
  } else {
    std::printf("sz %.*s\n", static_cast<int>(size > 0 ? size - 1 : 0), reinterpret_cast<const char*>(data));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string command = argv[1];
  if (command == "reg-set") return SetValue(argc, argv);
  if (command == "reg-get") return GetValue(argc, argv);
  if (command == "load" && argc == 3) return LoadLibraryA(argv[2]) != nullptr ? 0 : 5;
  return 2;
}
