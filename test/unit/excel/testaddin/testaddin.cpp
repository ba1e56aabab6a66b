// A tiny add-in for the shell's tests: opened by the simulated Excel like any add-in,
// it registers a few procedures and calls back through Excel4v.
//
//   TESTADDIN.COMMAND(n)  "AJ"  shows "command n" in the status bar
//   TESTADDIN.PRE(n)      "PJ"  remembers n and answers the register id of
//                               testExecute, which Excel then runs as a command
//   testExecute           "A"   (no name) shows "execute n"
//   TESTADDIN.ECHO(x)     "PP"  answers "echo:" and the text of x in memory of its
//                               own (xlbitDLLFree), given back through xlAutoFree
//   TESTADDIN.ONSHEET     "A"   counts sheet activations
//   testLate              "A"   registered only when Excel asks xlAutoRegister for it
//   testThrow             "A"   (registered by the tests) lets an exception escape
//
// xlAutoOpen also adds the menu "&Test" to the worksheet bar with the commands
// "&Run 7" (TESTADDIN.COMMAND(7)) and "&Pair 9" (TESTADDIN.PRE(9)), and switches the
// ON.SHEET activation hook on; xlAutoClose undoes all of it. testaddin_State lets a
// test read what happened.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "addin_calls.h"
#include "testaddin_state.h"
#include "xlcall.h"

namespace {

using testaddin::Bool;
using testaddin::Number;
using testaddin::OwnPath;
using testaddin::Status;
using testaddin::Text;

TestAddinState theState;
int32_t thePending = 0;
XLOPER thePreResult;

void Register(const std::string& path, const char* procedure, const char* type, const char* name, int macroType) {
  Text module(path), proc(procedure), types(type), function(name ? name : ""), args("");
  XLOPER kind = Number(macroType);
  if (name) {
    Excel4(xlfRegister, nullptr, 6, &module.oper, &proc.oper, &types.oper, &function.oper, &args.oper, &kind);
  } else {
    Excel4(xlfRegister, nullptr, 3, &module.oper, &proc.oper, &types.oper);
  }
}

// One row of a menu description: {name, macro, shortcut, status, help}.
void AddCommand(const char* name, const char* macro) {
  XLOPER bar = Number(10);
  Text menu("&Test");
  XLOPER row[5];
  char buffers[5][64];
  const char* cells[5] = {name, macro, "", "", ""};
  for (int i = 0; i < 5; ++i) {
    size_t n = std::strlen(cells[i]);
    buffers[i][0] = static_cast<char>(n);
    std::memcpy(buffers[i] + 1, cells[i], n);
    row[i].xltype = xltypeStr;
    row[i].val.str = buffers[i];
  }
  XLOPER array;
  array.xltype = xltypeMulti;
  array.val.array.lparray = row;
  array.val.array.rows = 1;
  array.val.array.columns = 5;
  Excel4(xlfAddCommand, nullptr, 3, &bar, &menu.oper, &array);
}

void AddMenu() {
  XLOPER bar = Number(10);
  XLOPER cells[2];
  Text name("&Test"), empty("");
  cells[0] = name.oper;
  cells[1] = empty.oper;
  XLOPER array;
  array.xltype = xltypeMulti;
  array.val.array.lparray = cells;
  array.val.array.rows = 1;
  array.val.array.columns = 2;
  Excel4(xlfAddMenu, nullptr, 2, &bar, &array);
  AddCommand("&Run 7", "TESTADDIN.COMMAND(7)");
  AddCommand("&Pair 9", "TESTADDIN.PRE(9)");
}

void SheetHook(bool on) {
  XLOPER missing;
  missing.xltype = xltypeMissing;
  Text macro(on ? "TESTADDIN.ONSHEET" : "");
  XLOPER activate = Bool(true);
  Excel4(xlcOnSheet, nullptr, 3, &missing, &macro.oper, &activate);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int xlAutoOpen() {
  ++theState.opened;
  std::string path = OwnPath();
  Register(path, "testCommand", "AJ", "TESTADDIN.COMMAND", 2);
  Register(path, "testPre", "PJ", "TESTADDIN.PRE", 0);
  Register(path, "testExecute", "A", nullptr, 0);
  Register(path, "testEcho", "PP", "TESTADDIN.ECHO", 1);
  Register(path, "testOnSheet", "A", "TESTADDIN.ONSHEET", 2);
  AddMenu();
  SheetHook(true);
  return 1;
}

__attribute__((visibility("default"))) int xlAutoClose() {
  ++theState.closed;
  SheetHook(false);
  XLOPER bar = Number(10);
  Text menu("&Test");
  Excel4(xlfDeleteMenu, nullptr, 2, &bar, &menu.oper);
  for (const char* name : {"TESTADDIN.COMMAND", "TESTADDIN.PRE", "TESTADDIN.ECHO", "TESTADDIN.ONSHEET"}) {
    Text text(name);
    Excel4(xlfSetName, nullptr, 1, &text.oper);
  }
  return 1;
}

__attribute__((visibility("default"))) short testCommand(int32_t n) {
  theState.lastCommand = n;
  Status("command " + std::to_string(n));
  return 1;
}

__attribute__((visibility("default"))) LPXLOPER testPre(int32_t n) {
  thePending = n;
  Text module(OwnPath()), proc("testExecute");
  Excel4(xlfRegisterId, &thePreResult, 2, &module.oper, &proc.oper);
  return &thePreResult;
}

__attribute__((visibility("default"))) short testExecute() {
  theState.lastCommand = thePending;
  Status("execute " + std::to_string(thePending));
  return 1;
}

__attribute__((visibility("default"))) LPXLOPER testEcho(LPXLOPER x) {
  std::string text = "echo:";
  if (x && (x->xltype & 0xFFF) == xltypeStr) text.append(x->val.str + 1, static_cast<unsigned char>(x->val.str[0]));
  if (x && (x->xltype & 0xFFF) == xltypeNum) text += std::to_string(static_cast<long>(x->val.num));
  LPXLOPER answer = new XLOPER;
  char* block = new char[text.size() + 1];
  block[0] = static_cast<char>(text.size());
  std::memcpy(block + 1, text.data(), text.size());
  answer->xltype = xltypeStr | xlbitDLLFree;
  answer->val.str = block;
  return answer;
}

__attribute__((visibility("default"))) void xlAutoFree(LPXLOPER x) {
  ++theState.freed;
  if ((x->xltype & 0xFFF) == xltypeStr) delete[] x->val.str;
  delete x;
}

__attribute__((visibility("default"))) short testOnSheet() {
  ++theState.sheetActivations;
  return 1;
}

// Excel asks for a procedure that was never registered: only testLate is known.
__attribute__((visibility("default"))) LPXLOPER xlAutoRegister(LPXLOPER name) {
  static XLOPER result;
  result.xltype = xltypeErr;
  result.val.err = xlerrValue;
  if (name && (name->xltype & 0xFFF) == xltypeStr &&
      std::string(name->val.str + 1, static_cast<unsigned char>(name->val.str[0])) == "testLate") {
    Text module(OwnPath()), proc("testLate"), type("A");
    Excel4(xlfRegister, &result, 3, &module.oper, &proc.oper, &type.oper);
  }
  return &result;
}

__attribute__((visibility("default"))) short testLate() {
  theState.lastCommand = -1;
  return 1;
}

// Breaks the rule that nothing is thrown out of an export, so that a test can see the
// host survive it.
__attribute__((visibility("default"))) short testThrow() { throw std::runtime_error("thrown by testThrow"); }

__attribute__((visibility("default"))) const void* testaddin_State() { return &theState; }

}  // extern "C"
