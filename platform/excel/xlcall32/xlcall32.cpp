// The callback library: Excel4v and Excel4 as add-ins import them, forwarding every
// call to the running simulated Excel.
#include <cstdarg>

#include "simexcel/host.h"
#include "xlcall.h"

extern "C" int Excel4v(int xlfn, LPXLOPER operRes, int count, LPXLOPER opers[]) {
  simexcel::Host* host = simexcel::Host::Running();
  // Without a running Excel there is nobody to answer.
  if (!host) return xlretFailed;
  try {
    return host->Call(xlfn, operRes, count, opers);
  } catch (...) {
    return xlretFailed;
  }
}

extern "C" int Excel4(int xlfn, LPXLOPER operRes, int count, ...) {
  if (count < 0 || count > 30) return xlretInvCount;
  LPXLOPER opers[30];
  va_list args;
  va_start(args, count);
  for (int i = 0; i < count; ++i) opers[i] = va_arg(args, LPXLOPER);
  va_end(args);
  return Excel4v(xlfn, operRes, count, opers);
}
