#include "support_layer.h"

#include "xll/xlref.h"
#include "xll/xlstatus.h"

namespace layer_test {

void ExcelTest::Start(int version) {
  m_call.reset();
  m_host.reset();
  m_host = std::make_unique<simexcel::Host>(version);
  theLastRow = version < 8 ? kLastRowExcel7 : kLastRowExcel8;
  simexcel::Workbook* book = model().NewWorkbook(simexcel::kWorksheet, 2, "Book1.xls");
  m_data = book->SheetAt(0);
  m_other = book->SheetAt(1);
  m_data->SetName("Data");
  m_other->SetName("Other");
  m_call = std::make_unique<simexcel::Host::AddinCall>(*m_host);
  m_host->ClearLog();
}

void ExcelTest::TearDown() {
  XlStatusScope::current = nullptr;
  m_call.reset();
  m_host.reset();
  theLastRow = 0;
}

std::vector<std::string> ExcelTest::CallNames() const {
  std::vector<std::string> names;
  for (const simexcel::CallRecord& r : m_host->Log()) names.push_back(r.name);
  return names;
}

std::vector<std::string> ExcelTest::CallsOf(const std::string& name) const {
  std::vector<std::string> calls;
  for (const simexcel::CallRecord& r : m_host->Log())
    if (r.name == name) calls.push_back(r.Text());
  return calls;
}

}  // namespace layer_test
