// A temporary machine folder of its own for every test, and a runner for child
// processes (the next process that reads what this one wrote).
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win_testing_system.h"

namespace systest {

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

// The folder that holds the test program (and, beside it, the helper programs).
inline std::filesystem::path ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvsys-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    root_ = buffer.data();
    machine_ = root_ / "machine";
    qvwin::SetMachineFolder(machine_.string());
    qvwin::ClearSystemRecords();
    qvwin::ResetSystemAnswers();
  }
  void TearDown() override {
    qvwin::ResetSystemAnswers();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // The host path of a machine path given with slashes below the machine folder.
  std::filesystem::path InMachine(const std::string& relative) const { return machine_ / relative; }

  struct ChildResult {
    int status = -1;
    std::string output;
  };
  // Runs a helper program of the test folder with this test's machine folder.
  ChildResult RunChild(const std::string& program, std::initializer_list<std::string> args,
                       const std::vector<std::pair<std::string, std::string>>& env = {}) const {
    std::string path = (ProgramFolder() / program).string();
    int pipeFds[2];
    ChildResult result;
    if (pipe(pipeFds) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
      dup2(pipeFds[1], 1);
      close(pipeFds[0]);
      close(pipeFds[1]);
      setenv("QUORVEX_MACHINE_DIR", machine_.c_str(), 1);
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      std::vector<std::string> argStore(args);
      std::vector<char*> argv{const_cast<char*>(path.c_str())};
      for (std::string& arg : argStore) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    close(pipeFds[1]);
    char chunk[4096];
    ssize_t got;
    while ((got = read(pipeFds[0], chunk, sizeof chunk)) > 0) result.output.append(chunk, static_cast<size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

  std::filesystem::path root_;
  std::filesystem::path machine_;
};

}  // namespace systest
