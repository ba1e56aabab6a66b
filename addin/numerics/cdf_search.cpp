// The reverse-communication searches: dinvr brackets the x at which a monotone function crosses
// zero, stepping out from a start value, and hands the bracket to dzror, Bus and Dekker's zero
// finder (algorithm R). The caller evaluates the function whenever a routine returns status 1.
//
// NOT RE-ENTRANT: each search keeps its whole state in the static records below between calls.
#include <cmath>

#include "foundation/stdexception.h"
#include "numerics/cdf_internal.h"

namespace {

// ---- dinvr / dstinv --------------------------------------------------------------------------

struct InverseSearch {
  // Settings (dstinv).
  double small = 0, big = 0, absstp = 0, relstp = 0, stpmul = 0, abstol = 0, reltol = 0;
  // State between calls.
  int resume = 0;  // where to continue once the caller has evaluated the function
  double fsmall = 0, fbig = 0, step = 0, xlb = 0, xub = 0, xsave = 0, yy = 0;
  double xlo = 0, xhi = 0;
  bool qincr = false, qbdd = false, qlim = false, qcond = false, qup = false;
};

InverseSearch theInverse;

// ---- dzror / dstzr ---------------------------------------------------------------------------

struct ZeroFinder {
  // Settings (dstzr).
  double xxlo = 0, xxhi = 0, abstol = 0, reltol = 0;
  // State between calls.
  int resume = 0;
  double a = 0, b = 0, c = 0, d = 0, fa = 0, fb = 0, fc = 0, fd = 0, mb = 0, tol = 0, w = 0;
  int ext = 0;
  bool first = false;
};

ZeroFinder theZero;

}  // namespace

void dstinv(double* zsmall, double* zbig, double* zabsst, double* zrelst, double* zstpmu, double* zabsto,
            double* zrelto) {
  InverseSearch& s = theInverse;
  s.small = *zsmall;
  s.big = *zbig;
  s.absstp = *zabsst;
  s.relstp = *zrelst;
  s.stpmul = *zstpmu;
  s.abstol = *zabsto;
  s.reltol = *zrelto;
}

void dstzr(double* zxlo, double* zxhi, double* zabstl, double* zreltl) {
  ZeroFinder& z = theZero;
  z.xxlo = *zxlo;
  z.xxhi = *zxhi;
  z.abstol = *zabstl;
  z.reltol = *zreltl;
}

void dzror(int* status, double* x, double* fx, double* xlo, double* xhi, unsigned long* qleft, unsigned long* qhi) {
  ZeroFinder& z = theZero;
  auto requestValue = [&](int where) {
    z.resume = where;
    *status = 1;
  };
  // Tolerance at x.
  auto ftol = [&](double at) { return 0.5e0 * fifdmax1(z.abstol, z.reltol * std::fabs(at)); };

  int where = *status > 0 ? z.resume : 0;
  for (;;) {
    switch (where) {
      case 0:
        *xlo = z.xxlo;
        *xhi = z.xxhi;
        z.b = *x = *xlo;
        requestValue(1);
        return;
      case 1:
        z.fb = *fx;
        *xlo = *xhi;
        z.a = *x = *xlo;
        requestValue(2);
        return;
      case 2:
        // f must change sign between the ends of the range.
        if (z.fb < 0.0e0 && *fx < 0.0e0) {
          *status = -1;
          *qleft = *fx < z.fb;
          *qhi = 0;
          return;
        }
        if (z.fb > 0.0e0 && *fx > 0.0e0) {
          *status = -1;
          *qleft = *fx > z.fb;
          *qhi = 1;
          return;
        }
        z.fa = *fx;
        z.first = true;
        where = 10;  // start a new bracket
        continue;
      case 3:
        z.fb = *fx;
        if (z.fc * z.fb >= 0.0e0) {
          where = 10;
          continue;
        }
        if (z.w == z.mb)
          z.ext = 0;
        else
          z.ext += 1;
        where = 11;
        continue;
      case 10:
        z.c = z.a;
        z.fc = z.fa;
        z.ext = 0;
        [[fallthrough]];
      case 11: {
        if (std::fabs(z.fc) < std::fabs(z.fb)) {
          if (z.c != z.a) {
            z.d = z.a;
            z.fd = z.fa;
          }
          z.a = z.b;
          z.fa = z.fb;
          *xlo = z.c;
          z.b = *xlo;
          z.fb = z.fc;
          z.c = z.a;
          z.fc = z.fa;
        }
        z.tol = ftol(*xlo);
        const double m = (z.c + z.b) * .5e0;
        z.mb = m - z.b;
        if (!(std::fabs(z.mb) > z.tol)) {
          // Converged: b is the answer, c the other end of the last bracket.
          *xhi = z.c;
          const bool qrzero = (z.fc >= 0.0e0 && z.fb <= 0.0e0) || (z.fc < 0.0e0 && z.fb >= 0.0e0);
          *status = qrzero ? 0 : -1;
          return;
        }
        if (z.ext > 3) {
          z.w = z.mb;
        } else {
          z.tol = fifdsign(z.tol, z.mb);
          double p = (z.b - z.a) * z.fb;
          double q;
          if (z.first) {
            q = z.fa - z.fb;
            z.first = false;
          } else {
            const double fdb = (z.fd - z.fb) / (z.d - z.b);
            const double fda = (z.fd - z.fa) / (z.d - z.a);
            p = fda * p;
            q = fdb * z.fa - fda * z.fb;
          }
          if (p < 0.0e0) {
            p = -p;
            q = -q;
          }
          if (z.ext == 3) p *= 2.0e0;
          if (p * 1.0e0 == 0.0e0 || p <= q * z.tol)
            z.w = z.tol;
          else if (p < z.mb * q)
            z.w = p / q;
          else
            z.w = z.mb;
        }
        z.d = z.a;
        z.fd = z.fa;
        z.a = z.b;
        z.fa = z.fb;
        z.b += z.w;
        *xlo = z.b;
        *x = *xlo;
        requestValue(3);
        return;
      }
      default:
        // A resume point this routine never set: start over.
        where = 0;
        continue;
    }
  }
}

