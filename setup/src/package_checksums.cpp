// Writes the package's list of its files when the package folder is built: every file
// below the folder (the list itself aside), in name order, one line "size,checksum,name"
// with the name below the folder in backslashes and the CRC-32 of its bytes in
// hexadecimal, then "end,checksum" over every byte before that line. setup reads it to
// tell the package's bytes from a user's edits wherever it runs.
//
//   package_checksums FOLDER LIST-NAME
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "crc32.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: package_checksums FOLDER LIST-NAME\n");
    return 2;
  }
  const fs::path folder = argv[1];
  const std::string listName = argv[2];
  std::vector<std::string> names;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (!entry->is_regular_file()) continue;
    std::string name = fs::relative(entry->path(), folder).generic_string();
    for (char& c : name)
      if (c == '/') c = '\\';
    if (name != listName) names.push_back(name);
  }
  if (error) {
    std::fprintf(stderr, "package_checksums: cannot list %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& name : names) {
    std::string relative = name;
    for (char& c : relative)
      if (c == '\\') c = '/';
    std::ifstream in(folder / relative, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
      std::fprintf(stderr, "package_checksums: cannot read %s\n", relative.c_str());
      return 1;
    }
    char line[64];
    std::snprintf(line, sizeof line, "%llu,%08lx,", static_cast<unsigned long long>(bytes.size()),
                  static_cast<unsigned long>(Crc32(bytes.data(), bytes.size())));
    list += line + name + "\n";
  }
  char end[32];
  std::snprintf(end, sizeof end, "end,%08lx\n", static_cast<unsigned long>(Crc32(list.data(), list.size())));
  list += end;
  std::ofstream out(folder / listName, std::ios::binary | std::ios::trunc);
  out << list;
  if (!out) {
    std::fprintf(stderr, "package_checksums: cannot write %s\n", (folder / listName).string().c_str());
    return 1;
  }
  return 0;
}
