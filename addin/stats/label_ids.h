// String ids that more than one file of the tests uses: labels of result fields and of
// chart series, and a few words and messages. Each has its home here; an id that one file
// alone uses is declared in that file.
#pragma once

#include <cstdint>

// Result-field labels, words and messages.
enum : int32_t {
  kTextBy = 25,                 // "by"
  kLabelN = 2017,               // "n"
  kLabelSD = 2029,              // "SD"
  kTextSD = kLabelSD,           // the same word where a message names what is zero
  kLabelSE = 2030,              // "SE"
  kLabelCoefficient = 2034,     // "Coefficient"
  kLabelValue = 2041,           // "value"
  kLabelCI = 2064,              // "CI"
  kLabelLower = 2066,           // "Lower"
  kLabelUpper = 2067,           // "Upper"
  kLabelP = 2113,               // "p"
  kLabelU = 2120,               // "U"
  kLabelGroup = 2176,           // "Group"
  kLabelANOVA = 2226,           // "ANOVA"
  kMessageVariableType = 6000,  // "Variable %1 must be %2."
};

// Labels of chart series.
enum : int32_t {
  kLabelX = 2144,               // "X"
  kLabelY = 2145,               // "Y"
  kLabelFitY = 2146,            // "Fitted Y"
  kLabelFitX = 2147,            // "Line X"
  kLabelFrequencyCount = 2601,  // "Frequency count"
  kLabelOutliers = 2605,        // "Outliers"
  kLabelFarOutliers = 2606,     // "Far Outliers"
  kLabelSDLine = 2607,          // "SD"
  kLabelMeanLine = 2608,        // "Mean"
  kLabelWhiskers = 2610,        // "Whiskers"
  kLabelFittedY = 2613,         // "Fitted Y"
  kLabelBox = 2617,             // "Box"
  kLabelMedianLine = 2618,      // "Median"
};
