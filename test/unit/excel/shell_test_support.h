// Helpers of the shell's tests: a running host and C API calls with values.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "simexcel/shell.h"
#include "simexcel/host.h"
#include "xlcall.h"

namespace simexcel {
// Values print as their diagnostic text in test failures.
inline void PrintTo(const Value& v, std::ostream* os) { *os << v.DebugText(); }
}  // namespace simexcel

namespace simexcel::shell::testing {

// A value of a missing argument, of a text, of a number: short names for tables.
inline Value M() { return Value::Missing(); }
inline Value T(const std::string& s) { return Value::Text(s); }
inline Value N(double n) { return Value::Number(n); }
inline Value B(bool b) { return Value::Bool(b); }
inline Value E(int code) { return Value::Error(code); }

// A one-row array of texts, as menu and command descriptions are passed.
inline Value Row(const std::vector<std::string>& cells) {
  std::vector<Value> elements;
  for (const auto& c : cells) elements.push_back(Value::Text(c));
  return Value::Array(1, static_cast<int>(cells.size()), std::move(elements));
}

class ShellTest : public ::testing::Test {
 protected:
  void Start(int version = 8) {
    host_.reset();
    host_ = std::make_unique<Host>(version);
    host_->SetLogging(true);  // the tests read the call log
  }
  void SetUp() override { Start(); }
  void TearDown() override {
    if (host_) {
      Shell::Of(*host_).addins().CloseAll();
      EXPECT_EQ(host_->OutstandingBlocks(), 0u);
      EXPECT_EQ(host_->BadFrees(), 0u);
    }
  }

  Host& host() { return *host_; }
  Shell& shell() { return Shell::Of(*host_); }

  // A call that must succeed; answers its answer.
  Value Call(int function, const std::vector<Value>& args = {}) {
    Value answer;
    int rc = host_->CallValues(function, &answer, args);
    EXPECT_EQ(rc, xlretSuccess) << HandlerRegistry::NameOf(function);
    return answer;
  }
  // The return code of a call.
  int ReturnCode(int function, const std::vector<Value>& args = {}) {
    return host_->CallValues(function, nullptr, args);
  }

  std::unique_ptr<Host> host_;
};

}  // namespace simexcel::shell::testing

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace simexcel::shell::testing {

// A folder of its own for one test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "xlshell-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(File(name), std::ios::binary) << text;
    return File(name);
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::string DataFile(const std::string& name) { return std::string(QV_TEST_DATA) + "/" + name; }

// The data sheet of the example workbook Weights.xls as the `print` command shows it.
inline constexpr const char* kWeightsDataPrinted =
    "sheet [Weights.xls]Data\n"
    "   A     B       C\n"
    "1  Diet  Weight  Gain\n"
    "2  Low   12.5    25.0%\n"
    "3  Low   11.75   30.0%\n"
    "4  Low   13      27.5%\n"
    "5  High  15      45.0%\n"
    "6  High  16.25   50.0%\n"
    "7  High  14.5    42.5%\n"
    "name Weights =[Weights.xls]Data!$B$2:$B$7\n";

}  // namespace simexcel::shell::testing
