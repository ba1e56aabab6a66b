// The rich edit control ("RICHEDIT", version 1.0), the progress bar ("msctls_progress32") and the
// animation control ("SysAnimate32"): messages, styles and structures, with the values
// of the Windows headers.
//
// What each control does, and what it does not, is in the README of platform/win32.
#pragma once

#include "win_types.h"
#include "win_user.h"

// ---- rich edit ----------------------------------------------------------------------

// Version 1.0, the control of Windows 95 (RichEdit20A, RICHEDIT_CLASS, is not offered).
#define RICHEDIT_CLASS10A "RICHEDIT"

#define EM_STREAMIN (WM_USER + 73)

// Stream formats of EM_STREAMIN.
#define SF_TEXT 0x0001
#define SF_RTF 0x0002
#define SFF_SELECTION 0x8000
#define SFF_PLAINRTF 0x4000

// Answers 0 to go on, with *pcb the bytes put into pbBuff (0 ends the stream); any other
// answer stops the stream and is kept in dwError.
typedef DWORD(CALLBACK* EDITSTREAMCALLBACK)(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb);
struct EDITSTREAM {
  DWORD_PTR dwCookie;
  DWORD dwError;
  EDITSTREAMCALLBACK pfnCallback;
};

// ---- progress bar -------------------------------------------------------------------

#define PROGRESS_CLASSA "msctls_progress32"
#define PROGRESS_CLASS PROGRESS_CLASSA

#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

struct PBRANGE {
  int iLow;
  int iHigh;
};
typedef PBRANGE* PPBRANGE;

// ---- animation ----------------------------------------------------------------------

#define ANIMATE_CLASSA "SysAnimate32"
#define ANIMATE_CLASS ANIMATE_CLASSA

#define ACS_CENTER 0x0001
#define ACS_TRANSPARENT 0x0002
#define ACS_AUTOPLAY 0x0004

#define ACM_OPENA (WM_USER + 100)
#define ACM_OPEN ACM_OPENA
#define ACM_PLAY (WM_USER + 101)
#define ACM_STOP (WM_USER + 102)

// WM_COMMAND notifications of the animation control.
#define ACN_START 1
#define ACN_STOP 2
