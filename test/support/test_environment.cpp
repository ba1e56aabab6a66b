// Gives every test binary the source tree it reads fixtures from, whether it is started
// by ctest or by hand, and a machine folder of its own. A value already in the
// environment wins.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
struct TestEnvironment {
  TestEnvironment() {
    setenv("QUORVEX_SOURCE_DIR", QUORVEX_TEST_SOURCE_DIR, 0);
    // ctest runs tests side by side; a machine folder shared among them would let one
    // test's registry values and files reach another mid-run. Child processes inherit
    // the variable, so a program a test starts still sees what the test wrote.
    if (std::getenv("QUORVEX_MACHINE_DIR") != nullptr) return;
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "quorvex-machine-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (error || mkdtemp(buffer.data()) == nullptr) return;
    ownFolder = buffer.data();
    setenv("QUORVEX_MACHINE_DIR", ownFolder.c_str(), 1);
  }
  ~TestEnvironment() {
    if (ownFolder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(ownFolder, ignored);
  }
  std::string ownFolder;
};
const TestEnvironment theTestEnvironment;
}  // namespace
