// Remembered parameters: the defaults of the descriptors flagged Remembered, kept in the
// settings store's subkey "Parameters" from one run of Excel to the next, one REG_BINARY
// value of 16 bytes each (the tagged value's layout: type code, 4 bytes of no meaning,
// payload), written and read field by field, little-endian.
#pragma once

#include <cstdint>

#include "data/value.h"

class Parameter;

constexpr const char* kRememberedSection = "Parameters";
constexpr int32_t kRememberedBytes = 16;

// Reads every remembered descriptor's value into its default. A value is taken only when
// it is a REG_BINARY of 16 bytes holding the descriptor's own scalar kind (a double for
// a number, a long for an option list, a bool for a check box) that passes the
// descriptor's checks (an enabled option; a percentage strictly between 50 and 100);
// otherwise the compiled-in default stays.
void LoadRememberedParameters();
// Writes every remembered descriptor's default, creating the subkey when needed.
void SaveRememberedParameters();

// The 16 stored bytes of a value that owns nothing, and back (false when the bytes hold
// no scalar kind that can be stored).
void EncodeRemembered(const CValue& value, unsigned char bytes[kRememberedBytes]);
bool DecodeRemembered(const unsigned char bytes[kRememberedBytes], CValue& value);
