// The preprocessor and tokenizer of qvrc.
#include "source.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qvrc {

namespace fs = std::filesystem;

// The message from what() reads "file:line: error: message", and the file, line and message are
// also kept apart in the fields.
CompileError::CompileError(std::string file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": error: " + message),
      file_(std::move(file)),
      line_(line),
      message_(message) {}

namespace {

// This bounds the size of files_ in PushFile, so the top-level script counts too: at most 32 files
// are open, which is the script and 31 nested includes.
constexpr int kMaxIncludeDepth = 32;
// Each token made by replacing a macro carries one more than the token it replaced, so a
// definition that names itself, such as A defined as A, reaches this depth and fails instead of
// looping.
constexpr int kMaxExpansionDepth = 64;

// Headers that a script may include for the standard names, which qvrc knows itself.
bool IsBuiltinHeader(std::string name) {
  // The name is taken by value and lowercased, so "Windows.h" matches "windows.h" without changing
  // the caller's string.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const char* const kHeaders[] = {"windows.h",  "winres.h",   "winresrc.h", "afxres.h",
                                         "commctrl.h", "richedit.h", "winuser.h",  "dlgs.h"};
  for (const char* h : kHeaders)
    if (name == h) return true;
  return false;
}

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Index just past the closing quote of the string literal opening at `open`, or npos
// when the line ends first. A doubled quote stands for one quote; a backslash escapes
// the next character.
size_t StringEnd(const std::string& s, size_t open) {
  // Scanning starts after the opening quote. For `"a""b"` with open 0, the doubled quote at 2 and
  // 3 is skipped and 6 is returned.
  size_t j = open + 1;
  while (j < s.size()) {
    // The escaped character is skipped with the backslash, so \" does not close the literal. A
    // backslash as the last character falls through to the final ++j.
    if (s[j] == '\\' && j + 1 < s.size()) {
      j += 2;
    } else if (s[j] == '"') {
      if (j + 1 < s.size() && s[j + 1] == '"') {
        j += 2;
      } else {
        return j + 1;
      }
    } else {
      ++j;
    }
  }
  return std::string::npos;
}

