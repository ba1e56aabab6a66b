/*
 * Evaluates the formulas of cells and names, and reads and writes constants, array constants and
 * reference text. Lexer cuts formula text into tokens, trying sheet prefixes and A1 areas before
 * numbers and names. Evaluator pulls one token at a time and computes the value while it parses,
 * level by level from union down through comparison, concatenation, + and -, * and /, ^, unary
 * signs and single values. References stay references until an operator needs a plain value, when
 * Dereference reads the cells. Names resolve through ResolvePrefix and LookupName and may nest up
 * to kMaxNameDepth, and the two Rewrite functions reuse the Lexer's token spans to splice new text
 * into the original formula.
 */
#include "formula.h"

#include <cctype>
#include <cmath>

#include "text_util.h"

namespace simexcel {

namespace {

enum class Tok {
  End,
  Number,
  String,
  Bool,
  Error,
  Ref,
  Name,
  Func,
  Op,
  LParen,
  RParen,
  Comma,
  Semi,
  LBrace,
  RBrace,
  Bad
};

// start and end are byte offsets into the lexed text, end one past the token's last character; num
// is set for Number, err for Error, flag for Bool, and area with abs for Ref.
struct Token {
  Tok kind = Tok::End;
  size_t start = 0, end = 0;
  std::string text;    // operator, string contents or name
  std::string prefix;  // sheet prefix with its '!' ("" when none)
  double num = 0;
  int err = 0;
  bool flag = false;
  Area area;
  AbsFlags abs;
};

// Besides letters, '_' and '\\', any byte of 0x80 or above starts a name, so each byte of a
// multi-byte UTF-8 character counts as a letter.
bool IsNameStart(char c) {
  auto u = static_cast<unsigned char>(c);
  return std::isalpha(u) || c == '_' || c == '\\' || u >= 0x80;
}

// Names may go on with digits, '.' and '?', which cannot start them.
bool IsNameChar(char c) {
  auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '.' || c == '\\' || c == '?' || u >= 0x80;
}

// The brackets let a plain prefix take the "[book]sheet" form.
bool IsPrefixChar(char c) { return IsNameChar(c) || c == '[' || c == ']'; }

// pos_ is the read position in s_; lastRow_ is handed to MatchAreaA1 as the highest row an area
// may name.
class Lexer {
 public:
  Lexer(std::string_view s, int32_t lastRow) : s_(s), lastRow_(lastRow) {}

