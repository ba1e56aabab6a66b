/*
 * Supplies the shared test fixtures: a string table registered as the add-in's module for the
 * whole test program, and a temporary folder type. theRegistration is a namespace-scope object, so
 * its constructor registers kResources during static initialisation, before the tests run, and its
 * destructor unregisters it at exit. The string ids come from the enum in the header.
 */
#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "rcdata.h"

namespace foundation_test {

const char* const kNoDatasetText =
    "No dataset was found.  Select a cell within your dataset, and then choose the command again.";

namespace {

using namespace std::string_view_literals;

// Sorted by id, as the registry expects.
const rcdata::StringEntry kStrings[] = {
    {kNoDataset, kNoDatasetText},
    {kPercentage, "%1 must be a percentage between %2%% and %3%%"},
    {kReversed, "%2 comes before %1"},
    {kLowerCase, "value %1 is out of range"},
    {kPercentLetter, "50%x of %1"},
    {kRepeated, "%1-%1-%0-%5"},
    {kLongTemplate, "<%1>"},
    {kAppTitle, "Quorvex"},
    {kCoerceType, "Unable to coerce type"},
};

// Only the string table is filled; the other three resource kinds are null with count 0.
const rcdata::ModuleResources kResources = {kStrings, std::size(kStrings), nullptr, 0, nullptr, 0, nullptr, 0};

// Registered for the whole test program, as the add-in's string table is while it is loaded.
struct Registration {
  Registration() { rcdata::RegisterModule("quorvex.xll", &kResources); }
  ~Registration() { rcdata::UnregisterModule("quorvex.xll", &kResources); }
} theRegistration;

}  // namespace

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/qv_foundation_XXXXXX";
  // mkdtemp replaces the XXXXXX in place, which needs the writable buffer that data() gives.
  char* made = mkdtemp(pattern.data());
  // On failure m_path stays empty, and the destructor then removes nothing.
  if (made) m_path = made;
}

TempFolder::~TempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

}  // namespace foundation_test