// Removes comments from one logical line; `inComment` carries a block comment on.
std::string StripComments(const std::string& line, bool* inComment) {
  std::string out;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    if (*inComment) {
      const size_t e = line.find("*/", i);
      // The rest of the line is inside the comment, and *inComment stays true so the next line
      // starts inside it.
      if (e == std::string::npos) return out;
      i = e + 2;
      *inComment = false;
      out += ' ';
      continue;
    }
    const char c = line[i];
    if (c == '"') {
      const size_t e = StringEnd(line, i);
      const size_t stop = e == std::string::npos ? n : e;
      out.append(line, i, stop - i);
      i = stop;
    } else if (c == '/' && i + 1 < n && line[i + 1] == '/') {
      break;
    } else if (c == '/' && i + 1 < n && line[i + 1] == '*') {
      *inComment = true;
      i += 2;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// Only spaces and tabs are trimmed. A blank line gives an empty string.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Integer expressions of #if, in C's precedence.
class ConditionParser {
 public:
  // The parser keeps references, so the tokens, the preprocessor and `at` must outlive it. Most
  // errors are reported at `at`, the directive's location. An unexpected token is reported at its
  // own position.
  ConditionParser(const std::vector<Token>& tokens, const Preprocessor& pp, const Token& at)
      : t_(tokens), pp_(pp), at_(at) {}

  // Every token must be consumed, so "1 2" fails at the '2'.
  int64_t Parse() {
    const int64_t v = Ternary();
    if (i_ != t_.size()) pp_.Fail(t_[i_], "unexpected '" + t_[i_].text + "' in #if");
    return v;
  }

 private:
  bool Is(const char* p) const { return i_ < t_.size() && t_[i_].kind == TokenKind::Punct && t_[i_].text == p; }
  bool Take(const char* p) {
    if (!Is(p)) return false;
    ++i_;
    return true;
  }
  // The conditional operator is right-associative and both branches are always parsed and
  // evaluated, so 1 ? 2 : 1/0 still fails on the division.
  int64_t Ternary() {
    const int64_t c = Binary(0);
    if (!Take("?")) return c;
    const int64_t a = Ternary();
    if (!Take(":")) pp_.Fail(at_, "expected ':' in #if");
    const int64_t b = Ternary();
    return c ? a : b;
  }
  // Level 0 is the lowest precedence, and each level reads its operands at the next level. The
  // loop makes operators left-associative: "1 - 2 - 3" gives (1 - 2) - 3 = -4. The right operand
  // is always evaluated, so || and && do not short-circuit.
  int64_t Binary(int level) {
    static const std::vector<std::vector<const char*>> kLevels = {
        {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
        {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
    if (level == static_cast<int>(kLevels.size())) return Unary();
    int64_t v = Binary(level + 1);
    for (;;) {
      const char* op = nullptr;
      // No two operators in one level can match the same token, because the tokenizer already
      // makes "<=" a single token distinct from "<".
      for (const char* p : kLevels[level])
        if (Is(p)) op = p;
      if (!op) return v;
      ++i_;
      const int64_t r = Binary(level + 1);
      const std::string o = op;
      // Shifts, +, - and * use unsigned copies so overflow wraps instead of being undefined. Shift
      // counts are masked to 0..63, so 1 << 65 gives 2.
      const uint64_t uv = static_cast<uint64_t>(v), ur = static_cast<uint64_t>(r);
      if (o == "||")
        v = v || r;
      else if (o == "&&")
        v = v && r;
      else if (o == "|")
        v = v | r;
      else if (o == "^")
        v = v ^ r;
      else if (o == "&")
        v = v & r;
      else if (o == "==")
        v = v == r;
      else if (o == "!=")
        v = v != r;
      else if (o == "<")
        v = v < r;
      else if (o == ">")
        v = v > r;
      else if (o == "<=")
        v = v <= r;
      else if (o == ">=")
        v = v >= r;
      else if (o == "<<")
        v = static_cast<int64_t>(uv << (ur & 63));
      else if (o == ">>")
        v = v >> (ur & 63);
      else if (o == "+")
        v = static_cast<int64_t>(uv + ur);
      else if (o == "-")
        v = static_cast<int64_t>(uv - ur);
      else if (o == "*")
        v = static_cast<int64_t>(uv * ur);
      else {
        // INT64_MIN / -1 overflows, so that case is rejected before dividing, just like a zero
        // divisor.
        if (r == 0 || (r == -1 && v == INT64_MIN)) pp_.Fail(at_, "division by zero in #if");
        v = o == "/" ? v / r : v % r;
      }
    }
  }
  // Prefix operators recurse, so "!!5" gives 1 and "-~0" gives -(-1) = 1. Negation goes through
  // unsigned so that negating INT64_MIN wraps.
  int64_t Unary() {
    if (Take("!")) return !Unary();
    if (Take("~")) return ~Unary();
    if (Take("-")) return static_cast<int64_t>(0 - static_cast<uint64_t>(Unary()));
    if (Take("+")) return Unary();
    if (Take("(")) {
      const int64_t v = Ternary();
      if (!Take(")")) pp_.Fail(at_, "expected ')' in #if");
      return v;
    }
    if (i_ >= t_.size()) pp_.Fail(at_, "incomplete #if expression");
    const Token& t = t_[i_++];
    // Number tokens hold a 32-bit unsigned value, so a literal is never negative here.
    if (t.kind == TokenKind::Number) return t.value;
    // This also covers the names of function-like macros, which EvaluateCondition leaves
    // unexpanded.
    if (t.kind == TokenKind::Identifier) return 0;  // an undefined name
    pp_.Fail(t, "unexpected '" + t.text + "' in #if");
  }

  const std::vector<Token>& t_;
  const Preprocessor& pp_;
  const Token& at_;
  size_t i_ = 0;
};

}  // namespace

Preprocessor::Preprocessor(const Options& options, std::vector<std::string>* dependencies)
    : options_(options), dependencies_(dependencies) {
  const std::string* builtin = Intern("<built-in>");
  for (const auto& [name, value] : BuiltinDefinitions()) macros_[name] = Macro{value, builtin, 0, false};
}

// The search is linear, and equal names get the same pointer. Adding to a deque at the back keeps
// earlier elements in place, so pointers stored in tokens and macros stay valid as more names are
// added.
const std::string* Preprocessor::Intern(const std::string& name) {
  for (const std::string& n : names_)
    if (n == name) return &n;
  names_.push_back(name);
  return &names_.back();
}

// Once every file has been popped, the last file a token came from stands in as the current one.
const std::string* Preprocessor::CurrentFile() const { return files_.empty() ? lastFile_ : files_.back().path; }

// A token without a file, such as a default-built one, is reported as "<input>".
void Preprocessor::Fail(const Token& at, const std::string& message) const {
  throw CompileError(at.file ? *at.file : std::string("<input>"), at.line, message);
}

// The folder is where quoted includes are searched first; a bare file name gets ".". Files ending
// in .h, .c or .hpp only contribute directives.
void Preprocessor::AddFile(const std::string& path, std::string content) {
  File f;
  f.path = Intern(path);
  const fs::path folder = fs::path(path).parent_path();
  f.folder = folder.empty() ? "." : folder.string();
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  f.headerOnly = ext == ".h" || ext == ".c" || ext == ".hpp";
  // A leading UTF-8 byte-order mark is dropped.
  if (content.size() >= 3 && content.compare(0, 3, "\xEF\xBB\xBF") == 0) content.erase(0, 3);
  std::string line;
  // Lines split on '\n' with one trailing '\r' removed, so "a\r\nb" gives "a" and "b". A last line
  // without a newline is kept. An empty line after the final newline is not added.
  for (char c : content) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      f.lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) f.lines.push_back(line);
  // The depth records how many #if levels were open when this file began. This keeps the file's
  // #elif, #else and #endif from closing an including file's #if, and lets FillLine report an #if
  // left open at the file's end.
  f.conditionalDepth = conditionals_.size();
  files_.push_back(std::move(f));
}

// In-memory text is not recorded as a dependency. It always becomes the last file, whereas
// PushFile sets lastFile_ only when none is set yet.
void Preprocessor::PushText(std::string text, const std::string& path) {
  AddFile(path, std::move(text));
  lastFile_ = files_.back().path;
}

void Preprocessor::PushFile(const std::string& path, const Token* includedFrom) {
  // Binary mode keeps '\r' in the content, and AddFile removes it per line.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (includedFrom) Fail(*includedFrom, "cannot open file '" + path + "'");
    throw CompileError(path, 0, "cannot open file");
  }
  if (static_cast<int>(files_.size()) >= kMaxIncludeDepth) Fail(*includedFrom, "#include nested too deeply");
  std::ostringstream content;
  content << in.rdbuf();
  // Dependencies are recorded as absolute, lexically normalized paths.
  dependencies_->push_back(fs::absolute(path).lexically_normal().string());
  AddFile(path, content.str());
  if (!lastFile_) lastFile_ = files_.back().path;
}

// `raw` is the text between the quotes, escapes still in place. Plain UTF-8 runs are converted to
// Windows-1252, while escapes add their byte directly, so "\xE9" gives byte E9 unconverted. The
// code treats a `bad` of 0xFFFFFFFF as malformed input and any other value as the code point that
// has no byte.
std::string Preprocessor::DecodeString(const std::string& raw, const Token& at) const {
  std::string out;
  std::string run;  // UTF-8 bytes between escapes
  auto flush = [&] {
    uint32_t bad = 0;
    if (!Utf8ToCp1252(run, &out, &bad)) {
      if (bad == 0xFFFFFFFF) Fail(at, "malformed UTF-8 in a string");
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", bad);
      Fail(at, std::string("the character ") + code + " has no Windows-1252 byte");
    }
    run.clear();
  };
  size_t i = 0;
  while (i < raw.size()) {
    const char c = raw[i];
    // StringEnd lets a quote inside the literal appear only as the first of a doubled pair, so two
    // characters are consumed and one quote is written.
    if (c == '"') {  // doubled quote
      flush();
      out += '"';
      i += 2;
      continue;
    }
    if (c != '\\') {
      run += c;
      ++i;
      continue;
    }
    flush();
    if (i + 1 >= raw.size()) Fail(at, "a string ends in a lone backslash");
    const char e = raw[i + 1];
    i += 2;
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'a':
        out += '\x08';
        break;  // rc's right-alignment mark in menu texts
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case '\'':
        out += '\'';
        break;
      // At most two hex digits are read, so "\x414" gives 'A' followed by '4'.
      case 'x':
      case 'X': {
        int digits = 0, value = 0;
        while (digits < 2 && i < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i]))) {
          const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(raw[i])));
          value = value * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
          ++digits;
          ++i;
        }
        if (digits == 0) Fail(at, "\\x needs a hexadecimal digit");
        out += static_cast<char>(value);
        break;
      }
      default:
        // Up to three octal digits are read: "\101" gives 'A', "\0" gives a zero byte, and "\777"
        // (511) fails.
        if (e >= '0' && e <= '7') {
          int value = e - '0';
          for (int d = 1; d < 3 && i < raw.size() && raw[i] >= '0' && raw[i] <= '7'; ++d, ++i)
            value = value * 8 + (raw[i] - '0');
          if (value > 255) Fail(at, "octal escape above \\377");
          out += static_cast<char>(value);
        } else {
          Fail(at, std::string("unknown escape '\\") + e + "'");
        }
    }
  }
  flush();
  return out;
}

