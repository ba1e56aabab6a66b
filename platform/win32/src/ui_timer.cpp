// The virtual clock, timers, and the time calls that read the clock.
#include <algorithm>

#include <unistd.h>

#include "sys_running.h"
#include "ui_internal.h"

namespace qvui {
namespace {

// SetTimer clamps every elapse into [10, 0x7FFFFFFF].
constexpr UINT kMinimumElapse = 10;  // as Windows: shorter timers run at 10 ms
constexpr int64_t kMsPerDay = 24ll * 60 * 60 * 1000;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so the leap day ends the year. Example, 1970-01-01: y 1969, era 4,
  // yoe 369, doy 306, doe 135080; 4*146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  // Inverse of DaysFromCivil: z 0 yields 1970, month 1, day 1.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

int64_t MsOf(const SYSTEMTIME& t) {
  int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay);
  // Example: day 1 at 01:00:00.000 gives 86400000 + 3600000 = 90000000.
  return days * kMsPerDay + ((t.wHour * 60ll + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
}

SYSTEMTIME TimeOf(int64_t ms) {
  // Floors for negative times: ms -1 gives days -1 and rest 86399999 (23:59:59.999).
  int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  int64_t rest = ms - days * kMsPerDay;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(m);
  t.wDay = static_cast<WORD>(d);
  // Example: days -1 gives (-1 + 11) % 7 = 3, Wednesday, with Sunday as 0.
  t.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  t.wHour = static_cast<WORD>(rest / 3600000);
  t.wMinute = static_cast<WORD>(rest / 60000 % 60);
  t.wSecond = static_cast<WORD>(rest / 1000 % 60);
  t.wMilliseconds = static_cast<WORD>(rest % 1000);
  return t;
}

// `now` counts virtual milliseconds since the last reset and moves only forward through AdvanceTo.
// Tick count and wall time are offsets from it.
struct Clock {
  uint64_t now = 0;
  int64_t tickBase = 0;    // GetTickCount = tickBase + now (mod 2^32)
  int64_t systemBase = 0;  // ms since 1970 at now = 0
  int32_t localOffsetMinutes = 0;
  Clock() { Reset(); }
  // Restarts virtual time at 0 from a fixed wall-clock start, with no local offset.
  void Reset() {
    now = 0;
    tickBase = 0;
    SYSTEMTIME start{};
    start.wYear = 1998;
    start.wMonth = 10;
    start.wDay = 1;
    start.wHour = 9;
    systemBase = MsOf(start);
    localOffsetMinutes = 0;
  }
};

Clock& TheClock() {
  // Created on first use and never deleted.
  static auto* clock = new Clock();
  return *clock;
}

// Dispatches each message TakeMessage hands out until it has none. WM_QUIT stops the pump and is
// posted again, so the program's own loop still sees it.
void Pump() {
  MSG m;
  while (TakeMessage(&m, nullptr, 0, 0, true)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

}  // namespace

uint64_t Now() { return TheClock().now; }

void AdvanceTo(uint64_t time) {
  Clock& c = TheClock();
  // A time at or before now is ignored, so the clock never goes back.
  if (time > c.now) c.now = time;
}

// Scans all timers for the earliest due time; false when there are none.
bool NextTimerDue(uint64_t* due) {
  const auto& timers = Ui().timers;
  if (timers.empty()) return false;
  uint64_t best = timers.front().due;
  for (const Timer& t : timers) best = std::min(best, t.due);
  *due = best;
  return true;
}

void ForgetTimers(HWND hwnd) {
  auto& timers = Ui().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == hwnd; }),
               timers.end());
}

void ResetClock() { TheClock().Reset(); }

}  // namespace qvui

