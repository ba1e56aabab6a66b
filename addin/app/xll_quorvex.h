// The statistics add-in's application object: the one XLL of the library. It is
// constructed when the library is loaded and installs itself as theXll.
//
// Its start-up, shut-down, command dispatch, tutorial steps and sheet events fill the
// XLL slots as they land; until then the base's behaviour holds: opening registers the
// command functions, closing deletes their names, commands do nothing.
#pragma once

#include "app/xll_application.h"

class XllQuorvex : public XLL {
 public:
  // The name is string 1, "Quorvex"; there is no derived registration table.
  XllQuorvex();
};

extern XllQuorvex theQuorvexApp;
