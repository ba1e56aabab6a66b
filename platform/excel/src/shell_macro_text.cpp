/*
 * Parses macro texts such as =Foo(1,,"a b",TRUE) into a name and a list of constant arguments.
 * ParseMacroText reads the optional "=", the name and the parentheses, and loops over
 * ParseArgument. ParseArgument reads one constant and leaves the position on the following "," or
 * ")" for the caller to check. Blanks and tabs are allowed around every part. Any error fills
 * `error` with a message quoting the text and stops at once; `call` is reset first, so on failure
 * it holds only what was read so far.
 */
#include "shell_macro_text.h"

#include <cctype>

#include "text_util.h"

namespace simexcel::shell {

namespace {

bool IsNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // Bytes from 0x80 up count as name characters, so names in a multi-byte encoding pass through
  // whole.
  return std::isalnum(u) || c == '.' || c == '_' || c == '\\' || u >= 0x80;
}

void SkipBlanks(std::string_view text, size_t& at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
}

// One argument starting at `at`; stops before the following "," or ")".
bool ParseArgument(std::string_view text, size_t& at, Value& argument, std::string& error) {
  SkipBlanks(text, at);
  argument = Value::Missing();
  if (at >= text.size()) {
    error = "missing \")\" in macro text \"" + std::string(text) + "\"";
    return false;
  }
  // A comma or closing parenthesis straight away means the argument was left out, so "F(1,,2)"
  // gives 1, Missing, 2.
  if (text[at] == ',' || text[at] == ')') return true;  // left out
  if (text[at] == '"') {
    ++at;
    std::string value;
    for (;;) {
      if (at >= text.size()) {
        error = "text without closing quote in macro text \"" + std::string(text) + "\"";
        return false;
      }
      if (text[at] == '"') {
        // A doubled quote inside the text stands for one quote and does not end it: "a""b" reads
        // as a"b.
        if (at + 1 < text.size() && text[at + 1] == '"') {
          value += '"';
          at += 2;
          continue;
        }
        ++at;
        break;
      }
      value += text[at++];
    }
    // The 255-character cap is checked after doubled quotes have been collapsed to one.
    if (value.size() > 255) {
      error = "text argument longer than 255 characters in macro text";
      return false;
    }
    argument = Value::Text(value);
  } else {
    size_t start = at;
    while (at < text.size() && text[at] != ',' && text[at] != ')' && text[at] != ' ' && text[at] != '\t') ++at;
    // The token cannot be empty here: blanks were skipped, and the first character is neither a
    // quote nor a stop character.
    std::string_view token = text.substr(start, at - start);
    double number;
    if (EqualsNoCase(token, "TRUE") || EqualsNoCase(token, "FALSE")) {
      argument = Value::Bool(EqualsNoCase(token, "TRUE"));
    } else if (token[0] == '#') {
      int code = ErrorFromText(ToUpper(token));
      if (code < 0) {
        error = "unknown error value " + std::string(token) + " in macro text";
        return false;
      }
      argument = Value::Error(code);
    } else if ((std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '.' || token[0] == '-' ||
                token[0] == '+') &&
               ParseNumber(token, number)) {
      argument = Value::Number(number);
    } else {
      // Anything else is refused, such as a bare name like Sheet1 or a number-like token that
      // ParseNumber rejects.
      error = "argument " + std::string(token) + " is not a constant in macro text \"" + std::string(text) + "\"";
      return false;
    }
  }
  // Trailing blanks are skipped so the caller sees the separator. "F(1 2)" stops at the 2, which
  // the caller then reports as expected "," or ")".
  SkipBlanks(text, at);
  return true;
}

}  // namespace

bool ParseMacroText(std::string_view text, MacroCall& call, std::string& error) {
  call = MacroCall{};
  size_t at = 0;
  SkipBlanks(text, at);
  if (at < text.size() && text[at] == '=') ++at;
  SkipBlanks(text, at);
  size_t start = at;
  while (at < text.size() && IsNameChar(text[at])) ++at;
  call.name = std::string(text.substr(start, at - start));
  if (call.name.empty()) {
    error = "macro text \"" + std::string(text) + "\" does not begin with a name";
    return false;
  }
  SkipBlanks(text, at);
  if (at < text.size() && text[at] == '(') {
    ++at;
    SkipBlanks(text, at);
    // "F()" and "F( )" give no arguments, unlike "F(,)", which gives two missing ones.
    if (at < text.size() && text[at] == ')') {
      ++at;  // "NAME()": no arguments
    } else {
      for (;;) {
        Value argument;
        if (!ParseArgument(text, at, argument, error)) return false;
        call.arguments.push_back(std::move(argument));
        if (at < text.size() && text[at] == ',') {
          ++at;
          continue;
        }
        if (at < text.size() && text[at] == ')') {
          ++at;
          break;
        }
        error = "expected \",\" or \")\" in macro text \"" + std::string(text) + "\"";
        return false;
      }
    }
  }
  SkipBlanks(text, at);
  // Without parentheses the name alone is a complete call, so "Foo" gives no arguments; anything
  // left over, such as a second name, fails.
  if (at != text.size()) {
    error = "unexpected text after the call in macro text \"" + std::string(text) + "\"";
    return false;
  }
  return true;
}

}  // namespace simexcel::shell
