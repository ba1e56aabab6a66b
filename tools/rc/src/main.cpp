// qvrc <script.rc> -o <out.cpp> --module <name> [-I <folder>]... [--depfile <file>]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "compiler.h"

namespace {

int Usage() {
  std::cerr << "usage: qvrc <script.rc> -o <out.cpp> --module <name> [-I <folder>]... [--depfile <file>]\n";
  return 2;
}

// Writes `content` to `path` unless it already holds exactly that.
bool WriteIfChanged(const std::string& path, const std::string& content) {
  {
    // An existing file holding the same bytes is left alone, so its modification time stays and a
    // build tool sees nothing new. A missing file fails to open and falls through to writing.
    std::ifstream old(path, std::ios::binary);
    if (old) {
      std::string existing((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
      if (existing == content) return true;
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // The stream state after flushing decides, so a failed open or write answers false.
  return static_cast<bool>(out.flush());
}

std::string Escaped(const std::string& path) {
  std::string s;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') s += '\\';
    if (c == '$') s += '$';
    s += c;
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, module, depfile;
  qvrc::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and moves i past it. Answers false when the
    // option is the last argument.
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      return true;
    };
    if (a == "-o") {
      if (!value(&output)) return Usage();
    } else if (a == "--module") {
      if (!value(&module)) return Usage();
    } else if (a == "--depfile") {
      if (!value(&depfile)) return Usage();
    } else if (a == "-I") {
      std::string dir;
      if (!value(&dir)) return Usage();
      options.includeDirs.push_back(dir);
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (input.empty()) {
      input = a;
    } else {
      return Usage();
    }
  }
  if (input.empty() || output.empty() || module.empty()) return Usage();

  try {
    const qvrc::Script script = qvrc::CompileFile(input, options);
    const std::string source = qvrc::EmitCpp(script, module, std::filesystem::path(input).filename().string());
    if (!WriteIfChanged(output, source)) {
      std::cerr << output << ": error: cannot write\n";
      return 1;
    }
    if (!depfile.empty()) {
      // The target is the output's absolute, normalized path. Each dependency follows on a
      // continued line, in the order the compiler recorded it.
      std::string deps = Escaped(std::filesystem::absolute(output).lexically_normal().string()) + ":";
      for (const std::string& d : script.dependencies) deps += " \\\n  " + Escaped(d);
      deps += "\n";
      if (!WriteIfChanged(depfile, deps)) {
        std::cerr << depfile << ": error: cannot write\n";
        return 1;
      }
    }
  } catch (const qvrc::CompileError& e) {
    // A compile error exits with 1 before anything is written, so the output and the depfile keep
    // their old contents.
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
