// Private state of the framework: the maps from handles to objects and the notes of
// exceptions caught in window procedures.
#pragma once

#include <string>

#include "framework/app.h"
#include "framework/gdi.h"

namespace qvfw {

// Notes an exception that reached the framework's window procedure.
void NoteWndProcException(std::string text);
// Forgets the temporary window and drawing-object wrappers whose handles are gone.
void PurgeTemporaryWrappers();
// Forgets every temporary drawing-object and device-context wrapper.
void DeleteTemporaryGdi();
// Adds a window to the permanent map (Attach) or removes it.
void MapWindow(HWND hwnd, CWnd* wnd);
void UnmapWindow(HWND hwnd);

}  // namespace qvfw
