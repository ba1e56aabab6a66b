// Test registry, modules and the Test base.
//
// Every statistical test is a class derived from Test with one static registration
// record derived from Test::Info. The records register themselves while the library
// loads; the dispatcher and the tests menu find them by command id, a report recreates
// the test it names through them. A Module is a named, versioned part of the add-in; the
// one module of the add-in is ModuleGeneral (string 13, version 1.32).
//
// The registry and the module list are built on first use from pointers that are zero
// before any constructor runs, so records and modules may be constructed and destroyed
// in any order at load and unload.
//
// Test computes lazily by result bits: Request notes bits, Update runs Calculate once for
// everything requested and not yet computed, with the floating-point environment saved,
// set to its default (all exceptions masked, round to nearest) and restored on every
// exit, a throw included.
#pragma once

#include <cfenv>
#include <cstdint>
#include <initializer_list>

#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "foundation/refcount.h"
#include "stats/confidence_alpha.h"
#include "stats/id.h"
#include "stats/results.h"

class Chart;
class Descriptives;
class Variables;

class Module {
 public:
  // Appends the module to the end of the global list.
  Module(int32_t nameId, int32_t version);
  // Unlinks the module from the list.
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // The first module of the global list; null when none.
  static Module* First();
  Module* Next() const { return m_next; }

  int32_t GetNameId() const { return m_name.GetId(); }
  const CStr& GetName() const { return m_name.GetText(); }
  // Version in thousandths (1320 is 1.32).
  int32_t GetVersion() const { return m_version; }
  // "v" and the version with two decimals: "v1.32".
  CStr VersionText() const;

 private:
  Id m_name;
  int32_t m_version;
  Module* m_next = nullptr;
};

// The add-in's one module; every registration record names it.
extern Module ModuleGeneral;

class Test : public CShared, public CTrackChange, public Results {
 public:
  // A test class's registration record.
  class Info : public Id {
   public:
    // Stores the values and appends the record to the registry (created on first use).
    Info(Module* module, int32_t nameId, int32_t requirementId, const char* idText);
    // Removes the record (its first entry); frees the registry when it is empty then.
    virtual ~Info();
    Info(const Info&) = delete;
    Info& operator=(const Info&) = delete;

    // A new object of the record's test class, with a reference count of 0.
    virtual Test* CreateTest() = 0;

    // The registered records in registration order (an empty array when none).
    static CDynArray& Registry();
    // Whether the registry exists (a test of its freeing).
    static bool RegistryExists();
    // The first record whose name id (the command id) is commandId; null when none.
    static Info* Find(int32_t commandId);

    int32_t GetCommandId() const { return GetId(); }
    const char* GetIdText() const { return m_idText; }
    Module* GetModule() const { return m_module; }
    int32_t GetRequirementId() const { return m_requirementId; }
    // The requirement message with %1 = the test's name.
    CStr RequirementMessage();
    // Throws a new CStdException of the requirement message with the command id as code.
    [[noreturn]] void RaiseRequirement();

   private:
    const char* m_idText;
    Module* m_module;
    int32_t m_requirementId;
  };

  Test();
  ~Test() override;

  // Tests are never shared.
  bool IsEqual(const CShared& other) const override;
  // The text of the registration record's name id; empty without a record.
  virtual CStr GetName();
  // Exchanges every parameter with the current parameter set; nothing here.
  virtual void ExchangeParameters();
  // The class's registration record; null here.
  virtual Info* GetInfo() const;
  // Formats the report's charts after output; nothing here.
  virtual void FormatCharts();
  // The report writer has set the axis scale of one of the test's charts; nothing here.
  virtual void OnChartScaled(Chart* chart);
  // Computes the results whose bits are requested; nothing here.
  virtual void Calculate();

  // requested |= mask & ~computed.
  void Request(int32_t mask) override;
  // Request(mask); when bits are requested, Calculate once under the default
  // floating-point environment, then every requested bit counts as computed. A throw
  // leaves the requested bits requested and passes the same exception on.
  void Update(int32_t mask) override;
  // Moves bits from requested to computed (calculations that finish in stages).
  void MarkComputed(int32_t mask);

  // Throws message 144 (what of names is zero) when |divisor| < 1e-14.
  static void CheckDivisor(double divisor, int32_t whatId, const char* names);
  // Throws message 144 when the divisor is zero on the scale of the values it was formed
  // from (IsNearlyZero(divisor, scale)), so that data in any unit are computed.
  static void CheckDivisor(double divisor, double scale, int32_t whatId, const char* names);
  // Throws message 144 (what of names is zero).
  [[noreturn]] static void RaiseDivisorZero(int32_t whatId, const char* names);
  // The same with the variables' joined names.
  static void CheckDivisorOf(double divisor, int32_t whatId, const Variables& variables);
  static void CheckDivisorOf(double divisor, double scale, int32_t whatId, const Variables& variables);
  // Throws message 144 when the SE of the values' mean (and so their SD and variance) is
  // zero on the scale of their mean (SpreadScale of their mean, SD and count), R's test of
  // essentially constant data for a t-test: an exact constant, or values equal to within a
  // few units in their last place. No descriptives count as zero.
  static void CheckSEOf(const Descriptives* values, int32_t whatId, const Variables& variables);
  // Throws message 144 when the values' SD is zero on their own magnitude, a bound that does
  // not grow with their count (SpreadScale with count 1), for figures that need only the
  // deviations (r, F): many values of a wide scatter are never refused as constant.
  static void CheckSDOf(const Descriptives* values, int32_t whatId, const Variables& variables);
  // Throws message 144 when spread, an SD formed from count values of the groups described
  // (an SD pooled from groups; an SE with count 1), is zero on the scale of the largest of
  // them. Missing descriptives are left out.
  static void CheckSpreadOf(double spread, std::initializer_list<const Descriptives*> values, double count,
                            int32_t whatId, const Variables& variables);

  uint32_t GetComputed() const { return m_computed; }
  uint32_t GetRequested() const { return m_requested; }

 protected:
  uint32_t m_computed = 0;
  uint32_t m_requested = 0;
};

// Saves the floating-point environment, sets the default one (all exceptions masked,
// round to nearest) and restores the saved one when it goes, however the scope is left.
class FloatingPointScope {
 public:
  FloatingPointScope();
  ~FloatingPointScope();
  FloatingPointScope(const FloatingPointScope&) = delete;
  FloatingPointScope& operator=(const FloatingPointScope&) = delete;

 private:
  std::fenv_t m_saved;
};
