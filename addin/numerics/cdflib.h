// Cumulative distribution functions and their inverses: normal, Student's t, chi-square, F, binomial.
//
// The routines follow the DCDFLIB design: every quantity is passed by pointer, `which` selects the
// quantity to solve for, and `status`/`bound` report the outcome:
//   status 0   success
//   status -k  argument k is out of range; bound holds the limit it violated
//   status 1/2 the answer lies below/above the search range; bound holds the range end
//   status 3   p + q (or, for cdfbin status 4, pr + ompr) differs from 1 by more than 3 machine epsilons
//   status 10  cdfchi: the incomplete gamma evaluation failed
// Outputs other than status and bound are unspecified when status is not 0.
//
// NOT THREAD-SAFE, NOT RE-ENTRANT: the inverse search (dinvr/dstinv) and the zero finder (dzror/dstzr)
// keep their whole state in static storage between calls (reverse communication), and the entry points
// drive them through that state. Call these routines from one thread only, and never start a search
// from within the evaluation of another.
//
// A search whose start value lies outside its range throws a CStdException* with the message
// "error in iterative routine" and code 0 (the catcher deletes it). cdfbin which 2 with xn < 5 does so.
#pragma once

// Entry points.
// cdfnor which: 1 p and q from x; 2 x; 3 mean; 4 sd.
void cdfnor(int* which, double* p, double* q, double* x, double* mean, double* sd, int* status, double* bound);
// cdft which: 1 p and q from t; 2 t; 3 df.
void cdft(int* which, double* p, double* q, double* t, double* df, int* status, double* bound);
// cdfchi which: 1 p and q from x; 2 x; 3 df.
void cdfchi(int* which, double* p, double* q, double* x, double* df, int* status, double* bound);
// cdff which: 1 p and q from f; 2 f; 3 dfn; 4 dfd.
void cdff(int* which, double* p, double* q, double* f, double* dfn, double* dfd, int* status, double* bound);
// cdfbin which: 1 p and q from s; 2 s (successes, real-valued); 3 xn (trials); 4 pr and ompr.
// P(X <= s) is I(ompr; xn - s, s + 1) for s < xn and 1 for s >= xn.
void cdfbin(int* which, double* p, double* q, double* s, double* xn, double* pr, double* ompr, int* status,
            double* bound);

// Cumulative steps: lower (cum) and upper (ccum) probability, each computed directly.
void cumnor(double* arg, double* cum, double* ccum);
void cumt(double* t, double* df, double* cum, double* ccum);
void cumchi(double* x, double* df, double* cum, double* ccum);
void cumf(double* f, double* dfn, double* dfd, double* cum, double* ccum);
void cumbet(double* x, double* y, double* a, double* b, double* cum, double* ccum);

// Incomplete beta ratio I_x(a, b) -> w and 1 - I_x(a, b) -> w1, with y = 1 - x; ierr 0 on success.
void bratio(double* a, double* b, double* x, double* y, double* w, double* w1, int* ierr);
// Incomplete gamma ratios P(a, x) -> ans and Q(a, x) -> qans; ind 0 asks for 14 digits. ans = 2 flags failure.
void gratio(double* a, double* x, double* ans, double* qans, int* ind);

// Normal quantile from p and q = 1 - p (Newton from the start value of stvaln).
double dinvnr(double* p, double* q);
// Start value of the t quantile search.
double dt1(double* p, double* q, double* df);

// Special functions.
double gamln(double* a);                // ln Gamma(a), a > 0
double betaln(double* a0, double* b0);  // ln Beta(a0, b0)
double alnrel(double* a);               // ln(1 + a)
double rexp(double* x);                 // exp(x) - 1
double erf1(double* x);
double erfc1(int* ind, double* x);  // erfc(x), or exp(x*x) erfc(x) when ind != 0
double psi(double* xx);             // digamma

// Reverse-communication search (static state; see above).
void dstinv(double* zsmall, double* zbig, double* zabsst, double* zrelst, double* zstpmu, double* zabsto,
            double* zrelto);
void dinvr(int* status, double* x, double* fx, unsigned long* qleft, unsigned long* qhi);
void dstzr(double* zxlo, double* zxhi, double* zabstl, double* zreltl);
void dzror(int* status, double* x, double* fx, double* xlo, double* xhi, unsigned long* qleft, unsigned long* qhi);

// Machine constants of IEEE double: ipmpar(i) for i = 1..10, spmpar(1) epsilon, (2) smallest, (3) largest.
int ipmpar(int* i);
double spmpar(int* i);
