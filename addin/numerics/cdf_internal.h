// Routines shared between the cumulative distribution sources and not meant for callers outside
// them: the pieces of the incomplete beta and gamma ratios, the special functions they use, the
// start values of the quantile searches and the small utilities. cdflib.h holds the public part.
//
// Single-threaded, like everything under cdflib.h.
#pragma once

#include "numerics/cdflib.h"

// Incomplete beta ratio pieces (cdf_bratio.cpp).
double fpser(double* a, double* b, double* x, double* eps);
double apser(double* a, double* b, double* x, double* eps);
double bpser(double* a, double* b, double* x, double* eps);
double brcomp(double* a, double* b, double* x, double* y);
double brcmp1(int* mu, double* a, double* b, double* x, double* y);
double bup(double* a, double* b, double* x, double* y, int* n, double* eps);
double bfrac(double* a, double* b, double* x, double* y, double* lambda, double* eps);
void bgrat(double* a, double* b, double* x, double* y, double* w, double* eps, int* ierr);
double basym(double* a, double* b, double* lambda, double* eps);

// Incomplete gamma ratio for a <= 1 (cdf_gratio.cpp).
void grat1(double* a, double* x, double* r, double* p, double* q, double* eps);

// Start value of the normal quantile (cdf_normal.cpp).
double stvaln(double* p);

// Special functions (cdf_special.cpp).
double exparg(int* l);                 // largest (l == 0) or most negative (l != 0) safe exponent
double rlog(double* x);                // x - 1 - ln x
double rlog1(double* x);               // x - ln(1 + x)
double esum(int* mu, double* x);       // exp(mu + x)
double gam1(double* a);                // 1/Gamma(a + 1) - 1 for -0.5 <= a <= 1.5
double gamln1(double* a);              // ln Gamma(1 + a) for -0.2 <= a <= 1.25
double Xgamm(double* a);               // Gamma(a)
double gsumln(double* a, double* b);   // ln Gamma(a + b) for 1 <= a, b <= 2
double algdiv(double* a, double* b);   // ln(Gamma(b) / Gamma(a + b)) for b >= 8
double bcorr(double* a0, double* b0);  // del(a0) + del(b0) - del(a0 + b0), a0, b0 >= 8

// Small utilities.
double fifdmax1(double a, double b);
double fifdmin1(double a, double b);
double fifdsign(double mag, double sign);
long fifidint(double a);
long fifmod(long a, long b);

// The checks every entry point makes first: which within 1..lastWhich, and, unless which is 1,
// p and q within (0, 1] (p may be 0 where pMayBeZero). Answers false with status and bound set
// as the entry point reports them (-1 for which, -2 for p, -3 for q).
bool CheckWhichAndProbabilities(int which, int lastWhich, double p, double q, bool pMayBeZero, int* status,
                                double* bound);
