// The standard controls beyond buttons and statics, and a window's own scroll bars:
// edit, combo box, list box (a placeholder only), up-down, header; messages, styles,
// notifications and structures, with the values of the Windows headers.
//
// What each control does, and what it does not, is in the README of platform/win32.
#pragma once

#include "win_types.h"
#include "win_user.h"

// ---- edit controls ("EDIT") ------------------------------------------------------------

#define ES_LEFT 0x0000L
// ES_LEFT is 0, so an edit is left-aligned whenever neither ES_CENTER nor ES_RIGHT is set.
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

// The edit messages are fixed numbers below WM_USER. EM_GETSEL answers the start in the low word
// and the end in the high word.
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_REPLACESEL 0x00C2
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_LIMITTEXT 0x00C5
// EM_SETLIMITTEXT is the same message as EM_LIMITTEXT.
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_GETLIMITTEXT 0x00D5

// ---- combo boxes ("COMBOBOX") -----------------------------------------------------------

#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
// CBS_DROPDOWNLIST is CBS_SIMPLE | CBS_DROPDOWN, so the combo type is a two-bit field. Test it as
// (style & 3) == CBS_DROPDOWNLIST, because a bit test for CBS_SIMPLE also matches a drop-down
// list.
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L

// These are return values of CB_ messages, not message numbers.
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CB_OKAY 0

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_SETEXTENDEDUI 0x0155
#define CB_GETEXTENDEDUI 0x0156
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158

// CBN_ERRSPACE travels in the high word of WM_COMMAND's wParam, where -1 reads as 0xFFFF.
#define CBN_ERRSPACE (-1)
#define CBN_SELENDCANCEL 10

// ---- list boxes ("LISTBOX": a placeholder that answers nothing) ----------------------

#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_HASSTRINGS 0x0040L
#define LBS_NOINTEGRALHEIGHT 0x0100L
// LBS_STANDARD is LBS_NOTIFY | LBS_SORT (3) combined with the window styles WS_VSCROLL
// (0x00200000) and WS_BORDER (0x00800000).
#define LBS_STANDARD 0x00A00003L

// ---- scroll bars of a window (WS_VSCROLL) -------------------------------------------------

#define ERROR_NO_SCROLLBARS 1447L

#define SB_HORZ 0
#define SB_VERT 1
// SB_CTL names a scroll bar control itself. SB_BOTH applies to ShowScrollBar.
#define SB_CTL 2
#define SB_BOTH 3

// These codes come in the low word of WM_HSCROLL and WM_VSCROLL. For SB_THUMBPOSITION and
// SB_THUMBTRACK, the high word carries the position.
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
// SIF_ALL is 0x17. It leaves out SIF_DISABLENOSCROLL, which must be added on purpose.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

// cbSize must be sizeof(SCROLLINFO), and fMask says which of the later fields are read or filled.
struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

int WINAPI SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw);
BOOL WINAPI GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi);
int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
int WINAPI GetScrollPos(HWND hWnd, int nBar);
BOOL WINAPI SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
BOOL WINAPI GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos);
BOOL WINAPI ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);

// Non-client mouse messages and the hit codes of the scroll bars.
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define HTTRANSPARENT (-1)
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTBORDER 18

// ---- common controls --------------------------------------------------------------------

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
// ICC_WIN95_CLASSES, 0xFF, already includes the up-down bit 0x10.
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_WIN95_CLASSES 0x000000FF
// The classes are always there: both calls only answer TRUE.
void WINAPI InitCommonControls();
BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);

// Notification codes of WM_NOTIFY are negative numbers per control family.
#define NM_FIRST 0u
// The unsigned arithmetic wraps, so NM_CLICK is 0xFFFFFFFE, the same bits as -2.
#define NM_CLICK (NM_FIRST - 2)
#define HDN_FIRST (0u - 300u)
// UDN_FIRST is -721 as unsigned, so UDN_DELTAPOS below is -722.
#define UDN_FIRST (0u - 721u)

// Up-down ("msctls_updown32").
#define UPDOWN_CLASS "msctls_updown32"
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080

// WM_USER + 101 is also ACM_PLAY. Message numbers above WM_USER are interpreted by the receiving
// class alone.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
// The range is symmetric: 32767 down to -32767.
#define UD_MAXVAL 0x7FFF
#define UD_MINVAL (-UD_MAXVAL)

#define UDN_DELTAPOS (UDN_FIRST - 1)
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
typedef NMUPDOWN* LPNMUPDOWN;
typedef NMUPDOWN NM_UPDOWN;

// Header ("SysHeader32").
#define WC_HEADER "SysHeader32"
#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002

#define HDI_WIDTH 0x0001
// HDI_HEIGHT shares the HDI_WIDTH bit, because the single cxy field holds a width or a height.
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008

#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
// Compare (fmt & HDF_JUSTIFYMASK) with one of the three values above. HDF_LEFT is 0 and cannot be
// tested as a bit.
#define HDF_JUSTIFYMASK 0x0003
#define HDF_STRING 0x4000

// The HDI_ bits in mask select which later fields are read or filled. cchTextMax sizes pszText
// when an item is fetched.
struct HDITEMA {
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
};
typedef HDITEMA HDITEM;
typedef HDITEMA* LPHDITEMA;
typedef HDITEMA* LPHDITEM;
typedef HDITEMA HD_ITEM;

#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEMA (HDM_FIRST + 1)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
#define HDM_INSERTITEM HDM_INSERTITEMA
#define HDM_GETITEM HDM_GETITEMA
#define HDM_SETITEM HDM_SETITEMA

// Header codes count down from HDN_FIRST, so HDN_TRACKA is -308 as unsigned.
#define HDN_ITEMCHANGINGA (HDN_FIRST - 0)
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1)
#define HDN_BEGINTRACKA (HDN_FIRST - 6)
#define HDN_ENDTRACKA (HDN_FIRST - 7)
#define HDN_TRACKA (HDN_FIRST - 8)
#define HDN_ITEMCHANGING HDN_ITEMCHANGINGA
#define HDN_ITEMCHANGED HDN_ITEMCHANGEDA
#define HDN_BEGINTRACK HDN_BEGINTRACKA
#define HDN_ENDTRACK HDN_ENDTRACKA
#define HDN_TRACK HDN_TRACKA

// iItem is the index of the header item the notification concerns.
struct NMHEADERA {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMA* pitem;
};
typedef NMHEADERA NMHEADER;
typedef NMHEADERA* LPNMHEADER;
typedef NMHEADERA HD_NOTIFY;

// ---- system bitmaps (LoadBitmap with no instance) ----------------------------------------

#define OBM_COMBO 32738