// Every token gets the given file and line. An L prefix is dropped, so L"x" and "x" give the same
// token. Decimal numbers never read as octal, so "010" is 10.
std::vector<Token> Preprocessor::Tokenize(const std::string& text, const std::string* file, int line) const {
  std::vector<Token> out;
  size_t i = 0;
  const size_t n = text.size();
  auto make = [&](TokenKind kind, std::string s) {
    Token t;
    t.kind = kind;
    t.text = std::move(s);
    t.file = file;
    t.line = line;
    return t;
  };
  while (i < n) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '"' || ((c == 'L' || c == 'l') && i + 1 < n && text[i + 1] == '"')) {
      const size_t open = c == '"' ? i : i + 1;
      const size_t end = StringEnd(text, open);
      Token t = make(TokenKind::String, "");
      if (end == std::string::npos) Fail(t, "unterminated string");
      // The substring leaves out both quotes: for `"ab"` at 0 with end 4, it is substr(1, 2) =
      // "ab".
      t.text = DecodeString(text.substr(open + 1, end - open - 2), t);
      out.push_back(std::move(t));
      i = end;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      uint64_t v = 0;
      Token t = make(TokenKind::Number, "");
      size_t j = i;
      if (c == '0' && j + 1 < n && (text[j + 1] == 'x' || text[j + 1] == 'X')) {
        j += 2;
        const size_t start = j;
        while (j < n && std::isxdigit(static_cast<unsigned char>(text[j]))) {
          const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(text[j])));
          v = v * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
          // The check after each digit keeps v within 32 bits, so the 64-bit accumulator cannot
          // overflow.
          if (v > 0xFFFFFFFFu) Fail(t, "number too large");
          ++j;
        }
        if (j == start) Fail(t, "malformed number");
      } else {
        while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) {
          v = v * 10 + (text[j] - '0');
          if (v > 0xFFFFFFFFu) Fail(t, "number too large");
          ++j;
        }
      }
      while (j < n && (text[j] == 'L' || text[j] == 'l' || text[j] == 'U' || text[j] == 'u')) ++j;
      if (j < n && IsIdentChar(text[j])) Fail(t, "malformed number");
      t.text = text.substr(i, j - i);
      t.value = static_cast<uint32_t>(v);
      out.push_back(std::move(t));
      i = j;
      continue;
    }
    if (IsIdentStart(c)) {
      size_t j = i;
      while (j < n && IsIdentChar(text[j])) ++j;
      out.push_back(make(TokenKind::Identifier, text.substr(i, j - i)));
      i = j;
      continue;
    }
    // Two-character operators are tried first so "<=" is not split; "<<=" becomes "<<" then "=".
    static const char* const kPairs[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
    bool pair = false;
    for (const char* p : kPairs) {
      if (text.compare(i, 2, p) == 0) {
        out.push_back(make(TokenKind::Punct, p));
        i += 2;
        pair = true;
        break;
      }
    }
    if (pair) continue;
    // Any other character, such as ';' or '#', fails. A printable one is shown quoted, and
    // anything else as a hex byte.
    if (std::string_view(",()|&+-*/~!<>=^%?:{}").find(c) != std::string_view::npos) {
      out.push_back(make(TokenKind::Punct, std::string(1, c)));
      ++i;
      continue;
    }
    Token t = make(TokenKind::Punct, "");
    char shown[32];
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7F)
      std::snprintf(shown, sizeof shown, "'%c'", c);
    else
      std::snprintf(shown, sizeof shown, "byte 0x%02X", u);
    Fail(t, std::string("unexpected ") + shown + " outside a string");
  }
  return out;
}

