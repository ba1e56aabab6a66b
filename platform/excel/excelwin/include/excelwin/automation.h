// Excel's Application object, as automation clients see it, and its entry in the
// running-object table.
//
// Excel enters the object in the table when Visual Basic starts: under Excel 8 the
// first time a module sheet is made (NEW(6)), under Excel 7 when its main window gets
// message WM_USER + 18 (0x412). It leaves the table when Excel quits (the
// ExcelAutomation object goes). The members the add-in uses:
//
//   Application  350 ExecuteExcel4Macro(text)  runs the macro text as a menu command
//                                              does, inside an add-in call, and answers
//                                              its result (DISP_E_EXCEPTION when it
//                                              cannot run, an unknown name included)
//                572 Workbooks                 the Workbooks collection
//                1439 CommandBars              the CommandBars collection (Excel 8)
//                305 ActiveCell                a Range: the active cell
//   Workbooks    682 Open(path)                opens the file as File Open does; a
//                                              Workbook
//   CommandBars  0 Item(name)                  one of Excel 8's built-in bars
//                                              ("Worksheet Menu Bar", "Chart Menu
//                                              Bar", "Standard", "Formatting",
//                                              "Chart"); DISP_E_EXCEPTION for others
//   CommandBar   0x60040005 Enabled            Boolean property
//   Range        1384 UnMerge                  unmerges the merged area of the cell
//                                              (Excel 8)
//
// Every Invoke goes into the host's call log with the member's name
// ("Application.ExecuteExcel4Macro", "CommandBar.Enabled", ...), and so does Excel 7's
// message ("XLMAIN.Message(1042)"). Other members answer
// DISP_E_MEMBERNOTFOUND; names and type information are not offered. After Excel quit,
// objects still held answer CO_E_OBJNOTCONNECTED.
#pragma once

#include <memory>
#include <string_view>

#include "ole2.h"
#include "windows.h"

namespace simexcel {
class Host;
}

namespace simexcel::excelwin {

// The message Excel 7's main window takes as the request to start automation.
constexpr UINT kStartAutomationMessage = WM_USER + 18;

// The Excel side of automation for one running Excel.
class ExcelAutomation {
 public:
  // mainWindow: Excel's main window (may be null: then only NEW(6) enters the object).
  ExcelAutomation(Host& host, HWND mainWindow);
  // Excel quits: the object leaves the running-object table.
  ~ExcelAutomation();
  ExcelAutomation(const ExcelAutomation&) = delete;
  ExcelAutomation& operator=(const ExcelAutomation&) = delete;

  // Enters the Application object in the running-object table under the class id of
  // the host's version (once; later calls answer S_OK). Answers the table's result:
  // MK_S_MONIKERALREADYREGISTERED when another object of that class stands there
  // first, which clients then keep getting.
  HRESULT Enter();
  bool IsEntered() const { return cookie_ != 0; }

  // The Application object (no new reference) and its reference count: the running
  // Excel's own reference, the table's while entered, and the clients'.
  IDispatch* Application() const;
  ULONG ApplicationReferences() const;

  // Whether a built-in command bar is enabled (true for a name that is none).
  bool IsCommandBarEnabled(std::string_view name) const;

  struct State;

 private:
  static LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  Host& host_;
  HWND window_;
  WNDPROC previousProc_ = nullptr;
  std::shared_ptr<State> state_;
  IDispatch* application_;
  DWORD cookie_ = 0;
};

}  // namespace simexcel::excelwin
