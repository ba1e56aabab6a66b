// Toolbars of the simulated Excel: the ones that toolbar files define (section
// "toolbar" of the host's file format), shown, read, enabled and deleted through
// Excel's toolbar macro functions, with buttons that carry macro texts.
//
// Toolbars are named by text (without regard to case); the simulation has none of
// Excel's built-in toolbars, so a toolbar named by number is unknown.
#pragma once

#include <string>
#include <vector>

#include "simexcel/value.h"

namespace simexcel {
class FileReadContext;
class FileWriteContext;
struct FileSection;
}  // namespace simexcel

namespace simexcel::shell {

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

}  // namespace simexcel::shell
