// Distribution layer: every p-value, quantile and interval is one call of a cumulative routine
// (cdflib.h) or of the hypergeometric routine below, under one convention for tails and sides.
#include "numerics/distributions.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/stdexception.h"
#include "numerics/cdflib.h"
#include "numerics/missing.h"
#include "numerics/normal_tails.h"
#include "numerics/numeric_utils.h"

namespace {

constexpr double kInfinity = HUGE_VAL;

bool AnyMissing(double a) { return IsMissing(a); }

template <typename... Rest>
bool AnyMissing(double a, Rest... rest) {
  return IsMissing(a) || AnyMissing(rest...);
}

// The lower and upper probabilities p' and q' = 1 - p' a quantile is solved for.
void QuantileTarget(double p, int tails, double& target, double& complement) {
  if (tails == LowerTail) {
    target = p;
    complement = 1.0 - p;
  } else if (tails == UpperTail) {
    target = 1.0 - p;
    complement = p;
  } else {
    target = p / 2.0;
    complement = 1.0 - target;
  }
}

// Whether a quantile found by search gives back its target: the smaller of the two tails must
// agree to well within what the search's relative tolerance of 1e-8 on x allows. Far beyond
// 1e150, where t^2 overflows, the t and F cumulative probabilities of a fractional df near 0
// lose their tails and a search can settle on a wrong value; such a value is refused.
bool Reaches(double lower, double upper, double target, double complement) {
  const double got = target <= complement ? lower : upper;
  const double want = std::min(target, complement);
  return std::fabs(got - want) <= 1e-5 * want;
}

// The multiplier's probability for an interval: 1 - alpha/2 two-sided, 1 - alpha one-sided.
double IntervalProbability(double alpha, int sided) { return sided == TwoSided ? 1.0 - alpha / 2.0 : 1.0 - alpha; }

// estimate -/+ multiplier x se on the closed sides, -inf/+inf on the open one; a limit that is
// not a number (missing multiplier or estimate) is the missing value.
Interval SymmetricInterval(double alpha, double estimate, double multiplier, double se, int sided) {
  Interval result{alpha, -kInfinity, kInfinity};
  if (sided != LowerTail) result.lower = estimate - multiplier * se;
  if (sided != UpperTail) result.upper = estimate + multiplier * se;
  // A limit of finite terms beyond the largest double is missing: infinite, it would read as
  // an open side. An infinite estimate (Fisher's z of r = 1) keeps its infinite limits.
  const bool finiteTerms = std::isfinite(estimate) && std::isfinite(multiplier) && std::isfinite(se);
  if (std::isnan(result.lower) || (sided != LowerTail && finiteTerms && std::isinf(result.lower)))
    result.lower = theMissingValue;
  if (std::isnan(result.upper) || (sided != UpperTail && finiteTerms && std::isinf(result.upper)))
    result.upper = theMissingValue;
  return result;
}

// An Entry is a cdf* entry point bound to its statistic and parameters, called as
// entry(which, p, q, status, bound).

// The p-value for the tails code from which 1 of the entry point.
template <typename Entry>
double PValueByEntry(Entry entry, int tails) {
  int which = 1;
  int status = 0;
  double p = 0, q = 0, bound = 0;
  entry(&which, &p, &q, &status, &bound);
  if (status != 0) return theMissingValue;
  return TailsOf(p, q, tails);
}

// The quantile for p and the tails code by which 2 of the entry point, which solves for the
// statistic x it is bound to. A search result is kept only when which 1 at it gives back the
// target (checkTarget); otherwise, or when the entry point reports a failure, it is missing.
template <typename Entry>
double QuantileByEntry(double p, int tails, const double& x, Entry entry, bool checkTarget) {
  double target, complement;
  QuantileTarget(p, tails, target, complement);
  int which = 2;
  int status = 0;
  double bound = 0;
  entry(&which, &target, &complement, &status, &bound);
  if (status != 0 || IsMissing(x)) return theMissingValue;
  if (checkTarget) {
    double lower = 0, upper = 0;
    which = 1;
    entry(&which, &lower, &upper, &status, &bound);
    if (status != 0 || !Reaches(lower, upper, target, complement)) return theMissingValue;
  }
  return x;
}

// P(X <= s) and P(X > s) for X ~ Binomial(n, pr), real s (continuous extension between whole
// numbers). Missing for pr outside [0, 1] or a negative n.
bool BinomialTails(double s, double n, double pr, double& cum, double& ccum) {
  if (AnyMissing(s, n, pr) || n < 0 || !(pr >= 0 && pr <= 1)) return false;
  if (s < 0) {
    cum = 0;
    ccum = 1;
    return true;
  }
  if (s >= n) {
    cum = 1;
    ccum = 0;
    return true;
  }
  int which = 1;
  int status = 0;
  double bound = 0;
  double ompr = 1.0 - pr;
  cdfbin(&which, &cum, &ccum, &s, &n, &pr, &ompr, &status, &bound);
  return status == 0 && !AnyMissing(cum, ccum);
}

// A Clopper-Pearson limit pi solves P(Y >= x; n, pi) = a (lower) or P(Y <= x; n, pi) = a
// (upper). The search finds the lower one as 1 - pr with pr near 1, and the upper one near 1
// as pr itself, so a limit close to 0 or 1 carries the search's tolerance as an absolute error
// on its distance from there (5e-9 against a lower limit of 5e-4), and the achieved
// non-coverage formed at it errs by n times that. Two Newton steps on the tail, whose slope
// in pi is +/- n dbinom(k; n - 1, pi) with k = x - 1 (lower) or x (upper), give the limit
// its own digits; a step that leaves (0, 1) or is not a number is not taken.
double PolishedLimit(double pi, double a, double n, double x, bool lower) {
  const double k = lower ? x - 1.0 : x;
  if (IsMissing(pi) || !(pi > 0.0 && pi < 1.0) || k < 0.0 || k > n - 1.0 || n >= static_cast<double>(INT_MAX))
    return pi;
  const int ni = static_cast<int>(n), ki = static_cast<int>(k);
  const double logChoose = LogFactorial(ni - 1) - LogFactorial(ki) - LogFactorial(ni - 1 - ki);
  for (int step = 0; step < 2; ++step) {
    const double excess = BinomialP(n, x, pi, lower ? UpperTail : LowerTail) - a;
    const double slope = n * std::exp(logChoose + k * std::log(pi) + (n - 1.0 - k) * std::log1p(-pi));
    const double next = lower ? pi - excess / slope : pi + excess / slope;
    if (IsMissing(next) || !(next > 0.0 && next < 1.0)) break;
    pi = next;
  }
  return pi;
}

// Whether the hypergeometric law of a sample of k from N with m successes is close enough to
// the normal for the cumulative routine to use it: a large population whose sample is large
// against the imbalance of the successes.
bool HypergeometricIsNearlyNormal(int k, int N, int m) {
  constexpr int kLargePopulation = 1000;
  const double sample = k, population = N, successes = m;
  const double ratio = successes / (population - successes);
  return std::min(sample, population - sample) > 16.0 * std::max(ratio, 1.0 / ratio) && N > kLargePopulation;
}

// P(X <= x) and P(X >= x) for the cell x of a sample of k from N with m successes, x within its
// range. The cumulative routine sums the shorter tail and may take the other as 1 minus it, so a
// tail below about 1e-12 comes out as rounding noise. Here the tail on the far side of the mode
// from x is summed outward from P(X = x) by the ratios of successive terms, which only fall, so
// it keeps its own digits however small; the other tail, which holds the mode, is 1 minus it
// plus P(X = x).
void HypergeometricTails(int x, int N, int m, int k, double& lower, double& upper) {
  const double dx = x, dN = N, dm = m, dk = k;
  const double logPoint = LogFactorial(m) + LogFactorial(N - m) + LogFactorial(k) + LogFactorial(N - k) -
                          LogFactorial(N) - LogFactorial(x) - LogFactorial(m - x) - LogFactorial(k - x) -
                          LogFactorial(N - m - k + x);
  const double point = std::exp(logPoint);
  const int first = std::max(0, k - (N - m));
  const int last = std::min(k, m);
  const bool towardFirst = dx <= std::floor((dm + 1.0) * (dk + 1.0) / (dN + 2.0));  // x at or below the mode
  double sum = 1.0, term = 1.0;                                                     // terms relative to P(X = x)
  if (towardFirst) {
    for (int j = x; j > first; --j) {
      const double dj = j;
      term *= dj * (dN - dm - dk + dj) / ((dm - dj + 1.0) * (dk - dj + 1.0));  // P(j - 1) / P(j)
      sum += term;
      if (term < 1e-17 * sum) break;
    }
    lower = point * sum;
    upper = 1.0 - lower + point;
  } else {
    for (int j = x; j < last; ++j) {
      const double dj = j;
      term *= (dm - dj) * (dk - dj) / ((dj + 1.0) * (dN - dm - dk + dj + 1.0));  // P(j + 1) / P(j)
      sum += term;
      if (term < 1e-17 * sum) break;
    }
    upper = point * sum;
    lower = 1.0 - upper + point;
  }
}

// The Fisher z of r back on the correlation scale; the open sides stay at -1 and 1.
double FromFisherZ(double z) { return std::tanh(z); }

// x as an int for the hypergeometric routine; false when it is missing or too large.
bool ToCount(double x, int& count) {
  if (IsMissing(x) || x >= static_cast<double>(INT_MAX) || x <= static_cast<double>(INT_MIN)) return false;
  count = static_cast<int>(x);  // truncated, as the counts are whole numbers
  return true;
}

}  // namespace

