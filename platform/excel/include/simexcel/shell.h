// The shell of the simulated Excel, for programs and tests that run it: menu bars,
// toolbars, add-ins (opening libraries, REGISTER, macro texts, sheet hooks) and the
// script runner of user actions. One Shell belongs to each Host (Shell::Of).
// Described in platform/excel/simexcel/README.md.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "simexcel/value.h"
#include "xlcall.h"

namespace simexcel {
class Host;
class Sheet;
class FileReadContext;
class FileWriteContext;
struct FileSection;
}  // namespace simexcel

namespace simexcel::shell {

// ---- library -----------------------------------------------------------------

// Opening add-in libraries for the simulated Excel.
//
// The functions below are the only place where the host touches a loader. By default
// that is the dynamic loader; a program that runs Excel over the Windows stand-in
// installs LoadLibrary, GetProcAddress, FreeLibrary and GetModuleFileName
// (SetLibraryLoader), so that an add-in's DllMain runs as on Windows. A library is
// closed by the loader that opened it.
using LibraryHandle = void*;

struct LibraryLoader {
  // The library that `given` names (a path as the add-in list or the user gives it,
  // perhaps in Windows form) and `mapped` locates on this machine; null with the
  // reason in `error`.
  void* (*open)(const std::string& given, const std::string& mapped, std::string& error);
  void* (*find)(void* library, const char* name);
  void (*close)(void* library);
  // The library's own file name as the system gives it; "" when it gives none. May be
  // null.
  std::string (*fileName)(void* library);
};

// Installs a loader for the libraries opened from now on (null: the dynamic loader);
// answers the previous one.
const LibraryLoader* SetLibraryLoader(const LibraryLoader* loader);

// Whether two handles stand for the same loaded library (one file opened twice).
bool SameLibrary(LibraryHandle a, LibraryHandle b);

// The file name the library's loader gives it, "" when it gives none.
std::string LibraryFileName(LibraryHandle library);

// Opens the shared library named `given` and found at `mapped` (see LibraryLoader); on
// failure answers null and puts the loader's reason into `error`.
LibraryHandle OpenLibrary(const std::string& given, const std::string& mapped, std::string& error);

// The address of the exported symbol `name`, or null when the library has none.
void* FindSymbol(LibraryHandle library, const char* name);

// Closes a library opened by OpenLibrary; null is ignored.
void CloseLibrary(LibraryHandle library);

// ---- procedures --------------------------------------------------------------

// Calling an add-in's exported procedure by its REGISTER type text.
//
// The first code of a type text is the result, the others are the arguments:
//   A  16-bit Boolean        I  16-bit integer      J  32-bit integer
//   B  double                P, R  pointer to an XLOPER
// A trailing "!" (volatile) or "#" (may call macro functions) is accepted and does
// not change the call. A procedure takes at most two arguments, which covers every
// form the add-ins use ("A", "AJ", "PJ", "PP", ...).

// How an XLOPER that a procedure answers is given back once it was read: one marked
// xlbitDLLFree to the add-in's xlAutoFree, one marked xlbitXLFree to the host's own
// xlFree.
struct ProcedureRelease {
  void (*autoFree)(LPXLOPER) = nullptr;
  void (*hostFree)(LPXLOPER) = nullptr;
};

class ProcedureSignature {
 public:
  // Parses `typeText`; false when it is not a supported form.
  bool Parse(const std::string& typeText);
  size_t ArgumentCount() const { return arguments_.size(); }
  const std::string& Text() const { return text_; }

  // Calls `address` with `arguments` converted to the argument codes as Excel
  // converts them; left-out trailing arguments are passed as missing (P), 0 or
  // FALSE. Answers #VALUE! without calling when an argument cannot be converted or
  // there are too many, #NUM! for a null XLOPER pointer or a double that is not
  // finite.
  Value Call(void* address, const std::vector<Value>& arguments, const ProcedureRelease& release) const;

