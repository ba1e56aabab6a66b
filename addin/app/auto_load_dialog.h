// The auto-load dialog (template 9000): start-up asks the user once whether Excel should
// start the add-in. The box starts with the current state; OK applies it, any other way
// out changes nothing in Excel's list.
#pragma once

#include "ui/ui_dialog.h"

class DialogAutoLoad : public Dialog {
 public:
  static constexpr UINT kTemplateId = 9000;
  static constexpr int kCheckBoxId = 9001;

  explicit DialogAutoLoad(CWnd* parent);

  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

 private:
  int m_checked = 0;
};