double TailProbability(double p, int tails) { return TailsOf(p, 1.0 - p, tails); }

// ---- normal ------------------------------------------------------------------------------------

double NormalP(double x, double mean, double sd, int tails) {
  if (AnyMissing(x, mean, sd)) return theMissingValue;
  return PValueByEntry([&](int* which, double* p, double* q, int* status,
                           double* bound) { cdfnor(which, p, q, &x, &mean, &sd, status, bound); },
                       tails);
}

double NormalDensity(double x, double mean, double sd) {
  if (AnyMissing(x, mean, sd)) return theMissingValue;
  const double z = (x - mean) / sd;
  const double d = std::exp(-z * z / 2.0) / (sd * 2.506628274631);
  return IsMissing(d) ? theMissingValue : d;
}

double NormalQuantile(double p, double mean, double sd, int tails) {
  if (AnyMissing(p, mean, sd)) return theMissingValue;
  double x = 0;
  return QuantileByEntry(
      p, tails, x,
      [&](int* which, double* pp, double* qq, int* status, double* bound) {
        cdfnor(which, pp, qq, &x, &mean, &sd, status, bound);
      },
      false);
}

Interval NormalInterval(double alpha, double estimate, double se, int sided) {
  const double z = NormalQuantile(IntervalProbability(alpha, sided), 0.0, 1.0, LowerTail);
  return SymmetricInterval(alpha, estimate, z, se, sided);
}

