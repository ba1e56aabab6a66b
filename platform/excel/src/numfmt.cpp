// Number formats as Excel applies them: General, digit placeholders with decimals,
// thousands and scaling, percent, scientific, dates and times, literal texts, and up
// to four sections (positive; negative; zero; text) with optional conditions.
#include "numfmt.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text_util.h"

namespace simexcel {

namespace {

// The decimal digits of a non-negative value, rounded half away from zero at a
// number of decimals after Excel's 15 significant digits.
struct Digits {
  std::string integer;   // without leading zeros ("" for 0)
  std::string fraction;  // exactly `decimals` digits
};

// Gets the digits from printf's "%.14e" form, which has one digit before the point and fourteen
// after, so it holds 15 significant digits. It then rounds that digit string by hand at
// 10^-decimals. Example: 1234.5678 with 2 decimals gives mant "123456780000000" and exp 3. keep is
// 3+1+2 = 6, and mant[6] is '7', so "123456" becomes "123457", which splits into integer "1234"
// and fraction "57".
Digits DecimalDigits(double x, int decimals) {
  Digits d;
  // Zero and infinities or NaN give an empty integer part and an all-zero fraction of the asked
  // length.
  if (x == 0 || !std::isfinite(x)) {
    d.fraction.assign(size_t(std::max(decimals, 0)), '0');
    return d;
  }
  char buf[64];
  // snprintf is used so that the digits come already rounded to 15 significant places, before the
  // decimal rounding below.
  std::snprintf(buf, sizeof buf, "%.14e", x);
  std::string mant;
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (std::isdigit(static_cast<unsigned char>(*p))) mant += *p;
  // The exponent is the text after 'e', for example "+03" or "-05".
  int exp = std::atoi(std::strchr(buf, 'e') + 1);
  // mant[0] stands for 10^exp. Keep digits down to 10^-decimals.
  int keep = exp + 1 + decimals;
  // keep < 0 means the leading digit sits at least two places below the last kept decimal, so the
  // value rounds to zero. For example, 0.0009 with 2 decimals has exp -4 and keep -1.
  if (keep < 0) {
    d.fraction.assign(size_t(std::max(decimals, 0)), '0');
    return d;
  }
  // When keep equals or passes the digit count, no rounding is needed, and any missing digits
  // become zeros further down.
  if (keep < int(mant.size())) {
    bool up = mant[size_t(keep)] >= '5';
    mant.resize(size_t(keep));
    // The carry runs leftwards through nines. If every digit was 9, or keep was 0, a new leading
    // '1' raises the exponent. Example: 999.96 with 1 decimal turns "9999" into "10000" with exp
    // 3, which reads as 1000.0. Example: 0.006 with 2 decimals has keep 0 and becomes "1" at exp
    // -2, which reads as 0.01.
    if (up) {
      int i = keep - 1;
      while (i >= 0 && mant[size_t(i)] == '9') mant[size_t(i--)] = '0';
      if (i >= 0)
        ++mant[size_t(i)];
      else {
        mant.insert(mant.begin(), '1');
        ++exp;
      }
    }
  }
  // Place the digits: mant[0] is 10^exp.
  int intDigits = exp + 1;
  std::string all = mant;
  // A value below 1 gets zeros in front, so that position 0 of `all` is the units digit. For 0.01,
  // "1" becomes "01" with no integer digits.
  if (intDigits <= 0) {
    all.insert(0, size_t(-intDigits), '0');
    intDigits = 0;
  }
  size_t need = size_t(intDigits) + size_t(std::max(decimals, 0));
  // Places beyond the 15 kept digits are filled with zeros. For example, 1e20 with 0 decimals gets
  // six zeros appended after the 15 digits.
  if (all.size() < need) all.append(need - all.size(), '0');
  d.integer = all.substr(0, size_t(intDigits));
  d.fraction = all.substr(size_t(intDigits), size_t(std::max(decimals, 0)));
  // Leading zeros are stripped, so a value below 1 has an empty integer part and callers decide
  // whether a "0" is shown.
  size_t nz = d.integer.find_first_not_of('0');
  d.integer = nz == std::string::npos ? std::string() : d.integer.substr(nz);
  return d;
}

// Only text with a point is trimmed, so "100" stays "100" while "1.50" becomes "1.5" and "2.00"
// becomes "2".
std::string TrimFractionZeros(std::string s) {
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Mantissa with `decimals` decimals and the decimal exponent of a positive value.
void Scientific(double x, int decimals, std::string& mantissa, int& exponent) {
  // Expects a positive finite x. The exponent comes from printf's "%.14e", and the mantissa digits
  // come from dividing by that power of ten.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", x);
  exponent = std::atoi(std::strchr(buf, 'e') + 1);
  double m = x / std::pow(10.0, exponent);
  // Rounding can carry the mantissa up to 10. For example, 9.9999999 with 2 decimals rounds to
  // "10.00", so the exponent rises by one and the mantissa is rounded again from 0.99999999, which
  // gives "1.00".
  Digits d = DecimalDigits(m, decimals);
  if (d.integer.size() > 1) {  // rounding carried to 10
    ++exponent;
    d = DecimalDigits(x / std::pow(10.0, exponent), decimals);
  }
  mantissa = (d.integer.empty() ? "0" : d.integer);
  if (decimals > 0) mantissa += "." + d.fraction;
}

// Pads the magnitude with zeros to `digits` places. A minus sign is written always, and a plus
// only when `plus` is set: (5, 2, true) gives "+05" and (-12, 1, false) gives "-12".
std::string ExponentText(int exponent, int digits, bool plus) {
  std::string e = std::to_string(std::abs(exponent));
  while (int(e.size()) < digits) e.insert(e.begin(), '0');
  return (exponent < 0 ? "-" : plus ? "+" : "") + e;
}

// Excel's General: at most 11 characters for the number's digits, scientific when the
// decimal form would show fewer significant digits.
std::string GeneralText(double x) {
  // Zero returns "0" early because log10 below is not defined for it.
  if (x == 0) return "0";
  if (!std::isfinite(x)) return "#NUM!";
  std::string sign = x < 0 ? "-" : "";
  double a = std::fabs(x);
  int exp = int(std::floor(std::log10(a)));
  std::string decimal;
  // A decimal form is tried only below 10^11. Its decimals fill what is left of 11 characters
  // after the integer digits and the point. For 1234.5678 that is 6 decimals, giving "1234.5678".
  if (exp < 11) {
    int intLen = std::max(exp + 1, 1);
    int decimals = std::max(11 - intLen - 1, 0);
    Digits d = DecimalDigits(a, decimals);
    // Rounding can push the integer part to 12 digits, as with 99999999999.9 at 0 decimals. The
    // decimal form is then dropped and scientific is used.
    if (int(d.integer.size()) > 11) {
      decimal.clear();
    } else {
      decimal = (d.integer.empty() ? "0" : d.integer);
      if (decimals > 0) decimal = TrimFractionZeros(decimal + "." + d.fraction);
    }
  }
  std::string mantissa;
  int e;
  Scientific(a, 5, mantissa, e);
  std::string sci = TrimFractionZeros(mantissa) + "E" + ExponentText(e, 2, true);
  auto significant = [](const std::string& s) {
    int n = 0;
    bool started = false;
    for (char c : s) {
      if (c == 'E') break;
      if (!std::isdigit(static_cast<unsigned char>(c))) continue;
      if (c != '0') started = true;
      if (started) ++n;
    }
    return n;
  };
  // A decimal text of "0", from a tiny value such as 1e-12, always gives way to scientific.
  // Otherwise the forms are compared by significant digits. For 0.0000123456 the decimal form is
  // "0.000012346" with 5 digits and the scientific form "1.23456E-05" has 6, so the scientific
  // form wins.
  if (!decimal.empty() && decimal != "0") {
    // Trailing zeros of a whole number count as shown digits.
    if (significant(decimal) >= significant(sci) || decimal.find('.') == std::string::npos) return sign + decimal;
  }
  return sign + sci;
}

// Both tables are indexed from zero: month - 1 for kMonths and weekday with 0 for Sunday for
// kDays.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// day defaults to 0 because serial 0 stands for day 0 of January 1900.
struct DateParts {
  int year = 1900, month = 1, day = 0, weekday = 0;
  int hour = 0, minute = 0, second = 0;
};

// Excel's 1900 date system, with its 29 February 1900 (serial 60).
bool SerialToDate(double serial, DateParts& p) {
  // Negative serials and those at or above the upper bound fail, and FormatDate shows them as
  // eleven '#'.
  if (serial < 0 || serial >= 2958466) return false;
  // Rounding to whole seconds comes before the day split, so a time a hair under midnight moves to
  // the next day instead of showing 23:59:59. Example: serial 1.5 gives 129600 seconds, which is
  // day 1 at 12:00:00.
  long long secs = std::llround(serial * 86400.0);
  long long days = secs / 86400;
  long long rest = secs % 86400;
  p.hour = int(rest / 3600);
  p.minute = int(rest / 60 % 60);
  p.second = int(rest % 60);
  // The weekday is taken from the count before the leap-day correction, so the extra 29 February
  // takes part in the cycle, and days 1 and 8 are both Sunday.
  p.weekday = int((days + 6) % 7);  // serial 1 (1 Jan 1900) was a Sunday in Excel's count
  if (days == 0) {
    p.year = 1900;
    p.month = 1;
    p.day = 0;
    return true;
  }
  // Day 60 is answered directly as 29 February 1900. Every later day is shifted down by one, so
  // day 61 comes out as 1 March.
  if (days == 60) {
    p.year = 1900;
    p.month = 2;
    p.day = 29;
    return true;
  }
  if (days > 60) --days;
  // days: 1 = 1 Jan 1900.
  long long n = days - 1;  // days since 1 Jan 1900
  int y = 1900;
  for (;;) {
    // This is the Gregorian rule, so 1900 is not a leap year here, and only the day-60 case above
    // adds that day.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int len = leap ? 366 : 365;
    if (n < len) break;
    n -= len;
    ++y;
  }
  static const int monthLen[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int m = 0;
  for (;; ++m) {
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int len = monthLen[m] + (m == 1 && leap ? 1 : 0);
    if (n < len) break;
    n -= len;
  }
  p.year = y;
  p.month = m + 1;
  p.day = int(n) + 1;
  return true;
}

// One section of a format, split into pieces.
struct Section {
  std::string text;  // the section's raw text, colours and conditions removed
  bool hasCondition = false;
  // Holds one or two characters copied from the bracket. ConditionHolds gives false for any
  // operator other than its six.
  std::string condOp;
  double condValue = 0;
};

// Splits at ';' outside quotes, brackets and escapes.
std::vector<Section> SplitSections(std::string_view format) {
  // Always returns at least one section, and a trailing ';' adds an empty one. An unclosed quote
  // or bracket takes the rest of the format.
  std::vector<Section> sections(1);
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '"') {
      size_t close = format.find('"', i + 1);
      if (close == std::string_view::npos) close = format.size() - 1;
      sections.back().text.append(format.substr(i, close - i + 1));
      i = close;
    } else if (c == '\\' && i + 1 < format.size()) {
      sections.back().text.append(format.substr(i, 2));
      ++i;
    } else if (c == '[') {
      size_t close = format.find(']', i);
      if (close == std::string_view::npos) close = format.size() - 1;
      std::string_view inner = format.substr(i + 1, close - i - 1);
      // A bracket that starts with '<', '>' or '=' is a condition for the current section. For
      // example, "[>=100]" stores ">=" and 100, and the bracket is left out of the section text.
      if (!inner.empty() && (inner[0] == '<' || inner[0] == '>' || inner[0] == '=')) {
        Section& s = sections.back();
        size_t opLen = (inner.size() > 1 && (inner[1] == '=' || inner[1] == '>')) ? 2 : 1;
        s.hasCondition = true;
        s.condOp.assign(inner.substr(0, opLen));
        ParseNumber(inner.substr(opLen), s.condValue);
      } else if (EqualsNoCase(inner, "h") || EqualsNoCase(inner, "hh") || EqualsNoCase(inner, "m") ||
                 EqualsNoCase(inner, "mm") || EqualsNoCase(inner, "s") || EqualsNoCase(inner, "ss")) {
        // Only the elapsed-time brackets are kept in the text, because FormatDate reads them.
        // Anything else in brackets is dropped.
        sections.back().text.append(format.substr(i, close - i + 1));
      }
      // Colours and locale tags do not change the text.
      i = close;
    } else if (c == ';') {
      sections.emplace_back();
    } else {
      sections.back().text += c;
    }
  }
  return sections;
}

// Compares the formatted value with the stored condition. An unknown operator never holds.
bool ConditionHolds(const Section& s, double x) {
  const std::string& op = s.condOp;
  double v = s.condValue;
  if (op == "<") return x < v;
  if (op == ">") return x > v;
  if (op == "=") return x == v;
  if (op == "<=") return x <= v;
  if (op == ">=") return x >= v;
  if (op == "<>") return x != v;
  return false;
}

// Reports a date section at the first y, d, h, s or m letter (either case) or '[' found outside
// quotes and escapes. The character after '\', '_' or '*' is skipped, so "_)" or "\m" does not
// count. An unclosed quote makes the section not a date.
bool IsDateSection(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      size_t close = s.find('"', i + 1);
      if (close == std::string::npos) return false;
      i = close;
      continue;
    }
    if (c == '\\' || c == '_' || c == '*') {
      ++i;
      continue;
    }
    char u = char(std::tolower(static_cast<unsigned char>(c)));
    if (u == 'y' || u == 'd' || u == 'h' || u == 's' || u == 'm') return true;
    if (c == '[') return true;  // [h], [mm], [ss]
  }
  return false;
}

