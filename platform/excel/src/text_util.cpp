/*
 * Text helpers shared by the simulation: case folding to Windows-1252 capitals, case-insensitive
 * comparison and wildcard matching, and number formatting and parsing whose output and input
 * agree. All case handling rests on UpperChar, so every comparison here treats the same letters as
 * equal.
 */
#include "text_util.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace simexcel {

char UpperChar(char c) {
  // Working on the unsigned byte makes the values above 0x7F compare as 0x80 to 0xFF rather than
  // as negative chars.
  auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  // Windows-1252: the accented small letters 0xE0-0xFE (but not 0xF7, the division
  // sign) map to 0xC0-0xDE; 0x9A, 0x9C, 0x9E, 0xFF have their own capitals.
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
  if (u == 0x9A) return static_cast<char>(0x8A);
  if (u == 0x9C) return static_cast<char>(0x8C);
  if (u == 0x9E) return static_cast<char>(0x8E);
  if (u == 0xFF) return static_cast<char>(0x9F);
  return c;
}

std::string ToUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpperChar(c);
  return r;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

bool LessNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Orders by the folded unsigned byte, and a text that is a prefix of the other comes first:
    // "ab" sorts before "AbC".
    auto x = static_cast<unsigned char>(UpperChar(a[i])), y = static_cast<unsigned char>(UpperChar(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool WildcardMatch(std::string_view pattern, std::string_view text) {
  // Iterative matching with one backtrack point for the last `*`.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || (pattern[p] != '*' && UpperChar(pattern[p]) == UpperChar(text[t])))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string FormatNumberExact(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
  char buf[64];
  // to_chars without a format gives the shortest text that reads back to the same double, e.g. 0.1
  // as "0.1".
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool ParseNumber(std::string_view text, double& out) {
  std::string_view s = Trim(text);
  if (s.empty()) return false;
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // from_chars takes no sign of its own before digits after a '+', nor "inf"/"nan".
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.')) return false;
  double v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The whole trimmed text must be consumed, so "12abc" fails.
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
  out = negative ? -v : v;
  return true;
}

}  // namespace simexcel