void dinvr(int* status, double* x, double* fx, unsigned long* qleft, unsigned long* qhi) {
  InverseSearch& s = theInverse;
  auto requestValue = [&](int where) {
    s.resume = where;
    *status = 1;
  };
  // Hands the bracket [xlb, xub] to the zero finder and passes on its first request.
  auto startZeroFinder = [&]() {
    dstzr(&s.xlb, &s.xub, &s.abstol, &s.reltol);
    *status = 0;
    unsigned long dummyLeft = 0, dummyHigh = 0;
    dzror(status, x, fx, &s.xlo, &s.xhi, &dummyLeft, &dummyHigh);
    if (*status == 1) {
      requestValue(6);
      return;
    }
    *x = s.xlo;
    *status = 0;
  };

  if (*status <= 0) {
    // A new search: the start value must lie within [small, big].
    if (!(s.small <= *x && *x <= s.big)) CStdException::Throw("error in iterative routine", 0);
    s.xsave = *x;
    // See that small and big bound the zero, and whether f increases.
    *x = s.small;
    requestValue(1);
    return;
  }
  switch (s.resume) {
    case 1:
      s.fsmall = *fx;
      *x = s.big;
      requestValue(2);
      return;
    case 2:
      s.fbig = *fx;
      s.qincr = s.fbig > s.fsmall;
      if (s.qincr) {
        if (s.fsmall > 0.0e0) {
          *status = -1;
          *qleft = *qhi = 1;
          return;
        }
        if (s.fbig < 0.0e0) {
          *status = -1;
          *qleft = *qhi = 0;
          return;
        }
      } else {
        if (s.fsmall < 0.0e0) {
          *status = -1;
          *qleft = 1;
          *qhi = 0;
          return;
        }
        if (s.fbig > 0.0e0) {
          *status = -1;
          *qleft = 0;
          *qhi = 1;
          return;
        }
      }
      *x = s.xsave;
      s.step = fifdmax1(s.absstp, s.relstp * std::fabs(*x));
      requestValue(3);
      return;
    case 3:
      s.yy = *fx;
      if (s.yy == 0.0e0) {
        *status = 0;
        return;
      }
      s.qup = (s.qincr && s.yy < 0.0e0) || (!s.qincr && s.yy > 0.0e0);
      if (s.qup) {
        // Step higher.
        s.xlb = s.xsave;
        s.xub = fifdmin1(s.xlb + s.step, s.big);
        *x = s.xub;
        requestValue(4);
      } else {
        // Step lower.
        s.xub = s.xsave;
        s.xlb = fifdmax1(s.xub - s.step, s.small);
        *x = s.xlb;
        requestValue(5);
      }
      return;
    case 4:
      s.yy = *fx;
      s.qbdd = (s.qincr && s.yy >= 0.0e0) || (!s.qincr && s.yy <= 0.0e0);
      s.qlim = s.xub >= s.big;
      s.qcond = s.qbdd || s.qlim;
      if (!s.qcond) {
        s.step = s.stpmul * s.step;
        s.xlb = s.xub;
        s.xub = fifdmin1(s.xlb + s.step, s.big);
        *x = s.xub;
        requestValue(4);
        return;
      }
      if (s.qlim && !s.qbdd) {
        *status = -1;
        *qleft = 0;
        *qhi = !s.qincr;
        *x = s.big;
        return;
      }
      startZeroFinder();
      return;
    case 5:
      s.yy = *fx;
      s.qbdd = (s.qincr && s.yy <= 0.0e0) || (!s.qincr && s.yy >= 0.0e0);
      s.qlim = s.xlb <= s.small;
      s.qcond = s.qbdd || s.qlim;
      if (!s.qcond) {
        s.step = s.stpmul * s.step;
        s.xub = s.xlb;
        s.xlb = fifdmax1(s.xub - s.step, s.small);
        *x = s.xlb;
        requestValue(5);
        return;
      }
      if (s.qlim && !s.qbdd) {
        *status = -1;
        *qleft = 1;
        *qhi = s.qincr;
        *x = s.small;
        return;
      }
      startZeroFinder();
      return;
    case 6: {
      unsigned long dummyLeft = 0, dummyHigh = 0;
      dzror(status, x, fx, &s.xlo, &s.xhi, &dummyLeft, &dummyHigh);
      if (*status == 1) {
        requestValue(6);
        return;
      }
      *x = s.xlo;
      *status = 0;
      return;
    }
    default:
      // Resumed without a search in progress.
      *status = -1;
      *qleft = *qhi = 0;
      return;
  }
}