// `defined` is resolved on the raw tokens before expansion, so its operand is never replaced. It
// becomes a Number token worth 1 or 0 that keeps the name as its text.
int64_t Preprocessor::EvaluateCondition(const std::string& text, int line) {
  Token at;
  at.file = CurrentFile();
  at.line = line;
  std::vector<Token> raw = Tokenize(text, at.file, line);
  // `defined X` and `defined(X)` are answered before any expansion.
  std::vector<Token> tokens;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i].kind == TokenKind::Identifier && raw[i].text == "defined") {
      size_t j = i + 1;
      const bool paren = j < raw.size() && raw[j].kind == TokenKind::Punct && raw[j].text == "(";
      if (paren) ++j;
      if (j >= raw.size() || raw[j].kind != TokenKind::Identifier) Fail(at, "defined needs a name");
      Token v = raw[j];
      v.kind = TokenKind::Number;
      v.value = macros_.count(raw[j].text) ? 1 : 0;
      if (paren) {
        ++j;
        if (j >= raw.size() || raw[j].text != ")") Fail(at, "expected ')' after defined");
      }
      tokens.push_back(v);
      i = j;
    } else {
      tokens.push_back(raw[i]);
    }
  }
  // Expand macros.
  std::vector<Token> expanded;
  // Each body is pushed to the front in reverse, which keeps its order and rescans it. With A
  // defined as B and B as 2, "A+1" becomes "2+1" and evaluates to 3. Unlike Next, body tokens keep
  // the macro's own file and line.
  std::deque<Token> work(tokens.begin(), tokens.end());
  while (!work.empty()) {
    Token t = work.front();
    work.pop_front();
    auto it = t.kind == TokenKind::Identifier ? macros_.find(t.text) : macros_.end();
    if (it == macros_.end() || it->second.functionLike) {
      expanded.push_back(t);
      continue;
    }
    if (t.expansionDepth >= kMaxExpansionDepth) Fail(at, "macro '" + t.text + "' expands without end");
    std::vector<Token> body = Tokenize(it->second.body, it->second.file, it->second.line);
    for (auto b = body.rbegin(); b != body.rend(); ++b) {
      b->expansionDepth = t.expansionDepth + 1;
      work.push_front(*b);
    }
  }
  if (expanded.empty()) Fail(at, "#if without an expression");
  return ConditionParser(expanded, *this, at).Parse();
}

