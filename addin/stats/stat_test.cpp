// Test registry, modules and the Test base.
#include "stats/stat_test.h"

#include <algorithm>
#include <cmath>

#include "data/variable.h"
#include "foundation/stdexception.h"
#include "numerics/numeric_utils.h"
#include "stats/descriptives.h"

namespace {

// Zero before any constructor runs, so registration works whatever the order of static
// construction; the registry is made by the first record and freed with the last.
CDynArray* theTestRegistry = nullptr;
// Head of the module list. Because it is zero before any constructor runs, a Module constructed
// during static initialisation finds a valid empty list whatever the order of construction.
Module* theFirstModule = nullptr;

// Step passed to both the registry's Add and its RemovePointer.
constexpr int32_t kRegistryStep = 16;
constexpr uint32_t kMessageDivisorZero = 144;

}  // namespace

Module ModuleGeneral(13, 1320);

// ---- Module ------------------------------------------------------------------------------

Module::Module(int32_t nameId, int32_t version) : m_name(nameId), m_version(version) {
  // Walking a pointer to each link reaches the final null link, so modules stay in construction
  // order. On an empty list the link is theFirstModule itself.
  Module** link = &theFirstModule;
  while (*link != nullptr) link = &(*link)->m_next;
  *link = this;
}

Module::~Module() {
  // The same pointer-to-link walk unlinks the head and a middle module alike. A module not found
  // in the list leaves the list as it is.
  for (Module** link = &theFirstModule; *link != nullptr; link = &(*link)->m_next) {
    if (*link == this) {
      *link = m_next;
      break;
    }
  }
}

Module* Module::First() { return theFirstModule; }

CStr Module::VersionText() const { return CStr::Format("v%1.2f", m_version * 0.001); }

// ---- Test::Info --------------------------------------------------------------------------

Test::Info::Info(Module* module, int32_t nameId, int32_t requirementId, const char* idText)
    : Id(nameId), m_idText(idText), m_module(module), m_requirementId(requirementId) {
  *static_cast<Info**>(Registry().Add(sizeof(Info*), kRegistryStep)) = this;
}

Test::Info::~Info() {
  // The registry was already freed when its last record went, so there is nothing to remove.
  if (theTestRegistry == nullptr) return;
  // Removing never needs more memory than the array holds; should the shrunk block fail,
  // the entry is cleared in place so that the registry never names a dead record.
  try {
    theTestRegistry->RemovePointer(this, 0, kRegistryStep);
  } catch (CException* e) {
    e->Delete();
    // Clears only the first entry naming this record. The null slot it leaves is skipped by Find.
    for (int32_t i = 0; i < theTestRegistry->GetSize(); ++i) {
      if (*theTestRegistry->ElementAt(i) == this) {
        *theTestRegistry->ElementAt(i) = nullptr;
        break;
      }
    }
  }
  // A null slot left by the fallback keeps the size above zero, so the registry then stays
  // allocated.
  if (theTestRegistry->GetSize() == 0) {
    delete theTestRegistry;
    theTestRegistry = nullptr;
  }
}

CDynArray& Test::Info::Registry() {
  // Created on first use, so a record constructed before any other static object still has a
  // registry to join.
  if (theTestRegistry == nullptr) theTestRegistry = new CDynArray;
  return *theTestRegistry;
}

bool Test::Info::RegistryExists() { return theTestRegistry != nullptr; }

Test::Info* Test::Info::Find(int32_t commandId) {
  if (theTestRegistry == nullptr) return nullptr;
  for (int32_t i = 0; i < theTestRegistry->GetSize(); ++i) {
    Info* info = static_cast<Info*>(*theTestRegistry->ElementAt(i));
    // Null slots from failed removals are skipped. With duplicate command ids, the earliest
    // registered record wins.
    if (info != nullptr && info->GetId() == commandId) return info;
  }
  return nullptr;
}

CStr Test::Info::RequirementMessage() {
  return CStr::FormatMessage(static_cast<uint32_t>(m_requirementId), "%s", GetText().c_str());
}

void Test::Info::RaiseRequirement() { CStdException::Throw(RequirementMessage().c_str(), GetCommandId()); }

// ---- FloatingPointScope ------------------------------------------------------------------