// ---- Student's t -------------------------------------------------------------------------------

double StudentTP(double t, double df, int tails) {
  if (AnyMissing(t, df)) return theMissingValue;
  return PValueByEntry([&](int* which, double* p, double* q, int* status,
                           double* bound) { cdft(which, p, q, &t, &df, status, bound); },
                       tails);
}

double StudentTQuantile(double p, double df, int tails) {
  if (AnyMissing(p, df)) return theMissingValue;
  double t = 0;
  return QuantileByEntry(
      p, tails, t,
      [&](int* which, double* pp, double* qq, int* status, double* bound) {
        cdft(which, pp, qq, &t, &df, status, bound);
      },
      true);
}

Interval StudentTInterval(double alpha, double estimate, double se, double df, int sided) {
  // An SE that is zero on the estimate's own scale (below 10 epsilon of it, R's test of
  // essentially constant data) gives no interval; a small SE of data in a small unit does.
  return StudentTInterval(alpha, estimate, se, df, sided, SpreadScale(estimate, 0, 1));
}

Interval StudentTInterval(double alpha, double estimate, double se, double df, int sided, double seScale) {
  const double t = IsNearlyZero(se, seScale) ? theMissingValue
                                             : StudentTQuantile(IntervalProbability(alpha, sided), df, LowerTail);
  return SymmetricInterval(alpha, estimate, t, se, sided);
}

// ---- chi-square and F --------------------------------------------------------------------------

double ChiSquareP(double x, double df, int tails) {
  if (AnyMissing(x, df)) return theMissingValue;
  return PValueByEntry([&](int* which, double* p, double* q, int* status,
                           double* bound) { cdfchi(which, p, q, &x, &df, status, bound); },
                       tails);
}

double FisherFP(double f, double df1, double df2, int tails) {
  if (AnyMissing(f, df1, df2)) return theMissingValue;
  return PValueByEntry([&](int* which, double* p, double* q, int* status,
                           double* bound) { cdff(which, p, q, &f, &df1, &df2, status, bound); },
                       tails);
}

