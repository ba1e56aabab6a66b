// The report model: Report, Report::LoadedTest and the report header.
#include <cstring>

#include "data/dataset.h"
#include "report/report.h"

// The Windows headers map GetObject to GetObjectA; the data model means its own.
#undef GetObject

// ---- Report ----------------------------------------------------------------------------

Report::Report() : m_parameters(new Parameters(nullptr, nullptr)) {}

Report::~Report() {
  m_parameters = nullptr;
  m_tests.RemoveAll();
}

Report::LoadedTest* Report::GetLoadedTest(int32_t i) const { return static_cast<LoadedTest*>(m_tests[i]); }

Report::LoadedTest::LoadedTest(int32_t id) : Id(id) {
  Test::Info* info = Test::Info::Find(id);
  if (info != nullptr) m_test = info->CreateTest();
}

Report::LoadedTest::~LoadedTest() {
  m_test = nullptr;
  ReleaseText();
}

// ---- the header --------------------------------------------------------------------------

Report::Header theReportHeader;

namespace {

constexpr int32_t kIdsCreatedWith = 2007;
constexpr int32_t kIdsProductName = 10;

// The first relation token of the three ("  x  " with x not equal, less or equal, greater
// or equal in the Symbol font) becomes a run in the Symbol font, so that the writer shows
// the sign; the others stay plain.
CStr WithRelationRun(const CStr& text) {
  static const char kSigns[] = {'\xB9', '\xA3', '\xB3'};
  for (char sign : kSigns) {
    const char token[] = {' ', ' ', sign, ' ', ' ', '\0'};
    const char* found = std::strstr(text.c_str(), token);
    if (found == nullptr) continue;
    const int32_t at = static_cast<int32_t>(found - text.c_str());
    return text.Left(at) + RichTextRun(token, sign == '\xA3' ? 10 : 9, 0, "Symbol") + text.Mid(at + 5);
  }
  return text;
}

}  // namespace

Report::Header::Header(double date, const CStr& user, Test* test, Parameters* parameters) : date(date), user(user) {
  if (test != nullptr) this->test = test->GetName();
  Dataset* data = parameters != nullptr ? parameters->GetDataset() : nullptr;
  if (data != nullptr && (data->GetNameFlags() & Dataset::NameNumbered) == 0) dataset = data->GetName();
  if (parameters != nullptr) variables = WithRelationRun(parameters->description);
  module = CStr::Load(kIdsCreatedWith) + " " + CStr::Load(kIdsProductName);
  Test::Info* info = test != nullptr ? test->GetInfo() : nullptr;
  if (info != nullptr && info->GetModule() != nullptr) {
    module += " + " + info->GetModule()->GetName() + " " + info->GetModule()->VersionText();
  }
}

Report::Header& Report::Header::operator=(const Header& other) {
  date = other.date;
  test = other.test;
  user = other.user;
  variables = other.variables;
  dataset = other.dataset;
  module = other.module;
  return *this;
}

const Results::Field* const* Report::Header::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, Results::GetFields(), [this] {
    static Field testField(Field::String(2001, this, test, kRequestAll, 0));
    static Field datasetField(Field::String(2005, this, dataset, kRequestAll, 0));
    static Field variablesField(Field::String(2006, this, variables, kRequestAll, 0));
    static Field userField(Field::String(2003, this, user, kRequestAll, 0));
    static Field dateField(Field::Double(2002, this, date, kRequestAll, 0));
    static Field moduleField(Field::String(2004, this, module, kRequestAll, 0));
  });
}

const Results::Field& ReportHeaderField() {
  static Results::Field field(Results::Field::Embedded(2000, theReportHeader, kRequestNone, 0));
  return field;
}