 private:
  std::string text_;
  std::string arguments_;
  void* invoker_ = nullptr;
};

// ---- menus -------------------------------------------------------------------

// Menu bars of the simulated Excel: Excel's standard bars with their menus in
// Excel's order, and the menu macro functions that add, delete, enable and read
// menus and commands.
//
// Positions count from 1 and include separators. A menu, submenu or command named
// by text is found without regard to case and to the "&" that marks its access key.
// The argument forms are those of Excel's macro functions, with one reading of the
// position arguments that the add-in relies on:
//   ADD.MENU(bar, {name, ""; commands...}, position1, position2)
//     position1 missing        -> a new menu at the end of the bar
//     position1 a number only  -> a new menu before the bar's menu at that position
//     position1 a menu's name  -> a submenu of that menu, at position2 (a number, or
//                                 the name of the item to insert before), at the end
//                                 when position2 is missing; a number with position2
//                                 names the menu by its position
//   ADD.COMMAND(bar, menu, {name, macro, shortcut, status, help; ...}, position1, position2)
//     position1 missing        -> at the end of the menu
//     position1 a submenu      -> into that submenu, at position2 or at its end
//     position1 anything else  -> before that item (a position past the end appends)
//   The command "-" is a separator.
struct MenuNode {
  std::string name;  // "-" for a separator
  std::string macro, shortcut, status, help;
  bool enabled = true;
  bool hasItems = false;  // a menu or a submenu
  std::vector<MenuNode> items;

  bool IsSeparator() const { return name == "-"; }
};

struct MenuBar {
  int id = 0;
  std::vector<MenuNode> menus;
};

class MenuSystem {
 public:
  // Excel's standard bars for the major version: bar 10 (worksheet) always, bar 3
  // (no document open) below Excel 8. `localised` gives the Data and Help menus the
  // names a non-English Excel shows.
  void Reset(int version, bool localised);

  Value AddMenu(const Value& bar, const Value& menuRef, const Value& position1, const Value& position2);
  Value AddCommand(const Value& bar, const Value& menu, const Value& commandRef, const Value& position1,
                   const Value& position2);
  Value DeleteMenu(const Value& bar, const Value& menu, const Value& submenu);
  Value DeleteCommand(const Value& bar, const Value& menu, const Value& command, const Value& subcommand);
  Value EnableCommand(const Value& bar, const Value& menu, const Value& command, const Value& enable,
                      const Value& subcommand);
  // GET.BAR(bar, menu, command, subcommand): an item named by text answers its
  // position, an item named by position answers its name; command 0 means the menu
  // itself. With no argument at all it answers `activeBar`.
  Value GetBar(const Value& bar, const Value& menu, const Value& command, const Value& subcommand,
               int activeBar) const;

  // A user's choice of the command at `path` (names, from the menu down) on `bar`:
  // answers the command's macro text, or false with the reason in `error` (no such
  // item, a disabled item on the way, not a command, no macro).
  bool Choose(int bar, const std::vector<std::string>& path, std::string& macro, std::string& error) const;

  const MenuBar* FindBar(int id) const;
  const std::vector<MenuBar>& Bars() const { return bars_; }

 private:
  MenuBar* FindBarArgument(const Value& bar);
  std::vector<MenuBar> bars_;
};

// Names compare without regard to case and to "&".
bool MenuNamesEqual(const std::string& a, const std::string& b);

// ---- toolbars ----------------------------------------------------------------

// Toolbars of the simulated Excel: the ones that toolbar files define (section
// "toolbar" of the host's file format), shown, read, enabled and deleted through
// Excel's toolbar macro functions, with buttons that carry macro texts.
//
// Toolbars are named by text (without regard to case); the simulation has none of
// Excel's built-in toolbars, so a toolbar named by number is unknown.
struct Tool {
  int id = 0;  // the button's face id; 0 is a gap between buttons
  std::string macro;
  std::string tip;
  bool enabled = true;
  bool pressed = false;
};

struct Toolbar {
  std::string name;
  std::vector<Tool> tools;  // position 1 is tools[0]; gaps count as positions
  bool visible = false;
  int dock = 5;  // 1 top, 2 left, 3 right, 4 bottom, 5 floating
  double x = 0, y = 0, width = 0;
  int protection = 0;
};

class ToolbarSystem {
 public:
  void Reset() { toolbars_.clear(); }

  // Defines `toolbar`, replacing a toolbar of the same name (as opening a toolbar
  // file does).
  void Define(Toolbar toolbar);
  Toolbar* Find(const std::string& name);
  const Toolbar* Find(const std::string& name) const;
  const std::vector<Toolbar>& All() const { return toolbars_; }

  // SHOW.TOOLBAR(bar, visible, dock, x, y, width, protect, tool tips, large
  // buttons, colour buttons): missing arguments keep the toolbar's settings.
  Value Show(const std::vector<Value>& arguments);
  // GET.TOOL(type, bar, position): 1 the button's id (0 a gap), 2 its macro text
  // (#N/A when it has none), 3 pressed, 4 enabled, 9 its tip text.
  Value GetTool(const Value& type, const Value& bar, const Value& position) const;
  // GET.TOOLBAR(type, bar): 1 the button ids, 2 x, 3 y, 4 width, 6 dock position,
  // 7 visible; 8 the names of all toolbars, 9 of the visible ones (no bar needed).
  Value GetToolbar(const Value& type, const Value& bar) const;
  // ENABLE.TOOL(bar, position, enable)
  Value EnableTool(const Value& bar, const Value& position, const Value& enable);
  // DELETE.TOOLBAR(bar)
  Value Delete(const Value& bar);

