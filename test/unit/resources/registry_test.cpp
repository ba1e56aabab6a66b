// The per-module registry of compiled resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rcdata.h"

namespace {

using rcdata::ModuleResources;

// Id 2 has an empty text, and ids 3 and 4 are absent between 2 and 5, so StringLookups can test an
// empty text, a gap and ids past both ends.
constexpr rcdata::StringEntry kStringsA[] = {{1, "one"}, {2, ""}, {5, "five"}};
constexpr rcdata::StringEntry kStringsB[] = {{1, "uno"}};
constexpr unsigned char kRiff[] = {'R', 'I', 'F', 'F'};
constexpr unsigned char kBmp[] = {1, 2, 3};
// One binary pairs a name type with a number id, the other a number type with a name id, so each
// position is tested in both kinds; each size field matches its array's length.
constexpr rcdata::Binary kBinaries[] = {{rcdata::Name("AVI"), rcdata::Number(31), kRiff, 4},
                                        {rcdata::Number(rcdata::kTypeBitmap), rcdata::Name("LOGO"), kBmp, 3}};
// The strings and their count come first and the binaries and their count last, with two null
// pointers and zero counts between them.
constexpr ModuleResources kA = {kStringsA, 3, nullptr, 0, nullptr, 0, kBinaries, 2};
constexpr ModuleResources kB = {kStringsB, 1, nullptr, 0, nullptr, 0, nullptr, 0};

// Module names match without regard to case: the module is registered as "Reg.Test" and found as
// "reg.test" and as "REG.TEST".
TEST(ResourceRegistry, RegisterReplaceAndWithdraw) {
  rcdata::RegisterModule("Reg.Test", &kA);
  std::string_view text;
  ASSERT_TRUE(rcdata::FindString("reg.test", 1, &text));
  EXPECT_EQ(text, "one");
  EXPECT_EQ(rcdata::FindModule("REG.TEST"), &kA);

  // A second registration under the same name replaces the first...
  rcdata::RegisterModule("reg.test", &kB);
  ASSERT_TRUE(rcdata::FindString("reg.test", 1, &text));
  EXPECT_EQ(text, "uno");
  // The name is listed once, in the spelling of the first registration, even after a second
  // registration spelled "reg.test".
  const std::vector<std::string> names = rcdata::RegisteredModules();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Reg.Test"), 1);
  // ...and the replaced owner's withdrawal leaves the new registration alone.
  rcdata::UnregisterModule("reg.test", &kA);
  EXPECT_EQ(rcdata::FindModule("reg.test"), &kB);
  // Withdrawing with the current owner removes the module, so both FindModule and FindString then
  // find nothing.
  rcdata::UnregisterModule("reg.test", &kB);
  EXPECT_EQ(rcdata::FindModule("reg.test"), nullptr);
  EXPECT_FALSE(rcdata::FindString("reg.test", 1, &text));
}

TEST(ResourceRegistry, StringLookups) {
  rcdata::RegisterModule("strings.test", &kA);
  // The preset text shows that a failed lookup leaves the out-parameter as it was.
  std::string_view text = "untouched";
  EXPECT_FALSE(rcdata::FindString("strings.test", 2, &text));  // an empty text counts as none
  EXPECT_FALSE(rcdata::FindString("strings.test", 3, &text));
  EXPECT_FALSE(rcdata::FindString("strings.test", 6, &text));
  EXPECT_FALSE(rcdata::FindString("strings.test", 0, &text));
  EXPECT_EQ(text, "untouched");
  // A null out-pointer is accepted, and the call still reports whether the text exists.
  EXPECT_TRUE(rcdata::FindString("strings.test", 5, nullptr));
  rcdata::UnregisterModule("strings.test", &kA);
}

TEST(ResourceRegistry, BinaryLookupByNumberOrName) {
  rcdata::RegisterModule("files.test", &kA);
  // The type "avi" finds the binary registered under "AVI", because names match without regard to
  // case.
  const rcdata::Binary* avi = rcdata::FindBinary("files.test", rcdata::Name("avi"), rcdata::Number(31));
  ASSERT_NE(avi, nullptr);
  EXPECT_EQ(avi->size, 4u);
  EXPECT_NE(rcdata::FindBinary("files.test", rcdata::Number(2), rcdata::Name("logo")), nullptr);
  // A name never matches a number, nor a type another type.
  EXPECT_EQ(rcdata::FindBinary("files.test", rcdata::Name("2"), rcdata::Name("LOGO")), nullptr);
  // The right id under the wrong type number finds nothing.
  EXPECT_EQ(rcdata::FindBinary("files.test", rcdata::Number(10), rcdata::Number(31)), nullptr);
  // A module with no menus or dialogs answers null for both lookups.
  EXPECT_EQ(rcdata::FindMenu("files.test", rcdata::Number(1)), nullptr);
  EXPECT_EQ(rcdata::FindDialog("files.test", rcdata::Number(1)), nullptr);
  // The registry outlives each test, so each test withdraws its module and uses its own name.
  rcdata::UnregisterModule("files.test", &kA);
}

}  // namespace
