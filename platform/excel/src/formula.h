// Formula texts: references in A1 form with sheet prefixes, names, constants, array
// constants and a little arithmetic; evaluation for cells, EVALUATE and names, and
// the rewriting of the references in a formula when cells move.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "refs.h"
#include "simexcel/model.h"

namespace simexcel {

struct EvalContext {
  const Model& model;
  const Sheet* sheet;  // the sheet unqualified references and names belong to
  int depth = 0;       // names followed so far (a chain longer than 32 is an error)
};

// Evaluates a formula text, with or without its leading "=". References stay
// references (a reference of several areas from the union operator ','); an unknown
// name is #NAME?; a reference to a sheet or book that is not open is #REF!.
Value EvaluateFormula(EvalContext& ctx, std::string_view text);

// The value of a cell's formula (references are dereferenced to values).
Value EvaluateCellFormula(const Sheet& sheet, int32_t row, int32_t col, const std::string& formula);

// The value a name stands for: references as references, array constants as arrays,
// formulas evaluated in the name's sheet.
Value NameValue(EvalContext& ctx, const NameDef& name, const Sheet* owner);

// Finds a name: a sheet-level name of the sheet, else a workbook-level name of its
// book. `owner` receives the sheet the name is evaluated in.
const NameDef* LookupName(const Sheet* sheet, std::string_view name, const Sheet** owner = nullptr);

// The value behind a reference: the top-left cell's value for a single cell, an array
// of the first area's values otherwise; other values are returned unchanged.
Value Dereference(const Model& model, const Value& v);

// Reads a constant of an array constant or a cell entry: number, "text", TRUE/FALSE,
// #error. Answers false when the text is none of them.
bool ParseConstant(std::string_view text, Value& out);

// Parses an array constant "{1,2;3,4}"; false when malformed.
bool ParseArrayConstant(std::string_view text, Value& out);
// The text of an array constant: "{1;2;"a";TRUE}" (texts quoted, quotes doubled).
std::string ArrayConstantText(const Value& array);
// The text of a constant as a formula shows it: 1.5, "a""b", TRUE, #N/A.
std::string ConstantText(const Value& v);

// Reads a reference text: an optional "=", an optional sheet prefix, and areas
// separated by ',' in A1 or R1C1 style (R1C1 relative parts count from the active
// cell). Without a prefix the active sheet is meant. False when the text is none.
bool ParseReferenceText(const Model& model, std::string_view text, bool a1, Value& out);

// The sheet a sheet prefix names ("" is the context sheet, "!" the active sheet);
// null when the prefix names no open sheet.
const Sheet* ResolveSheetPrefix(const Model& model, const Sheet* context, const std::string& prefix);

// One reference in a formula text, as the rewriter sees it.
struct FormulaRef {
  std::string prefix;  // the sheet prefix as written, with its '!' ("" when none)
  Area area;
  AbsFlags abs;
  bool deleted = false;  // set to write #REF! in place of the reference
};
// Rewrites every A1 reference of a formula text; `fn` may change the area, the
// prefix, or mark the reference deleted, and answers whether it changed anything.
std::string RewriteFormulaRefs(std::string_view formula, int32_t lastRow, const std::function<bool(FormulaRef&)>& fn);

// Rewrites the sheet prefixes (with their '!') of the references and names in a
// formula text; `fn` answers whether it replaced the prefix it was given.
std::string RewriteFormulaPrefixes(std::string_view formula, int32_t lastRow,
                                   const std::function<bool(std::string& prefix)>& fn);

}  // namespace simexcel
