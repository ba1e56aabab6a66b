// Shared fixture of the Excel-layer tests: a simulated Excel of a chosen version with a
// workbook open, an add-in call under way, and helpers to read the recorded calls.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "simexcel/host.h"
#include "xll/xloper.h"
#include "xll/xlsheet.h"

namespace layer_test {

class ExcelTest : public testing::Test {
 protected:
  // Excel 8 with the workbook "Book1.xls" of the sheets "Data" and "Other"; "Data" is
  // active.
  void SetUp() override { Start(8); }
  void TearDown() override;

  // Starts (or restarts) Excel of a version; sets theLastRow as the export frame does.
  void Start(int version);

  simexcel::Host& host() { return *m_host; }
  simexcel::Model& model() { return m_host->model(); }
  simexcel::Sheet& data() { return *m_data; }
  simexcel::Sheet& other() { return *m_other; }
  // The add-in's handles of the two sheets.
  XlSheet Data() const { return XlSheet(m_data->id()); }
  XlSheet Other() const { return XlSheet(m_other->id()); }

  // The calls recorded since the last ClearLog, as "NAME(args) -> answer" texts.
  std::vector<std::string> Calls() const { return m_host->LogTexts(); }
  // Only the names of the calls.
  std::vector<std::string> CallNames() const;
  // The calls of one function name.
  std::vector<std::string> CallsOf(const std::string& name) const;
  void ClearLog() { m_host->ClearLog(); }

  // A template of system/template opened as the report command opens it (an unsaved
  // copy); its first sheet.
  static XlSheet OpenTemplate(const char* idText);
  // The value of a cell at a 0-based row and column, and its text ("" for no text).
  static XlOper CellValue(const XlSheet& sheet, int32_t row, int32_t column);
  static std::string CellText(const XlSheet& sheet, int32_t row, int32_t column);

 private:
  std::unique_ptr<simexcel::Host> m_host;
  std::unique_ptr<simexcel::Host::AddinCall> m_call;
  simexcel::Sheet* m_data = nullptr;
  simexcel::Sheet* m_other = nullptr;
};

// The diagnostic log's lines so far, unmasked, each ending CR LF. Every test binary
// that links this support writes its log into a temporary folder of its own.
std::string ReadLog();

// Runs f and answers the text of the XlException it threw ("" and a failure when it
// threw nothing or something else).
template <typename F>
std::string XlExceptionText(F f);

// Runs f and answers whether it threw the framework's memory exception.
template <typename F>
bool ThrowsMemoryException(F f) {
  try {
    f();
  } catch (CMemoryException* e) {
    e->Delete();
    return e == &theMemoryException;
  }
  return false;
}

}  // namespace layer_test

#include "foundation/stdexception.h"

template <typename F>
std::string layer_test::XlExceptionText(F f) {
  try {
    f();
  } catch (XlException* e) {
    std::string text = e->GetMessage().c_str();
    e->Delete();
    return text;
  } catch (CException* e) {
    e->Delete();
    ADD_FAILURE() << "another framework exception";
    return "";
  }
  ADD_FAILURE() << "nothing thrown";
  return "";
}
