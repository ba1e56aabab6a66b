// Axis ranges of report charts.
#include <cmath>

#include "numerics/numeric_utils.h"
#include "report/report.h"

bool NiceAxisRange(double& minimum, double& maximum, bool exact) {
  // A range that is not finite (an axis whose data gave no bounds starts from
  // -1.8e308 and 1.8e308) has no step: the axis keeps Excel's own scale.
  const double range = std::fabs(maximum - minimum);
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(range)) return false;
  const int32_t k = range > 0 ? static_cast<int32_t>(std::trunc(std::log10(range))) : 0;
  const double power = std::pow(10.0, k);
  const double r = range / power;
  double step = range;
  if (r <= 1)
    step = power * 0.1;
  else if (r <= 2)
    step = power * 0.2;
  else if (r <= 5)
    step = power * 0.5;
  else if (r <= 10)
    step = power;
  if (!(exact && std::fmod(minimum, step) == 0)) minimum -= step;
  if (!(exact && std::fmod(maximum, step) == 0)) maximum += step;
  minimum = RoundUpToMultiple(minimum, step);
  maximum = RoundDownToMultiple(maximum, step);
  return true;
}
