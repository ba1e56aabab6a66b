// A temporary machine folder for each test, with helpers that write and read files by
// their Windows paths and list everything in the folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win_testing_system.h"
#include "win_testing_ui.h"
#include "windows.h"

namespace setuptest {

// Each test gets a fresh folder from mkdtemp under the system temp directory. SetUp points qvwin's
// machine folder at its "machine" subfolder and clears the system records and UI state, so Windows
// paths written by one test never reach the next. TearDown removes the whole folder.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvsetup-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a writable,
    // null-terminated buffer first; ASSERT returns from SetUp on failure, leaving root_ empty.
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    root_ = buffer.data();
    qvwin::SetMachineFolder((root_ / "machine").string());
    qvwin::ClearSystemRecords();
    qvwin::ResetUi();
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(root_, ignored);
  }

  // Maps a Windows path to its host file through qvwin::HostPath; a path it cannot map fails the
  // current test and gives an empty string.
  static std::string Host(const std::string& windowsPath) {
    std::string host;
    EXPECT_TRUE(qvwin::HostPath(windowsPath, &host)) << windowsPath;
    return host;
  }
  static void Write(const std::string& windowsPath, const std::string& text) {
    std::filesystem::path file = Host(windowsPath);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  static std::string Read(const std::string& windowsPath) {
    std::ifstream in(Host(windowsPath), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static bool Exists(const std::string& windowsPath) {
    // Asks the emulated GetFileAttributesA with the Windows path itself, so it sees the machine as
    // the code under test does.
    return GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // Every file and folder of the machine folder (registry included) with its content.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_ / "machine")) {
      std::string name = std::filesystem::relative(entry.path(), root_ / "machine").string();
      // Keys are paths relative to the machine folder, with folders ending in "/" so an empty
      // folder still shows; any path holding ".lock" is skipped so lock files never make two
      // snapshots differ.
      if (name.find(".lock") != std::string::npos) continue;
      if (entry.is_directory()) {
        all[name + "/"] = "";
      } else {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        all[name] = text.str();
      }
    }
    return all;
  }

  // The test's temporary folder: the machine is root_/"machine", and scripts and output files sit
  // beside it.
  std::filesystem::path root_;
};

}  // namespace setuptest
