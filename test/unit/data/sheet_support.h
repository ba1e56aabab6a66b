// Shared fixture of the dataset-reading tests: the Excel-layer fixture with cells filled
// from short texts, datasets found around a selection, and their columns read back as
// texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/categories.h"
#include "data/datacache.h"
#include "data/dataset_excel.h"
#include "support_layer.h"

namespace sheet_test {

class DatasetTest : public layer_test::ExcelTest {
 protected:
  void TearDown() override;

  // A value from a short text: "" empty, a number, TRUE/FALSE, an error ("#DIV/0!"), a
  // text in quotes ("'12'" is the text 12), else the text.
  static simexcel::Value ValueOf(const std::string& text);
  // Rows of values from an A1 corner on the sheet "Data".
  void Fill(const char* corner, const std::vector<std::vector<std::string>>& rows);
  // A reference to an A1 area of "Data", and the area in the simulated Excel's terms.
  XlRef Range(const char* a1);
  static simexcel::Area AreaOf(const char* a1);

  // FindDataset around the A1 area, everything detected; null when none. Message texts
  // of a refusal go to *message.
  CRefPtr<DatasetSourceExcel> Find(const char* a1, std::string* message = nullptr);

  // Each source as "name:kind:type" with type n(ominal), o(rdinal), c(ontinuous), s(tring),
  // l(ong).
  static std::vector<std::string> Sources(const DatasetSourceExcel& source);
  // A source's column as texts: numbers with %g, "." for missing, category labels,
  // strings in quotes.
  static std::vector<std::string> Column(VariableSourceExcel* source);
  // The categories of a source in display order after the missing one: "label" or
  // "label=value".
  static std::vector<std::string> CategoryTexts(VariableSource* source);
  // The names on the sheet "Data" that start with a prefix ("__sm_V").
  std::vector<std::string> NamesStarting(const std::string& prefix);
};

}  // namespace sheet_test
