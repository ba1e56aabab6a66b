// The application's automation link to Excel's Application object, and Excel's main
// window.
#include <cstring>

#include "app/exports.h"
#include "app/xll_application.h"
#include "foundation/stdexception.h"
#include "xll/xlcall_layer.h"
#include "xll/xlstatus.h"

namespace {

// Excel 7 enters its Application object in the running-object table when its main
// window gets this message.
constexpr UINT kExcel7StartAutomation = WM_USER + 18;
constexpr int32_t kNewModuleSheet = 6;

struct MainWindowSearch {
  uint16_t low = 0;
  HWND found = nullptr;
};

BOOL CALLBACK MatchMainWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<MainWindowSearch*>(data);
  char name[16] = {};
  GetClassNameA(window, name, static_cast<int>(sizeof name));
  if (std::strcmp(name, "XLMAIN") != 0) return TRUE;
  if (static_cast<uint16_t>(reinterpret_cast<uintptr_t>(window) & 0xFFFF) != search->low) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

void XLL::StartOle() {
  HRESULT started = OleInitialize(nullptr);
  if (FAILED(started)) ThrowOleException(started);

  const bool excel7 = GetExcelVersion() == 7;
  if (excel7) {
    if (HWND excel = GetExcelHwnd()) ::SendMessageA(excel, kExcel7StartAutomation, 0, 0);
  } else {
    // A module sheet made and closed again without saving starts Visual Basic.
    XlStatusScope quiet(0, false, false);
    XlCall(xlcNew, XlOper::FromNumber(kNewModuleSheet));
    XlCall(xlcClose, XlOper::False);
  }
  m_automation.Attach(GetActiveExcel(excel7 ? theExcel7ApplicationId : theExcel8ApplicationId), true);

  // Only this library's xlInitialiseOLE sets the flag: the object then belongs to the
  // Excel that loaded the add-in, not to another Excel running beside it.
  theOleConfirmed = 0;
  CStr confirm = CStr::Load(IDS_FN_INITIALISE_OLE) + "()";
  VARIANT answer = m_automation.CallVariant(kDispExecuteExcel4Macro, {confirm.c_str()});
  XlVariantClear(&answer);
  if (!theOleConfirmed) {
    m_automation.Release();
    CStdException::ThrowId(IDS_OLE_INIT_FAILED);
  }
}

void XLL::ExecuteExcel4Macro(const char* macroText, VARIANT* result) {
  if (m_automation.IsEmpty()) XlException::ThrowId(IDS_EXCEL_FAILED, xlerrNA);
  VARIANT answer = m_automation.CallVariant(kDispExecuteExcel4Macro, {macroText});
  if (result) {
    XlVariantMove(result, &answer);
  } else {
    XlVariantClear(&answer);
  }
}

void XLL::SetCommandBarEnabled(const char* name, bool on) {
  if (m_automation.IsEmpty()) XlException::ThrowId(IDS_EXCEL_FAILED, xlerrNA);
  XlDispatch bar = m_automation.GetDispatchProperty(kDispCommandBars).GetDispatchItem(DISPID_VALUE, {name});
  if (!bar.IsEmpty()) bar.SetBoolProperty(kDispCommandBarEnabled, on);
}

void XLL::UnMergeActiveCell() {
  if (m_automation.IsEmpty()) XlException::ThrowId(IDS_EXCEL_FAILED, xlerrNA);
  m_automation.GetDispatchProperty(kDispActiveCell).CallVoid(kDispUnMerge);
}

HWND XLL::GetExcelHwnd() {
  if (m_excelHwnd) return m_excelHwnd;
  // Excel answers a 16-bit integer; a number is taken as well.
  XlOper low = XlCallOper(xlGetHwnd);
  MainWindowSearch search;
  if (low.GetType() == xltypeInt) {
    search.low = static_cast<uint16_t>(low.val.w);
  } else if (low.IsNumber()) {
    search.low = static_cast<uint16_t>(XlTruncateToInt32(low.val.num) & 0xFFFF);
  } else {
    return nullptr;
  }
  EnumWindows(MatchMainWindow, reinterpret_cast<LPARAM>(&search));
  m_excelHwnd = search.found;
  return m_excelHwnd;
}
