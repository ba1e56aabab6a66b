// The one rule between a confidence level in percent and its alpha, both ways.
#pragma once

// The precision in which a level's alpha is formed. A level is held as a single-precision
// percentage, and the tests form alpha in single precision as well (1 - level x 0.01f), so
// that a level on an exact routine's boundary (an achieved non-coverage equal to alpha) gives
// every test the same positions. The t and F intervals of the descriptive tests, the
// correlations, the ANOVA contrasts, the regressions and the box plots form it in double
// precision (1 - level / 100), so that their limits lie at the quantiles of the level as
// written (0.975 for 95%), not 1.2e-8 away from them.
enum class LevelPrecision { Single, Double };

inline double AlphaOfLevel(float level, LevelPrecision precision = LevelPrecision::Single) {
  if (precision == LevelPrecision::Double) return 1 - level / 100.0;
  return 1 - level * 0.01f;
}

// The level in percent that an alpha or an achieved non-coverage shows: (1 - alpha) x 100.
inline float LevelOfAlpha(double alpha) { return static_cast<float>((1 - alpha) * 100); }