  // A user's click on the button at `position` (from 1): answers its macro text, or
  // false with the reason (no toolbar, hidden, no button there, disabled, no macro).
  bool Press(const std::string& name, int position, std::string& macro, std::string& error) const;

 private:
  Toolbar* FindArgument(const Value& bar);
  const Toolbar* FindArgument(const Value& bar) const;
  std::vector<Toolbar> toolbars_;
};

// The "toolbar" section of the host's file format (see platform/excel/simexcel/README.md):
//   toolbar "Report" visible=FALSE dock=5 x=660 y=135 width=640 protect=1
//    button 1 macro="QUORVEX.COMMAND(20093)" tip="Move To Dataset Workbook"
//    gap
//    button 2 macro="QUORVEX.COMMAND(20094)" enabled=FALSE
// Reading checks every line before anything is defined; the toolbars are defined
// when the whole file was read. Saving a workbook writes no toolbars; a toolbar file
// (SaveSectionsFile) holds them all.
bool ReadToolbarSection(const FileSection& section, Toolbar& toolbar, int& line, std::string& error);
void WriteToolbarSection(const Toolbar& toolbar, std::vector<std::string>& lines);

// ---- addins ------------------------------------------------------------------

// Add-ins in the simulated Excel: libraries opened and closed as Excel opens and
// closes add-ins (xlAutoOpen, xlAutoClose), the procedures they REGISTER with their
// type texts and function-text names, macro texts run by those names, and the sheet
// hooks of ON.SHEET.
//
// Every call into add-in code is made inside a Host::AddinCall scope, so that the
// add-in's C API calls count as made during an add-in call, and with the calling
// library known, so that xlGetName can answer its path.
struct Registration {
  double id = 0;
  std::string module;  // path of the library, as it was opened
  LibraryHandle library = nullptr;
  std::string procedure;
  ProcedureSignature signature;
  void* address = nullptr;
  std::vector<std::string> names;  // function texts bound to it (may be several)
  int macroType = 1;               // 0 hidden, 1 function, 2 command
};

class AddinManager {
 public:
  explicit AddinManager(Host& host);
  // Closes the libraries still open without calling into them (the host is going).
  ~AddinManager();
  AddinManager(const AddinManager&) = delete;
  AddinManager& operator=(const AddinManager&) = delete;

  // Opens the library at `path` as an add-in and calls its xlAutoOpen. An add-in
  // that is already open gets xlAutoOpen again, as Excel does when it is added a
  // second time. False with a message when the library cannot be opened or has no
  // xlAutoOpen.
  bool Open(const std::string& path, std::string& error);
  // Calls xlAutoClose (when exported), forgets the library's registrations and
  // closes the library. False when no add-in of that path is open.
  bool Close(const std::string& path, std::string& error);
  // Closes every open add-in, the last opened first.
  void CloseAll();
  std::vector<std::string> OpenAddins() const;

  // The C API calls.
  Value Register(const std::vector<Value>& args);
  Value RegisterId(const std::vector<Value>& args);
  Value Unregister(const Value& which);
  Value SetName(const std::vector<Value>& args);
  Value OnSheet(const std::vector<Value>& args);

  // Runs a macro text "NAME(arguments)": the procedure registered under NAME is
  // called with the arguments; when its answer is the register id of a procedure,
  // that procedure is run as a command (as Excel runs a command whose macro answers
  // one). False with the reason when the text is malformed or NAME stands for no
  // registered procedure; otherwise `result` holds the last answer.
  bool RunMacro(std::string_view text, Value& result, std::string& error);

  // Calls an export of an open add-in by its name and type text, as Excel calls the
  // exports it knows (xlAddInManagerInfo, xlAutoAdd, ...), inside an add-in call.
  // False with the reason when no add-in of that path is open, it has no such export
  // or the type text is not one that can be called.
  bool CallExport(const std::string& path, const std::string& procedure, const std::string& typeText,
                  const std::vector<Value>& arguments, Value& result, std::string& error);

  // The file name the loader gives the open library of that path; "" when it gives
  // none (or no such library is open).
  std::string LoadedFileName(std::string_view path);