using namespace qvui;

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  UiState& ui = Ui();
  if (!NullOrWindow(hwnd)) return 0;
  // Example: elapse 1 becomes 10; at now 500 the timer is due at 510.
  elapse = std::clamp<UINT>(elapse, kMinimumElapse, 0x7FFFFFFF);
  // A windowless timer keeps a nonzero id it already owns. Otherwise it draws fresh ids from
  // nextTimerId, skipping ids in use.
  if (hwnd == nullptr) {
    bool known = std::any_of(ui.timers.begin(), ui.timers.end(),
                             [&](const Timer& t) { return t.window == nullptr && t.id == id && id != 0; });
    if (!known) {
      do {
        id = ui.nextTimerId++;
      } while (std::any_of(ui.timers.begin(), ui.timers.end(),
                           [&](const Timer& t) { return t.window == nullptr && t.id == id; }));
    }
  }
  for (Timer& t : ui.timers) {
    // An existing timer with the same window and id is rescheduled from now and keeps its serial.
    if (t.window == hwnd && t.id == id) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = Now() + elapse;
      return id != 0 ? id : 1;
    }
  }
  Timer t;
  t.window = hwnd;
  t.id = id;
  t.elapse = elapse;
  t.proc = proc;
  t.due = Now() + elapse;
  t.serial = ++ui.timerSerial;
  ui.timers.push_back(t);
  // A window timer with id 0 is reported as 1.
  return id != 0 ? id : 1;
}

// Removes the first timer matching window and id; FALSE when none matches.
BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = Ui().timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.window == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

DWORD WINAPI GetTickCount() {
  const Clock& c = TheClock();
  // Wraps modulo 2^32, as a DWORD does.
  return static_cast<DWORD>(static_cast<uint64_t>(c.tickBase) + c.now);
}

void WINAPI Sleep(DWORD ms) {
  // A program started by another lets real time pass too, so that the other can end.
  if (qvsys::StartedAsMachineProgram()) usleep(static_cast<useconds_t>(std::min<DWORD>(ms, 100)) * 1000);
  // Virtual time always advances by the full amount, even though real sleep is capped at 100 ms.
  AdvanceTo(Now() + ms);
}

void WINAPI GetSystemTime(LPSYSTEMTIME out) {
  if (out == nullptr) return;
  const Clock& c = TheClock();
  *out = TimeOf(c.systemBase + static_cast<int64_t>(c.now));
}

void WINAPI GetLocalTime(LPSYSTEMTIME out) {
  if (out == nullptr) return;
  // Local time is UTC shifted by the offset in minutes.
  const Clock& c = TheClock();
  *out = TimeOf(c.systemBase + static_cast<int64_t>(c.now) + c.localOffsetMinutes * 60000ll);
}

namespace qvwin {

uint64_t ClockNow() { return Now(); }

void AdvanceClock(uint32_t milliseconds) { AdvanceTo(Now() + milliseconds); }

void RunPending() { Pump(); }

// Alternates pumping with jumping the clock, to the next timer due before the target or else to
// the target. Example: now 0, for 100, a timer due at 30: pump, advance to 30, pump, then advance
// to 100. It stops early once quit is posted.
void RunFor(uint32_t milliseconds) {
  uint64_t target = Now() + milliseconds;
  for (;;) {
    Pump();
    if (Ui().quitPosted || Now() >= target) return;
    uint64_t due = 0;
    AdvanceTo(NextTimerDue(&due) && due < target ? std::max(due, Now()) : target);
  }
}

void SetTickCount(uint32_t tick) {
  Clock& c = TheClock();
  // Example: at now 5000 with tick 100, the base becomes -4900, so GetTickCount reads 100 now and
  // counts on from there.
  c.tickBase = static_cast<int64_t>(tick) - static_cast<int64_t>(c.now);
}

void SetSystemTime(const SYSTEMTIME& utc) {
  Clock& c = TheClock();
  // Chosen so GetSystemTime returns `utc` now and advances with the clock.
  c.systemBase = MsOf(utc) - static_cast<int64_t>(c.now);
}

// 60 puts local time one hour ahead of system time.
void SetLocalTimeOffset(int32_t minutes) { TheClock().localOffsetMinutes = minutes; }

}  // namespace qvwin