double FisherFQuantile(double p, double df1, double df2, int tails) {
  if (AnyMissing(p, df1, df2)) return theMissingValue;
  double f = 0;
  return QuantileByEntry(
      p, tails, f,
      [&](int* which, double* pp, double* qq, int* status, double* bound) {
        cdff(which, pp, qq, &f, &df1, &df2, status, bound);
      },
      true);
}

Interval VarianceRatioInterval(double alpha, double ratio, double df1, double df2, int sided) {
  const double p = IntervalProbability(alpha, sided);
  Interval result{alpha, 0.0, kInfinity};
  if (sided != LowerTail) {
    result.lower = ratio / FisherFQuantile(p, df1, df2, LowerTail);
    if (IsMissing(result.lower)) result.lower = theMissingValue;
  }
  if (sided != UpperTail) {
    result.upper = ratio * FisherFQuantile(p, df2, df1, LowerTail);
    if (IsMissing(result.upper)) result.upper = theMissingValue;
  }
  return result;
}

// ---- correlation -------------------------------------------------------------------------------

double CorrelationP(double r, int n, int tails) {
  if (IsMissing(r) || n <= 2 || std::fabs(r) > 1.0) return theMissingValue;
  const double df = n - 2.0;
  const double oneMinusR2 = 1.0 - r * r;
  if (oneMinusR2 == 0.0) {
    // A perfect correlation: t is infinite.
    return TailsOf(r > 0 ? 1.0 : 0.0, r > 0 ? 0.0 : 1.0, tails);
  }
  return StudentTP(r * std::sqrt(df / oneMinusR2), df, tails);
}

Interval CorrelationInterval(double alpha, double r, int n, int sided) {
  Interval result{alpha, theMissingValue, theMissingValue};
  if (n <= 3 || IsMissing(r) || std::fabs(r) > 1.0) return result;
  const double z = 0.5 * std::log((r + 1.0) / (1.0 - r));
  const double se = 1.0 / std::sqrt(n - 3.0);
  const Interval iv = NormalInterval(alpha, z, se, sided);
  result.lower = iv.lower == -kInfinity ? -1.0 : FromFisherZ(iv.lower);
  result.upper = iv.upper == kInfinity ? 1.0 : FromFisherZ(iv.upper);
  if (std::isnan(result.lower)) result.lower = theMissingValue;
  if (std::isnan(result.upper)) result.upper = theMissingValue;
  return result;
}

// ---- discrete statistics -----------------------------------------------------------------------

bool DiscreteTailPoint(double& statistic, double& p, double mean, double low, double, int tails, int step) {
  if (IsMissing(statistic) || IsMissing(mean)) {
    p = theMissingValue;
    return false;
  }
  // A statistic at its mean, or a fractional one (mid-ranks) whose neighbouring values enclose
  // the mean, is nowhere near either tail.
  if (tails != LowerTail && tails != UpperTail && std::floor(statistic) <= mean && mean <= std::ceil(statistic)) {
    p = 0.5;
    return false;
  }
  if (tails == UpperTail || (tails != LowerTail && statistic > mean)) {
    statistic = std::floor(statistic - step);
    if (statistic >= low) return true;
    p = 0.0;
    return false;
  }
  statistic = std::ceil(statistic);
  return true;
}

double BinomialP(double n, double x, double pr, int tails) {
  if (AnyMissing(n, x, pr)) return theMissingValue;
  // Both tails include the observed count; a fractional count is taken toward the mean, as for
  // the rank statistics.
  double lower, above, below, upper;
  if (!BinomialTails(std::ceil(x), n, pr, lower, above) || !BinomialTails(std::floor(x) - 1.0, n, pr, below, upper))
    return theMissingValue;
  return TailsOf(lower, upper, tails);
}

double BinomialQuantile(double p, double n, double pr, int tails) {
  if (AnyMissing(p, n, pr)) return theMissingValue;
  double target, complement;
  QuantileTarget(p, tails, target, complement);
  int which = 2;
  int status = 0;
  double s = 0, bound = 0, ompr = 1.0 - pr;
  try {
    cdfbin(&which, &target, &complement, &s, &n, &pr, &ompr, &status, &bound);
  } catch (CException* e) {
    // The search cannot start at 5 successes when there are fewer trials.
    e->Delete();
    return theMissingValue;
  }
  if (status != 0 || IsMissing(s) || s < 0 || s >= n) return theMissingValue;
  return s;
}

