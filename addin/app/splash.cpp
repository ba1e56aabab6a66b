/*
 * Shows the start-up picture in a borderless popup over Excel's main window, with Excel disabled
 * and the modal state entered, until a one-shot timer or SplashClose ends it. theSplash records
 * the one open splash: OnCreateMessage sets it and installs SplashClose as the splash closer, and
 * PostNcDestroy or the destructor clears both. The window owns its object: destroying the window
 * deletes it. The palette handlers re-realize the bitmap's palette whenever Windows may have
 * disturbed its colours.
 */
#include "app/splash.h"

#include <memory>

#include "ui/ui_dialog.h"
#include "xll/xlservices.h"

namespace {
// Set only after the window exists, so SplashOpen, SplashClose and SplashIsOpen never reach a
// half-made splash.
WndSplash* theSplash = nullptr;
constexpr UINT_PTR kSplashTimer = 1;
}  // namespace

BEGIN_MESSAGE_MAP(WndSplash, CWnd)
ON_MESSAGE(WM_CREATE, OnCreateMessage)
ON_MESSAGE(WM_PAINT, OnPaintMessage)
ON_MESSAGE(WM_TIMER, OnTimerMessage)
ON_MESSAGE(WM_ACTIVATE, OnActivateMessage)
ON_MESSAGE(WM_QUERYNEWPALETTE, OnQueryNewPaletteMessage)
ON_MESSAGE(WM_PALETTECHANGED, OnPaletteChangedMessage)
END_MESSAGE_MAP()

WndSplash::WndSplash(UINT bitmapId, HWND parent) : m_parent(parent) { m_bitmap.Load(bitmapId); }

// Clears the registration even when the object goes without PostNcDestroy, so the closer never
// points at a deleted splash.
WndSplash::~WndSplash() {
  if (theSplash == this) {
    theSplash = nullptr;
    SetSplashCloser(nullptr);
  }
}

WndSplash* WndSplash::Current() { return theSplash; }

LRESULT WndSplash::OnCreateMessage(WPARAM, LPARAM) {
  const LRESULT answer = Default();
  // Creation failed: nothing is registered and theSplash stays null.
  if (answer == -1) return answer;
  thePaletteWindow = m_hWnd;
  CenterWindow(CWnd::GetDesktopWindow());
  RealizePaletteInWindow(this, m_bitmap.GetPalette());
  // After kDisplayMs (1500 ms) OnTimerMessage ends the splash.
  m_timer = SetTimer(kSplashTimer, kDisplayMs);
  theSplash = this;
  // Whoever calls the installed closer, such as an opening dialog, ends the splash.
  SetSplashCloser(&SplashClose);
  return answer;
}

void WndSplash::Draw(CDC& dc) { CXDC(&dc).DrawDib(0, 0, m_bitmap); }

LRESULT WndSplash::OnPaintMessage(WPARAM, LPARAM) {
  CPaintDC dc(this);
  Draw(dc);
  return 0;
}

LRESULT WndSplash::OnTimerMessage(WPARAM, LPARAM) {
  m_timer = 0;
  Close();
  return 0;
}

LRESULT WndSplash::OnActivateMessage(WPARAM wParam, LPARAM) {
  if (LOWORD(wParam) != WA_INACTIVE) {
    ::SetFocus(m_hWnd);
    // Realizing on activation keeps the picture's colours right when the splash comes to the
    // front.
    RealizePaletteInWindow(this, m_bitmap.GetPalette());
  }
  return 0;
}

LRESULT WndSplash::OnQueryNewPaletteMessage(WPARAM, LPARAM) {
  RealizePaletteInWindow(this, m_bitmap.GetPalette());
  return TRUE;
}

LRESULT WndSplash::OnPaletteChangedMessage(WPARAM wParam, LPARAM) {
  // Skipping our own window prevents an endless cycle of realize and palette-changed messages.
  if (reinterpret_cast<HWND>(wParam) != m_hWnd) RealizePaletteInWindow(this, m_bitmap.GetPalette());
  return 0;
}

void WndSplash::PostNcDestroy() {
  if (theSplash == this) {
    theSplash = nullptr;
    SetSplashCloser(nullptr);
  }
  // This is the last message of the window, so the object deletes itself here. This is why
  // SplashOpen releases its pointer.
  delete this;
}

void WndSplash::Close() {
  // A second Close, or a Close after the window is gone, does nothing.
  if (m_hWnd == nullptr) return;
  if (m_timer != 0) {
    KillTimer(m_timer);
    m_timer = 0;
  }
  // Destroying the window deletes this object: what is needed afterwards is kept here.
  const bool hadFocus = ::GetFocus() == m_hWnd;
  const HWND parent = m_parent;
  if (parent != nullptr) ::EnableWindow(parent, TRUE);
  // This runs PostNcDestroy, which deletes this object: only the locals are used below.
  DestroyWindow();
  thePaletteWindow = nullptr;
  // Pairs with EnterModalState in WndSplashLogo::Create.
  LeaveModalState(0);
  if (hadFocus && parent != nullptr) ::SetFocus(parent);
}

bool WndSplashLogo::Create() {
  LPCSTR windowClass = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW));
  if (!CreateEx(0, windowClass, "", WS_POPUP | WS_VISIBLE, 0, 0, m_bitmap.Width(), m_bitmap.Height(), m_parent,
                nullptr))
    return false;
  // Excel is disabled only once the window exists, so a failed Create leaves it enabled.
  if (m_parent != nullptr) ::EnableWindow(m_parent, FALSE);
  EnterModalState(false);
  // Paints at once, so the picture shows before start-up goes on.
  UpdateWindow();
  return true;
}

void WndSplashLogo::Draw(CDC& dc) { CXDC(&dc).DrawDib(0, 0, m_bitmap); }

void SplashOpen() {
  if (theSplash != nullptr) return;
  XlServices* services = GetXlServices();
  HWND excel = services != nullptr ? services->GetExcelHwnd() : nullptr;
  std::unique_ptr<WndSplashLogo> splash;
  try {
    splash = std::make_unique<WndSplashLogo>(excel);
  } catch (CException* e) {
    // No picture, no splash: start-up goes on without it.
    e->Delete();
    return;
  }
  // On failure the unique_ptr deletes the object.
  if (!splash->Create()) return;
  splash.release();  // the window owns it now: its destruction deletes it
}

void SplashClose() {
  if (theSplash != nullptr) theSplash->Close();
}

bool SplashIsOpen() { return theSplash != nullptr; }
