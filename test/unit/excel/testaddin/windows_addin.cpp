// A small add-in that uses the Windows stand-in as the real add-in does, for the tests
// that run the simexcel program: it shows a message box and a dialog, looks for
// Excel's main window, and changes Excel's title. Each procedure shows what came of it
// in the status bar (MESSAGE), which the program's call log prints.
//
//   WINADDIN.ASK          "A"   message box "Carry on?" (Yes/No, help id 4711);
//                               status "asked: N" with the button's id
//   WINADDIN.OPTIONS      "A"   dialog "Options" with check box 101, the drop-down
//                               list 102 ("Slow", "Medium", "Fast"), OK and Cancel;
//                               status "options: ok ticked", "options: ok" or
//                               "options: cancel"; after "ok", " choice N (codes)"
//                               when an item of 102 was chosen: its index and the
//                               notification codes that 102 sent, in order
//   WINADDIN.WINDOW       "A"   status "window: TITLE; name: PATH": the title of the
//                               top-level "XLMAIN" window whose handle has the low
//                               16 bits xlGetHwnd answers ("none" when there is
//                               none), and xlGetName's answer
//   WINADDIN.TITLE(text)  "AP"  APP.TITLE(text)
#include <cstring>
#include <string>

#include "addin_calls.h"
#include "rcdata.h"
#include "windows.h"
#include "xlcall.h"

namespace {

using testaddin::Number;
using testaddin::OwnPath;
using testaddin::Status;
using testaddin::Text;

constexpr int kFastBox = 101, kSpeed = 102;

const rcdata::DialogControl kControls[] = {
    {rcdata::Number(rcdata::kClassButton), rcdata::Name("&Fast"), kFastBox,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 7, 80, 10, 0},
    {rcdata::Number(rcdata::kClassComboBox), rcdata::Name(""), kSpeed,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 7, 22, 80, 50, 0},
    {rcdata::Number(rcdata::kClassButton), rcdata::Name("OK"), IDOK,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 100, 7, 50, 14, 0},
    {rcdata::Number(rcdata::kClassButton), rcdata::Name("Cancel"), IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0,
     100, 24, 50, 14, 0},
};

const rcdata::Dialog kOptions = {
    rcdata::Number(1),
    false,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    0,
    0,
    160,
    50,
    0,
    "Options",
    "MS Sans Serif",
    8,
    0,
    false,
    0,
    rcdata::Number(0),
    rcdata::Number(0),
    kControls,
    sizeof kControls / sizeof kControls[0],
};

void Register(const std::string& path, const char* procedure, const char* type, const char* name) {
  Text module(path), proc(procedure), types(type), function(name), args("");
  XLOPER kind = Number(2);
  Excel4(xlfRegister, nullptr, 6, &module.oper, &proc.oper, &types.oper, &function.oper, &args.oper, &kind);
}

bool theTicked = false;
int theChoice = -1;
std::string theSpeedCodes;

INT_PTR CALLBACK OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char* speed : {"Slow", "Medium", "Fast"})
      SendDlgItemMessageA(dialog, kSpeed, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(speed));
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kSpeed) {
    int code = HIWORD(wParam);
    if (code != CBN_SETFOCUS && code != CBN_KILLFOCUS)
      theSpeedCodes += (theSpeedCodes.empty() ? "" : " ") + std::to_string(code);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    theTicked = IsDlgButtonChecked(dialog, kFastBox) == BST_CHECKED;
    theChoice = static_cast<int>(SendDlgItemMessageA(dialog, kSpeed, CB_GETCURSEL, 0, 0));
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

struct WindowSearch {
  int low = 0;
  HWND found = nullptr;
};

BOOL CALLBACK FindExcel(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  char name[16] = {};
  GetClassNameA(window, name, static_cast<int>(sizeof name));
  if (std::strcmp(name, "XLMAIN") == 0 && (reinterpret_cast<uintptr_t>(window) & 0xFFFF) == uintptr_t(search->low)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int xlAutoOpen() {
  std::string path = OwnPath();
  Register(path, "winAsk", "A", "WINADDIN.ASK");
  Register(path, "winOptions", "A", "WINADDIN.OPTIONS");
  Register(path, "winWindow", "A", "WINADDIN.WINDOW");
  Register(path, "winTitle", "AP", "WINADDIN.TITLE");
  return 1;
}

__attribute__((visibility("default"))) short winAsk() {
  MSGBOXPARAMSA params = {};
  params.cbSize = sizeof params;
  params.lpszText = "Carry on?\nSay yes.";
  params.lpszCaption = "Windows add-in";
  params.dwStyle = MB_YESNO;
  params.dwContextHelpId = 4711;
  Status("asked: " + std::to_string(MessageBoxIndirectA(&params)));
  return 1;
}

__attribute__((visibility("default"))) short winOptions() {
  theTicked = false;
  theChoice = -1;
  theSpeedCodes.clear();
  INT_PTR answer = DialogBoxIndirectParamA(nullptr, &kOptions, nullptr, OptionsProc, 0);
  std::string choice = theChoice >= 0 ? " choice " + std::to_string(theChoice) + " (" + theSpeedCodes + ")" : "";
  Status(answer == IDOK       ? (theTicked ? "options: ok ticked" : "options: ok") + choice
         : answer == IDCANCEL ? "options: cancel"
                              : "options: failed");
  return 1;
}

__attribute__((visibility("default"))) short winWindow() {
  XLOPER low;
  std::string title = "none";
  if (Excel4(xlGetHwnd, &low, 0) == xlretSuccess && low.xltype == xltypeInt) {
    WindowSearch search;
    search.low = low.val.w & 0xFFFF;
    EnumWindows(FindExcel, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      char text[256] = {};
      GetWindowTextA(search.found, text, static_cast<int>(sizeof text));
      title = text;
    }
  }
  Status("window: " + title + "; name: " + OwnPath());
  return 1;
}

__attribute__((visibility("default"))) short winTitle(LPXLOPER text) {
  Excel4(xlfAppTitle, nullptr, 1, text);
  return 1;
}

}  // extern "C"
