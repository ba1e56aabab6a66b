// The animation control ("SysAnimate32"): ACM_OPEN takes an AVI resource of the
// control's module (or of the module wParam names) and checks that it is a RIFF AVI
// file; ACS_AUTOPLAY plays it at once; ACM_PLAY and ACM_STOP start and stop it, and the
// parent hears ACN_START and ACN_STOP. Frames are not decoded or drawn: playing is a
// state that tests read (qvwin::AnimationOf).
#include <cstring>

#include "ui_internal.h"
#include "win_commctrl.h"
#include "win_module.h"

namespace qvui {
namespace {

struct AnimateState : ControlState {
  qvwin::AnimationState clip;
};

LRESULT CALLBACK AnimateProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

const SystemClass theAnimateClass({ANIMATE_CLASSA, CS_DBLCLKS, AnimateProc, 0, 32512, 0});

AnimateState* StateOf(HWND hwnd) { return ControlStateOf<AnimateState>(hwnd); }

void Notify(HWND hwnd, WORD code) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->parent == nullptr) return;
  SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(hwnd));
}

void Stop(HWND hwnd) {
  AnimateState* s = StateOf(hwnd);
  if (s == nullptr || !s->clip.playing) return;
  s->clip.playing = false;
  Notify(hwnd, ACN_STOP);
}

void Play(HWND hwnd) {
  AnimateState* s = StateOf(hwnd);
  if (s == nullptr || s->clip.playing) return;
  s->clip.playing = true;
  Notify(hwnd, ACN_START);
}

// A RIFF file of form "AVI " whose size field fits the resource.
bool IsAvi(const unsigned char* bytes, size_t size) {
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "AVI ", 4) != 0) return false;
  uint32_t length = static_cast<uint32_t>(bytes[4] | (bytes[5] << 8) | (bytes[6] << 16)) |
                    (static_cast<uint32_t>(bytes[7]) << 24);
  return length >= 4 && length <= size - 8;
}

LRESULT Open(HWND hwnd, HINSTANCE module, LPCSTR name) {
  Stop(hwnd);
  AnimateState* s = StateOf(hwnd);
  Window* w = Find(hwnd);
  if (s == nullptr || w == nullptr) return FALSE;
  s->clip = qvwin::AnimationState{};
  InvalidateRect(hwnd, nullptr, TRUE);
  if (name == nullptr) return TRUE;  // closes the clip
  // Only resources: a file path is not offered.
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  HINSTANCE instance = module != nullptr ? module : w->instance;
  HRSRC found = FindResourceA(instance, name, "AVI");
  if (found == nullptr) return FALSE;
  auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(instance, found)));
  if (bytes == nullptr || !IsAvi(bytes, SizeofResource(instance, found))) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  s->clip.open = true;
  s->clip.resource = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
  if (w->style & ACS_AUTOPLAY) Play(hwnd);
  return TRUE;
}

LRESULT CALLBACK AnimateProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  AnimateState* s = StateOf(hwnd);
  if (s == nullptr) return 0;
  switch (msg) {
    case ACM_OPENA:
      return Open(hwnd, reinterpret_cast<HINSTANCE>(wp), reinterpret_cast<LPCSTR>(lp));
    case ACM_PLAY:
      if (!s->clip.open) return FALSE;
      Play(hwnd);
      return TRUE;
    case ACM_STOP:
      if (!s->clip.open) return FALSE;
      Stop(hwnd);
      return TRUE;
    case WM_DESTROY:
      if (s->clip.playing) s->clip.playing = false;
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace
}  // namespace qvui

namespace qvwin {

AnimationState AnimationOf(HWND animation) {
  qvui::Window* w = qvui::Find(animation);
  if (w == nullptr || !w->control) return {};
  auto* s = dynamic_cast<qvui::AnimateState*>(w->control.get());
  return s != nullptr ? s->clip : AnimationState{};
}

}  // namespace qvwin
