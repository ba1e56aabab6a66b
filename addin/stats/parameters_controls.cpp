// The controls of parameter entries: framework windows that the dialog makes. Kept apart
// from the exchanges because the window headers rename Windows' A/W functions by macro.
#include "framework/wnd.h"
#include "stats/parameters.h"

Parameters::Entry::~Entry() {
  for (CWnd** control : {&field, &label, &extraLabel}) {
    if (*control != nullptr) {
      (*control)->DestroyWindow();
      delete *control;
      *control = nullptr;
    }
  }
}

void Parameters::Entry::DestroyControls() {
  for (CWnd** control : {&field, &label, &extraLabel}) {
    if (*control != nullptr) {
      (*control)->DestroyWindow();
      delete *control;
      *control = nullptr;
    }
  }
  changed = true;
}

void Parameters::Entry::ShowControls(bool show) {
  for (CWnd* control : {field, label, extraLabel}) {
    if (control != nullptr && control->m_hWnd != nullptr) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

ParameterControl* Parameters::Entry::GetControl() const { return dynamic_cast<ParameterControl*>(field); }