// Values outside the serial range show as eleven '#'.
std::string FormatDate(const std::string& s, double serial) {
  DateParts p;
  if (!SerialToDate(serial, p)) return std::string(11, '#');
  // AM/PM is looked for before any output, because the hour comes before the marker in the text
  // but already depends on it.
  bool ampm = false;
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (EqualsNoCase(std::string_view(s).substr(i, 5), "AM/PM") ||
        EqualsNoCase(std::string_view(s).substr(i, 3), "A/P"))
      ampm = true;
  std::string out;
  bool lastWasHour = false;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    // Counts how many of the same letter follow from i, ignoring case, so "MMM" is one run of
    // three.
    auto run = [&](char letter) {
      size_t j = i;
      while (j < s.size() && std::tolower(static_cast<unsigned char>(s[j])) == letter) ++j;
      return j - i;
    };
    char u = char(std::tolower(static_cast<unsigned char>(c)));
    if (c == '"') {
      size_t close = s.find('"', i + 1);
      if (close == std::string::npos) close = s.size();
      out.append(s, i + 1, close - i - 1);
      i = close + 1;
    } else if (c == '\\' && i + 1 < s.size()) {
      out += s[i + 1];
      i += 2;
    } else if (c == '_' && i + 1 < s.size()) {
      out += ' ';
      i += 2;
    } else if (c == '*' && i + 1 < s.size()) {
      i += 2;
    } else if (EqualsNoCase(std::string_view(s).substr(i, 5), "AM/PM")) {
      out += p.hour < 12 ? "AM" : "PM";
      i += 5;
    } else if (EqualsNoCase(std::string_view(s).substr(i, 3), "A/P")) {
      out += p.hour < 12 ? "A" : "P";
      i += 3;
    } else if (u == 'y') {
      size_t n = run('y');
      char buf[16];
      // One or two y give two digits and three or more give four, so 2024 shows as "24" or "2024".
      if (n <= 2)
        std::snprintf(buf, sizeof buf, "%02d", p.year % 100);
      else
        std::snprintf(buf, sizeof buf, "%04d", p.year);
      out += buf;
      i += n;
      lastWasHour = false;
    } else if (u == 'd') {
      size_t n = run('d');
      char buf[16];
      // d gives "5", dd gives "05", ddd gives "Sun", and four or more give "Sunday".
      if (n == 1)
        std::snprintf(buf, sizeof buf, "%d", p.day);
      else if (n == 2)
        std::snprintf(buf, sizeof buf, "%02d", p.day);
      else if (n == 3)
        std::snprintf(buf, sizeof buf, "%.3s", kDays[p.weekday]);
      else
        std::snprintf(buf, sizeof buf, "%s", kDays[p.weekday]);
      out += buf;
      i += n;
      lastWasHour = false;
    } else if (u == 'h') {
      size_t n = run('h');
      // On a 12-hour clock, hour 0 and hour 12 show 12 and hour 13 shows 1.
      int h = ampm ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
      char buf[16];
      std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", h);
      out += buf;
      i += n;
      lastWasHour = true;
    } else if (u == 's') {
      size_t n = run('s');
      char buf[16];
      std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", p.second);
      out += buf;
      i += n;
      lastWasHour = false;
    } else if (u == 'm') {
      // Literals and separators leave lastWasHour unchanged, so in "h:mm" the ':' between the two
      // keeps the m run counted as minutes.
      size_t n = run('m');
      // Minutes right after hours or right before seconds; months otherwise.
      size_t k = i + n;
      while (k < s.size() && (s[k] == ':' || s[k] == ' ')) ++k;
      // In "mm:ss" the look-ahead skips ':' and spaces and finds 's', so mm counts as minutes.
      bool minutes = lastWasHour || (k < s.size() && std::tolower(static_cast<unsigned char>(s[k])) == 's');
      char buf[16];
      // Minutes always show as a number, even for three or more m. Months go "1", "01", "Jan",
      // "January", and five or more m give the first letter, "J".
      if (minutes || n <= 2)
        std::snprintf(buf, sizeof buf, n >= 2 ? "%02d" : "%d", minutes ? p.minute : p.month);
      else if (n == 3)
        std::snprintf(buf, sizeof buf, "%.3s", kMonths[p.month - 1]);
      else if (n == 4)
        std::snprintf(buf, sizeof buf, "%s", kMonths[p.month - 1]);
      else
        std::snprintf(buf, sizeof buf, "%.1s", kMonths[p.month - 1]);
      out += buf;
      i += n;
      lastWasHour = false;
    } else if (c == '[') {
      size_t close = s.find(']', i);
      if (close == std::string::npos) close = s.size() - 1;
      std::string inner = s.substr(i + 1, close - i - 1);
      // Elapsed brackets count whole hours or minutes, or rounded seconds, since serial 0. The
      // 1e-9 keeps a product just under a whole number from flooring down, so serial 1.25 shows
      // [h] as 30. Two or more letters pad to two digits.
      double total = serial * 24;
      char l = char(std::tolower(static_cast<unsigned char>(inner.empty() ? 'h' : inner[0])));
      long long v = l == 'h'   ? (long long)std::floor(total + 1e-9)
                    : l == 'm' ? (long long)std::floor(serial * 1440 + 1e-9)
                               : std::llround(serial * 86400);
      char buf[32];
      std::snprintf(buf, sizeof buf, inner.size() >= 2 ? "%02lld" : "%lld", v);
      out += buf;
      i = close + 1;
      // After [h], a following m run counts as minutes, so "[h]:mm" works.
      lastWasHour = l == 'h';
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// A numeric section without date letters.
// A run of a number section: literal text, or digit placeholders and what goes with them.
struct Piece {
  // A literal piece holds display text, and a pattern piece holds placeholder characters such as
  // "#,##0.00", 'E' with its sign, or "G" for General.
  bool literal;
  std::string text;
};

// The literals in order, with the number's text where the first pattern run stands.
std::string PlaceNumber(const std::vector<Piece>& pieces, const std::string& number) {
  // Only the first pattern run receives the number, and later runs add nothing. A literal between
  // two pattern runs therefore follows the whole number text.
  std::string out;
  bool placed = false;
  for (const Piece& p : pieces) {
    if (p.literal) {
      out += p.text;
    } else if (!placed) {
      out += number;
      placed = true;
    }
  }
  return out;
}

// Example: "#,##0.00" with 1234.567 splits into the integer places "###0" with grouping and two
// decimals. DecimalDigits gives "1234" and "57", grouping gives "1,234", and the result is
// "1,234.57".
std::string FormatNumberSection(const std::string& s, double x) {
  // Split into literal prefix, the number pattern, and literal suffix; literals
  // inside the pattern are kept in place.
  std::vector<Piece> pieces;
  auto addLiteral = [&](const std::string& t) {
    if (!pieces.empty() && pieces.back().literal)
      pieces.back().text += t;
    else
      pieces.push_back({true, t});
  };
  auto addPattern = [&](char c) {
    if (!pieces.empty() && !pieces.back().literal)
      pieces.back().text += c;
    else
      pieces.push_back({false, std::string(1, c)});
  };
  int percent = 0;
  bool general = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      size_t close = s.find('"', i + 1);
      if (close == std::string::npos) close = s.size();
      addLiteral(s.substr(i + 1, close - i - 1));
      i = close;
    } else if (c == '\\' && i + 1 < s.size()) {
      addLiteral(std::string(1, s[i + 1]));
      ++i;
    } else if (c == '_' && i + 1 < s.size()) {
      addLiteral(" ");
      ++i;
    } else if (c == '*' && i + 1 < s.size()) {
      ++i;
    } else if (EqualsNoCase(std::string_view(s).substr(i, 7), "General")) {
      general = true;
      pieces.push_back({false, "G"});
      i += 6;
    } else if (c == '0' || c == '#' || c == '?' || c == '.' || c == ',') {
      addPattern(c);
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') &&
               !pieces.empty() && !pieces.back().literal) {
      // 'E' followed by '+' or '-' belongs to the pattern only right after a pattern run.
      // Elsewhere it is literal text.
      pieces.back().text += 'E';
      pieces.back().text += s[i + 1];
      ++i;
    } else if (c == '%') {
      ++percent;
      addLiteral("%");
    } else if (c == '@') {
      // A text placeholder in a numeric section shows the number as General.
      pieces.push_back({false, "G"});
      general = true;
    } else {
      addLiteral(std::string(1, c));
    }
  }
  // Each '%' multiplies by 100 once, so "0%%" shows 0.05 as "500%%".
  for (int i = 0; i < percent; ++i) x *= 100;

  // The number pattern: all pattern pieces joined (literals between them are kept
  // where they stand; digits fill the placeholders from the decimal point outwards).
  std::string pattern;
  for (const Piece& p : pieces)
    if (!p.literal) pattern += p.text;
  // A section with no placeholders shows only its literals, for example a zero section of
  // "\"nil\"".
  if (general || pattern.empty()) {
    return PlaceNumber(pieces, general ? GeneralText(x) : std::string());
  }

  size_t ePos = pattern.find('E');
  std::string mantissaPattern = ePos == std::string::npos ? pattern : pattern.substr(0, ePos);
  // The exponent pattern starts after the 'E' and its sign, and its length is the least number of
  // exponent digits.
  std::string expPattern = ePos == std::string::npos ? std::string() : pattern.substr(ePos + 2);
  size_t dot = mantissaPattern.find('.');
  std::string intPattern = dot == std::string::npos ? mantissaPattern : mantissaPattern.substr(0, dot);
  std::string fracPattern = dot == std::string::npos ? std::string() : mantissaPattern.substr(dot + 1);
  // Commas after the last integer placeholder scale by 1000; between them they group.
  int scale = 0;
  // Trailing commas divide by 1000 each. For example, "#,##0," on 1234567 works on 1234.567 and
  // rounds to "1,235".
  while (!intPattern.empty() && intPattern.back() == ',') {
    intPattern.pop_back();
    ++scale;
  }
  while (!fracPattern.empty() && fracPattern.back() == ',') {
    fracPattern.pop_back();
    ++scale;
  }
  // A comma left among the integer places only switches on thousands grouping. Its position does
  // not matter.
  bool grouping = intPattern.find(',') != std::string::npos;
  std::string intPlaces, fracPlaces;
  for (char c : intPattern)
    if (c != ',') intPlaces += c;
  for (char c : fracPattern)
    if (c != ',') fracPlaces += c;
  for (int i = 0; i < scale; ++i) x /= 1000;
  int decimals = int(fracPlaces.size());

  std::string intText, fracText, expText;
  if (ePos != std::string::npos) {
    std::string mantissa;
    int e = 0;
    if (x != 0) {
      // Excel puts as many digits before the point as the pattern has places there.
      int intDigits = std::max(int(intPlaces.size()), 1);
      // The mantissa gets as many integer digits as there are integer places. Example: "##0.0E+0"
      // on 12345 rounds to "1.235" with exponent 4, and shifting two digits left gives "123.5E+2".
      Scientific(x, decimals + intDigits - 1, mantissa, e);
      std::string digits;
      for (char c : mantissa)
        if (c != '.') digits += c;
      e -= intDigits - 1;
      intText = digits.substr(0, size_t(intDigits));
      fracText = digits.substr(size_t(intDigits));
    } else {
      // Zero in scientific form shows "0", the decimals as zeros, and exponent 0.
      intText = "0";
      fracText.assign(size_t(decimals), '0');
    }
    // With "E+" the exponent always has a sign, and with "E-" only a negative one does.
    expText = ExponentText(e, int(expPattern.size()), pattern[ePos + 1] == '+');
    expText = "E" + expText;
  } else {
    Digits d = DecimalDigits(x, decimals);
    intText = d.integer;
    fracText = d.fraction;
  }
  // Integer part: at least as many digits as there are '0' places (counted from the
  // right); '?' places give blanks.
  size_t zeros = 0;
  // zeros is the position, counted from the right, of the leftmost '0' or '?' place. '#' places to
  // its left never force a digit, so "#.00" shows 0.5 as ".50".
  for (size_t i = 0; i < intPlaces.size(); ++i) {
    char c = intPlaces[intPlaces.size() - 1 - i];
    if (c == '0' || c == '?') zeros = i + 1;
  }
  // Each missing digit takes the fill of its own place: '?' gives a blank and '0' gives a zero.
  // "?0" shows 0.5 as " 0".
  while (intText.size() < zeros) {
    char c = intPlaces[intPlaces.size() - 1 - intText.size()];
    intText.insert(intText.begin(), c == '?' ? ' ' : '0');
  }
  if (grouping) {
    std::string grouped;
    int count = 0;
    for (size_t i = intText.size(); i-- > 0;) {
      // A comma is put every three characters from the right, but not before a '?' blank, so
      // padding never gains a comma.
      if (count && count % 3 == 0 && intText[i] != ' ') grouped.insert(grouped.begin(), ',');
      grouped.insert(grouped.begin(), intText[i]);
      ++count;
    }
    intText = grouped;
  }
  // Fraction: '#' places drop trailing zeros, '?' places give blanks.
  for (size_t i = fracPlaces.size(); i-- > 0;) {
    // From the right, trailing zeros under '#' are removed and those under '?' become blanks, and
    // a '0' place stops the scan. "0.0#" shows 2.5 as "2.5".
    if (fracText[i] != '0') break;
    if (fracPlaces[i] == '#')
      fracText.erase(i, 1);
    else if (fracPlaces[i] == '?')
      fracText[i] = ' ';
    else
      break;
  }
  std::string number = intText;
  // A point in the pattern is always shown, even with no fraction digits left, so "0." shows 3 as
  // "3.".
  if (dot != std::string::npos) number += "." + fracText;
  number += expText;

  return PlaceNumber(pieces, number);
}

