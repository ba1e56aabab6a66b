/*
 * Holds the shell's toolbars in definition order and serves Excel's toolbar macro functions and
 * the user's button clicks from them. Every lookup is a case-insensitive name match, and a bar
 * argument that is not text finds nothing. The macro functions answer Excel values: #VALUE! for a
 * bad argument, #N/A for an empty list and TRUE on success, and a change is made only after all
 * its arguments passed their checks. Press is the user's path, handing Shell the button's macro
 * text or a readable reason.
 */
#include "simexcel/shell.h"

#include "shell_args.h"
#include "text_util.h"

namespace simexcel::shell {

namespace {

// The tool at `position` (from 1), or null.
template <typename ToolbarT>
auto ToolAt(ToolbarT& toolbar, const Value& position) -> decltype(&toolbar.tools[0]) {
  // Serves both const and non-const toolbars, the return type following the constness. The
  // position must be a whole value from 1 to the tool count, gaps included: with tools [button,
  // gap, button], position 2 is the gap and 4 is null.
  int n;
  if (!AsWhole(position, n) || n < 1 || n > static_cast<int>(toolbar.tools.size())) return nullptr;
  return &toolbar.tools[static_cast<size_t>(n - 1)];
}

Value NameArray(const std::vector<const Toolbar*>& toolbars) {
  if (toolbars.empty()) return Value::Error(xlerrNA);
  std::vector<Value> names;
  for (const Toolbar* t : toolbars) names.push_back(Value::Text(t->name));
  // Answers a one-row array, e.g. two toolbars give a 1×2 array of their names.
  int count = static_cast<int>(names.size());  // before the vector is moved away
  return Value::Array(1, count, std::move(names));
}

}  // namespace

// Replacing in place keeps the toolbar's place in the list, so the name order of GET.TOOLBAR(8)
// stays the same; a new name is appended.
void ToolbarSystem::Define(Toolbar toolbar) {
  if (Toolbar* existing = Find(toolbar.name)) {
    *existing = std::move(toolbar);
  } else {
    toolbars_.push_back(std::move(toolbar));
  }
}

Toolbar* ToolbarSystem::Find(const std::string& name) {
  for (auto& t : toolbars_) {
    if (EqualsNoCase(t.name, name)) return &t;
  }
  return nullptr;
}

const Toolbar* ToolbarSystem::Find(const std::string& name) const {
  // The const overload reuses the non-const search and only hands the result back as const.
  return const_cast<ToolbarSystem*>(this)->Find(name);
}

Toolbar* ToolbarSystem::FindArgument(const Value& bar) { return bar.IsText() ? Find(bar.str()) : nullptr; }

const Toolbar* ToolbarSystem::FindArgument(const Value& bar) const {
  return bar.IsText() ? Find(bar.str()) : nullptr;
}

Value ToolbarSystem::Show(const std::vector<Value>& arguments) {
  // Arguments past the end read as missing, so SHOW.TOOLBAR("Report") alone keeps every setting.
  auto arg = [&](size_t i) { return i < arguments.size() ? arguments[i] : Value::Missing(); };
  Toolbar* toolbar = FindArgument(arg(0));
  if (!toolbar) return Value::Error(xlerrValue);
  bool visible = toolbar->visible;
  if (!Omitted(arg(1)) && !AsFlag(arg(1), visible)) return Value::Error(xlerrValue);
  int dock = toolbar->dock;
  if (!Omitted(arg(2)) && (!AsWhole(arg(2), dock) || dock < 1 || dock > 5)) return Value::Error(xlerrValue);
  // x, y and width (arguments at indices 3 to 5) are read into a scratch array so that a bad later
  // value leaves the toolbar unchanged.
  double place[3] = {toolbar->x, toolbar->y, toolbar->width};
  for (size_t i = 0; i < 3; ++i) {
    const Value v = arg(3 + i);
    if (Omitted(v)) continue;
    if (!AsNumber(v, place[i])) return Value::Error(xlerrValue);
  }
  int protection = toolbar->protection;
  if (!Omitted(arg(6)) && !AsWhole(arg(6), protection)) return Value::Error(xlerrValue);
  // Tool tips, large and colour buttons are settings of the whole application that
  // nothing here shows; they are checked and otherwise ignored.
  for (size_t i = 7; i < 10; ++i) {
    bool ignored;
    if (!Omitted(arg(i)) && !AsFlag(arg(i), ignored)) return Value::Error(xlerrValue);
  }
  // Reached only when every argument passed its check, so a failing call changes nothing.
  toolbar->visible = visible;
  toolbar->dock = dock;
  toolbar->x = place[0];
  toolbar->y = place[1];
  toolbar->width = place[2];
  toolbar->protection = protection;
  return Value::Bool(true);
}

Value ToolbarSystem::GetTool(const Value& typeArg, const Value& bar, const Value& position) const {
  int type;
  const Toolbar* toolbar = FindArgument(bar);
  // The type must be whole and the bar known before the position is looked at; any failure gives
  // #VALUE!.
  if (!AsWhole(typeArg, type) || !toolbar) return Value::Error(xlerrValue);
  const Tool* tool = ToolAt(*toolbar, position);
  if (!tool) return Value::Error(xlerrValue);
  // A gap answers 0 for type 1; types 5 to 8 and all others give #VALUE!.
  switch (type) {
    case 1:
      return Value::Number(tool->id);
    case 2:
      return tool->macro.empty() ? Value::Error(xlerrNA) : Value::Text(tool->macro);
    case 3:
      return Value::Bool(tool->pressed);
    case 4:
      return Value::Bool(tool->enabled);
    case 9:
      return Value::Text(tool->tip);
    default:
      return Value::Error(xlerrValue);
  }
}

Value ToolbarSystem::GetToolbar(const Value& typeArg, const Value& bar) const {
  int type;
  if (!AsWhole(typeArg, type)) return Value::Error(xlerrValue);
  // Types 8 and 9 list toolbars and ignore `bar`: with Report hidden and Tools visible, type 8
  // gives {"Report","Tools"} and type 9 {"Tools"}; with none visible, type 9 gives #N/A.
  if (type == 8 || type == 9) {
    std::vector<const Toolbar*> listed;
    for (const auto& t : toolbars_) {
      if (type == 8 || t.visible) listed.push_back(&t);
    }
    return NameArray(listed);
  }
  const Toolbar* toolbar = FindArgument(bar);
  if (!toolbar) return Value::Error(xlerrValue);
  switch (type) {
    case 1: {
      // Type 1 lists the face id of every position, gaps as 0, in a one-row array.
      if (toolbar->tools.empty()) return Value::Error(xlerrNA);
      std::vector<Value> ids;
      for (const auto& tool : toolbar->tools) ids.push_back(Value::Number(tool.id));
      int count = static_cast<int>(ids.size());  // before the vector is moved away
      return Value::Array(1, count, std::move(ids));
    }
    case 2:
      return Value::Number(toolbar->x);
    case 3:
      return Value::Number(toolbar->y);
    case 4:
      return Value::Number(toolbar->width);
    case 6:
      return Value::Number(toolbar->dock);
    case 7:
      return Value::Bool(toolbar->visible);
    default:
      return Value::Error(xlerrValue);
  }
}

Value ToolbarSystem::EnableTool(const Value& bar, const Value& position, const Value& enable) {
  Toolbar* toolbar = FindArgument(bar);
  bool on = true;
  // `enable` is taken as TRUE when omitted.
  if (!toolbar || (!Omitted(enable) && !AsFlag(enable, on))) return Value::Error(xlerrValue);
  Tool* tool = ToolAt(*toolbar, position);
  // Gaps cannot be enabled or disabled, so a gap position gives #VALUE!.
  if (!tool || tool->id == 0) return Value::Error(xlerrValue);
  tool->enabled = on;
  return Value::Bool(true);
}

Value ToolbarSystem::Delete(const Value& bar) {
  for (auto it = toolbars_.begin(); it != toolbars_.end(); ++it) {
    // Returning right after erase never touches the invalidated iterator; only the first
    // case-insensitive match is removed.
    if (bar.IsText() && EqualsNoCase(it->name, bar.str())) {
      toolbars_.erase(it);
      return Value::Bool(true);
    }
  }
  return Value::Error(xlerrValue);
}

// The checks run in the order of their messages: unknown toolbar, hidden, no button or a gap at
// the position, disabled, no macro. The position goes through the same ToolAt as the macro
// functions, so positions out of range and gaps give the same message.
bool ToolbarSystem::Press(const std::string& name, int position, std::string& macro, std::string& error) const {
  const Toolbar* toolbar = Find(name);
  if (!toolbar) {
    error = "there is no toolbar \"" + name + "\"";
    return false;
  }
  if (!toolbar->visible) {
    error = "toolbar \"" + name + "\" is hidden";
    return false;
  }
  const Tool* tool = ToolAt(*toolbar, Value::Number(position));
  if (!tool || tool->id == 0) {
    error = "toolbar \"" + name + "\" has no button at position " + std::to_string(position);
    return false;
  }
  if (!tool->enabled) {
    error = "button " + std::to_string(position) + " of toolbar \"" + name + "\" is disabled";
    return false;
  }
  if (tool->macro.empty()) {
    error = "button " + std::to_string(position) + " of toolbar \"" + name + "\" has no macro";
    return false;
  }
  macro = tool->macro;
  return true;
}

}  // namespace simexcel::shell