double BinomialProportionLimit(double p, double n, double x, int tails) {
  if (AnyMissing(p, n, x)) return theMissingValue;
  int which = 4;
  int status = 0;
  double q = 1.0 - p, pr = 0, ompr = 0, bound = 0;
  cdfbin(&which, &p, &q, &x, &n, &pr, &ompr, &status, &bound);
  // Status 1 or 2: P(X <= x) does not reach p anywhere in (0, 1); the search then stands at the
  // end of the range the answer lies beyond (pr = 1 when x >= n), which is the limit.
  if (!(status == 0 || status == 1 || status == 2) || IsMissing(pr)) return theMissingValue;
  if (tails == LowerTail) return pr;
  if (tails == UpperTail) return 1.0 - pr;
  return pr / 2.0;
}

Interval BinomialProportionInterval(double alpha, double n, double proportion, int sided) {
  Interval result{alpha, theMissingValue, theMissingValue};
  if (AnyMissing(alpha, n, proportion) || n <= 0) return result;
  const double a = sided == TwoSided ? alpha / 2.0 : alpha;
  // The count is a whole number: proportion x n may land a hair beside it.
  const double x = std::round(proportion * n);
  double achieved = 0.0;
  if (sided == LowerTail) {
    result.lower = 0.0;
  } else {
    result.lower = PolishedLimit(BinomialProportionLimit(a, n, n - x, UpperTail), a, n, x, true);
    if (result.lower != 0.0) achieved += BinomialP(n, x, result.lower, UpperTail);
  }
  if (sided == UpperTail) {
    result.upper = 1.0;
  } else {
    result.upper = PolishedLimit(BinomialProportionLimit(a, n, x, LowerTail), a, n, x, false);
    if (result.upper != 1.0) achieved += BinomialP(n, x, result.upper, LowerTail);
  }
  result.alpha = IsMissing(achieved) ? theMissingValue : achieved;
  return result;
}

Interval OrderStatisticInterval(double alpha, double n, double pr, int sided) {
  const double a = sided == TwoSided ? alpha / 2.0 : alpha;
  double achieved = 0.0;
  double lower = -kInfinity;
  double upper = kInfinity;
  if (sided != LowerTail) {
    lower = BinomialQuantile(a, n, pr, LowerTail);
    // Below the first position (s < 0; the search answers from 5 trials) the limit is the
    // first, as the upper limit stops at the last.
    if (IsMissing(lower) && n >= 5 && BinomialP(n, 0.0, pr, LowerTail) > a) lower = 0.0;
    if (!IsMissing(lower)) {
      lower = std::trunc(lower);
      achieved = BinomialP(n, lower, pr, LowerTail);  // P(X <= L)
    }
  }
  if (sided != UpperTail) {
    upper = BinomialQuantile(1.0 - a, n, pr, LowerTail);
    if (!IsMissing(upper)) {
      // The largest position is n - 1.
      upper = std::min(std::trunc(upper + 1.0), n - 1.0);
      achieved += BinomialP(n, upper + 1.0, pr, UpperTail);  // P(X > U)
    }
  }
  if (std::isnan(lower) || std::isnan(upper) || IsMissing(achieved)) return {alpha, theMissingValue, theMissingValue};
  return {achieved, lower, upper};
}

double SignTestP(int x, int n, int tails) { return BinomialP(n, x, 0.5, tails); }

Interval MedianInterval(double alpha, int n, int sided) { return OrderStatisticInterval(alpha, n, 0.5, sided); }

// ---- hypergeometric ----------------------------------------------------------------------------

double FisherExactP(double x, double N, double m, double k, int tails) {
  int ix = 0, iN = 0, im = 0, ik = 0;
  if (!ToCount(x, ix) || !ToCount(N, iN) || !ToCount(m, im) || !ToCount(k, ik)) return theMissingValue;
  if (iN < 0 || im < 0 || ik < 0) return theMissingValue;
  int fault = 0;
  const double lower = chyper(false, ik, ix, iN, im, fault);
  if (fault == 1)  // margins larger than the table
    return theMissingValue;
  // A cell within its range: both tails summed exactly whatever the population, never the
  // routine's normal approximation for large ones, whose tails are far out where the test
  // decides. Fault 3 (the routine's scaled sum underflowed) needs no scaling here.
  if (fault == 0 || fault == 3) {
    double exactLower = 0, exactUpper = 0;
    HypergeometricTails(ix, iN, im, ik, exactLower, exactUpper);
    return TailsOf(exactLower, exactUpper, tails);
  }
  // A cell outside its range: P(X >= x) as the lower tail of the successes outside the sample,
  // m - X, which follows the hypergeometric law of a sample of N - k.
  const double upper = ix <= 0 ? 1.0 : chyper(false, iN - ik, im - ix, iN, im, fault);
  return TailsOf(lower, upper, tails);
}