// A fraction section: "# ?/?", "?/??", "0 ?/8": an optional whole-number part, then a
// numerator and a denominator of placeholders, or a fixed denominator. Answers false
// for a section that is no fraction.
bool FormatFraction(const std::string& s, double x, std::string& out) {
  // Tokens are runs of literals, of placeholders, of a single slash, or of fixed denominator
  // digits. A digit after the slash is fixed unless it is a leading '0', which stays a
  // placeholder.
  enum Kind { kLiteral, kPlaces, kSlash, kFixed };
  struct Token {
    Kind kind;
    std::string text;
  };
  std::vector<Token> tokens;
  auto add = [&](Kind kind, char c) {
    if (!tokens.empty() && tokens.back().kind == kind && kind != kSlash)
      tokens.back().text += c;
    else
      tokens.push_back({kind, std::string(1, c)});
  };
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // afterSlash is also true inside a fixed run, so "/16" collects "16" as one token.
    bool afterSlash = !tokens.empty() && (tokens.back().kind == kSlash || tokens.back().kind == kFixed);
    if (c == '"') {
      size_t close = s.find('"', i + 1);
      if (close == std::string::npos) close = s.size();
      for (size_t j = i + 1; j < close; ++j) add(kLiteral, s[j]);
      i = close;
    } else if (c == '\\' && i + 1 < s.size()) {
      add(kLiteral, s[++i]);
    } else if (c == '/') {
      add(kSlash, c);
    } else if (afterSlash && std::isdigit(static_cast<unsigned char>(c)) &&
               (tokens.back().kind == kFixed || c != '0')) {
      add(kFixed, c);
    } else if (c == '?' || c == '#' || c == '0') {
      add(kPlaces, c);
    } else {
      add(kLiteral, c);
    }
  }
  // The last slash counts. The fraction needs placeholders just before it and placeholders or a
  // fixed number just after it, and anything else goes on to the number formats.
  size_t slash = tokens.size();
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind == kSlash) slash = i;
  if (slash == tokens.size() || slash == 0 || slash + 1 >= tokens.size() || tokens[slash - 1].kind != kPlaces ||
      (tokens[slash + 1].kind != kPlaces && tokens[slash + 1].kind != kFixed))
    return false;
  const size_t numerator = slash - 1, denominator = slash + 1;
  // The whole-number part is the last placeholder run before the numerator, so "?/?" has none.
  size_t whole = tokens.size();
  for (size_t i = 0; i < numerator; ++i)
    if (tokens[i].kind == kPlaces) whole = i;
  const bool hasWhole = whole != tokens.size();

  // Without a whole part the numerator takes everything: 1.75 under "?/?" becomes "7/4".
  double integer = hasWhole ? std::floor(x) : 0;
  double part = x - integer;
  long long num = 0, den = 1;
  if (tokens[denominator].kind == kFixed) {
    den = std::atoll(tokens[denominator].text.c_str());
    num = std::llround(part * double(den));
  } else {
    // Placeholder denominators are searched below 10^n for n places (at most four), so "?/?" tries
    // 1 to 9. 0.333 gives 1/3.
    long long maxDen = 1;
    for (size_t i = 0; i < std::min<size_t>(tokens[denominator].text.size(), 4); ++i) maxDen *= 10;
    // Starting at 2 makes denominator 1 always accepted first. A later denominator must beat it by
    // more than 1e-12, so the smallest one wins any tie.
    double best = 2;
    for (long long d = 1; d < maxDen; ++d) {
      long long n = std::llround(part * double(d));
      double error = std::fabs(part - double(n) / double(d));
      if (error < best - 1e-12) {
        best = error;
        num = n;
        den = d;
      }
    }
  }
  // A fraction that rounds to a whole one moves into the whole part. Under "# ?/?", 2.98 picks
  // 1/1, becomes 3 with numerator 0, and shows "3" followed by blanks.
  if (hasWhole && num == den) {
    integer += 1;
    num = 0;
  }
  // Places: '0' shows a digit, '?' a blank, '#' nothing; numbers align right, the
  // denominator left.
  auto placed = [](const std::string& digits, const std::string& places, bool left) {
    std::string pad;
    for (size_t i = digits.size(); i < places.size(); ++i) {
      char c = places[left ? i : places.size() - 1 - i];
      if (c == '0')
        pad += '0';
      else if (c == '?')
        pad += ' ';
    }
    return left ? digits + pad : pad + digits;
  };
  const bool noFraction = hasWhole && num == 0;
  out.clear();
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (i == whole) {
      // A zero whole part is left out when a fraction follows, so 0.5 under "# ?/?" shows " 1/2".
      std::string digits = integer == 0 && !noFraction ? std::string() : std::to_string((long long)integer);
      out += placed(digits, t.text, false);
    } else if (i == numerator || i == slash || i == denominator) {
      std::string text = i == slash         ? "/"
                         : i == numerator   ? placed(std::to_string(num), t.text, false)
                         : t.kind == kFixed ? t.text
                                            : placed(std::to_string(den), t.text, true);
      // With no fraction left, blanks of the same width keep whole numbers aligned with fractional
      // ones.
      out += noFraction ? std::string(text.size(), ' ') : text;
    } else {
      out += t.text;
    }
  }
  return true;
}

