// Moving cells: inserting and deleting cells with the references that follow them,
// and the offsets of relative references when formulas are copied.
#pragma once

#include <optional>
#include <string>

#include "simexcel/model.h"

namespace simexcel {

struct Shift {
  enum Kind { kInsertDown, kInsertRight, kDeleteUp, kDeleteLeft };
  Kind kind;
  Area band;  // the cells inserted, or deleted
};

// Where an area goes when cells shift: moved, grown or shrunk, or deleted (nullopt).
std::optional<Area> ShiftArea(const Area& a, const Shift& shift, int32_t lastRow);

// Inserts or deletes the band's cells on a sheet; every reference to the sheet in
// names and formulas of all open workbooks follows. False (and nothing changed) when
// cells with content would be pushed off the sheet.
bool ShiftCells(Sheet& sheet, const Shift& shift);

// After a sheet or a workbook got a new name, the sheet prefixes in the formulas of
// every open workbook (cells and names) that named it by its old name name it by the
// new one, as Excel keeps its formulas pointing at what they pointed at.
// A sheet that moved to another workbook is followed the same way: pass its old book's
// name as `oldBook`.
void FollowSheetRename(Model& model, const Sheet& sheet, const std::string& oldName, const std::string& oldBook = {});
void FollowWorkbookRename(Model& model, const Workbook& book, const std::string& oldName);

// A formula copied by (rows, cols): its relative references move with it; one that
// leaves the sheet becomes #REF!.
std::string OffsetFormula(const std::string& formula, int32_t rows, int32_t cols, int32_t lastRow);

// Links into other workbooks (formulas in cells and names). Excel writes a link into a
// closed workbook with the folder of its file in front of the book's name
// ('C:\Data\[Book.xls]Data'!Name), and without it while that workbook is open; a saved
// file keeps the folder, so that the link finds its workbook again after a restart.
// Folders are spelt as Host::PathForm gives them.
// Before `book` closes: links that name it get its folder (none for a book never saved).
void KeepLinkFolders(Model& model, const Workbook& book);
// After a workbook opened: links that name an open workbook lose their folder.
void DropLinkFolders(Model& model);
// A formula as a file keeps it: links that name an open workbook with a file carry its folder.
std::string FormulaWithLinkFolders(const Model& model, const std::string& formula);

// A reference into the workbook that holds the formula is local: Excel keeps no book part
// for it. The formula as `home` keeps it: a sheet prefix that names `home` (by its name,
// or by the folder of its file and its name) loses its book part.
std::string FormulaLocalTo(const Model& model, const Workbook& home, const std::string& formula);
// After `sheet` moved from `from` into another workbook, its own formulas (cells and
// sheet-level names) point at what they pointed at: a reference to the sheet itself names
// it as it is called now, one to another sheet of `from` names that workbook, and one into
// the workbook it is in now is local.
void FollowMovedSheetsOwnLinks(Model& model, Sheet& sheet, const std::string& oldName, const Workbook& from);

// What Excel makes of a text entered into a cell (by FORMULA, or typed by the user): a
// formula when it starts with "=", else a number, a percentage (formatted "0%"), TRUE or
// FALSE, an error, or a text ("'" in front keeps a number as text); "" empties it. A
// formula keeps references into the sheet's own workbook local.
void EnterText(Sheet& sheet, int32_t row, int32_t col, const std::string& text);

}  // namespace simexcel
