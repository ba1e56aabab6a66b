#include "xll/xlsheetkind.h"

#include "foundation/stdexception.h"
#include "xll/xlname.h"
#include "xll/xlsheet.h"

int32_t GetSheetKind(const XlSheet* sheet) {
  try {
    const XlSheet target = sheet != nullptr ? *sheet : XlSheet();
    if (target.GetId() == 0 || target.GetType() != 1) return kSheetOther;
    return XlName(target, CStr("__sm_TV_0")).Exists() ? kSheetReport : kSheetWorksheet;
  } catch (CException* e) {
    e->Delete();
    return kSheetOther;
  }
}