  // Only blanks are skipped between tokens; any other white space reaches the switch at the end
  // and is Bad.
  Token Next() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    Token t;
    t.start = pos_;
    if (pos_ >= s_.size()) {
      t.kind = Tok::End;
      t.end = pos_;
      return t;
    }
    char c = s_[pos_];
    // A sheet prefix: 'quoted'!, plain!, [book]sheet!, or a lone '!'.
    size_t after = pos_;
    // Inside a quoted prefix a doubled quote stands for one quote. The prefix keeps its quotes and
    // the '!', so 'My Sheet'!A1 gives the prefix "'My Sheet'!"; a closing quote with no '!' right
    // after it is Bad.
    if (c == '\'') {
      size_t i = pos_ + 1;
      while (i < s_.size()) {
        if (s_[i] == '\'') {
          if (i + 1 < s_.size() && s_[i + 1] == '\'') {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      if (i + 1 >= s_.size() || s_[i + 1] != '!') return Bad(t);
      t.prefix.assign(s_.substr(pos_, i + 2 - pos_));
      after = i + 2;
    } else if (c == '!') {
      t.prefix = "!";
      after = pos_ + 1;
    } else if (IsPrefixChar(c)) {
      // A run of prefix characters counts as a prefix only when a '!' follows it directly;
      // otherwise after stays at pos_, and the same text is lexed again below as an area, a number
      // or a name. "Sheet1!A1" gives the prefix "Sheet1!", "A1+1" gives none.
      size_t j = pos_;
      while (j < s_.size() && IsPrefixChar(s_[j])) ++j;
      if (j < s_.size() && s_[j] == '!' && j > pos_) {
        t.prefix.assign(s_.substr(pos_, j + 1 - pos_));
        after = j + 1;
      }
    }
    if (!t.prefix.empty()) {
      pos_ = after;
      // The recursive call lexes the #REF! error itself; start is moved back so that the token's
      // span covers the prefix as well.
      if (pos_ < s_.size() && s_[pos_] == '#') {
        // "Sheet!#REF!": the prefix is dropped with the deleted reference.
        Token e = Next();
        e.start = t.start;
        return e;
      }
      // After a prefix only an area or a name may follow, so something like "Sheet1!(" is Bad.
      size_t n = MatchAreaA1(s_.substr(pos_), lastRow_, t.area, &t.abs);
      if (n > 0) {
        pos_ += n;
        t.kind = Tok::Ref;
        t.end = pos_;
        return t;
      }
      if (pos_ < s_.size() && IsNameStart(s_[pos_])) {
        size_t j = pos_;
        while (j < s_.size() && IsNameChar(s_[j])) ++j;
        t.text.assign(s_.substr(pos_, j - pos_));
        pos_ = j;
        t.kind = Tok::Name;
        t.end = pos_;
        return t;
      }
      return Bad(t);
    }
    // An A1 area before numbers, so that "1:3" reads as rows.
    if (c == '$' || std::isalpha(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))) {
      // MatchAreaA1 answers the number of characters it matched, 0 when no area starts here; then
      // the same character is lexed again below as a number or a name.
      size_t n = MatchAreaA1(s_.substr(pos_), lastRow_, t.area, &t.abs);
      if (n > 0) {
        pos_ += n;
        t.kind = Tok::Ref;
        t.end = pos_;
        return t;
      }
    }
    // A number is digits with an optional fraction and exponent. The exponent is taken only when
    // digits follow it, so in "1e" the 'e' is left for the next token, and Run later answers
    // #VALUE! for the text that remains.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])))) {
      size_t j = pos_;
      while (j < s_.size() && std::isdigit(static_cast<unsigned char>(s_[j]))) ++j;
      if (j < s_.size() && s_[j] == '.') {
        ++j;
        while (j < s_.size() && std::isdigit(static_cast<unsigned char>(s_[j]))) ++j;
      }
      if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
        size_t k = j + 1;
        if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
        if (k < s_.size() && std::isdigit(static_cast<unsigned char>(s_[k]))) {
          while (k < s_.size() && std::isdigit(static_cast<unsigned char>(s_[k]))) ++k;
          j = k;
        }
      }
      // ParseNumber gets the last word on whether the matched span is a number; if it refuses, the
      // span is Bad.
      if (!ParseNumber(s_.substr(pos_, j - pos_), t.num)) return Bad(t);
      pos_ = j;
      t.kind = Tok::Number;
      t.end = pos_;
      return t;
    }
    // Inside a string a doubled quote is one quote, so "a""b" reads as a"b; a string with no
    // closing quote is Bad.
    if (c == '"') {
      size_t i = pos_ + 1;
      std::string text;
      for (;;) {
        if (i >= s_.size()) return Bad(t);
        if (s_[i] == '"') {
          if (i + 1 < s_.size() && s_[i + 1] == '"') {
            text += '"';
            i += 2;
            continue;
          }
          break;
        }
        text += s_[i++];
      }
      pos_ = i + 1;
      t.kind = Tok::String;
      t.text = std::move(text);
      t.end = pos_;
      return t;
    }
    if (c == '#') {
      // Error literals are matched without regard to case against each code's ErrorText, in this
      // order; the first text that starts the input wins.
      static const int codes[] = {xlerrNull, xlerrDiv0, xlerrValue, xlerrRef, xlerrName, xlerrNum, xlerrNA};
      for (int code : codes) {
        std::string_view e = ErrorText(code);
        if (EqualsNoCase(s_.substr(pos_, e.size()), e)) {
          pos_ += e.size();
          t.kind = Tok::Error;
          t.err = code;
          t.end = pos_;
          return t;
        }
      }
      return Bad(t);
    }
    if (IsNameStart(c)) {
      size_t j = pos_;
      while (j < s_.size() && IsNameChar(s_[j])) ++j;
      t.text.assign(s_.substr(pos_, j - pos_));
      pos_ = j;
      t.end = pos_;
      // Only a '(' directly after the name makes a function call; with a blank in between the name
      // is a Name token.
      if (pos_ < s_.size() && s_[pos_] == '(') {
        t.kind = Tok::Func;
      } else if (EqualsNoCase(t.text, "TRUE") || EqualsNoCase(t.text, "FALSE")) {
        t.kind = Tok::Bool;
        t.flag = EqualsNoCase(t.text, "TRUE");
      } else {
        t.kind = Tok::Name;
      }
      return t;
    }
    ++pos_;
    t.end = pos_;
    switch (c) {
      case '(':
        t.kind = Tok::LParen;
        return t;
      case ')':
        t.kind = Tok::RParen;
        return t;
      case ',':
        t.kind = Tok::Comma;
        return t;
      case ';':
        t.kind = Tok::Semi;
        return t;
      case '{':
        t.kind = Tok::LBrace;
        return t;
      case '}':
        t.kind = Tok::RBrace;
        return t;
      case '+':
      case '-':
      case '*':
      case '/':
      case '^':
      case '&':
      case '%':
      case '=':
        t.kind = Tok::Op;
        t.text = std::string(1, c);
        return t;
      // '<' and '>' take a following '=' to make <= and >=, and '<' also takes '>' to make <>.
      case '<':
      case '>':
        t.kind = Tok::Op;
        t.text = std::string(1, c);
        if (pos_ < s_.size() && (s_[pos_] == '=' || (c == '<' && s_[pos_] == '>'))) t.text += s_[pos_++];
        t.end = pos_;
        return t;
      default:
        return Bad(t);
    }
  }