// `text` follows the '#', with comments already stripped and continuation lines joined.
void Preprocessor::Directive(const std::string& text, int lineNo) {
  Token at;
  at.file = CurrentFile();
  at.line = lineNo;
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return;  // the null directive
  size_t j = i;
  while (j < text.size() && IsIdentChar(text[j])) ++j;
  const std::string name = text.substr(i, j - i);
  const std::string rest = Trim(text.substr(j));
  auto firstName = [&]() {
    size_t k = 0;
    while (k < rest.size() && IsIdentChar(rest[k])) ++k;
    if (k == 0 || !IsIdentStart(rest[0])) Fail(at, "#" + name + " needs a name");
    return rest.substr(0, k);
  };

  // Conditionals are tracked even inside inactive regions so that nesting stays balanced. Only an
  // active region evaluates its condition, so a bad expression in skipped code is never seen.
  if (name == "if" || name == "ifdef" || name == "ifndef") {
    const bool outer = Active();
    bool value = false;
    if (outer) {
      if (name == "if")
        value = EvaluateCondition(rest, lineNo) != 0;
      else
        value = (macros_.count(firstName()) != 0) == (name == "ifdef");
    }
    // An #if inside an inactive region starts with outerActive false, so none of its branches can
    // become active.
    conditionals_.push_back({outer && value, outer && value, false, outer});
    return;
  }
  if (name == "elif" || name == "else" || name == "endif") {
    // Only #if levels opened in the current file can be continued or closed here.
    if (conditionals_.size() <= files_.back().conditionalDepth) Fail(at, "#" + name + " without #if");
    Conditional& c = conditionals_.back();
    if (name == "endif") {
      conditionals_.pop_back();
      return;
    }
    if (c.seenElse) Fail(at, "#" + name + " after #else");
    if (name == "else") {
      c.seenElse = true;
      c.active = c.outerActive && !c.taken;
      c.taken = true;
    } else {
      // The && stops before EvaluateCondition once a branch has been taken. After "#if 0", "#elif
      // 1", "#elif 1", "#else", only the first #elif is read.
      c.active = c.outerActive && !c.taken && EvaluateCondition(rest, lineNo) != 0;
      c.taken = c.taken || c.active;
    }
    return;
  }
  if (!Active()) return;

  if (name == "define") {
    const std::string macro = firstName();
    Macro m;
    m.file = at.file;
    m.line = lineNo;
    // A macro is function-like only when '(' directly follows its name, so "#define F (1)" is
    // object-like with body " (1)". Function-like macros keep no body. A redefinition replaces the
    // old one without warning.
    m.functionLike = macro.size() < rest.size() && rest[macro.size()] == '(';
    if (!m.functionLike) m.body = rest.substr(macro.size());
    macros_[macro] = std::move(m);
  } else if (name == "undef") {
    macros_.erase(firstName());
  } else if (name == "include") {
    // The quoted form searches the including file's folder first, then each include directory in
    // order. The angle form searches only the include directories, and the first regular file
    // found is used.
    if (rest.size() < 2 || (rest[0] != '"' && rest[0] != '<')) Fail(at, "#include needs \"file\" or <file>");
    const char close = rest[0] == '"' ? '"' : '>';
    const size_t end = rest.find(close, 1);
    if (end == std::string::npos) Fail(at, "unterminated #include file name");
    const std::string file = rest.substr(1, end - 1);
    std::vector<std::string> folders;
    if (close == '"') folders.push_back(files_.back().folder);
    for (const std::string& d : options_.includeDirs) folders.push_back(d);
    for (const std::string& folder : folders) {
      const fs::path candidate = fs::path(folder) / file;
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec)) {
        // The new file goes on top of files_, so FillLine reads it before the rest of this one.
        PushFile(candidate.string(), &at);
        return;
      }
    }
    // Only the file-name part is compared, so a known header such as "sys/windows.h" that is not
    // found anywhere is skipped silently.
    if (IsBuiltinHeader(fs::path(file).filename().string())) return;
    Fail(at, "cannot find include file '" + file + "'");
  } else if (name == "error") {
    Fail(at, "#error " + rest);
  } else if (name == "pragma" || name == "line") {
    // code_page and the like: the script is UTF-8 whatever it says.
  } else {
    Fail(at, "unknown directive #" + name);
  }
}

