// Distribution layer: p-values, quantiles and confidence intervals on plain doubles and ints.
//
// Conventions
// - A result that cannot be formed is theMissingValue (missing.h); missing arguments give missing results.
// - Tails code: 0 two-sided, 1 lower tail, 2 upper tail. For p-values 1 asks whether the statistic is
//   smaller than expected, 2 whether it is larger. For intervals ("sided") the code names the side that
//   stays open: 1 gives only an upper limit, 2 only a lower limit, 0 both.
// - Quantile functions map p by the tails code before solving: 1 -> p, 2 -> 1 - p, otherwise p/2.
// - The routines underneath (cdflib.h) keep static search state: single-threaded only.
#pragma once

inline constexpr int TwoSided = 0;
inline constexpr int LowerTail = 1;
inline constexpr int UpperTail = 2;

// Result of every interval routine. `alpha` holds the requested alpha for the normal-theory and t-based
// routines, and the achieved non-coverage (the tail probability the chosen limits leave out) for the
// exact ones. An open side holds the bound named by the routine (-inf/+inf, 0, 1, -1).
struct Interval {
  double alpha;
  double lower;
  double upper;
};

// tails 1: p; tails 2: 1 - p; otherwise 2 min(p, 1 - p). Missing p gives missing.
double TailProbability(double p, int tails);

// Normal distribution.
double NormalP(double x, double mean, double sd, int tails);
double NormalDensity(double x, double mean, double sd);
// Two-sided calls return the lower critical point (negative for mean 0).
double NormalQuantile(double p, double mean, double sd, int tails);
Interval NormalInterval(double alpha, double estimate, double se, int sided);

// Student's t.
double StudentTP(double t, double df, int tails);
double StudentTQuantile(double p, double df, int tails);
// An se that is zero on the estimate's scale (IsNearlyZero with SpreadScale(estimate, 0, 1))
// gives missing finite limits.
Interval StudentTInterval(double alpha, double estimate, double se, double df, int sided);
// The same with the se judged zero on the scale given (IsNearlyZero(se, seScale)), the one a
// test judged its data on before it gave its statistic; 0 when that judgement was made.
Interval StudentTInterval(double alpha, double estimate, double se, double df, int sided, double seScale);

// Chi-square and F.
double ChiSquareP(double x, double df, int tails);
double FisherFP(double f, double df1, double df2, int tails);
double FisherFQuantile(double p, double df1, double df2, int tails);
// Open side: lower 0, upper +inf.
Interval VarianceRatioInterval(double alpha, double ratio, double df1, double df2, int sided);

// Pearson correlation r of n pairs: t test on n - 2 df, and the Fisher z interval (open side -1 or 1;
// both limits missing when n <= 3).
double CorrelationP(double r, int n, int tails);
Interval CorrelationInterval(double alpha, double r, int n, int sided);

// Prepares the p-value of a discrete statistic that takes the values low, low + step, ... and whose null
// distribution is symmetric about mean. On true the caller computes p = P(X <= statistic) at the moved
// statistic; in every case it then returns TailProbability(p, tails). The resulting upper tail is
// P(X >= x), the lower tail P(X <= x), and the two-sided value twice the smaller of the two (at most 1);
// a fractional statistic (mid-ranks) is rounded toward the mean. When the mean lies between floor(x)
// and ceil(x) the function writes p = 0.5 and returns false, so the two-sided value is 1. The argument
// high is not used.
bool DiscreteTailPoint(double& statistic, double& p, double mean, double low, double high, int tails, int step);

// Binomial: n trials, x successes, success probability pr. The two-sided value is twice the smaller of
// P(X <= x) and P(X >= x), at most 1.
double BinomialP(double n, double x, double pr, int tails);
// The real-valued s with P(X <= s) = p' under the continuous extension; missing when s < 0, s >= n,
// the search fails, or n < 5.
double BinomialQuantile(double p, double n, double pr, int tails);
// The pr with P(X <= x; n, pr) = p, returned as pr (tails 1), 1 - pr (tails 2) or pr/2 (otherwise).
double BinomialProportionLimit(double p, double n, double x, int tails);
// Clopper-Pearson interval of a proportion observed in n trials (open side 0 or 1); the count is
// proportion x n rounded to a whole number, and the first member is the achieved non-coverage.
Interval BinomialProportionInterval(double alpha, double n, double proportion, int sided);
// Interval for the pr-quantile of a sample of n: the limits are 0-based positions in the ascending sample,
// always within 0 .. n-1 when finite (open side -inf/+inf). A closed side that no order statistic reaches
// stops at the first or the last position, and the first member is the achieved non-coverage. Below 5
// trials (no quantile search) both limits are missing and the first member is alpha.
Interval OrderStatisticInterval(double alpha, double n, double pr, int sided);
double SignTestP(int x, int n, int tails);
Interval MedianInterval(double alpha, int n, int sided);

// Fisher's exact test of a 2 x 2 table from its cell x, the population total N, the successes in the
// population m and the sample size k (whole numbers). The two-sided value is twice the smaller of
// P(X <= x) and P(X >= x), at most 1. Each tail is summed exactly, outward from P(X = x), to its
// own smallest digits for every population size (chyper's normal approximation is not used).
double FisherExactP(double x, double N, double m, double k, int tails);

// Hypergeometric probability P(X <= x) (point false) or P(X = x) (point true) for sample size k,
// successes in the sample x, population size N and successes in the population m; for a large
// population with a balanced sample (N > 1000) the cumulative form is the normal approximation.
// fault: 0 success; 1 impossible sizes; 2 x out of range; 3 the tail sum lost all precision.
double chyper(bool point, int k, int x, int N, int m, int& fault);
