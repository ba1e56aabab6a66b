// The exports: each forwards to a slot of the application object, most of them inside
// the export frame.
#include "app/exports.h"

#include "foundation/stdexception.h"
#include "app/export_frame.h"
#include "app/xll_application.h"

namespace {

XlOper MissingValue() {
  XlOper value;
  value.xltype = xltypeMissing;
  return value;
}

// Excel's argument as the add-in's value type (an XlOper is exactly one XLOPER).
const XlOper& AsOper(const XLOPER& value) { return *static_cast<const XlOper*>(&value); }

// The value's text: a string as it is, anything else coerced (which may fail).
CStr TextOf(const XLOPER* value) {
  if (!value) return CStr();
  const XlOper& oper = AsOper(*value);
  if (oper.IsString()) return oper.GetString();
  return XlOper(oper, xltypeStr).GetString();
}

}  // namespace

XlOper theRegisterResult = MissingValue();
XlOper theCommandResult;
int32_t theCommandId = 0;
uint8_t theOleConfirmed = 0;

int xlAutoOpen() {
  RunInExportFrame([] { theXll->OnAutoOpen(); });
  return 1;
}

int xlAutoClose() {
  RunInExportFrame([] { theXll->OnAutoClose(); });
  return 1;
}

LPXLOPER xlAutoRegister(LPXLOPER procedure) {
  ExportOutcome outcome = RunInExportFrame([procedure] {
    CStr name = TextOf(procedure);
    theRegisterResult = theXll->OnAutoRegister(name);
  });
  if (!outcome.ran) theRegisterResult.SetError(outcome.failureError);
  return &theRegisterResult;
}

int xlAutoAdd() {
  RunInExportFrame([] { theXll->OnAutoAdd(); });
  return 1;
}

int xlAutoRemove() {
  RunInExportFrame([] { theXll->OnAutoRemove(); });
  return 1;
}

LPXLOPER xlAddInManagerInfo(LPXLOPER action) {
  ExportOutcome outcome = RunInExportFrame([action] {
    XlOper number = action ? XlOper(AsOper(*action), xltypeNum) : XlOper::FromError(xlerrValue);
    if (number.EqualsNumber(1))
      theCommandResult.SetString(theXll->GetName());
    else
      theCommandResult.SetError(xlerrValue);
  });
  if (outcome.ran) return &theCommandResult;
  theRegisterResult.SetError(outcome.failureError);
  return &theRegisterResult;
}

void xlAutoFree(LPXLOPER value) {
  if (value) XlOper::Free(*value);
}

LPXLOPER xlPreExecuteCommand(int32_t commandId) {
  theCommandId = commandId;
  // Excel calls this outside any export frame; a failure still must not leave it.
  try {
    theCommandResult.SetError(xlerrNA);
    if (theXll) theCommandResult.SetNumber(theXll->GetRegisterId("xlExecuteCommand"));
  } catch (CException* e) {
    theCommandResult.SetError(ExcelErrorOf(e));
    e->Delete();
  } catch (...) {
    theCommandResult.SetError(xlerrNA);
  }
  return &theCommandResult;
}

short xlExecuteCommand() {
  bool result = false;
  RunInExportFrame([&result] { result = theXll->OnCommand(theCommandId); });
  return result ? 1 : 0;
}

short xlOnSheetActivated() {
  RunInExportFrame([] { theXll->OnSheetActivated(); });
  return 1;
}

short xlOnSheetDeactivated() {
  RunInExportFrame([] { theXll->OnSheetDeactivated(); });
  return 1;
}

short xlOnWindow() {
  RunInExportFrame([] {});
  return 1;
}

short xlOnTCard(int32_t code) {
  RunInExportFrame([code] { theXll->OnTCard(code); });
  return 1;
}

short xlInitialiseOLE() {
  theOleConfirmed = 1;
  return 1;
}
