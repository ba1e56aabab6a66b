// The shell: change notifications (recorded), the folder browser and its item lists,
// and the shell's allocator.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "win_types.h"
#include "win_user.h"

#define SHCNE_RMDIR 0x00000010L
#define SHCNE_UPDATEDIR 0x00001000L
#define SHCNF_PATHA 0x0001
#define SHCNF_PATH SHCNF_PATHA

// Records the event and, for SHCNF_PATH, the paths (other item forms are recorded
// without them).
void WINAPI SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2);

// ---- the shell's allocator ------------------------------------------------------------

// The allocator of item lists. IUnknown lives in the OLE stand-in above this library, so
// IMalloc carries IUnknown's three methods itself, in the same order.
#ifndef STDMETHODCALLTYPE
#define STDMETHODCALLTYPE
#endif
typedef size_t SIZE_T;
struct IMalloc {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
  virtual void* STDMETHODCALLTYPE Alloc(SIZE_T cb) = 0;
  virtual void* STDMETHODCALLTYPE Realloc(void* pv, SIZE_T cb) = 0;
  virtual void STDMETHODCALLTYPE Free(void* pv) = 0;
  virtual SIZE_T STDMETHODCALLTYPE GetSize(void* pv) = 0;
  virtual int STDMETHODCALLTYPE DidAlloc(void* pv) = 0;
  virtual void STDMETHODCALLTYPE HeapMinimize() = 0;

 protected:
  ~IMalloc() = default;
};
typedef IMalloc* LPMALLOC;

// The one shell allocator, with a reference added (Release it).
HRESULT WINAPI SHGetMalloc(LPMALLOC* ppMalloc);

// ---- item lists and the folder browser --------------------------------------------------

// An item list of this stand-in holds one item: the folder's Windows path (with its
// terminating NUL) after the 16-bit size, then a 16-bit 0 ends the list.
#pragma pack(push, 1)
struct SHITEMID {
  USHORT cb;
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
#pragma pack(pop)
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;

// The file-system path of an item list; false (and an empty path) for another list.
BOOL WINAPI SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath);
#define SHGetPathFromIDList SHGetPathFromIDListA

typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

struct BROWSEINFOA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;  // must be null (the desktop): other roots are not offered
  LPSTR pszDisplayName;    // MAX_PATH bytes: the chosen folder's name
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};
typedef BROWSEINFOA* LPBROWSEINFOA;
typedef BROWSEINFOA BROWSEINFO;
typedef BROWSEINFOA* LPBROWSEINFO;

#define BIF_RETURNONLYFSDIRS 0x0001
#define BIF_DONTGOBELOWDOMAIN 0x0002
#define BIF_STATUSTEXT 0x0004
#define BIF_RETURNFSANCESTORS 0x0008

// Callback messages, and messages the callback sends to the browser window.
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_ENABLEOK (WM_USER + 101)
#define BFFM_SETSELECTIONA (WM_USER + 102)
#define BFFM_SETSELECTION BFFM_SETSELECTIONA

// Controls of the browser window (a modal dialog "Browse for Folder"): the title, and
// the folder tree, which here is an edit holding the selected folder's Windows path.
#define BFF_TITLE_ID 0x3742
#define BFF_TREE_ID 0x3741

// Runs the browser modally; the scripted user answers it. OK takes the path in the
// tree when it names an existing folder (otherwise OK does nothing); the answer is a
// new item list from the shell's allocator, or null for Cancel.
LPITEMIDLIST WINAPI SHBrowseForFolderA(LPBROWSEINFOA lpbi);
#define SHBrowseForFolder SHBrowseForFolderA

namespace qvwin {

struct ShellNotification {
  LONG event = 0;
  UINT flags = 0;
  std::string item1, item2;
};
std::vector<ShellNotification> ShellNotifications();
void ClearShellNotifications();

// Item lists of the shell's allocator not yet freed (for leak checks).
int LiveShellAllocations();

}  // namespace qvwin