 private:
  // pos_ jumps to the end of the text, so every later Next answers End and callers stop reading.
  Token Bad(Token& t) {
    t.kind = Tok::Bad;
    pos_ = s_.size();
    t.end = pos_;
    return t;
  }
  std::string_view s_;
  int32_t lastRow_;
  size_t pos_ = 0;
};

// Limit on name formulas nested inside one another; NameValue answers #NAME? once it is reached.
constexpr int kMaxNameDepth = 32;

// Resolves a prefix to a sheet (null with `book` set when it names a book only).
const Sheet* ResolvePrefix(const EvalContext& ctx, const std::string& prefix, const Workbook** bookOnly) {
  if (bookOnly) *bookOnly = nullptr;
  if (prefix.empty()) return ctx.sheet;
  if (prefix == "!") return ctx.model.ActiveSheet();
  PrefixParts parts;
  if (!SplitPrefix(prefix.substr(0, prefix.size() - 1), parts)) return nullptr;
  if (!parts.book.empty()) {
    // A path in front of the book name does not matter to an open book.
    std::string book = parts.book;
    // Only the text after the last '\\' or '/' is looked up, so a book part "C:\\dir\\Book1.xls"
    // is found as "Book1.xls".
    size_t slash = book.find_last_of("\\/");
    if (slash != std::string::npos) book = book.substr(slash + 1);
    const Workbook* wb = ctx.model.FindWorkbook(book);
    if (!wb) return nullptr;
    if (parts.sheet.empty()) {
      if (bookOnly) *bookOnly = wb;
      return nullptr;
    }
    return wb->FindSheet(parts.sheet);
  }
  // Without a book part the sheet is first sought in the home book, which is the context sheet's
  // book or else the active one. If no sheet matches, a workbook of that name is reported through
  // bookOnly while the result stays null, so "Book2!" can name a book.
  const Workbook* home = ctx.sheet ? ctx.sheet->workbook() : ctx.model.ActiveWorkbook();
  if (home)
    if (const Sheet* s = home->FindSheet(parts.sheet)) return s;
  if (const Workbook* wb = ctx.model.FindWorkbook(parts.sheet)) {
    if (bookOnly) *bookOnly = wb;
  }
  return nullptr;
}

// Numbers, integers, bools as 1 or 0, empty values as 0 and texts that ParseNumber accepts give a
// number; every other value sets ok to false and gives 0.
double ToNumberOr(const Value& v, bool& ok) {
  ok = true;
  switch (v.type()) {
    case ValueType::Num:
      return v.num();
    case ValueType::Int:
      return v.integer();
    case ValueType::Bool:
      return v.boolean() ? 1 : 0;
    case ValueType::Nil:
      return 0;
    case ValueType::Str: {
      double d;
      if (ParseNumber(v.str(), d)) return d;
      ok = false;
      return 0;
    }
    default:
      ok = false;
      return 0;
  }
}

// Numbers are written by FormatNumberExact with the exponent letter upper-cased; values of the
// types not listed add empty text. Errors never get here, because Concat answers them first.
std::string ToTextForConcat(const Value& v) {
  switch (v.type()) {
    case ValueType::Str:
      return v.str();
    case ValueType::Num: {
      std::string s = FormatNumberExact(v.num());
      for (char& c : s)
        if (c == 'e') c = 'E';
      return s;
    }
    case ValueType::Bool:
      return v.boolean() ? "TRUE" : "FALSE";
    default:
      return std::string();
  }
}

// The constructor reads the first token, so cur_ always holds the next token not yet used, and
// each parse method returns with cur_ on the first token it did not consume.
class Evaluator {
 public:
  Evaluator(EvalContext& ctx, std::string_view text) : ctx_(ctx), lex_(text, ctx.model.LastRow()) { Advance(); }

  // The whole text must be used up, so a trailing token, as in "1 2", turns the answer into
  // #VALUE!.
  Value Run() {
    Value v = Union();
    if (cur_.kind != Tok::End) return Value::Error(xlerrValue);
    return v;
  }

 private:
  void Advance() { cur_ = lex_.Next(); }
  bool IsOp(const char* op) const { return cur_.kind == Tok::Op && cur_.text == op; }

