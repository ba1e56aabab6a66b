// Result tables.
#include "stats/result_tables.h"

#include "data/variable.h"
#include "stats/descriptives.h"
#include "stats/label_ids.h"

namespace {

enum : int32_t {
  kLabelRankSum = 2160,
  kLabelMeanRank = 2161,
  kLabelZero = 2163,
  kLabelMean = 2021,
  kLabelCategory0 = 2164,
  kLabelCategory1 = 2165,
  kLabelT = 2115,
};

// Resizes a column, new elements 0.
template <typename T>
void SizeColumn(CDynArrayOf<T>& column, int32_t rows) {
  column.SetSizeZeroed(rows);
}

}  // namespace

// ---- TableNs -----------------------------------------------------------------------------

const Results::Field* const* TableNs::GetFields() const {
  // The field list extends the fields of Results with the row names and the counts. Both the table
  // and the fields are function-local statics, shared by every call.
  static FieldTable table;
  return BuildFieldTable(table, Results::GetFields(), [this] {
    static Field group(Field::StringArray(kLabelGroup, this, &rowNames, kRequestAll, 0x40));
    static Field count(Field::LongArray(kLabelN, this, &n, kRequestAll, 0));
  });
}

// The name and the label read as two words ("Weight n").
void TableNs::FieldLabel(CStr& out, const Field& /*field*/, const CStr& label) {
  out = name.IsEmpty() ? label : name + " " + label;
}

void TableNs::SetNames(const Variables& variables) {
  // The common name of the variables becomes the table's name, and each row gets the variable's
  // name as distinguished from that common name.
  variables.GetCommonName(name, nullptr, 0, false);
  // rowNames only grows here; when it is already longer, the names past the variables keep
  // whatever they held.
  if (rowNames.GetSize() < variables.GetSize()) rowNames.SetSize(variables.GetSize());
  for (int32_t i = 0; i < variables.GetSize(); ++i) rowNames[i] = variables[i]->GetDistinctName(&variables, name);
}

void TableNs::SetSize(int32_t rows) {
  rowNames.SetSize(rows);
  SizeColumn(n, rows);
  // zeroCount starts again at 0 with each resize; the paired tables report it.
  zeroCount = 0;
}

// ---- derived tables ----------------------------------------------------------------------

const Results::Field* const* TableRanks::GetFields() const {
  static FieldTable table;
  // Each derived table chains its parent's list, so TableRanks shows the group and n first, then
  // the rank sums, the mean ranks and U.
  return BuildFieldTable(table, TableNs::GetFields(), [this] {
    static Field rankSum(Field::DoubleArray(kLabelRankSum, this, &rankSums, kRequestAll, 0));
    static Field meanRank(Field::DoubleArray(kLabelMeanRank, this, &meanRanks, kRequestAll, 0));
    static Field uField(Field::DoubleArray(kLabelU, this, &u, kRequestAll, 0));
  });
}

void TableRanks::SetSize(int32_t rows) {
  TableNs::SetSize(rows);
  SizeColumn(rankSums, rows);
  SizeColumn(meanRanks, rows);
  SizeColumn(u, rows);
}

void TableRanks::ComputeMeanRanks() {
  // Rank sums are doubles, so the division is done in floating point; for example, 55 over n = 10
  // gives 5.5.
  for (int32_t i = 0; i < n.GetSize(); ++i) meanRanks[i] = rankSums[i] / n[i];
}

const Results::Field* const* TablePairedNs::GetFields() const {
  static FieldTable table;
  // The paired form adds only the count of zero differences, as one long value rather than a
  // column.
  return BuildFieldTable(table, TableNs::GetFields(),
                         [this] { static Field zero(Field::Long(kLabelZero, this, zeroCount, kRequestAll, 0)); });
}

const Results::Field* const* TablePairedRanks::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, TableRanks::GetFields(),
                         [this] { static Field zero(Field::Long(kLabelZero, this, zeroCount, kRequestAll, 0)); });
}

const Results::Field* const* TableDescriptives::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, TableNs::GetFields(), [this] {
    static Field meanField(Field::DoubleArray(kLabelMean, this, &mean, kRequestAll, 9 | kStyleSumOfValues));
    static Field sdField(Field::DoubleArray(kLabelSD, this, &sd, kRequestAll, 9 | kStyleSpread));
    static Field seField(Field::DoubleArray(kLabelSE, this, &se, kRequestAll, 10 | kStyleSpread));
  });
}

