// The channel window: one hidden top-level window, titled "QuorvexChannel", through which
// programs outside Excel's own calls reach the running add-in.
//
//   WM_TCARD (0x52), wParam a tutorial code: the add-in performs the tutorial step
//     inside a proper Excel call (through the automation link); answers 0.
//   WM_USER (0x400), wParam 0xFFFF: answers 1 when the add-in stands in Excel's
//     auto-load list, else 0 (the list is tidied on the way).
//   WM_USER, any other wParam: switches auto-load on (non-zero) or off (0); answers the
//     wParam.
//
// The window is created by XLL::OnAutoOpen unless it exists and destroyed by
// XLL::OnAutoClose; the object lives from load to unload.
#pragma once

#include "framework/wnd.h"

class WndXllChannel : public CWnd {
 public:
  // Creates the window (class registered through the framework, style 0x00CF0000, not
  // visible, no size, parent the desktop) unless it exists; answers whether it exists.
  bool Create();
  bool Exists() const { return m_hWnd != nullptr; }

 protected:
  LRESULT OnTCard(WPARAM code, LPARAM);
  LRESULT OnUser(WPARAM wParam, LPARAM);

  DECLARE_MESSAGE_MAP()
};

extern WndXllChannel theChannelWindow;

// The dialog of the add-in that is open now (the dialog base's current dialog), or null.
HWND GetOpenAddinDialog();
