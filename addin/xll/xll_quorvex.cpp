// The statistics add-in's application object.
#include "xll/xll_quorvex.h"

#include "foundation/stdexception.h"
#include "windows.h"

namespace {

constexpr uint32_t IDS_APP_NAME = 1;

// The user sees the add-in's messages in Windows' message box, with the help id that
// the message carries.
int32_t ShowWindowsMessageBox(const char* text, const char* caption, uint32_t style, uint32_t helpId) {
  MSGBOXPARAMSA params = {};
  params.cbSize = sizeof params;
  params.lpszText = text;
  params.lpszCaption = caption;
  params.dwStyle = style;
  params.dwContextHelpId = helpId;
  return MessageBoxIndirectA(&params);
}

MessageBoxFunction g_previousMessageBox = nullptr;

}  // namespace

XllQuorvex::XllQuorvex() : XLL(IDS_APP_NAME, nullptr) {
  g_previousMessageBox = SetMessageBoxFunction(ShowWindowsMessageBox);
}

XllQuorvex::~XllQuorvex() { SetMessageBoxFunction(g_previousMessageBox); }

XllQuorvex theQuorvexApp;
