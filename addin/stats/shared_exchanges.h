// The shared parameter exchanges: variable selectors that know the dataset layouts, the
// hypothesis, the confidence level, and the checks and descriptions that go with them.
// Each works in the pass protocol of parameters.h on the current set; the validate pass
// prepares what the calculation reads (paired rows, split groups).
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "foundation/refcount.h"
#include "stats/parameters.h"

class ContingencyTable;
class P;
class Variable;
class Variables;

// Glyphs of the hypothesis choices (Symbol font): not equal, less or equal, greater or equal.
constexpr char kGlyphNotEqual = '\xB9';
constexpr char kGlyphLessOrEqual = '\xA3';
constexpr char kGlyphGreaterOrEqual = '\xB3';

// ---- building blocks ---------------------------------------------------------------------

// A percentage strictly between 50 and 100 (6004); optional accepts an empty field.
void ExchangeConfidenceLevel(Parameter* descriptor, float* level, bool optional, int32_t state);
// The alternative hypothesis (0, 1 or 2) into the tails of p; an existing control gets the
// two texts.
void ExchangeHypothesis(P& p, const CStr& left, const CStr& right, int32_t state, bool withoutButton);
// The set's description: prefix (": " before a left text), left, and the separator of
// p's tails (or "v") and right when right is not empty.
void DescribeHypothesis(const CStr& prefix, const CStr& left, const CStr& right, const P* p);
// The description from the lists' joined names.
void DescribeVariables(const Variables& list, const Variables* second, const P* p);
// The core of every selector: the list exchanged as a counted object; the validate pass
// checks the count (messageId or 6002), the types (6000) and ordinal values (101), the
// latter not in a slot whose variables only group the rows (grouping set).
void ExchangeVariables(Parameter* descriptor, CRefPtr<Variables>& list, int32_t minimum, int32_t maximum,
                       int32_t state, uint32_t messageId, bool grouping = false);
// One variable: the member, or null.
void ExchangeOneVariable(Parameter* descriptor, CRefPtr<Variable>& member, int32_t state, bool grouping = false);
// Validate pass: 6030 for a variable with fewer values than minimum.
void CheckObservations(const Variables& list, int32_t minimum);
// Whether the variable's categories number within the limits; otherwise, in a validate
// pass, messageId or 6006.
bool CheckCategoryCount(Variable* variable, int32_t minimum, int32_t maximum, Parameter* descriptor,
                        uint32_t messageId);
// flags 1: at least count categorical variables outside repeated-measures groups; 2: a
// list dataset. Raises the test's requirement message when not met.
void RequireLayout(int32_t flags, int32_t count);
// Collect pass of an independent-groups dataset: the set's variables become one per group.
void RebuildGroupVariables();

// ---- the exchanges the tests call --------------------------------------------------------

void ExchangeVariable(Parameter* descriptor, CRefPtr<Variable>& member, int32_t minimumObservations, int32_t state);
void ExchangeTwoCategoryVariable(Parameter* descriptor, CRefPtr<Variable>& member, int32_t minimumObservations,
                                 int32_t state);
void ExchangeVariableList(Parameter* descriptor, CRefPtr<Variables>& member, int32_t minimum, int32_t maximum,
                          int32_t minimumObservations, int32_t state);
void ExchangeDichotomousList(Parameter* descriptor, CRefPtr<Variables>& member, int32_t minimum, int32_t maximum,
                             int32_t minimumObservations, int32_t state);
void ExchangePairedVariables(Parameter* first, Parameter* second, CRefPtr<Variable>& member1,
                             CRefPtr<Variable>& member2, int32_t minimumObservations, P* p, int32_t state);
// The independent-samples exchange: groups (when given) receives the split groups in the
// validate pass, in the order the sides give.
void ExchangeGroups(Parameter* data, Parameter* factor, Parameter* group1, Parameter* group2, Parameter* groupsList,
                    int32_t minimumGroups, int32_t maximumGroups, CRefPtr<Variable>& factorMember,
                    CRefPtr<Variable>& dataMember, int32_t minimumObservations, P* p, int32_t state,
                    CRefPtr<Variables>* groups = nullptr);
void ExchangeComparativeVariables(Parameter* descriptor, CRefPtr<Variables>& data, CRefPtr<Variables>& chosen,
                                  int32_t state);
// The contingency-table exchange: factors kept in the set's slots 3 (rows) and 4
// (columns); the validate pass builds and counts the table and checks its size.
void ExchangeContingency(Parameter* rowFactor, Parameter* columnFactor, Parameter* proportionDescriptor,
                         bool sameCategories, CRefPtr<ContingencyTable>& table, double* proportion,
                         int32_t minimumRows, int32_t maximumRows, int32_t minimumColumns, int32_t maximumColumns,
                         P* p, int32_t state);
// The regression's variables: the X list (several) and Y, paired with one another.
void ExchangeRegressionVariables(Parameter* xDescriptor, Parameter* yDescriptor, CRefPtr<Variables>& x,
                                 CRefPtr<Variable>& y, int32_t minimumX, int32_t maximumX,
                                 int32_t minimumObservations, int32_t state);
// An option list whose options are the groups of the factor (or the data's split).
void ExchangeGroupOption(Parameter* descriptor, int32_t* member, Variable* groups, int32_t state);
void ExchangeMeanHypothesis(P& p, Variable* variable, double value, int32_t state);
void ExchangeRunsHypothesis(P& p, Variable* variable, int32_t state);