// Lines come from the innermost file. When it ends, any #if it left open is reported, then it is
// popped and the including file resumes.
bool Preprocessor::FillLine() {
  while (!files_.empty()) {
    // `f` is fetched again on each pass, because Directive can push a file and move the elements
    // of files_.
    File& f = files_.back();
    if (f.next >= f.lines.size()) {
      if (conditionals_.size() > f.conditionalDepth) {
        Token at;
        at.file = f.path;
        at.line = static_cast<int>(f.lines.size());
        Fail(at, "#if without #endif");
      }
      files_.pop_back();
      continue;
    }
    const int lineNo = static_cast<int>(f.next) + 1;
    std::string logical = f.lines[f.next++];
    // A trailing backslash joins the next physical line, with no space inserted. The logical line
    // keeps the number of its first physical line.
    while (!logical.empty() && logical.back() == '\\' && f.next < f.lines.size()) {
      logical.pop_back();
      logical += f.lines[f.next++];
    }
    const std::string clean = StripComments(logical, &f.inComment);
    const size_t first = clean.find_first_not_of(" \t");
    if (first != std::string::npos && clean[first] == '#') {
      Directive(clean.substr(first + 1), lineNo);
      continue;
    }
    // Directive lines are handled even when inactive or in a header. Other lines yield tokens only
    // when active and outside header-only files.
    if (!Active() || f.headerOnly) continue;
    std::vector<Token> tokens = Tokenize(clean, f.path, lineNo);
    if (tokens.empty()) continue;
    for (Token& t : tokens) pending_.push_back(std::move(t));
    return true;
  }
  return false;
}

