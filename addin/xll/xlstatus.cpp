// The status scope, the ESC poll and the sheet hooks.
#include "xll/xlstatus.h"

#include "foundation/cstr.h"
#include "foundation/logfile.h"
#include "framework/exception.h"
#include "windows.h"
#include "xll/xlcall_layer.h"
#include "xll/xlservices.h"

// Each constructor links the previous value in as its enclosing scope, and Apply then points this
// at the new scope.
XlStatusScope* XlStatusScope::current = nullptr;
CancelKeyException theCancelKeyException;

namespace {

// Excel's own main-window procedure while the add-in's replaces it (Excel 7), and the
// window it was taken from.
WNDPROC theSavedExcelWndProc = nullptr;
HWND theSubclassedExcelWindow = nullptr;

// Keeps Excel 7 from painting its frame while screen updating is off.
LRESULT CALLBACK QuietFrameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Frame paints are swallowed; every other message goes to Excel's own procedure.
  if (message == WM_NCPAINT) return 0;
  return CallWindowProc(theSavedExcelWndProc, hwnd, message, wParam, lParam);
}

void SwitchExcel7Frame(bool on) {
  if (!on) {
    // Already subclassed: a second SetWindowLongPtr would save QuietFrameWndProc itself as Excel's
    // procedure, and CallWindowProc would then call itself.
    if (theSavedExcelWndProc) return;
    XlServices* services = GetXlServices();
    HWND excel = services ? services->GetExcelHwnd() : nullptr;
    if (!excel) return;
    theSavedExcelWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(excel, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(QuietFrameWndProc)));
    theSubclassedExcelWindow = excel;
  } else if (theSavedExcelWndProc) {
    SetWindowLongPtr(theSubclassedExcelWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(theSavedExcelWndProc));
    theSavedExcelWndProc = nullptr;
    // The frame painted nothing while the subclass was in place, so the menu bar is redrawn once
    // Excel's procedure is back.
    DrawMenuBar(theSubclassedExcelWindow);
    theSubclassedExcelWindow = nullptr;
  }
}

}  // namespace

XlStatusScope::XlStatusScope(uint32_t messageId, bool escAllowed, bool screenUpdating)
    : m_message(messageId),
      m_screenUpdating(screenUpdating ? 1 : 0),
      m_escAllowed(escAllowed ? 1 : 0),
      m_enclosing(current) {
  Apply();
}

XlStatusScope::XlStatusScope(bool screenUpdating)
    : m_message(current ? current->m_message : 0),
      m_screenUpdating(screenUpdating ? 1 : 0),
      m_escAllowed(current ? current->m_escAllowed : 0),
      m_enclosing(current) {
  Apply();
}

XlStatusScope::~XlStatusScope() {
  // Reapplying the enclosing scope also makes it current again through Apply; the outermost scope
  // only clears current.
  if (m_enclosing)
    m_enclosing->Apply();
  else
    current = nullptr;
}

void XlStatusScope::Apply() noexcept {
  // Each setting on its own: one that Excel refuses does not keep the others back.
  XlIgnoreFailure([this] { XlCall(xlfCancelKey, XlOper::FromNumber(m_escAllowed)); });
  XlIgnoreFailure([this] { SetScreenUpdating(m_screenUpdating != 0); });
  XlIgnoreFailure([this] { SetMessage(m_message); });
  // current moves to this scope even when Excel refused some of the settings.
  current = this;
}

void XlStatusScope::SetScreenUpdating(bool on) {
  m_screenUpdating = on ? 1 : 0;
  // The field is updated even when Excel already matches; in that case ECHO and the toolbar or
  // frame switch are skipped.
  if (XlCallBool(xlfGetWorkspace, XlOper::FromNumber(40)) == on) return;
  XlCall(xlcEcho, XlOper::FromNumber(on ? 1 : 0));
  // Excel 8 switches the chart command bar through the automation link and only logs a failure.
  // Every other version swaps the frame procedure.
  if (XlExcelVersion() == 8) {
    XlServices* services = GetXlServices();
    if (!services || !services->HasAutomationLink()) return;
    try {
      services->SetCommandBarEnabled("Chart", on);
    } catch (CException* e) {
      e->Delete();
      theLog.Write("XSCHART: toolbar switch failed");
    }
  } else {
    SwitchExcel7Frame(on);
  }
}

void XlStatusScope::SetMessage(uint32_t messageId) {
  m_message = messageId;
  if (messageId == 0) {
    XlCall(xlcMessage, XlOper::False);
    return;
  }
  CStr text = CStr::Load(messageId);
  // The ESC hint is appended only when the scope allows ESC.
  if (m_escAllowed) text += CStr::Load(IDS_ESC_TO_CANCEL);
  XlCall(xlcMessage, XlOper::True, XlOper(text));
}

void XlCheckCancelKey() {
  if (!XlStatusScope::current || !XlStatusScope::current->IsEscAllowed()) return;
  // xlAbort without arguments only polls; xlAbort(FALSE) then clears the break, so the next poll
  // does not report the same key press.
  if (!XlCallBool(xlAbort)) return;
  XlCall(xlAbort, XlOper::False);
  throw &theCancelKeyException;
}

void XlSetSheetHooks(int32_t& state, bool on) {
  // state 0 counts as off and any other value as on; a matching state means no Excel call.
  if ((state != 0) == on) return;
  CStr deactivated = on ? CStr::Load(IDS_ONSHEET_DEACTIVATED) : CStr();
  CStr activated = on ? CStr::Load(IDS_ONSHEET_ACTIVATED) : CStr();
  // Switching off passes empty macro names. FALSE registers the deactivation macro and TRUE the
  // activation macro. state changes only after both calls return.
  XlCall(xlcOnSheet, nullptr, XlOper(deactivated), XlOper::False);
  XlCall(xlcOnSheet, nullptr, XlOper(activated), XlOper::True);
  state = on ? 1 : 0;
}
