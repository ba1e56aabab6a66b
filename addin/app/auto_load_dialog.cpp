// The auto-load dialog.
#include "app/auto_load_dialog.h"

#include "app/xll_application.h"

DialogAutoLoad::DialogAutoLoad(CWnd* parent) : Dialog(kTemplateId, parent) {
  // Starts from the current state in Excel's list, which IsAutoLoad also tidies; with no
  // application object the box starts unchecked.
  m_checked = theXll && theXll->IsAutoLoad() ? 1 : 0;
}

void DialogAutoLoad::DoDataExchange(CDataExchange* dx) { DDX_Check(dx, kCheckBoxId, m_checked); }

void DialogAutoLoad::OnOK() {
  Dialog::OnOK();
  if (theXll) theXll->SetAutoLoad(m_checked != 0);
}
