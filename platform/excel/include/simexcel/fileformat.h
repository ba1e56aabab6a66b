// The host's one file format (workbooks, templates, toolbar files) and its extension
// points. A file is a list of lines; a line that does not start with a blank is a
// keyword line, and the lines after it that start with a blank or a tab belong to it.
// Keywords the core does not know go to section readers that other source files
// register; on saving, every registered writer adds its sections. See README.md.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "simexcel/value.h"

namespace simexcel {

class Host;
class Sheet;
class Workbook;

struct FileLine {
  int number = 0;  // 1-based line number in the file
  std::string text;
};

// A keyword line with its indented lines.
struct FileSection {
  std::string keyword;
  FileLine head;
  std::vector<FileLine> body;
};

class FileReadContext {
 public:
  virtual ~FileReadContext() = default;
  virtual const std::string& path() const = 0;
  virtual Host& host() const = 0;
  // The workbook being read (not open yet), null in a file without a workbook.
  virtual Workbook* workbook() const = 0;
  // The sheet that the last "sheet" line started, or null.
  virtual Sheet* sheet() const = 0;
  // Reports a problem at a line. The file is then refused as a whole: nothing opens
  // and no commit action runs.
  virtual void Fail(int line, const std::string& message) = 0;
  // Runs after the whole file was read without a problem (the workbook, if any, is
  // open by then and passed in).
  virtual void OnCommit(std::function<void(Host&, Workbook*)> action) = 0;
};

class FileWriteContext {
 public:
  virtual ~FileWriteContext() = default;
  virtual Host& host() const = 0;
  // The workbook being saved, null when a file of sections only is written.
  virtual Workbook* workbook() const = 0;
  virtual void Line(const std::string& text) = 0;
};

using SectionReader = std::function<void(FileReadContext&, const FileSection&)>;
using SectionWriter = std::function<void(FileWriteContext&)>;

void RegisterSectionReader(const std::string& keyword, SectionReader reader);
void RegisterSectionWriter(const std::string& name, SectionWriter writer);

struct SectionReaderRegistration {
  SectionReaderRegistration(const std::string& keyword, SectionReader reader) {
    RegisterSectionReader(keyword, std::move(reader));
  }
};
struct SectionWriterRegistration {
  SectionWriterRegistration(const std::string& name, SectionWriter writer) {
    RegisterSectionWriter(name, std::move(writer));
  }
};

// Writes a file of registered sections only (no workbook), e.g. a toolbar file.
bool SaveSectionsFile(Host& host, const std::string& path, std::string* error = nullptr);

// Text helpers shared by the section readers and writers.
// Splits a line into words: blank-separated, a word in double quotes may hold blanks
// ("" is a quote, \\ \t \n \r \xHH are escapes), key="quoted value" stays one word.
// Answers false for an unterminated quote.
bool SplitWords(std::string_view line, std::vector<std::string>& words);
// The text in double quotes with its quotes, backslashes and control bytes escaped.
std::string Quote(std::string_view text);
// Undoes Quote for a word that starts with a quote; answers false when malformed.
bool Unquote(std::string_view word, std::string& text);
// Makes the bytes of a file (a workbook or a script) the text that is read: a leading
// UTF-8 byte-order mark is dropped and the UTF-8 text after it turned into Windows-1252
// bytes, the encoding of every text here. Answers false with the reason ("it holds
// binary data", a line that is not UTF-8 or holds a character Windows-1252 lacks) when
// the file cannot be such a text; the reason repeats none of its bytes.
bool TextOfFileBytes(std::string& text, std::string& reason);
// A value as a word: a number ("C" locale, exact), "text", TRUE/FALSE, #N/A...;
// nil is the empty word. ParseValueWord undoes it; false for a malformed word.
std::string ValueWord(const Value& v);
bool ParseValueWord(std::string_view word, Value& out);

}  // namespace simexcel
