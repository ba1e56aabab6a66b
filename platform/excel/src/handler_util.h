// Reading the arguments of macro functions the way Excel reads them, and finding the
// sheets and cells a reference argument names.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "simexcel/host.h"

namespace simexcel {

// A number from a number, integer, bool or numeric text; references are read through
// their top-left cell.
bool ArgNumber(Host& host, const Value& v, double& out);
bool ArgInt(Host& host, const Value& v, int& out);
// A logical value from a bool, a number (not 0 = TRUE) or the text TRUE/FALSE.
bool ArgBool(Host& host, const Value& v, bool& out);
// A text from a text, a number (General form) or a bool.
bool ArgText(Host& host, const Value& v, std::string& out);
// A list of texts from a text or an array of texts.
bool ArgTexts(Host& host, const Value& v, std::vector<std::string>& out);

// The sheet a reference lies on: a reference's own sheet, the active sheet for a
// reference on the current sheet (SRef). Null for anything else or an unknown id.
Sheet* RefSheet(Host& host, const Value& ref);
// A reference argument as a sheet and its areas (texts are not accepted). False
// when it is no reference, names no open sheet or has no areas. ArgRefSheet checks
// the same and gives the sheet alone (the areas are v.areas()).
bool ArgRef(Host& host, const Value& v, Sheet*& sheet, std::vector<Area>& areas);
bool ArgRefSheet(Host& host, const Value& v, Sheet*& sheet);

// The selected cells of the active sheet, or false when no cells are selected.
bool SelectedCells(Host& host, Sheet*& sheet, std::vector<Area>& areas);
// Calls fn for every cell of the areas (Sheet::ForEachCellIn); false (and nothing called)
// when the areas hold more cells than the host formats at once.
bool ForEachCell(Sheet& sheet, const std::vector<Area>& areas, const std::function<void(Cell&)>& fn);

// The value of a number as the General format shows it.
std::string GeneralText(double v);

}  // namespace simexcel
