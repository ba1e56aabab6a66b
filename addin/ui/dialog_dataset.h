// DialogDataset: how a worksheet range is read as a dataset (its name, layout, repeat
// measures, classifying factors, identifier labels) and whether it is formatted
// afterwards. On OK the range is read again with the chosen layout and the set-up is
// written into the workbook's hidden names.
#pragma once

#include <cstdint>

#include "data/dataset.h"
#include "foundation/cstr.h"
#include "ui/ui_dialog.h"
#include "ui/ui_field.h"

class DatasetSourceExcel;

class DialogDataset : public Dialog {
 public:
  static constexpr UINT kTemplateId = 164;
  enum : int { kLayoutList = 0, kLayoutIndependent = 1, kLayoutContingency = 2 };

  explicit DialogDataset(CWnd* parent = nullptr);

  // Shows the dialog for the dataset of a worksheet source. False on Cancel (nothing
  // changes); on OK the range is read again, renamed, recorded and, when asked,
  // formatted. The dataset read then is GetDataset's.
  bool Run(Dataset* dataset);
  Dataset* GetDataset() const { return m_dataset; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Takes the dialog's values from the dataset held.
  void Load();
  // Shows, hides and enables the controls for the layout and selects on the worksheet
  // the cells read as labels.
  void UpdateControls();
  // Finds the dataset again with everything detected.
  void OnReset();

  void OnFactorKillFocus() { UpdateControls(); }
  void OnVScroll(UINT code, UINT pos, CWnd* scrollBar);
  LRESULT OnPaintMessage(WPARAM, LPARAM);

 private:
  DatasetSourceExcel* Source() const;
  // Header rows and label columns as the layout reads them.
  int32_t HeaderRows() const;
  bool HasLabelColumn() const;
  void Apply();

  CRefPtr<Dataset> m_dataset;
  CStr m_name;
  CStr m_rangeText;
  int m_layout = kLayoutList;
  int m_factors = 1;
  int m_identifier = 0;
  int m_repeats = 0;
  int m_autoFormat = 1;
  ControlFieldString m_nameField;
  ControlFieldNumeric m_factorField;

  DECLARE_MESSAGE_MAP()
};

// String ids of this dialog's texts.
enum : uint32_t {
  IDS_FORMATTING_DATASET = 85,
};
