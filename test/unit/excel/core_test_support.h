// Helpers of the core's tests: a running host, C API calls with values, and short
// names for the values of a table.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "simexcel/host.h"
#include "xlcall.h"

namespace simexcel {
// Values print as their diagnostic text in test failures.
inline void PrintTo(const Value& v, std::ostream* os) { *os << v.DebugText(); }
}  // namespace simexcel

namespace simexcel::core_testing {

inline Value M() { return Value::Missing(); }
inline Value T(const std::string& s) { return Value::Text(s); }
inline Value N(double n) { return Value::Number(n); }
inline Value B(bool b) { return Value::Bool(b); }
inline Value E(int code) { return Value::Error(code); }
inline Value Col(const std::vector<Value>& values) { return Value::Array(int(values.size()), 1, values); }

// A fixture with a running Excel and one workbook "Book1" whose sheets are "Sheet1",
// "Sheet2" and "Sheet3". Every test ends with no answer memory outstanding.
class CoreTest : public ::testing::Test {
 protected:
  void Start(int version = 8) {
    host_.reset();
    host_ = std::make_unique<Host>(version);
    host_->SetLogging(true);  // the tests read the call log
    host_->model().NewWorkbook(kWorksheet, 3);
  }
  void SetUp() override { Start(); }
  void TearDown() override {
    EXPECT_EQ(host_->OutstandingBlocks(), 0u);
    EXPECT_EQ(host_->BadFrees(), 0u);
  }

  Host& host() { return *host_; }
  Model& model() { return host_->model(); }
  Sheet& sheet(int index = 0) { return *model().ActiveWorkbook()->SheetAt(index); }

  // A call that must succeed; answers its answer.
  Value Call(int function, const std::vector<Value>& args = {}) {
    Value answer;
    int rc = host_->CallValues(function, &answer, args);
    EXPECT_EQ(rc, xlretSuccess) << HandlerRegistry::NameOf(function);
    return answer;
  }
  int ReturnCode(int function, const std::vector<Value>& args = {}) {
    return host_->CallValues(function, nullptr, args);
  }

  // A reference to an A1 area of a sheet, e.g. Ref(sheet(), "A1:B3").
  Value Ref(const Sheet& s, const std::string& a1) {
    std::vector<Area> areas;
    size_t start = 0;
    while (start <= a1.size()) {
      size_t comma = a1.find(',', start);
      std::string part = a1.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      areas.push_back(ParseA1(part));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return Value::Reference(s.id(), areas);
  }
  static Area ParseA1(const std::string& text) {
    auto cell = [](const std::string& t, int32_t& row, int32_t& col) {
      size_t i = 0;
      col = 0;
      while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i])))
        col = col * 26 + (std::toupper(t[i++]) - 'A' + 1);
      row = std::stoi(t.substr(i)) - 1;
      --col;
    };
    Area a;
    size_t colon = text.find(':');
    cell(text.substr(0, colon), a.rowFirst, a.colFirst);
    if (colon == std::string::npos) {
      a.rowLast = a.rowFirst;
      a.colLast = a.colFirst;
    } else {
      cell(text.substr(colon + 1), a.rowLast, a.colLast);
    }
    return a;
  }
  // Fills cells from the top-left corner of an area with rows of values.
  void Fill(Sheet& s, const std::string& corner, const std::vector<std::vector<Value>>& rows) {
    Area a = ParseA1(corner);
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        s.SetValue(a.rowFirst + int32_t(r), a.colFirst + int32_t(c), rows[r][c]);
  }
  void Select(Sheet& s, const std::string& a1) { ASSERT_EQ(Call(xlcSelect, {Ref(s, a1)}), B(true)); }

  std::unique_ptr<Host> host_;
};

}  // namespace simexcel::core_testing