  // expr (',' expr)*: several references of one sheet make one reference of areas.
  Value Union() {
    Value first = Compare();
    if (cur_.kind != Tok::Comma) return first;
    if (first.type() != ValueType::Ref) return Value::Error(xlerrValue);
    std::vector<Area> areas = first.areas();
    uint32_t sheet = first.sheetId();
    while (cur_.kind == Tok::Comma) {
      Advance();
      Value next = Compare();
      if (next.IsError()) return next;
      if (next.type() != ValueType::Ref || next.sheetId() != sheet) return Value::Error(xlerrValue);
      areas.insert(areas.end(), next.areas().begin(), next.areas().end());
    }
    return Value::Reference(sheet, std::move(areas));
  }

  // Each side is reduced to a single value before comparing, and chains go left to right, so
  // 1<2=TRUE compares TRUE with TRUE.
  Value Compare() {
    Value a = Concat();
    while (IsOp("=") || IsOp("<>") || IsOp("<") || IsOp(">") || IsOp("<=") || IsOp(">=")) {
      std::string op = cur_.text;
      Advance();
      Value b = Concat();
      a = CompareValues(Scalar(a), Scalar(b), op);
    }
    return a;
  }

  // An error on the left is answered before one on the right, and the joined text is cut to 255
  // characters.
  Value Concat() {
    Value a = Additive();
    while (IsOp("&")) {
      Advance();
      Value b = Additive();
      Value x = Scalar(a), y = Scalar(b);
      if (x.IsError()) {
        a = x;
      } else if (y.IsError()) {
        a = y;
      } else {
        std::string s = ToTextForConcat(x) + ToTextForConcat(y);
        if (s.size() > 255) s.resize(255);
        a = Value::Text(s);
      }
    }
    return a;
  }

  // Operators of one level are applied left to right, so 8-2-1 gives 5.
  Value Additive() {
    Value a = Term();
    while (IsOp("+") || IsOp("-")) {
      char op = cur_.text[0];
      Advance();
      a = Arith(a, Term(), op);
    }
    return a;
  }

  Value Term() {
    Value a = Power();
    while (IsOp("*") || IsOp("/")) {
      char op = cur_.text[0];
      Advance();
      a = Arith(a, Power(), op);
    }
    return a;
  }

  // Powers also go left to right, so 2^3^2 gives 64. Unary signs bind tighter than ^, so -2^2
  // gives 4.
  Value Power() {
    Value a = Unary();
    while (IsOp("^")) {
      Advance();
      a = Arith(a, Unary(), '^');
    }
    return a;
  }

  // A minus becomes 0 minus the operand. Each '%' after a value divides it by 100 again, so 50%%
  // gives 0.005, and -50% gives -0.5.
  Value Unary() {
    if (IsOp("-")) {
      Advance();
      return Arith(Value::Number(0), Unary(), '-');
    }
    if (IsOp("+")) {
      Advance();
      return Unary();
    }
    Value v = Primary();
    while (IsOp("%")) {
      Advance();
      v = Arith(v, Value::Number(100), '/');
    }
    return v;
  }

  Value Primary() {
    Token t = cur_;
    switch (t.kind) {
      case Tok::Number:
        Advance();
        return Value::Number(t.num);
      case Tok::String:
        Advance();
        // String literals are cut to 255 characters, the same limit Concat keeps.
        return Value::Text(t.text.size() > 255 ? t.text.substr(0, 255) : t.text);
      case Tok::Bool:
        Advance();
        return Value::Bool(t.flag);
      case Tok::Error:
        Advance();
        return Value::Error(t.err);
      case Tok::Ref: {
        Advance();
        // The prefix is resolved while parsing, so a sheet that cannot be found turns into #REF!
        // in place.
        const Sheet* sheet = ResolvePrefix(ctx_, t.prefix, nullptr);
        if (!sheet) return Value::Error(xlerrRef);
        return Value::Reference(sheet->id(), {t.area});
      }
      case Tok::Name: {
        Advance();
        return NameToken(t);
      }
      case Tok::Func: {
        // No worksheet functions are known here: the arguments are read and the
        // call is #NAME?, as Excel answers for a function it does not know.
        Advance();
        // The lexer makes a Func token only when '(' follows directly, so this skips that
        // parenthesis. Parentheses are then counted to find the matching ')', and the tokens in
        // between are never evaluated.
        Advance();  // '('
        int depth = 1;
        while (cur_.kind != Tok::End && cur_.kind != Tok::Bad && depth > 0) {
          if (cur_.kind == Tok::LParen) ++depth;
          if (cur_.kind == Tok::RParen) --depth;
          Advance();
        }
        // A balanced call gives #NAME?. When the text ends first, cur_ is already End and the
        // answer is #VALUE!.
        return depth == 0 ? Value::Error(xlerrName) : Value::Error(xlerrValue);
      }
      case Tok::LParen: {
        Advance();
        // Union is used inside the parentheses, so (A1,B1) is a union even inside a larger
        // expression.
        Value v = Union();
        if (cur_.kind != Tok::RParen) return Fail();
        Advance();
        return v;
      }
      case Tok::LBrace:
        return ArrayConstant();
      default:
        return Fail();
    }
  }

