// The exports of trelvik32, the tutorial hook library that the help viewer loads for the
// tutorial and welcome help files. Tutorial buttons send step codes to the running
// add-in's channel window; the welcome topic embeds a window of the class
// "QuorvexHelp_ShowWelcome" with the check box bound to the add-in's "ShowWelcome"
// setting, and the library places the help window that shows it.
#pragma once

#include <cstdint>

#include "windows.h"

#define HOOK_EXPORT extern "C" __attribute__((visibility("default")))

// Sends the code to the window titled "QuorvexChannel" (WM_TCARD, wParam the code);
// without that window, a code other than 0 shows a message asking to start Excel.
// Answers what SendMessage or the message box answered, else 0.
HOOK_EXPORT int32_t WINAPI tutorialStep(int32_t code);
// tutorialStep with the animated form of the code (code + 10000).
HOOK_EXPORT int32_t WINAPI demoStep(int32_t code);
// Fixes the help window's frame, size and place around the embedded window.
HOOK_EXPORT int32_t WINAPI onWelcomeWindow(HWND embedded);
// The welcome window opens: its next placement centres it on the screen.
HOOK_EXPORT void WINAPI onWelcomeWindowCreate(int32_t ignored);
// The procedure of the class "QuorvexHelp_ShowWelcome".
HOOK_EXPORT LRESULT CALLBACK wndprocShow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Turns the check box over, as a click on its label does.
HOOK_EXPORT int32_t WINAPI hctrlShowToggle();
HOOK_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
