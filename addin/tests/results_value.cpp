// Results::FieldValue: a field's value as a tagged value of the data model.
#include "tests/results.h"

// Until the tagged values are linked in, a field has no value to give: out is left as it
// is, and the report writer, which comes with them, is the only caller.
void Results::FieldValue(const Field& /*field*/, CValue& /*out*/) {}
