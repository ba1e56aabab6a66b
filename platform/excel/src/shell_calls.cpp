// The C API calls of menus, toolbars and add-ins: each decodes nothing itself but
// hands the call's arguments to the shell's models and answers what they answer.
#include "simexcel/shell.h"
#include "simexcel/host.h"

namespace simexcel::shell {

namespace {

// Every handler below reaches the menu, toolbar and add-in models through this, so they all act on
// the one Shell tied to the calling host.
Shell& ShellOf(CallContext& ctx) { return Shell::Of(ctx.host); }

// ---- menus ----

int AddMenu(CallContext& ctx) {
  // ADD.MENU passes the bar, the menu description and up to two positions. The answer is
  // MenuSystem's Value unchanged: either the new menu's 1-based position or #VALUE!.
  return ctx.Answer(ShellOf(ctx).menus().AddMenu(ctx.Arg(0), ctx.Arg(1), ctx.Arg(2), ctx.Arg(3)));
}

int AddCommand(CallContext& ctx) {
  // With ADD.COMMAND, giving the second position turns the first into the name of a submenu;
  // MenuSystem::AddCommand makes that choice.
  return ctx.Answer(ShellOf(ctx).menus().AddCommand(ctx.Arg(0), ctx.Arg(1), ctx.Arg(2), ctx.Arg(3), ctx.Arg(4)));
}

int DeleteMenu(CallContext& ctx) {
  return ctx.Answer(ShellOf(ctx).menus().DeleteMenu(ctx.Arg(0), ctx.Arg(1), ctx.Arg(2)));
}

int DeleteCommand(CallContext& ctx) {
  return ctx.Answer(ShellOf(ctx).menus().DeleteCommand(ctx.Arg(0), ctx.Arg(1), ctx.Arg(2), ctx.Arg(3)));
}

int EnableCommand(CallContext& ctx) {
  return ctx.Answer(ShellOf(ctx).menus().EnableCommand(ctx.Arg(0), ctx.Arg(1), ctx.Arg(2), ctx.Arg(3), ctx.Arg(4)));
}

int GetBar(CallContext& ctx) {
  Shell& shell = ShellOf(ctx);
  // GET.BAR is the only menu call that needs shell state beyond the menus: with all four arguments
  // left out, MenuSystem answers the active bar id passed here.
  return ctx.Answer(shell.menus().GetBar(ctx.Arg(0), ctx.Arg(1), ctx.Arg(2), ctx.Arg(3), shell.ActiveBar()));
}

// Each registration ties a C API function number and its macro-sheet name to a handler. The second
// count equals the number of arguments that handler reads; ADD.MENU reads four.
const HandlerRegistration kAddMenu(xlfAddMenu, "ADD.MENU", AddMenu, 2, 4);
const HandlerRegistration kAddCommand(xlfAddCommand, "ADD.COMMAND", AddCommand, 3, 5);
const HandlerRegistration kDeleteMenu(xlfDeleteMenu, "DELETE.MENU", DeleteMenu, 2, 3);
const HandlerRegistration kDeleteCommand(xlfDeleteCommand, "DELETE.COMMAND", DeleteCommand, 3, 4);
const HandlerRegistration kEnableCommand(xlfEnableCommand, "ENABLE.COMMAND", EnableCommand, 4, 5);
const HandlerRegistration kGetBar(xlfGetBar, "GET.BAR", GetBar, 0, 4);

// ---- toolbars ----

int ShowToolbar(CallContext& ctx) { return ctx.Answer(ShellOf(ctx).toolbars().Show(ctx.args)); }

int GetTool(CallContext& ctx) {
  return ctx.Answer(ShellOf(ctx).toolbars().GetTool(ctx.Arg(0), ctx.Arg(1), ctx.Arg(2)));
}

int GetToolbar(CallContext& ctx) { return ctx.Answer(ShellOf(ctx).toolbars().GetToolbar(ctx.Arg(0), ctx.Arg(1))); }

int EnableTool(CallContext& ctx) {
  return ctx.Answer(ShellOf(ctx).toolbars().EnableTool(ctx.Arg(0), ctx.Arg(1), ctx.Arg(2)));
}

int DeleteToolbar(CallContext& ctx) { return ctx.Answer(ShellOf(ctx).toolbars().Delete(ctx.Arg(0))); }

// SHOW.TOOLBAR's handler hands over ctx.args whole rather than single arguments, so the toolbar
// model decodes its own variable count.
const HandlerRegistration kShowToolbar(xlcShowToolbar, "SHOW.TOOLBAR", ShowToolbar, 1, 10);
const HandlerRegistration kGetTool(xlfGetTool, "GET.TOOL", GetTool, 3, 3);
const HandlerRegistration kGetToolbar(xlfGetToolbar, "GET.TOOLBAR", GetToolbar, 1, 2);
const HandlerRegistration kEnableTool(xlfEnableTool, "ENABLE.TOOL", EnableTool, 2, 3);
const HandlerRegistration kDeleteToolbar(xlfDeleteToolbar, "DELETE.TOOLBAR", DeleteToolbar, 1, 1);

// ---- add-ins ----

int Register(CallContext& ctx) { return ctx.Answer(ShellOf(ctx).addins().Register(ctx.args)); }
// Like Register, RegisterId, SetName and OnSheet hand over the whole argument list and leave
// counts and kinds to the add-in model; Unregister takes only its first argument.
int RegisterId(CallContext& ctx) { return ctx.Answer(ShellOf(ctx).addins().RegisterId(ctx.args)); }
int Unregister(CallContext& ctx) { return ctx.Answer(ShellOf(ctx).addins().Unregister(ctx.Arg(0))); }
int SetName(CallContext& ctx) { return ctx.Answer(ShellOf(ctx).addins().SetName(ctx.args)); }
int OnSheet(CallContext& ctx) { return ctx.Answer(ShellOf(ctx).addins().OnSheet(ctx.args)); }

const HandlerRegistration kRegister(xlfRegister, "REGISTER", Register, 1, 30);
const HandlerRegistration kRegisterId(xlfRegisterId, "REGISTER.ID", RegisterId, 2, 3);
const HandlerRegistration kUnregister(xlfUnregister, "UNREGISTER", Unregister, 1, 1);
const HandlerRegistration kSetName(xlfSetName, "SET.NAME", SetName, 1, 2);
const HandlerRegistration kOnSheet(xlcOnSheet, "ON.SHEET", OnSheet, 0, 3);

}  // namespace

}  // namespace simexcel::shell