  // With a sheet, LookupName tries that sheet's names and then its book's. With a prefix that
  // names a book only, the book's names are searched (the last one that matches wins) and the
  // formula of that name is evaluated as if on the book's first sheet. A prefix that resolves to
  // nothing gives #REF!, and a name that is not found gives #NAME?.
  Value NameToken(const Token& t) {
    const Workbook* bookOnly = nullptr;
    const Sheet* sheet = ResolvePrefix(ctx_, t.prefix, &bookOnly);
    const NameDef* def = nullptr;
    const Sheet* owner = sheet;
    if (sheet) {
      def = LookupName(sheet, t.text, &owner);
    } else if (bookOnly) {
      for (const NameDef& n : bookOnly->names())
        if (EqualsNoCase(n.name, t.text)) def = &n;
      owner = bookOnly->SheetAt(0);
    } else if (!t.prefix.empty()) {
      return Value::Error(xlerrRef);
    }
    if (!def) return Value::Error(xlerrName);
    return NameValue(ctx_, *def, owner);
  }

  // Elements are literals, numbers possibly negated. ',' separates columns and ';' separates rows,
  // and a missing element becomes an empty value. {1,2;3,4} is 2x2, {1,2;3} fails because its rows
  // differ in length, and {} becomes a 1x1 array holding one empty value.
  Value ArrayConstant() {
    Advance();  // '{'
    std::vector<std::vector<Value>> rows(1);
    for (;;) {
      Value v;
      bool negative = false;
      if (IsOp("-")) {
        negative = true;
        Advance();
      }
      switch (cur_.kind) {
        case Tok::Number:
          v = Value::Number(negative ? -cur_.num : cur_.num);
          Advance();
          break;
        case Tok::String:
          if (negative) return Fail();
          v = Value::Text(cur_.text);
          Advance();
          break;
        case Tok::Bool:
          if (negative) return Fail();
          v = Value::Bool(cur_.flag);
          Advance();
          break;
        case Tok::Error:
          if (negative) return Fail();
          v = Value::Error(cur_.err);
          Advance();
          break;
        case Tok::Comma:
        case Tok::Semi:
        case Tok::RBrace:
          if (negative) return Fail();
          break;  // an empty element
        default:
          return Fail();
      }
      rows.back().push_back(v);
      if (cur_.kind == Tok::Comma) {
        Advance();
      } else if (cur_.kind == Tok::Semi) {
        Advance();
        rows.emplace_back();
      } else if (cur_.kind == Tok::RBrace) {
        Advance();
        break;
      } else {
        return Fail();
      }
    }
    size_t cols = rows.front().size();
    std::vector<Value> elements;
    for (auto& r : rows) {
      if (r.size() != cols) return Fail();
      elements.insert(elements.end(), r.begin(), r.end());
    }
    return Value::Array(int(rows.size()), int(cols), std::move(elements));
  }

  // Reading on to End makes every enclosing loop stop and lets Run answer this #VALUE! rather than
  // another error for the leftover tokens.
  Value Fail() {
    while (cur_.kind != Tok::End) Advance();
    return Value::Error(xlerrValue);
  }

  // An operand that is a range stands for its top-left cell, so A1:B2 used in arithmetic takes
  // A1's value; an empty array gives an empty value.
  Value Scalar(const Value& v) {
    Value d = Dereference(ctx_.model, v);
    if (d.IsArray()) return d.elements().empty() ? Value() : d.elements()[0];
    return d;
  }

  // Errors pass through, the left one first. A text that is not a number gives #VALUE!, dividing
  // by 0 gives #DIV/0!, and any result that is infinite or NaN gives #NUM!, as with (-8)^0.5.
  Value Arith(const Value& a, const Value& b, char op) {
    Value x = Scalar(a), y = Scalar(b);
    if (x.IsError()) return x;
    if (y.IsError()) return y;
    bool okx, oky;
    double p = ToNumberOr(x, okx), q = ToNumberOr(y, oky);
    if (!okx || !oky) return Value::Error(xlerrValue);
    double r = 0;
    switch (op) {
      case '+':
        r = p + q;
        break;
      case '-':
        r = p - q;
        break;
      case '*':
        r = p * q;
        break;
      case '/':
        if (q == 0) return Value::Error(xlerrDiv0);
        r = p / q;
        break;
      case '^':
        r = std::pow(p, q);
        break;
    }
    if (!std::isfinite(r)) return Value::Error(xlerrNum);
    return Value::Number(r);
  }

