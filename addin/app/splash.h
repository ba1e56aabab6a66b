// The start-up splash: Excel's main window is disabled and the modal state entered
// while the picture (bitmap 167) shows, for 1500 ms or until a dialog of the add-in
// opens.
//
// The start-up calls SplashOpen and goes on at once; the shut-down calls SplashClose so
// that a splash still open when the add-in closes goes with it.
#pragma once

#include <cstdint>

#include "framework/afxwin.h"
#include "ui/ui_bitmap.h"

class WndSplash : public CWnd {
 public:
  // Loads the bitmap (a missing one throws the framework's memory exception).
  WndSplash(UINT bitmapId, HWND parent);
  ~WndSplash() override;

  // Ends the splash: Excel enabled again, the window destroyed (which deletes this
  // object), the modal state left, the focus back to Excel when the splash had it.
  void Close();
  // The splash now open, or null.
  static WndSplash* Current();

  LRESULT OnCreateMessage(WPARAM, LPARAM);
  LRESULT OnPaintMessage(WPARAM, LPARAM);
  LRESULT OnTimerMessage(WPARAM, LPARAM);
  LRESULT OnActivateMessage(WPARAM, LPARAM);
  LRESULT OnQueryNewPaletteMessage(WPARAM, LPARAM);
  LRESULT OnPaletteChangedMessage(WPARAM, LPARAM);
  void PostNcDestroy() override;

  static constexpr UINT kDisplayMs = 1500;

 protected:
  virtual void Draw(CDC& dc);

  CXDib m_bitmap;
  HWND m_parent;
  UINT_PTR m_timer = 0;

  DECLARE_MESSAGE_MAP()
};

// The start-up splash over Excel's main window.
class WndSplashLogo : public WndSplash {
 public:
  explicit WndSplashLogo(HWND excel) : WndSplash(kBitmapId, excel) {}
  // Creates and shows the window; false when it could not be made (Excel stays
  // enabled, nothing else changes; the caller deletes the object).
  bool Create();

  static constexpr UINT kBitmapId = 167;

 protected:
  void Draw(CDC& dc) override;
};

// Opens the start-up splash over Excel's main window; never throws. Without its bitmap
// or its window there is no splash and start-up goes on.
void SplashOpen();
// Closes the splash when one is open (the shut-down, a dialog opening).
void SplashClose();
bool SplashIsOpen();
