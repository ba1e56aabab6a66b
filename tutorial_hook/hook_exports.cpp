#include "hook_exports.h"

#include "hook_settings.h"

namespace {

constexpr char kChannelTitle[] = "QuorvexChannel";
constexpr char kClassName[] = "QuorvexHelp_ShowWelcome";
constexpr char kShowWelcome[] = "ShowWelcome";
// Tutorial codes: a demonstration step is its plain code plus this.
constexpr int32_t kAnimatedOffset = 10000;
// The help viewer asks an embedded window its size with this message; lParam points to
// two 32-bit fields (width, height).
constexpr UINT kEmbeddedSizeQuery = 0x706B;
constexpr int kBoxSize = 13;
constexpr int kWelcomeWidth = 580, kWelcomeHeight = 355;

HINSTANCE theInstance = nullptr;
HWND theCheckBox = nullptr;
bool theCentreRequest = false;

const SettingsStore& Settings() {
  static const SettingsStore store("SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0", HKEY_CURRENT_USER, 0x2001F);
  return store;
}

// Ends a running tutorial when the help viewer lets the library go.
struct UnloadGuard {
  ~UnloadGuard() { tutorialStep(0); }
} theUnloadGuard;

bool RegisterShowClass(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = wndprocShow;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kClassName;
  return RegisterClassA(&wc) != 0;
}

}  // namespace

int32_t WINAPI tutorialStep(int32_t code) {
  HWND channel = FindWindowA(nullptr, kChannelTitle);
  if (channel != nullptr)
    return static_cast<int32_t>(SendMessageA(channel, WM_TCARD, static_cast<WPARAM>(static_cast<uint32_t>(code)), 0));
  if (code == 0) return 0;
  return MessageBoxA(nullptr, "Please start Excel and Quorvex before using this tutorial.", "Quorvex Tutorial",
                     MB_OK);
}

int32_t WINAPI demoStep(int32_t code) { return tutorialStep(code + kAnimatedOffset); }

int32_t WINAPI onWelcomeWindow(HWND embedded) {
  HWND help = GetParent(embedded);
  SetWindowLongA(help, GWL_STYLE,
                 GetWindowLongA(help, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_THICKFRAME | WS_MAXIMIZEBOX));
  RECT place{};
  GetWindowRect(help, &place);
  int left = place.left, top = place.top;
  if (theCentreRequest) {
    RECT desktop{};
    GetClientRect(GetDesktopWindow(), &desktop);
    int width = desktop.right - desktop.left, height = desktop.bottom - desktop.top;
    left = (width - kWelcomeWidth) / 2;
    top = height <= 480 ? 69 : height <= 600 ? 140 : (height - kWelcomeHeight) / 2;
    theCentreRequest = false;
  }
  MoveWindow(help, left, top, kWelcomeWidth, kWelcomeHeight, TRUE);
  return MoveWindow(embedded, -4, -8, 640, 480, TRUE);
}

void WINAPI onWelcomeWindowCreate(int32_t) { theCentreRequest = true; }

LRESULT CALLBACK wndprocShow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      theCheckBox = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, kBoxSize,
                                    kBoxSize, hwnd, nullptr, theInstance, nullptr);
      // A ticked box means that the welcome help is not shown at start-up.
      if (Settings().ReadDword("", kShowWelcome, 1) == 0) SendMessageA(theCheckBox, BM_SETCHECK, BST_CHECKED, 0);
      return 0;
    case WM_DESTROY:
      Settings().WriteDword("", kShowWelcome, SendMessageA(theCheckBox, BM_GETCHECK, 0, 0) == BST_CHECKED ? 0 : 1);
      theCheckBox = nullptr;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case kEmbeddedSizeQuery: {
      int32_t* size = reinterpret_cast<int32_t*>(lParam);
      size[0] = kBoxSize;
      size[1] = kBoxSize;
      return 1;
    }
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

int32_t WINAPI hctrlShowToggle() {
  bool ticked = SendMessageA(theCheckBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
  return static_cast<int32_t>(SendMessageA(theCheckBox, BM_SETCHECK, ticked ? BST_UNCHECKED : BST_CHECKED, 0));
}

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    theInstance = instance;
    RegisterShowClass(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    // The class must go with the library: the next load registers it again, and no
    // window may be made with a procedure that is no longer mapped.
    if (theCheckBox != nullptr) DestroyWindow(GetParent(theCheckBox));
    UnregisterClassA(kClassName, instance);
  }
  return TRUE;
}
