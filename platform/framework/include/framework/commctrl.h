// Wrappers of the rich edit, progress and animation controls: each sends its control's
// messages (see platform/win32).
#pragma once

#include "framework/wnd.h"

class CRichEditCtrl : public CWnd {
 public:
  // EM_STREAMIN: answers the number of bytes read.
  long StreamIn(int format, EDITSTREAM& stream) {
    return static_cast<long>(
        SendMessage(EM_STREAMIN, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&stream)));
  }
  void SetSel(long start, long end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
};

class CProgressCtrl : public CWnd {
 public:
  void SetRange(short lower, short upper) {
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
  }
  int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos), 0)); }
  int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta), 0)); }
  int GetPos() { return static_cast<int>(SendMessage(PBM_GETPOS, 0, 0)); }
};

class CAnimateCtrl : public CWnd {
 public:
  // An AVI resource of the resource module; Close() shuts the clip.
  BOOL Open(UINT resourceId) {
    return static_cast<BOOL>(SendMessage(ACM_OPEN, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCE(resourceId))));
  }
  BOOL Close() { return static_cast<BOOL>(SendMessage(ACM_OPEN, 0, 0)); }
  BOOL Play(UINT from, UINT to, UINT repeat) {
    return static_cast<BOOL>(
        SendMessage(ACM_PLAY, repeat, MAKELPARAM(static_cast<WORD>(from), static_cast<WORD>(to))));
  }
  BOOL Stop() { return static_cast<BOOL>(SendMessage(ACM_STOP, 0, 0)); }
};
