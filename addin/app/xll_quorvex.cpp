// The statistics add-in's application object.
#include "app/xll_quorvex.h"

namespace {

constexpr uint32_t IDS_APP_NAME = 1;

}  // namespace

XllQuorvex::XllQuorvex() : XLL(IDS_APP_NAME, nullptr) {}

XllQuorvex theQuorvexApp;