  const Registration* FindByName(std::string_view name) const;
  const Registration* FindById(double id) const;
  // The path of the library whose code is running (the innermost call), or null.
  const std::string* CallingModule() const;

  // The sheet hooks: deactivation hooks for the sheet left, activation hooks for
  // the sheet entered (a hook for that sheet first, then the hook for all sheets).
  void SheetChanged(uint32_t previousId, uint32_t activeId);

 private:
  struct Library {
    std::string path;
    LibraryHandle handle = nullptr;
    bool addin = false;  // opened as an add-in (xlAutoOpen called)
  };
  struct Hook {
    std::string sheet;  // "" for all sheets
    bool activate = true;
    std::string macro;
  };
  class CallScope;

  Library* FindLibrary(std::string_view path);
  Library* OpenLibraryFor(const std::string& path, std::string& error);
  Registration* FindRegistration(const Library& library, std::string_view procedure);
  // Registers (or finds) `procedure` of `library`; an empty type text asks the
  // library's xlAutoRegister first when the procedure is not registered yet.
  Registration* RegisterProcedure(Library& library, const std::string& procedure, const std::string& typeText,
                                  Value& failure);
  // The same for a module named by its path, which is opened (not as an add-in) when needed.
  Registration* RegisterInModule(const std::string& module, const std::string& procedure, const std::string& typeText,
                                 Value& failure);
  Value CallProcedure(const Registration& registration, const std::vector<Value>& arguments);
  void RunHooks(uint32_t sheetId, bool activate);

  Host& host_;
  // Held by pointer: add-in code that runs during a call may register more.
  std::vector<std::unique_ptr<Library>> libraries_;
  std::vector<std::unique_ptr<Registration>> registrations_;
  std::vector<std::string> callingModules_;
  std::vector<Hook> hooks_;
  double nextId_;
  int hookDepth_ = 0;
};

// ---- session -----------------------------------------------------------------

// The shell of the simulated Excel: its menu bars, toolbars and add-ins, and the
// user's actions on them. One Shell belongs to each Host; it is made on first use
// and goes with the host.
// The low 16 bits of Excel's main window handle that xlGetHwnd answers until the
// program that runs Excel gives it the handle of a real window.
constexpr int kExcelWindowLow = 0x0A5C;

class Shell {
 public:
  // The shell of `host`.
  static Shell& Of(Host& host);

  explicit Shell(Host& host);
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  Host& host() const { return host_; }
  // Excel's menu bars, built for the host's version when first asked for (and again
  // when the version or the language changed since).
  MenuSystem& menus();
  ToolbarSystem& toolbars() { return toolbars_; }
  AddinManager& addins() { return addins_; }

  // A localised Excel: its Data and Help menus have other names. Rebuilds the bars.
  void SetLocalisedMenus(bool on);
  bool localisedMenus() const { return localised_; }

  // The low 16 bits of Excel's main window handle, as xlGetHwnd answers them (a
  // signed 16-bit integer, so 0x8000 and above are negative). A
  // program that makes Excel's main window ("XLMAIN") sets them from its handle, so
  // that an add-in looking for that window finds it.
  int mainWindowLow() const { return mainWindowLow_; }
  void SetMainWindowLow(int low) { mainWindowLow_ = static_cast<int16_t>(low & 0xFFFF); }

  // Excel's title as its main window shows it: APP.TITLE's text, or Excel's own
  // "Microsoft Excel" while none is set. The listener hears every change APP.TITLE
  // makes (the program's main window takes the new title).
  std::string Title() const;
  void SetTitleListener(std::function<void(const std::string& title)> listener) {
    titleListener_ = std::move(listener);
  }
  void TitleChanged() const;

  // How xlGetName spells the path of an add-in: as it was opened unless a form is
  // set. A program that runs Excel over the Windows stand-in gives the Windows form,
  // since the add-in takes its folder from the text before the last backslash.
  void SetAddinPathForm(std::function<std::string(const std::string& path)> form) {
    addinPathForm_ = std::move(form);
  }
  std::string AddinPathForm(const std::string& path) const;

  // The menu bar Excel shows: 3 under Excel 7 while no workbook is open, else 10.
  int ActiveBar() const;

  // The user chooses the menu command at `path` (menu names from the bar down; 0 for
  // `bar` is the active bar) or clicks a toolbar button, and its macro runs. False
  // with the reason when there is no such enabled command or button, or its macro
  // cannot run.
  bool ChooseMenuCommand(const std::vector<std::string>& path, int bar, std::string& error);
  bool PressToolButton(const std::string& toolbar, int position, std::string& error);