FloatingPointScope::FloatingPointScope() {
  std::fegetenv(&m_saved);
  std::fesetenv(FE_DFL_ENV);
}

FloatingPointScope::~FloatingPointScope() { std::fesetenv(&m_saved); }

// ---- Test --------------------------------------------------------------------------------

Test::Test() = default;
Test::~Test() = default;

bool Test::IsEqual(const CShared& /*other*/) const { return false; }

CStr Test::GetName() {
  Info* info = GetInfo();
  return info != nullptr ? info->GetText() : CStr();
}

void Test::ExchangeParameters() {}
Test::Info* Test::GetInfo() const { return nullptr; }
void Test::FormatCharts() {}
void Test::OnChartScaled(Chart* /*chart*/) {}
void Test::Calculate() {}

// Bits already computed are never requested again. For example, with computed 0b011 and mask
// 0b110, only 0b100 is added to requested.
void Test::Request(int32_t mask) { m_requested |= static_cast<uint32_t>(mask) & ~m_computed; }

void Test::Update(int32_t mask) {
  Request(mask);
  // With nothing left to compute, Calculate is not run and the floating-point environment is not
  // touched.
  if (m_requested == 0) return;
  // If Calculate throws, the scope still restores the environment, and the two lines after
  // Calculate are skipped, so the requested bits stay pending.
  FloatingPointScope scope;
  Calculate();
  // Bits count as computed only once Calculate has returned normally.
  m_computed |= m_requested;
  m_requested = 0;
}

void Test::MarkComputed(int32_t mask) {
  m_requested &= ~static_cast<uint32_t>(mask);
  m_computed |= static_cast<uint32_t>(mask);
}

void Test::CheckDivisor(double divisor, int32_t whatId, const char* names) {
  // For example, a divisor of 1e-15 throws while 1e-13 passes.
  if (!(std::fabs(divisor) < 1e-14)) return;  // a missing divisor is no zero
  RaiseDivisorZero(whatId, names);
}

void Test::RaiseDivisorZero(int32_t whatId, const char* names) {
  CStr what = CStr::Load(static_cast<uint32_t>(whatId));
  CStdException::ThrowId(kMessageDivisorZero, "%s%s", what.c_str(), names);
}

void Test::CheckDivisorOf(double divisor, int32_t whatId, const Variables& variables) {
  // The zero test runs before the names are joined, so the text is built only when an exception
  // follows.
  if (!(std::fabs(divisor) < 1e-14)) return;
  CheckDivisor(divisor, whatId, variables.GetNamesText());
}

void Test::CheckDivisor(double divisor, double scale, int32_t whatId, const char* names) {
  if (IsNearlyZero(divisor, scale)) RaiseDivisorZero(whatId, names);
}

void Test::CheckDivisorOf(double divisor, double scale, int32_t whatId, const Variables& variables) {
  if (IsNearlyZero(divisor, scale)) RaiseDivisorZero(whatId, variables.GetNamesText());
}

void Test::CheckSEOf(const Descriptives* values, int32_t whatId, const Variables& variables) {
  // RaiseDivisorZero never returns, so the next line never reads a null pointer.
  if (values == nullptr) RaiseDivisorZero(whatId, variables.GetNamesText());
  // The standard error's scale grows with the count n, unlike CheckSDOf, which passes a count of
  // 1.
  CheckDivisorOf(values->sd, SpreadScale(values->mean, values->sd, values->n), whatId, variables);
}

void Test::CheckSDOf(const Descriptives* values, int32_t whatId, const Variables& variables) {
  if (values == nullptr) RaiseDivisorZero(whatId, variables.GetNamesText());
  CheckDivisorOf(values->sd, SpreadScale(values->mean, values->sd, 1), whatId, variables);
}

void Test::CheckSpreadOf(double spread, std::initializer_list<const Descriptives*> values, double count,
                         int32_t whatId, const Variables& variables) {
  // The largest scale among the given descriptives is used. Null entries add nothing, and the
  // scale starts at 0.
  double scale = 0;
  for (const Descriptives* described : values) {
    if (described != nullptr) scale = std::max(scale, SpreadScale(described->mean, described->sd, count));
  }
  CheckDivisorOf(spread, scale, whatId, variables);
}
