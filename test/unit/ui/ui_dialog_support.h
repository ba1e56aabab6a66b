// Shared fixture of the dialog tests: a workbook "Book1.xls" whose sheet "Data" holds
// small datasets typed from short texts, found as the add-in finds them.
#pragma once

#include <string>
#include <vector>

#include "data/dataset_excel.h"
#include "simexcel/model.h"
#include "ui_fixture.h"

namespace ui_test {

class DialogDataTest : public UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Restarts Excel of the version with a new, empty "Book1.xls".
  void RestartExcel(int version);

  // Rows from a corner (row, column from 0): numbers where the text is one, else texts;
  // "" leaves the cell empty. boldRows / italicRows format the first rows as headers.
  void Fill(int32_t row, int32_t col, const std::vector<std::vector<std::string>>& rows, int boldRows = 1,
            int italicRows = 0);
  // The dataset around the cell, everything detected.
  CRefPtr<DatasetSourceExcel> Find(int32_t row, int32_t col);
  // The names on "Data" that start with the prefix ("__sm_D").
  std::vector<std::string> NamesStarting(const std::string& prefix) const;
  // The selected areas on "Data" as "r1:c1-r2:c2" (from 0).
  std::vector<std::string> Selection() const;
  // The categories after the missing one, each as "label|value".
  static std::vector<std::string> CategoryTexts(Categories* categories);

  simexcel::Sheet* sheet = nullptr;
};

}  // namespace ui_test
