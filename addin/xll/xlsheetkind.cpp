/*
 * Classifies a sheet through Excel: id 0 or a document type other than 1 gives other; otherwise an
 * existing value twin of its 'T' name gives report, else worksheet; framework exceptions give
 * other.
 */
#include "xll/xlsheetkind.h"

#include "foundation/stdexception.h"
#include "xll/xlname.h"
#include "xll/xlsheet.h"

int32_t GetSheetKind(const XlSheet* sheet) {
  try {
    const XlSheet target = sheet != nullptr ? *sheet : XlSheet();
    if (target.GetId() == 0 || target.GetType() != 1) return kSheetOther;
    XlName testRecord;
    XlName(target, 'T', 0).GetValueTwin(testRecord);
    return testRecord.Exists() ? kSheetReport : kSheetWorksheet;
  } catch (CException* e) {
    e->Delete();
    return kSheetOther;
  }
}