 private:
  bool RunUserMacro(const std::string& macro, std::string& error);

  Host& host_;
  MenuSystem menus_;
  int menusVersion_ = 0;  // the version the bars were built for; 0 = not built
  bool menusLocalised_ = false;
  bool localised_ = false;
  int mainWindowLow_ = kExcelWindowLow;
  std::function<void(const std::string&)> titleListener_;
  std::function<std::string(const std::string&)> addinPathForm_;
  ToolbarSystem toolbars_;
  AddinManager addins_;
};

// ---- script ------------------------------------------------------------------

// Scripts of user actions for the simulated Excel (the simexcel program and tests):
// open files, select cells or a drawing object, choose menu commands, click toolbar
// buttons, print sheets and save workbooks. The language is described in
// platform/excel/simexcel/README.md.
// How a printed sheet writes a run of the characters its cells show in the "Symbol"
// font (whose bytes stand for Greek letters and mathematical signs, not for the
// Windows-1252 characters of those bytes). Without one they are written as their bytes.
using SymbolTextWriter = std::function<void(std::ostream& out, std::string_view bytes)>;

class ScriptRunner {
 public:
  // Printed output goes to `out`.
  ScriptRunner(Host& host, std::ostream& out) : host_(host), out_(out) {}

  // Runs every line of a script file. Stops at the first line that fails and
  // answers false with "file:line: message" in `error` (or ScriptFileError's message
  // when the file cannot be read). Relative paths in the script are taken from the
  // script's folder.
  bool RunFile(const std::string& path, std::string& error);
  // The same for a script held in memory; `name` stands for the file in messages.
  bool RunText(const std::string& name, std::string_view text, std::string& error);
  // One line (without its number in messages).
  bool RunLine(std::string_view line, std::string& error);

  // A command that a program adds to the language (the answers to dialogs come from
  // the Windows stand-in, which this library does not use). It gets the line's words,
  // quotes kept, the command first; it answers false with the reason in `error`. A
  // command added under a built-in name replaces it. A name of two words ("print
  // windows") takes the lines whose first two words are those, before the command of
  // the first word.
  using Command = std::function<bool(const std::vector<std::string>& words, std::string& error)>;
  void AddCommand(const std::string& name, Command command) { commands_[name] = std::move(command); }

  // The folder that relative paths of open and save are taken from ("" = the
  // current folder).
  void SetBaseFolder(std::string folder) { baseFolder_ = std::move(folder); }

  // Runs after every line of a file or text (not after blank lines and comments),
  // whether the line succeeded or not: a program reports there what the line caused
  // (message boxes shown, dialog answers that failed). Answering false with a reason
  // makes a line that succeeded fail with that reason.
  using LineEnd = std::function<bool(std::string& error)>;
  void SetLineEnd(LineEnd lineEnd) { lineEnd_ = std::move(lineEnd); }

  // How "print" writes the characters in the Symbol font (as bytes by default).
  void SetSymbolTextWriter(SymbolTextWriter writer) { symbolText_ = std::move(writer); }

 private:
  std::string PathOf(const std::string& word) const;

  std::string baseFolder_;
  LineEnd lineEnd_;
  SymbolTextWriter symbolText_;
  std::map<std::string, Command> commands_;
  Host& host_;
  std::ostream& out_;
};

// The text a script word stands for: a word in double quotes without them, its
// escapes resolved; any other word as it is.
std::string ScriptWordText(const std::string& word);

// Why a script file cannot be run, in the words of a library that cannot be opened:
// "cannot open the script PATH: no such file" (or "it is a folder, not a file", "the
// file cannot be read"); empty when it can be read.
std::string ScriptFileError(const std::string& path);

// Prints a menu bar: its menus, submenus and commands, one a line, indented by level,
// each with its position (from 1, separators counted), commands with their macro and
// " [disabled]" when disabled.
void PrintMenuBar(const MenuBar& bar, std::ostream& out);
// The script's "print menus [BAR]": every bar in order, or the one named.
bool PrintMenusCommand(Shell& shell, const std::vector<std::string>& words, std::ostream& out, std::string& error);

// Prints a sheet as a grid of the texts its cells show, from A1 to the last cell
// with content, followed by its sheet-level names and their definitions and by its
// charts (their lines of the file format, each series with its number of points).
// Characters in the Symbol font (the cell's font or a run of its text) go through
// `symbols` when one is given.
void PrintSheet(const Sheet& sheet, std::ostream& out, const SymbolTextWriter& symbols = nullptr);

}  // namespace simexcel::shell
