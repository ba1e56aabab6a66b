// A dialog for the control tests: its controls are given per test, its procedure records
// every notification (WM_COMMAND and WM_NOTIFY) in order, and the scripted user drives it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rcdata.h"
#include "win_testing_ui.h"
#include "windows.h"

namespace controltest {

struct Note {
  int id;
  int code;  // WM_COMMAND's notification code, or WM_NOTIFY's code
  bool operator==(const Note& other) const { return id == other.id && code == other.code; }
};

inline std::ostream& operator<<(std::ostream& out, const Note& n) {
  return out << "{" << n.id << ", " << n.code << "}";
}

struct Recorder {
  std::vector<Note> notes;
  std::function<void(HWND)> onInit;
  // Called for WM_NOTIFY; its answer is the message's result.
  std::function<LRESULT(NMHDR*)> onNotify;
  // Sees every message first; true when it handled the message.
  std::function<bool(HWND, UINT, WPARAM, LPARAM)> onMessage;
};

inline Recorder& TheRecorder() {
  static Recorder recorder;
  return recorder;
}

inline INT_PTR CALLBACK RecordingProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  Recorder& r = TheRecorder();
  if (r.onMessage && r.onMessage(dlg, msg, wp, lp)) return TRUE;
  switch (msg) {
    case WM_INITDIALOG:
      if (r.onInit) r.onInit(dlg);
      return TRUE;
    case WM_COMMAND:
      r.notes.push_back({LOWORD(wp), HIWORD(wp)});
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(dlg, LOWORD(wp));
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      r.notes.push_back({static_cast<int>(hdr->idFrom), static_cast<int>(hdr->code)});
      LRESULT answer = r.onNotify ? r.onNotify(hdr) : 0;
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, answer);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The dialog's controls: OK and Cancel are added after the test's own.
class ControlDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvwin::ResetUi();
    TheRecorder() = Recorder{};
  }
  void TearDown() override {
    qvwin::ResetUi();
    if (registered_) rcdata::UnregisterModule("controltest.dll", &resources_);
  }

  static rcdata::DialogControl Control(const char* className, const char* text, int id, uint32_t style, int16_t x,
                                       int16_t y, int16_t cx, int16_t cy, uint32_t exStyle = 0) {
    rcdata::DialogControl c{};
    c.controlClass = rcdata::Name(className);
    c.text = rcdata::Name(text);
    c.id = id;
    c.style = WS_CHILD | WS_VISIBLE | style;
    c.exStyle = exStyle;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    return c;
  }

  // Runs the dialog with `controls` (plus OK and Cancel) under `user`'s script.
  INT_PTR Run(std::vector<rcdata::DialogControl> controls, qvwin::ScriptedUser& user) {
    controls_ = std::move(controls);
    controls_.push_back(Control("BUTTON", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 150, 5, 50, 14));
    controls_.push_back(Control("BUTTON", "Cancel", IDCANCEL, WS_TABSTOP, 150, 22, 50, 14));
    dialog_ = rcdata::Dialog{};
    dialog_.id = rcdata::Number(7000);
    dialog_.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    dialog_.cx = 210;
    dialog_.cy = 120;
    dialog_.caption = "Controls";
    dialog_.fontFace = "MS Sans Serif";
    dialog_.fontSize = 8;
    dialog_.controls = controls_.data();
    dialog_.controlCount = controls_.size();
    resources_ = rcdata::ModuleResources{nullptr, 0, nullptr, 0, &dialog_, 1, nullptr, 0};
    rcdata::RegisterModule("controltest.dll", &resources_);
    registered_ = true;
    qvwin::SetUserScript(user.Script());
    return DialogBoxParamA(qvwin::ResourceModule("controltest.dll"), MAKEINTRESOURCE(7000), nullptr, RecordingProc,
                           0);
  }

  std::vector<Note>& Notes() { return TheRecorder().notes; }
  // The notes of one control only.
  std::vector<Note> NotesOf(int id) {
    std::vector<Note> out;
    for (const Note& n : Notes())
      if (n.id == id) out.push_back(n);
    return out;
  }

  std::vector<rcdata::DialogControl> controls_;
  rcdata::Dialog dialog_{};
  rcdata::ModuleResources resources_{};
  bool registered_ = false;
};

}  // namespace controltest
