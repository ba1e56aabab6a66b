// The kind of a sheet as the dispatcher and the sheet events see it.
#pragma once

#include <cstdint>

class XlSheet;

enum : int32_t { kSheetOther = 0, kSheetWorksheet = 1, kSheetReport = 2 };

// 0 when the sheet is no worksheet (a chart sheet, a module, no sheet, or any failure while
// testing), 1 a worksheet, 2 a report sheet: a worksheet whose sheet-level name
// "__sm_TV_0" (the report's test record) exists. Null asks about the active sheet.
int32_t GetSheetKind(const XlSheet* sheet = nullptr);
