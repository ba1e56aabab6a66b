// Names of files and folders as Windows compares them: one upper-case rule for the file
// system and the registry, and whether two spellings name one file or folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

// Windows-1252 upper case, as the file system and the registry compare names (a-z, the
// accented letters 0xE0-0xFE but 0xF7, and the pairs 0x9A, 0x9C, 0x9E, 0xFF).
std::string UpperCase(std::string text);

// The full form of a path ("." and ".." resolved, doubled backslashes, trailing dots and
// blanks of a name and a trailing backslash dropped) with each component that exists
// written as its folder lists it, so that a short alias ("PROGRA~1") becomes its long
// name; components from the first missing one on stay as written.
std::string LongPathOf(const std::string& path);

// One key per file or folder, however it is spelt: the long full form in upper case.
std::string PathKey(const std::string& path);

inline bool SamePath(const std::string& a, const std::string& b) { return PathKey(a) == PathKey(b); }

// Whether two paths reach one folder, however they spell it: the same spelling, or two
// existing folders where a file made through one is found through the other (a SUBST or
// mapped drive, a share, another alias that no spelling rule knows).
bool SameFolder(const std::string& a, const std::string& b);

// Answers SameFolder once for each pair of spellings, and whether two paths name one
// existing file: the same name in one folder.
class FileIdentity {
 public:
  bool SameFolder(const std::string& a, const std::string& b);
  bool SameFile(const std::string& a, const std::string& b);
  // Whether `path` is `folder` or lies below it, however either is reached.
  bool IsInFolder(const std::string& path, const std::string& folder);

 private:
  std::map<std::pair<std::string, std::string>, bool> m_folders;
};

// Whether `path` is `folder` or lies below it, by spelling (PathKey).
bool IsInFolder(const std::string& path, const std::string& folder);

// The folder a path lies in ("" for a path without a backslash).
std::string FolderOf(const std::string& path);

// The Program Files folder: "ProgramFilesDir" of HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows\CurrentVersion", or "C:\Program Files" when that cannot be read.
std::string ProgramFilesFolder();

// Whether a folder is one no install makes: a drive's root, or the Windows, system,
// temporary or Program Files folder, however it is reached (SameFolder). None of them is
// ever removed as an install's own.
bool IsSystemFolder(const std::string& folder);

// Whether a path names an existing folder.
bool IsFolderPath(const std::string& path);

// Whether two files hold the same bytes (false when either cannot be read).
bool SameContent(const std::string& a, const std::string& b);
// The CRC-32 (the polynomial of IEEE 802.3) of a file's bytes; false when it cannot be read.
bool ChecksumOf(const std::string& path, uint32_t* checksum);
// A file's bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* bytes);