// A peeked token is returned first. At the end of all input, an End token carries the location of
// the last token handed out.
Token Preprocessor::Next() {
  if (hasPeeked_) {
    hasPeeked_ = false;
    return peeked_;
  }
  for (;;) {
    while (pending_.empty()) {
      if (!FillLine()) {
        Token end;
        end.file = lastFile_;
        end.line = lastLine_;
        return end;
      }
    }
    Token t = std::move(pending_.front());
    pending_.pop_front();
    if (t.kind == TokenKind::Identifier) {
      auto it = macros_.find(t.text);
      if (it != macros_.end()) {
        if (it->second.functionLike) Fail(t, "function-like macro '" + t.text + "' cannot be used here");
        if (t.expansionDepth >= kMaxExpansionDepth) Fail(t, "macro '" + t.text + "' expands without end");
        // Body tokens take the use's location and are pushed to the front in reverse, so they keep
        // their order and are scanned again for further macros.
        std::vector<Token> body = Tokenize(it->second.body, it->second.file, it->second.line);
        for (auto b = body.rbegin(); b != body.rend(); ++b) {
          b->file = t.file;  // errors point at the use
          b->line = t.line;
          b->expansionDepth = t.expansionDepth + 1;
          pending_.push_front(*b);
        }
        continue;
      }
    }
    lastFile_ = t.file;
    lastLine_ = t.line;
    return t;
  }
}

// The returned reference stays valid, but its contents are replaced when a later Peek follows a
// Next.
const Token& Preprocessor::Peek() {
  if (!hasPeeked_) {
    peeked_ = Next();
    hasPeeked_ = true;
  }
  return peeked_;
}

}  // namespace qvrc
