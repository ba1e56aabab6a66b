// The parsed INF file and the helpers the queue and install-section code share.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "setupapi.h"

namespace qvsetup {

// Limits of the INF reader: a logical line (continuations joined) and one path field.
inline constexpr size_t kMaxLineLength = 4096;
inline constexpr size_t kMaxFieldLength = 260;

struct InfLine {
  UINT fileLine = 0;  // 1-based line in the file where the logical line starts
  bool hasKey = false;
  std::vector<std::string> fields;  // [0] the key (empty without one), then fields 1..n, raw
};

struct InfSection {
  std::string name;
  std::vector<InfLine> lines;
};

struct Inf {
  std::string path;
  std::vector<InfSection> sections;
  std::map<DWORD, std::string> directoryIds;  // SetupSetDirectoryId

  const InfSection* Find(std::string_view section) const;
  int IndexOf(std::string_view section) const;  // -1 when missing
  // %strings% and %dirid% substituted; "%%" is one percent sign.
  std::string Substitute(const std::string& raw) const;
  // The folder of a directory id; false when the id is unknown.
  bool DirectoryOf(DWORD id, std::string* folder) const;
  std::string Field(const InfLine& line, size_t index) const;  // substituted, "" when absent
};

Inf* InfFromHandle(HINF handle);  // null (ERROR_INVALID_HANDLE set) for a bad handle

// A name that stays inside the folder it is relative to: no drive, no root, no "..".
// `allowFolders` lets it hold several components (a subfolder).
bool IsContainedName(std::string_view name, bool allowFolders);

bool EqualNoCase(std::string_view a, std::string_view b);  // ASCII letters folded

bool Fail(DWORD error);  // sets the last error, answers FALSE

// The destination folder of a file-list section ([DestinationDirs] entry, else
// DefaultDestDir). False with the last error set.
bool DestinationOf(const Inf& inf, std::string_view listSection, std::string* folder);

}  // namespace qvsetup