  // Values of different ranks compare by rank alone, so "abc">1 is TRUE. Texts compare without
  // regard to case, while numbers, bools and empty values of the same rank compare as numbers, an
  // empty value counting as 0.
  static Value CompareValues(const Value& x, const Value& y, const std::string& op) {
    if (x.IsError()) return x;
    if (y.IsError()) return y;
    // Excel orders numbers before texts before bools.
    auto rank = [](const Value& v) { return v.IsText() ? 1 : v.IsBool() ? 2 : 0; };
    int c = 0;
    if (rank(x) != rank(y)) {
      c = rank(x) < rank(y) ? -1 : 1;
    } else if (x.IsText()) {
      c = EqualsNoCase(x.str(), y.str()) ? 0 : LessNoCase(x.str(), y.str()) ? -1 : 1;
    } else {
      bool ok;
      double p = ToNumberOr(x, ok), q = ToNumberOr(y, ok);
      c = p < q ? -1 : p > q ? 1 : 0;
    }
    bool r = op == "="    ? c == 0
             : op == "<>" ? c != 0
             : op == "<"  ? c < 0
             : op == ">"  ? c > 0
             : op == "<=" ? c <= 0
                          : c >= 0;
    return Value::Bool(r);
  }

  EvalContext& ctx_;
  Lexer lex_;
  Token cur_;
};

}  // namespace

// A single leading '=' is dropped after trimming, and text that is empty, or only "=", gives
// #VALUE!.
Value EvaluateFormula(EvalContext& ctx, std::string_view text) {
  std::string_view body = Trim(text);
  if (!body.empty() && body.front() == '=') body.remove_prefix(1);
  if (Trim(body).empty()) return Value::Error(xlerrValue);
  Evaluator e(ctx, body);
  return e.Run();
}

// An SRef reads from the active sheet and a Ref from the sheet with its id, and only the first
// area is used. A missing sheet or a reference with no areas gives #REF!, one cell gives its
// value, and a larger area gives an array of its values.
Value Dereference(const Model& model, const Value& v) {
  if (!v.IsRef()) return v;
  const Sheet* sheet = v.type() == ValueType::SRef ? model.ActiveSheet() : model.FindSheet(v.sheetId());
  if (!sheet || v.areas().empty()) return Value::Error(xlerrRef);
  const Area& a = v.areas().front();
  if (a.rowFirst == a.rowLast && a.colFirst == a.colLast) return sheet->ValueAt(a.rowFirst, a.colFirst);
  // Arrays of a whole column would be huge; Excel's arrays stop at 65535 cells a side.
  if (a.CellCount() > 1'000'000) return Value::Error(xlerrValue);
  Value array = Value::Array(a.Rows(), a.Cols());
  for (int32_t r = 0; r < a.Rows(); ++r)
    for (int32_t c = 0; c < a.Cols(); ++c) array.at(r, c) = sheet->ValueAt(a.rowFirst + r, a.colFirst + c);
  return array;
}

Value EvaluateCellFormula(const Sheet& sheet, int32_t row, int32_t col, const std::string& formula) {
  // A formula that refers to itself, directly or through other cells, shows 0.
  static thread_local int depth = 0;
  // The thread's depth counter goes up around each evaluation, so one that lies more than 64
  // levels deep answers 0 at once rather than going on.
  if (depth > 64) return Value::Number(0);
  ++depth;
  EvalContext ctx{sheet.model(), &sheet};
  Value v = EvaluateFormula(ctx, formula);
  Value d = Dereference(sheet.model(), v);
  --depth;
  (void)row;
  (void)col;
  // An array result shows its first element, and an empty result shows 0.
  if (d.IsArray()) d = d.elements().empty() ? Value() : d.elements()[0];
  if (d.IsNil()) return Value::Number(0);
  return d;
}

// The sheet's own names are tried before its workbook's. In both cases owner is the given sheet,
// and with a null sheet owner is left unchanged.
const NameDef* LookupName(const Sheet* sheet, std::string_view name, const Sheet** owner) {
  if (!sheet) return nullptr;
  if (owner) *owner = sheet;
  if (const NameDef* n = sheet->FindName(name)) return n;
  if (const Workbook* book = sheet->workbook())
    for (const NameDef& n : book->names())
      if (EqualsNoCase(n.name, name)) return &n;
  return nullptr;
}

// A reference name whose sheet is no longer found gives #REF!. Constant and reference names answer
// their stored value, while formula names are evaluated on the owner sheet one level deeper, until
// kMaxNameDepth gives #NAME?.
Value NameValue(EvalContext& ctx, const NameDef& name, const Sheet* owner) {
  if (name.kind == NameDef::kReference && name.value.type() == ValueType::Ref &&
      !ctx.model.FindSheet(name.value.sheetId()))
    return Value::Error(xlerrRef);  // its sheet was deleted
  if (name.kind != NameDef::kFormula) return name.value;
  if (ctx.depth >= kMaxNameDepth) return Value::Error(xlerrName);
  EvalContext inner{ctx.model, owner, ctx.depth + 1};
  return EvaluateFormula(inner, name.formula);
}

