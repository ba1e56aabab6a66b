// Reading .rc scripts: the preprocessor (#define, #include, conditionals) and the
// tokens it hands to the parser, macros expanded.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compiler.h"

namespace qvrc {

enum class TokenKind { End, Number, String, Identifier, Punct };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;    // identifier, punctuation, or the string's Windows-1252 bytes
  uint32_t value = 0;  // numbers
  const std::string* file = nullptr;
  int line = 0;
  int expansionDepth = 0;
};

// The names that windows.h and its companions give an .rc script (style bits,
// control class names, dialog button ids), as "NAME value" definitions.
const std::vector<std::pair<const char*, const char*>>& BuiltinDefinitions();

class Preprocessor {
 public:
  Preprocessor(const Options& options, std::vector<std::string>* dependencies);

  void PushFile(const std::string& path, const Token* includedFrom);
  void PushText(std::string text, const std::string& path);

  Token Next();
  const Token& Peek();
  // The location of the last token handed out, for error messages.
  [[noreturn]] void Fail(const Token& at, const std::string& message) const;
  const std::vector<std::string>& IncludeDirs() const { return options_.includeDirs; }

 private:
  // Bodies are tokenized where they are used, so that a header's definitions that an
  // .rc script never uses may hold anything.
  struct Macro {
    std::string body;
    const std::string* file = nullptr;
    int line = 0;
    bool functionLike = false;
  };
  struct Conditional {
    bool active;  // this branch is being read
    bool taken;   // some branch of this #if has been taken
    bool seenElse;
    bool outerActive;
  };
  struct File {
    const std::string* path;
    std::string folder;
    std::vector<std::string> lines;
    size_t next = 0;          // index of the next physical line
    bool headerOnly = false;  // .h/.c: only directives count
    bool inComment = false;
    size_t conditionalDepth = 0;
  };

  bool FillLine();  // reads one more logical line; false at the end of all input
  void Directive(const std::string& line, int lineNo);
  bool Active() const { return conditionals_.empty() || conditionals_.back().active; }
  std::vector<Token> Tokenize(const std::string& text, const std::string* file, int line) const;
  std::string DecodeString(const std::string& raw, const Token& at) const;
  int64_t EvaluateCondition(const std::string& text, int line);
  void AddFile(const std::string& path, std::string content);
  const std::string* Intern(const std::string& name);
  const std::string* CurrentFile() const;

  Options options_;
  std::vector<std::string>* dependencies_;
  std::deque<std::string> names_;
  std::vector<File> files_;
  std::vector<Conditional> conditionals_;
  std::map<std::string, Macro> macros_;
  std::deque<Token> pending_;
  Token peeked_;
  bool hasPeeked_ = false;
  const std::string* lastFile_ = nullptr;
  int lastLine_ = 0;
};

}  // namespace qvrc