double chyper(bool point, int kk, int ll, int mm, int nn, int& fault) {
  // Applied Statistics AS R77 with 1-based counts: sample size k, successes in the sample l,
  // population m, successes in the population n (so K, L, M, N below are one more).
  constexpr double kExpLimit = -88.0;
  constexpr double kScale = 1.0e35;
  constexpr double kRootTwoPi = 2.5066282;

  fault = 1;
  if (nn < 0 || mm < nn || kk < 0 || kk > mm) return 0.0;
  fault = 2;
  if (ll < 0 || static_cast<long long>(kk) - ll > static_cast<long long>(mm) - nn) return 0.0;
  if (ll > nn || ll > kk) return point ? 0.0 : 1.0;
  fault = 0;
  if (kk == 0 || kk == mm || nn == 0 || nn == mm) return 1.0;
  if (!point && ll == std::min(kk, nn)) return 1.0;

  const double dk = kk, dl = ll, dm = mm, dn = nn;
  if (HypergeometricIsNearlyNormal(kk, mm, nn)) {
    const double mean = dk * dn / dm;
    const double sigma = std::sqrt(mean * ((dm - dn) / dm) * ((dm - dk) / (dm - 1.0)));
    if (!point) return NormalP((dl + 0.5 - mean) / sigma, 0.0, 1.0, LowerTail);
    const double arg = -0.5 * ((dl - mean) / sigma) * ((dl - mean) / sigma);
    return arg >= kExpLimit ? std::exp(arg) / (sigma * kRootTwoPi) : 0.0;
  }

  // Exact, working on whichever of the sample and the successes saves terms, and on the
  // reflected table when that is shorter. dir: add the tail to the point probability (true)
  // or subtract it from 1.
  long long K = static_cast<long long>(kk) + 1;
  long long L = static_cast<long long>(ll) + 1;
  const long long M = static_cast<long long>(mm) + 1;
  long long N = static_cast<long long>(nn) + 1;
  bool dir = true;
  if (std::min(N - 1, M - N) > std::min(K - 1, M - K)) std::swap(K, N);
  if (M - K < K - 1) {
    dir = !dir;
    L = N - L + 1;
    K = M - K + 1;
  }
  const double logPoint = LogFactorial(nn) - LogFactorial(mm) + LogFactorial(mm - kk) + LogFactorial(kk) +
                          LogFactorial(mm - nn) - LogFactorial(ll) - LogFactorial(nn - ll) - LogFactorial(kk - ll) -
                          LogFactorial(mm - nn - kk + ll);
  double result = logPoint >= kExpLimit ? std::exp(logPoint) : 0.0;
  if (point) return result;

  double p;  // the current term, scaled by kScale
  if (result == 0.0) {
    // The point probability underflowed: carry it scaled.
    const double scaled = logPoint + std::log(kScale);
    if (scaled < kExpLimit) {
      fault = 3;
      return dl > (dn * dk + dn + dk + 1.0) / (dm + 2.0) ? 1.0 : 0.0;
    }
    p = std::exp(scaled);
  } else {
    p = result * kScale;
  }
  const double pointScaled = p;
  double pt = 0.0;
  const long long NL = N - L;
  const long long KL = K - L;
  const long long MNKL = M - N - KL + 1;
  if (L <= KL) {
    for (long long i = 1; i <= L - 1; ++i) {
      p = p * (static_cast<double>(L - i) * static_cast<double>(MNKL - i)) /
          (static_cast<double>(NL + i) * static_cast<double>(KL + i));
      pt += p;
    }
  } else {
    dir = !dir;
    for (long long j = 0; j <= KL - 1; ++j) {
      p = p * (static_cast<double>(NL - j) * static_cast<double>(KL - j)) /
          (static_cast<double>(L + j) * static_cast<double>(MNKL + j));
      pt += p;
    }
  }
  if (p == 0.0) fault = 3;
  return dir ? (pointScaled + pt) / kScale : 1.0 - pt / kScale;
}