// Trimmed text is tried as a number, then TRUE or FALSE, then an error text, then a quoted string.
// Inside the string every quote must be doubled, so "a""b" gives a"b, while a lone quote inside
// fails.
bool ParseConstant(std::string_view text, Value& out) {
  std::string_view s = Trim(text);
  if (s.empty()) return false;
  double d;
  if (ParseNumber(s, d)) {
    out = Value::Number(d);
    return true;
  }
  if (EqualsNoCase(s, "TRUE") || EqualsNoCase(s, "FALSE")) {
    out = Value::Bool(EqualsNoCase(s, "TRUE"));
    return true;
  }
  int err = ErrorFromText(s);
  if (err >= 0) {
    out = Value::Error(err);
    return true;
  }
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    std::string t;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
      if (s[i] == '"') {
        if (i + 2 >= s.size() || s[i + 1] != '"') return false;
        ++i;
      }
      t += s[i];
    }
    out = Value::Text(t);
    return true;
  }
  return false;
}

// Reads the same element grammar as ArrayConstant, but answers false instead of an error, allows a
// minus only before numbers, and requires the text to end at the closing brace.
bool ParseArrayConstant(std::string_view text, Value& out) {
  std::string_view s = Trim(text);
  if (!s.empty() && s.front() == '=') s.remove_prefix(1);
  if (s.empty() || s.front() != '{') return false;
  // The lexer needs a row limit only; constants hold no references.
  Lexer lex(s, 0xFFFF);
  Token t = lex.Next();
  if (t.kind != Tok::LBrace) return false;
  std::vector<std::vector<Value>> rows(1);
  t = lex.Next();
  for (;;) {
    bool negative = false;
    if (t.kind == Tok::Op && t.text == "-") {
      negative = true;
      t = lex.Next();
    }
    Value v;
    switch (t.kind) {
      case Tok::Number:
        v = Value::Number(negative ? -t.num : t.num);
        t = lex.Next();
        break;
      case Tok::String:
        v = Value::Text(t.text);
        t = lex.Next();
        break;
      case Tok::Bool:
        v = Value::Bool(t.flag);
        t = lex.Next();
        break;
      case Tok::Error:
        v = Value::Error(t.err);
        t = lex.Next();
        break;
      case Tok::Comma:
      case Tok::Semi:
      case Tok::RBrace:
        break;
      default:
        return false;
    }
    if (negative && !v.IsNumber()) return false;
    rows.back().push_back(v);
    if (t.kind == Tok::Comma) {
      t = lex.Next();
    } else if (t.kind == Tok::Semi) {
      t = lex.Next();
      rows.emplace_back();
    } else if (t.kind == Tok::RBrace) {
      t = lex.Next();
      break;
    } else {
      return false;
    }
  }
  if (t.kind != Tok::End) return false;
  size_t cols = rows.front().size();
  std::vector<Value> elements;
  for (auto& r : rows) {
    if (r.size() != cols) return false;
    elements.insert(elements.end(), r.begin(), r.end());
  }
  out = Value::Array(int(rows.size()), int(cols), std::move(elements));
  return true;
}

// Writes a value in the form ParseConstant reads: texts are quoted with inner quotes doubled and
// errors by their text. Empty values and arrays give empty text, so an empty element is written as
// nothing between its separators.
std::string ConstantText(const Value& v) {
  switch (v.type()) {
    case ValueType::Num:
      return ToTextForConcat(v);
    case ValueType::Int:
      return std::to_string(v.integer());
    case ValueType::Str: {
      std::string s = "\"";
      for (char c : v.str()) {
        if (c == '"') s += '"';
        s += c;
      }
      return s + "\"";
    }
    case ValueType::Bool:
      return v.boolean() ? "TRUE" : "FALSE";
    case ValueType::Err:
      return ErrorText(v.error());
    default:
      return std::string();
  }
}

// Rows are joined by ';' and columns by ','. A 2x2 array of 1, 2, 3 and 4 gives {1,2;3,4}, which
// ParseArrayConstant reads back.
std::string ArrayConstantText(const Value& array) {
  std::string s = "{";
  for (int r = 0; r < array.rows(); ++r) {
    if (r) s += ";";
    for (int c = 0; c < array.cols(); ++c) {
      if (c) s += ",";
      s += ConstantText(array.at(r, c));
    }
  }
  return s + "}";
}

const Sheet* ResolveSheetPrefix(const Model& model, const Sheet* context, const std::string& prefix) {
  EvalContext ctx{model, context};
  return ResolvePrefix(ctx, prefix, nullptr);
}

