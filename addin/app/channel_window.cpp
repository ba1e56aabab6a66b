// The channel window.
#include "app/channel_window.h"

#include "app/exports.h"
#include "app/tutorial.h"
#include "app/xll_application.h"
#include "foundation/cstr.h"
#include "ui/ui_dialog.h"

namespace {

constexpr DWORD kChannelStyle = 0x00CF0000;  // WS_OVERLAPPEDWINDOW, not visible
constexpr WPARAM kAutoLoadQuery = 0xFFFF;

}  // namespace

WndXllChannel theChannelWindow;

HWND GetOpenAddinDialog() { return theCurrentDialog; }

BEGIN_MESSAGE_MAP(WndXllChannel, CWnd)
ON_MESSAGE(WM_TCARD, OnTCard)
ON_MESSAGE(WM_USER, OnUser)
END_MESSAGE_MAP()

bool WndXllChannel::Create() {
  if (Exists()) return true;
  CStr title = (theXll ? theXll->GetName() : CStr::Load(1)) + "Channel";
  return CreateEx(0, AfxRegisterWndClass(0), title, kChannelStyle, 0, 0, 0, 0, ::GetDesktopWindow(), nullptr) !=
         FALSE;
}

LRESULT WndXllChannel::OnTCard(WPARAM wParam, LPARAM) {
  const int32_t code = static_cast<int32_t>(wParam);
  HWND dialog = GetOpenAddinDialog();
  if (dialog && code >= static_cast<int32_t>(kFirstExampleCode)) {
    // The step opens an example workbook: the add-in's open dialog goes as if cancelled,
    // and the step runs at once, in the export frame.
    ::SendMessageA(dialog, WM_CLOSE, 0, 0);
    xlOnTCard(code);
    return 0;
  }
  if (!theXll || !theXll->HasAutomationLink()) return 0;
  // Excel runs the registered macro, which calls xlOnTCard as a proper macro call. A
  // failure reaches the framework's handling of window-procedure exceptions.
  CStr macro = CStr::Format("%s(%d)", CStr::Load(IDS_FN_TCARD).c_str(), code);
  VARIANT answer;
  VariantInit(&answer);
  theXll->ExecuteExcel4Macro(macro, &answer);
  VariantClear(&answer);
  return 0;
}

LRESULT WndXllChannel::OnUser(WPARAM wParam, LPARAM) {
  if (!theXll) return 0;
  if (wParam == kAutoLoadQuery) return theXll->IsAutoLoad() ? 1 : 0;
  theXll->SetAutoLoad(wParam != 0);
  return static_cast<LRESULT>(wParam);
}
