// What both test add-ins need to call Excel: argument values in their own memory, the
// add-in's path as Excel knows it, and a status-bar message (which the call log shows).
#pragma once

#include <cstring>
#include <string>

#include "xlcall.h"

namespace testaddin {

// A counted string in a buffer of its own, for an argument.
struct Text {
  explicit Text(const std::string& s) {
    size_t n = s.size() > 255 ? 255 : s.size();
    buffer[0] = static_cast<char>(n);
    std::memcpy(buffer + 1, s.data(), n);
    oper.xltype = xltypeStr;
    oper.val.str = buffer;
  }
  char buffer[256];
  XLOPER oper;
};

inline XLOPER Number(double v) {
  XLOPER x;
  x.xltype = xltypeNum;
  x.val.num = v;
  return x;
}

inline XLOPER Bool(bool b) {
  XLOPER x;
  x.xltype = xltypeBool;
  x.val.xbool = b ? 1 : 0;
  return x;
}

inline std::string TextOf(const XLOPER& x) {
  if ((x.xltype & ~(xlbitXLFree | xlbitDLLFree)) != xltypeStr) return {};
  return std::string(x.val.str + 1, static_cast<unsigned char>(x.val.str[0]));
}

// The add-in's own path, as Excel knows it.
inline std::string OwnPath() {
  XLOPER name;
  if (Excel4(xlGetName, &name, 0) != xlretSuccess) return {};
  std::string path = TextOf(name);
  Excel4(xlFree, nullptr, 1, &name);
  return path;
}

inline void Status(const std::string& text) {
  XLOPER on = Bool(true);
  Text message(text);
  Excel4(xlcMessage, nullptr, 2, &on, &message.oper);
}

}  // namespace testaddin