// Returns the sum of n over the variables that have continuous descriptives. The last `trailing`
// rows are labelled with their plain names, and the rows before them with names distinct from
// their common name. For example, 4 variables with trailing 1 gives named = 3; when trailing is at
// least rows, named is 0 and every row uses its plain name.
int32_t TableDescriptives::SetFromVariables(const Variables& variables, int32_t trailing) {
  const int32_t rows = variables.GetSize();
  SetSize(rows);
  const int32_t named = trailing < rows ? rows - trailing : 0;
  Variables leading;
  // AddUnique adds each variable only once, so a variable that repeats among the leading rows
  // appears once in the set passed to SetNames.
  for (int32_t i = 0; i < named; ++i) leading.AddUnique(variables[i]);
  SetNames(leading);
  for (int32_t i = named; i < rows; ++i) rowNames[i] = variables[i]->GetName();
  int32_t total = 0;
  for (int32_t i = 0; i < rows; ++i) {
    // A variable without continuous descriptives keeps the zeroed row from SetSize and adds
    // nothing to the total.
    Descriptives* d = ContinuousDescriptivesFor(variables[i], 11);
    if (d == nullptr) continue;
    n[i] = d->n;
    mean[i] = d->mean;
    sd[i] = d->sd;
    se[i] = d->se;
    total += d->n;
  }
  return total;
}

void TableDescriptives::SetSize(int32_t rows) {
  TableNs::SetSize(rows);
  SizeColumn(mean, rows);
  SizeColumn(sd, rows);
  SizeColumn(se, rows);
}

const Results::Field* const* TableMedians::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, TableNs::GetFields(), [this] {
    static Field first(Field::DoubleArray(kLabelRankSum, this, &column1, kRequestAll, 0));
    static Field second(Field::DoubleArray(kLabelMeanRank, this, &column2, kRequestAll, 0));
    static Field third(Field::DoubleArray(kLabelU, this, &column3, kRequestAll, 9));
  });
}

void TableMedians::SetSize(int32_t rows) {
  TableNs::SetSize(rows);
  SizeColumn(column1, rows);
  SizeColumn(column2, rows);
  SizeColumn(column3, rows);
}

const Results::Field* const* TableCategories::GetFields() const {
  static FieldTable table;
  return BuildFieldTable(table, TableNs::GetFields(), [this] {
    // The headers of these count columns are replaced by caption0 and caption1 in FieldLabel.
    static Field first(Field::DoubleArray(kLabelCategory0, this, &counts0, kRequestAll, 0x40));
    static Field second(Field::DoubleArray(kLabelCategory1, this, &counts1, kRequestAll, 0x40));
  });
}

void TableCategories::FieldLabel(CStr& out, const Field& field, const CStr& label) {
  // The category columns take their captions, and the group column takes the name and label from
  // TableNs. Every other field, n included, gets an empty header.
  switch (field.GetLabel()) {
    case kLabelCategory0:
      out = caption0;
      break;
    case kLabelCategory1:
      out = caption1;
      break;
    case kLabelGroup:
      TableNs::FieldLabel(out, field, label);
      break;
    default:
      out.Empty();
      break;
  }
}

void TableCategories::SetSize(int32_t rows) {
  TableNs::SetSize(rows);
  SizeColumn(counts0, rows);
  SizeColumn(counts1, rows);
}

// ---- TableCoefficients -------------------------------------------------------------------

const Results::Field* const* TableCoefficients::GetFields() const {
  static FieldTable table;
  // The coefficient table builds on Results directly, so it has no n column or zero count.
  return BuildFieldTable(table, Results::GetFields(), [this] {
    static Field group(Field::StringArray(kLabelGroup, this, &terms, kRequestAll, 0));
    static Field coefficient(Field::DoubleArray(kLabelCoefficient, this, &coefficients, kRequestAll, 0));
    static Field seField(Field::DoubleArray(kLabelSE, this, &se, kRequestAll, 0));
    static Field tField(Field::DoubleArray(kLabelT, this, &t, kRequestAll, 0));
    static Field pField(Field::DoubleArray(kLabelP, this, &p, kRequestAll, 0));
    static Field interval(Field::Nested(kLabelCI, this, ci, kRequestAll, 5));
  });
}

void TableCoefficients::SetSize(int32_t rows) {
  terms.SetSize(rows);
  SizeColumn(coefficients, rows);
  SizeColumn(se, rows);
  SizeColumn(t, rows);
  SizeColumn(p, rows);
  // ci is resized with its own SetSize rather than with SizeColumn, so its new rows are not zeroed
  // here.
  ci.SetSize(rows);
}
