// Gives every test binary the folders it reads fixtures from, whether it is started by
// ctest or by hand. A value already in the environment wins.
#include <cstdlib>

namespace {
struct TestEnvironment {
  TestEnvironment() {
    setenv("QUORVEX_SOURCE_DIR", QUORVEX_TEST_SOURCE_DIR, 0);
    setenv("QUORVEX_SHARED_DIR", QUORVEX_TEST_SHARED_DIR, 0);
  }
};
const TestEnvironment theTestEnvironment;
}  // namespace
