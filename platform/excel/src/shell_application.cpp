// Application-level calls: ESC handling, screen updating, the status bar, macro error
// handling, the clock, the add-in's own name, Excel's window, Excel's message
// processing during dialogs, the title and GET.WORKSPACE.
#include <cstdio>

#include "shell_args.h"
#include "simexcel/shell.h"
#include "simexcel/host.h"
#include "text_util.h"

namespace simexcel::shell {

namespace {

// CANCEL.KEY(enable, macro): FALSE ESC is ignored, TRUE it interrupts, TRUE with a
// macro it runs the macro (trapped).
int CancelKey(CallContext& ctx) {
  bool enable = false;
  if (ctx.Has(0) && !AsFlag(ctx.Arg(0), enable)) return ctx.AnswerError(xlerrValue);
  if (ctx.Has(1) && !ctx.Arg(1).IsText()) return ctx.AnswerError(xlerrValue);
  ctx.host.app().cancelKey = !enable ? 0 : ctx.Has(1) ? 2 : 1;
  return ctx.AnswerBool(true);
}

// ECHO(on): switches screen updating; left out it toggles.
int Echo(CallContext& ctx) {
  Application& app = ctx.host.app();
  bool on = !app.screenUpdating;
  if (ctx.Has(0) && !AsFlag(ctx.Arg(0), on)) return ctx.AnswerError(xlerrValue);
  app.screenUpdating = on;
  return ctx.AnswerBool(true);
}

// MESSAGE(show, text): shows a text in the status bar, or with FALSE gives the bar
// back to Excel.
int Message(CallContext& ctx) {
  bool show = false;
  if (!AsFlag(ctx.Arg(0), show)) return ctx.AnswerError(xlerrValue);
  std::string text;
  if (ctx.Has(1)) {
    double number;
    if (ctx.Arg(1).IsText()) {
      text = ctx.Arg(1).str();
    } else if (AsNumber(ctx.Arg(1), number)) {
      text = FormatNumberExact(number);
    } else {
      return ctx.AnswerError(xlerrValue);
    }
  }
  ctx.host.app().statusText = show ? text : std::string();
  return ctx.AnswerBool(true);
}

// ERROR(enable, macro): switches Excel's handling of macro errors.
int Error(CallContext& ctx) {
  bool enable = false;
  if (!AsFlag(ctx.Arg(0), enable)) return ctx.AnswerError(xlerrValue);
  if (ctx.Has(1) && !ctx.Arg(1).IsText()) return ctx.AnswerError(xlerrValue);
  ctx.host.app().macroErrors = enable;
  return ctx.AnswerBool(true);
}

// xlAbort(retain): polls for ESC and answers whether it is pending; FALSE clears a
// pending ESC (after answering it).
int Abort(CallContext& ctx) {
  bool retain = true;
  if (ctx.Has(0) && !AsFlag(ctx.Arg(0), retain)) return xlretInvXloper;
  bool pending = ctx.host.PollEscape();
  if (!retain) ctx.host.app().escapePending = false;
  return ctx.AnswerBool(pending);
}

int Now(CallContext& ctx) { return ctx.AnswerNumber(ctx.host.app().clock); }

// xlGetName: the path of the add-in whose code makes the call: its file name as the
// system knows it when the loader gives one, else the path it was opened by.
int GetName(CallContext& ctx) {
  Shell& shell = Shell::Of(ctx.host);
  const std::string* module = shell.addins().CallingModule();
  if (!module) return xlretFailed;
  std::string name = shell.addins().LoadedFileName(*module);
  return ctx.AnswerText(name.empty() ? shell.AddinPathForm(*module) : name);
}

int GetHwnd(CallContext& ctx) { return ctx.Answer(Value::Int(Shell::Of(ctx.host).mainWindowLow())); }

int EnableMessages(CallContext& ctx) {
  ctx.host.app().excelMessages = true;
  return xlretSuccess;
}

int DisableMessages(CallContext& ctx) {
  ctx.host.app().excelMessages = false;
  return xlretSuccess;
}

// APP.TITLE(text): Excel's title; left out, Excel's own title again.
int AppTitle(CallContext& ctx) {
  if (ctx.Has(0) && !ctx.Arg(0).IsText()) return ctx.AnswerError(xlerrValue);
  ctx.host.app().title = ctx.Has(0) ? ctx.Arg(0).str() : std::string();
  Shell::Of(ctx.host).TitleChanged();
  return ctx.AnswerBool(true);
}

// GET.WORKSPACE(type): 2 the version text, 10 the cut/copy mode, 26 the user's
// name, 40 whether the screen is updated. Other types are not simulated.
int GetWorkspace(CallContext& ctx) {
  int type;
  if (!AsWhole(ctx.Arg(0), type)) return ctx.AnswerError(xlerrValue);
  const Application& app = ctx.host.app();
  switch (type) {
    case 2: {
      char version[16];
      std::snprintf(version, sizeof version, "%d.0", ctx.host.version());
      return ctx.AnswerText(version);
    }
    case 10:
      return ctx.AnswerNumber(app.cutCopyMode);
    case 26:
      return ctx.AnswerText(app.userName);
    case 40:
      return ctx.AnswerBool(app.screenUpdating);
    default:
      return ctx.AnswerError(xlerrValue);
  }
}

const HandlerRegistration kCancelKey(xlfCancelKey, "CANCEL.KEY", CancelKey, 0, 2);
const HandlerRegistration kEcho(xlcEcho, "ECHO", Echo, 0, 1);
const HandlerRegistration kMessage(xlcMessage, "MESSAGE", Message, 1, 2);
const HandlerRegistration kError(xlfError, "ERROR", Error, 1, 2);
const HandlerRegistration kAbort(xlAbort, "xlAbort", Abort, 0, 1);
const HandlerRegistration kNow(xlfNow, "NOW", Now, 0, 0);
const HandlerRegistration kGetName(xlGetName, "xlGetName", GetName, 0, 0);
const HandlerRegistration kGetHwnd(xlGetHwnd, "xlGetHwnd", GetHwnd, 0, 0);
const HandlerRegistration kEnableMessages(xlEnableXLMsgs, "xlEnableXLMsgs", EnableMessages, 0, 0);
const HandlerRegistration kDisableMessages(xlDisableXLMsgs, "xlDisableXLMsgs", DisableMessages, 0, 0);
const HandlerRegistration kAppTitle(xlfAppTitle, "APP.TITLE", AppTitle, 0, 1);
const HandlerRegistration kGetWorkspace(xlfGetWorkspace, "GET.WORKSPACE", GetWorkspace, 1, 1);

}  // namespace

}  // namespace simexcel::shell
