// The application object's services to the Excel layer.
#include "xll/xlservices.h"

#include "xll/xlref.h"

namespace {
XlServices* g_services = nullptr;
}

XlServices* GetXlServices() { return g_services; }

XlServices* SetXlServices(XlServices* services) {
  XlServices* previous = g_services;
  g_services = services;
  return previous;
}

int32_t XlExcelVersion() {
  if (g_services) return g_services->GetExcelVersion();
  // With no services installed, theLastRow equal to Excel 7's last row gives 7; any other value
  // gives 8.
  return theLastRow == kLastRowExcel7 ? 7 : 8;
}
