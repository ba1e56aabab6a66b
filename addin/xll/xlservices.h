// What the Excel layer asks of the application object: Excel's version and main window,
// and the two things it does through the automation link to Excel's Application object.
//
// The application object installs itself here (SetXlServices) when it is constructed and
// removes itself when it goes. Until then the layer takes Excel's version from
// theLastRow (7 below Excel 8's last row, else 8) and knows no main window and no
// automation link.
#pragma once

#include <cstdint>

#include "oleauto.h"
#include "windows.h"

class XlServices {
 public:
  virtual ~XlServices() = default;
  // Excel's major version (7, 8, ...).
  virtual int32_t GetExcelVersion() = 0;
  // Excel's main window; null when it is not known.
  virtual HWND GetExcelHwnd() = 0;
  // Whether the automation link exists.
  virtual bool HasAutomationLink() = 0;
  // Through the link: when the command bar of that name exists in the Application's
  // CommandBars collection, sets its property 0x60040005 to on. Failures throw a
  // framework exception.
  virtual void SetCommandBarEnabled(const char* name, bool on) = 0;
  // Through the link: the Application's ActiveCell (305) and its UnMerge (1384).
  // Failures throw a framework exception.
  virtual void UnMergeActiveCell() = 0;
  // Through the link: the Application's ExecuteExcel4Macro (350) with the macro text;
  // the answer goes into *result when one is given. Failures throw a framework
  // exception.
  virtual void ExecuteExcel4Macro(const char* macroText, VARIANT* result) = 0;
};

// The installed services, or null.
XlServices* GetXlServices();
// Installs services (null removes them); answers the previous ones.
XlServices* SetXlServices(XlServices* services);

// Excel's major version through the services, else from theLastRow.
int32_t XlExcelVersion();