// Reads text such as "Sheet1!A1,B2" into one reference of two areas on Sheet1, while
// "Sheet1!A1,Sheet2!B2" answers false. With a1 false the areas are read as R1C1, relative to the
// active cell of the area's sheet.
bool ParseReferenceText(const Model& model, std::string_view text, bool a1, Value& out) {
  std::string_view s = Trim(text);
  if (!s.empty() && s.front() == '=') s.remove_prefix(1);
  // Areas are separated by ',' outside quotes; each may carry its own sheet prefix (as
  // REFTEXT writes them), and all must lie on one sheet. An area without a prefix is on
  // the sheet of the area before it, the first one on the active sheet.
  std::vector<std::string_view> parts;
  bool quoted = false;
  size_t start = 0;
  // The pass at i == s.size() closes the last part, so empty text gives one empty part and answers
  // false below. A doubled quote toggles quoted twice and leaves it unchanged.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] == '\'') quoted = !quoted;
    if (i == s.size() || (s[i] == ',' && !quoted)) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  const Sheet* sheet = nullptr;
  std::vector<Area> areas;
  for (std::string_view part : parts) {
    size_t bang = std::string_view::npos;
    quoted = false;
    for (size_t i = 0; i < part.size(); ++i) {
      if (part[i] == '\'') quoted = !quoted;
      // The last '!' outside quotes is taken, so a '!' inside a quoted sheet name does not split
      // the prefix.
      if (part[i] == '!' && !quoted) bang = i;
    }
    const Sheet* partSheet = sheet ? sheet : model.ActiveSheet();
    if (bang != std::string_view::npos) {
      EvalContext ctx{model, model.ActiveSheet()};
      partSheet = bang == 0 ? model.ActiveSheet()
                            : ResolvePrefix(ctx, std::string(part.substr(0, bang + 1)), nullptr);
      part = part.substr(bang + 1);
    }
    if (!partSheet || part.empty() || (sheet && partSheet != sheet)) return false;
    sheet = partSheet;
    Area a;
    int32_t baseRow = sheet->selection.activeRow, baseCol = sheet->selection.activeCol;
    bool ok = a1 ? ParseAreaA1(part, model.LastRow(), a) : ParseAreaR1C1(part, model.LastRow(), baseRow, baseCol, a);
    if (!ok) return false;
    areas.push_back(a);
  }
  if (!sheet) return false;
  out = Value::Reference(sheet->id(), std::move(areas));
  return true;
}

// Only Ref and Name tokens with a real prefix are offered to fn. When fn answers true, the text up
// to the token is copied, the new prefix is appended, and copying resumes after the old prefix, so
// the area or name text stays. Lexing stops at the first Bad token, and the rest is copied
// unchanged.
std::string RewriteFormulaPrefixes(std::string_view formula, int32_t lastRow,
                                   const std::function<bool(std::string& prefix)>& fn) {
  std::string out;
  Lexer lex(formula, lastRow);
  size_t copied = 0;
  bool changed = false;
  for (Token t = lex.Next(); t.kind != Tok::End && t.kind != Tok::Bad; t = lex.Next()) {
    if ((t.kind != Tok::Ref && t.kind != Tok::Name) || t.prefix.empty() || t.prefix == "!") continue;
    std::string prefix = t.prefix;
    if (!fn(prefix)) continue;
    changed = true;
    out.append(formula.substr(copied, t.start - copied));
    out += prefix;
    copied = t.start + t.prefix.size();
  }
  if (!changed) return std::string(formula);
  out.append(formula.substr(copied));
  return out;
}

// Each Ref token is offered to fn, which may change its prefix, area or absolute flags, or mark it
// deleted. The whole token is then rewritten as the prefix followed by the area in A1 form or
// "#REF!", so a deleted Sheet1!A1 becomes Sheet1!#REF!. Names are left alone.
std::string RewriteFormulaRefs(std::string_view formula, int32_t lastRow,
                               const std::function<bool(FormulaRef&)>& fn) {
  std::string out;
  Lexer lex(formula, lastRow);
  size_t copied = 0;
  bool changed = false;
  for (Token t = lex.Next(); t.kind != Tok::End && t.kind != Tok::Bad; t = lex.Next()) {
    if (t.kind != Tok::Ref) continue;
    FormulaRef ref{t.prefix, t.area, t.abs, false};
    if (!fn(ref)) continue;
    changed = true;
    out.append(formula.substr(copied, t.start - copied));
    out += ref.prefix;
    out += ref.deleted ? std::string("#REF!") : AreaTextA1(ref.area, lastRow, ref.abs);
    copied = t.end;
  }
  if (!changed) return std::string(formula);
  out.append(formula.substr(copied));
  return out;
}

}  // namespace simexcel