// Order matters. The date test comes first, so "m/d/yy" is read as a date rather than a fraction,
// and fractions are tried before plain numbers.
std::string FormatSection(const std::string& s, double x) {
  if (IsDateSection(s)) return FormatDate(s, x);
  std::string fraction;
  if (FormatFraction(s, x, fraction)) return fraction;
  return FormatNumberSection(s, x);
}

}  // namespace

std::string FormatValue(const Value& v, std::string_view format) {
  // An empty format is treated as General, so every value has at least one section.
  std::vector<Section> sections = SplitSections(format.empty() ? std::string_view("General") : format);
  switch (v.type()) {
    case ValueType::Nil:
    case ValueType::Missing:
      return std::string();
    case ValueType::Bool:
      return v.boolean() ? "TRUE" : "FALSE";
    case ValueType::Err:
      return ErrorText(v.error());
    case ValueType::Str: {
      // With fewer than four sections, text is shown unchanged, unless a lone section holds '@'.
      // In that case the section is copied with '@' replaced by the text and quote marks dropped.
      if (sections.size() < 4) {
        // A single section with '@' is a text format.
        if (sections.size() == 1 && sections[0].text.find('@') != std::string::npos) {
          std::string out;
          for (char c : sections[0].text) {
            if (c == '@')
              out += v.str();
            else if (c != '"')
              out += c;
          }
          return out;
        }
        return v.str();
      }
      // The fourth section formats text: '@' is the text and quoted runs are copied without their
      // quotes.
      std::string out;
      const std::string& t = sections[3].text;
      for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '@')
          out += v.str();
        else if (t[i] == '"') {
          size_t close = t.find('"', i + 1);
          if (close == std::string::npos) close = t.size();
          out.append(t, i + 1, close - i - 1);
          i = close;
        } else {
          out += t[i];
        }
      }
      return out;
    }
    case ValueType::Num:
    case ValueType::Int: {
      double x = v.type() == ValueType::Int ? v.integer() : v.num();
      // Infinite or NaN numbers show "#NUM!" whatever the format.
      if (!std::isfinite(x)) return "#NUM!";
      bool anyCondition = false;
      for (const Section& s : sections) anyCondition |= s.hasCondition;
      // Only the first three sections are tested against conditions. A matching section formats
      // the magnitude, with a minus sign in front for negatives. Example: `[>=1000]#,##0,"K";0`
      // shows 2500 as "3K" and -5 as "-5".
      if (anyCondition) {
        for (size_t i = 0; i < sections.size() && i < 3; ++i)
          if (sections[i].hasCondition && ConditionHolds(sections[i], x))
            return (x < 0 ? "-" : "") + FormatSection(sections[i].text, std::fabs(x));
        // The first section without a condition takes the rest, with a minus sign.
        for (size_t i = 0; i < sections.size() && i < 3; ++i)
          if (!sections[i].hasCondition) return (x < 0 ? "-" : "") + FormatSection(sections[i].text, std::fabs(x));
        // Every section has a condition and none holds, so the result is eleven '#'.
        return std::string(11, '#');
      }
      // One section serves every sign, with a minus prefix except in date sections.
      if (sections.size() == 1)
        return (x < 0 && !IsDateSection(sections[0].text) ? "-" : "") + FormatSection(sections[0].text, std::fabs(x));
      // With two sections zero uses the first. With three or more, zero goes to the third.
      if (x > 0 || (x == 0 && sections.size() == 2)) return FormatSection(sections[0].text, x);
      // The negative section gets the magnitude and no sign, so "0;(0)" shows -3 as "(3)".
      if (x < 0) return FormatSection(sections[1].text, -x);
      return FormatSection(sections[2].text, 0);
    }
    default:
      return std::string();
  }
}

}  // namespace simexcel
