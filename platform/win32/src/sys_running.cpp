// Running programs of the machine folder (see sys_running.h).
#include "sys_running.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "sys_paths.h"

extern char** environ;

namespace qvsys {

namespace {

// Environment variable put into each started program, by which StartedAsMachineProgram recognises
// it.
constexpr const char* kStartedMarker = "QUORVEX_STARTED_PROGRAM";

// The arguments of a Windows command line: blanks separate, double quotes group.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  // Quotes toggle grouping and are dropped, and backslashes have no special meaning. `a "b c" ""`
  // gives a, "b c" and an empty argument, since any marks that a quote was seen.
  std::vector<std::string> args;
  std::string current;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) args.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) args.push_back(current);
  return args;
}

}  // namespace

bool IsRunningProgram(const struct stat& info) {
  // Checks each numeric /proc entry's exe link by device and inode. Processes whose link cannot be
  // stat'ed are skipped, and a system without /proc gives false.
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return false;
  bool running = false;
  while (dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    struct stat program;
    std::string exe = std::string("/proc/") + entry->d_name + "/exe";
    if (stat(exe.c_str(), &program) == 0 && program.st_dev == info.st_dev && program.st_ino == info.st_ino) {
      running = true;
      break;
    }
  }
  closedir(proc);
  return running;
}

bool StartMachineProgram(const std::string& hostPath, const std::string& commandLine, int* processId) {
  std::string machine = MachineFolder();
  // Only files under the machine folder's path plus "/" that this process may execute are started.
  if (hostPath.compare(0, machine.size() + 1, machine + "/") != 0 || access(hostPath.c_str(), X_OK) != 0)
    return false;
  std::vector<std::string> args = SplitCommandLine(commandLine);
  args.insert(args.begin(), hostPath);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  // The inherited environment is copied without any earlier QUORVEX_MACHINE_DIR or marker entries.
  // Both are then set afresh, so the child uses this machine folder and is marked as started.
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "QUORVEX_MACHINE_DIR=", 20) != 0 &&
        std::strncmp(*e, kStartedMarker, std::strlen(kStartedMarker)) != 0)
      env.emplace_back(*e);
  env.push_back("QUORVEX_MACHINE_DIR=" + machine);
  env.push_back(std::string(kStartedMarker) + "=1");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The started program outlives this one as on Windows: nobody waits for it.
  signal(SIGCHLD, SIG_IGN);
  pid_t pid = 0;
  if (posix_spawn(&pid, hostPath.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
  *processId = static_cast<int>(pid);
  return true;
}

bool StartedAsMachineProgram() {
  // Read once; later changes to the environment do not affect the answer.
  static const bool started = std::getenv(kStartedMarker) != nullptr;
  return started;
}

}  // namespace qvsys
