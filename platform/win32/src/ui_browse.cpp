// The shell's folder browser (SHBrowseForFolder) as a modal dialog the scripted user
// answers, its item lists (one item: the folder's path) and the shell's allocator.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "rcdata.h"
#include "ui_internal.h"

namespace qvui {
namespace {

// ---- the allocator ----------------------------------------------------------------------

class ShellAllocator : public IMalloc {
 public:
  // Every query fails and clears *object.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    if (object != nullptr) *object = nullptr;
    return E_NOINTERFACE;  // only the allocator itself is handed out
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The count never drops below 1 and nothing is deleted, since the allocator is a static object.
  ULONG STDMETHODCALLTYPE Release() override { return references_ > 1 ? --references_ : 1; }
  // A zero-byte request gets one byte, so success is never null, and every block is tracked in
  // live_.
  void* STDMETHODCALLTYPE Alloc(SIZE_T cb) override {
    void* p = std::malloc(cb != 0 ? cb : 1);
    if (p != nullptr) live_.insert(p);
    return p;
  }
  void* STDMETHODCALLTYPE Realloc(void* pv, SIZE_T cb) override {
    // A non-null pointer this allocator did not hand out gets nullptr and is left alone. If
    // std::realloc fails, the old block stays valid and tracked.
    if (pv != nullptr && live_.count(pv) == 0) return nullptr;
    if (pv == nullptr) return Alloc(cb);
    if (cb == 0) {
      Free(pv);
      return nullptr;
    }
    void* p = std::realloc(pv, cb);
    if (p == nullptr) return nullptr;
    live_.erase(pv);
    live_.insert(p);
    return p;
  }
  void STDMETHODCALLTYPE Free(void* pv) override {
    // Freeing what this allocator did not hand out is ignored rather than a crash.
    if (pv == nullptr || live_.erase(pv) == 0) return;
    std::free(pv);
  }
  // Always answers -1, since block sizes are not kept.
  SIZE_T STDMETHODCALLTYPE GetSize(void*) override { return static_cast<SIZE_T>(-1); }  // not kept
  int STDMETHODCALLTYPE DidAlloc(void* pv) override { return pv != nullptr && live_.count(pv) != 0 ? 1 : 0; }
  void STDMETHODCALLTYPE HeapMinimize() override {}

  // The count of blocks handed out and not yet freed, which LiveShellAllocations reports.
  int Live() const { return static_cast<int>(live_.size()); }

 private:
  ULONG references_ = 1;  // the shell's own
  std::set<void*> live_;
};

ShellAllocator& Allocator() {
  static ShellAllocator allocator;
  return allocator;
}

// Builds one item, a USHORT size that counts itself, then the path with its terminator, followed
// by a zero USHORT that ends the list. "C:\DATA" gives a 10-byte item in a 12-byte block. It is
// taken from the shell allocator, so it is freed through SHGetMalloc.
LPITEMIDLIST NewItemList(const std::string& path) {
  size_t item = sizeof(USHORT) + path.size() + 1;
  if (item > 0xFFFF) return nullptr;
  auto* bytes = static_cast<BYTE*>(Allocator().Alloc(item + sizeof(USHORT)));
  if (bytes == nullptr) return nullptr;
  USHORT size = static_cast<USHORT>(item);
  std::memcpy(bytes, &size, sizeof size);
  std::memcpy(bytes + sizeof size, path.c_str(), path.size() + 1);
  std::memset(bytes + item, 0, sizeof(USHORT));
  return reinterpret_cast<LPITEMIDLIST>(bytes);
}

bool IsFolder(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// ---- the browser window ------------------------------------------------------------------

struct Browse {
  // chosen is written only when OK accepts an existing folder.
  BROWSEINFOA* info;
  std::string chosen;
};

// An edit box stands under BFF_TREE_ID in place of a tree, so the scripted user types the folder's
// path.
const rcdata::DialogControl kControls[] = {
    {rcdata::Number(rcdata::kClassStatic), rcdata::Name(""), BFF_TITLE_ID, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 7, 7,
     198, 20, 0},
    {rcdata::Number(rcdata::kClassEdit), rcdata::Name(""), BFF_TREE_ID,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 7, 32, 198, 14, 0},
    {rcdata::Number(rcdata::kClassButton), rcdata::Name("OK"), IDOK,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 101, 56, 50, 14, 0},
    {rcdata::Number(rcdata::kClassButton), rcdata::Name("Cancel"), IDCANCEL,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 155, 56, 50, 14, 0},
};

rcdata::Dialog BrowserTemplate() {
  rcdata::Dialog t{};
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.cx = 212;
  t.cy = 77;
  t.caption = "Browse for Folder";
  t.fontFace = "MS Sans Serif";
  t.fontSize = 8;
  t.controls = kControls;
  t.controlCount = sizeof kControls / sizeof kControls[0];
  return t;
}

std::string TreeText(HWND dialog) {
  char path[MAX_PATH + 1] = "";
  GetDlgItemTextA(dialog, BFF_TREE_ID, path, sizeof path);
  std::string text = path;
  while (text.size() > 3 && text.back() == '\\') text.pop_back();
  return text;
}

INT_PTR CALLBACK BrowseProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  // DWLP_USER holds the Browse only after WM_INITDIALOG stores lp there.
  auto* browse = reinterpret_cast<Browse*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lp);
      browse = reinterpret_cast<Browse*>(lp);
      SetDlgItemTextA(dialog, BFF_TITLE_ID, browse->info->lpszTitle != nullptr ? browse->info->lpszTitle : "");
      // The callback runs after the title is set, so it may already send BFFM_SETSELECTIONA.
      if (browse->info->lpfn != nullptr) browse->info->lpfn(dialog, BFFM_INITIALIZED, 0, browse->info->lParam);
      return TRUE;
    }
    case BFFM_SETSELECTIONA: {
      // wParam TRUE: lParam is a path; FALSE: an item list.
      char path[MAX_PATH] = "";
      if (wp) {
        if (lp != 0) std::snprintf(path, sizeof path, "%s", reinterpret_cast<LPCSTR>(lp));
      } else if (!SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lp), path)) {
        return TRUE;
      }
      SetDlgItemTextA(dialog, BFF_TREE_ID, path);
      return TRUE;
    }
    case BFFM_ENABLEOK:
      EnableWindow(GetDlgItem(dialog, IDOK), lp != 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        std::string path = TreeText(dialog);
        if (!IsFolder(path)) {
          MessageBeep(0);  // only a folder that exists can be chosen
          return TRUE;
        }
        browse->chosen = path;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace qvui

using namespace qvui;

// Each call adds a reference, and Release never frees the allocator.
HRESULT WINAPI SHGetMalloc(LPMALLOC* ppMalloc) {
  if (ppMalloc == nullptr) return E_POINTER;
  Allocator().AddRef();
  *ppMalloc = &Allocator();
  return S_OK;
}

BOOL WINAPI SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath) {
  if (pszPath == nullptr) return FALSE;
  // Clearing first means every failure after this point leaves an empty string.
  pszPath[0] = '\0';
  if (pidl == nullptr) return FALSE;
  const auto* bytes = reinterpret_cast<const BYTE*>(pidl);
  USHORT size = 0;
  std::memcpy(&size, bytes, sizeof size);
  if (size <= sizeof size) return FALSE;  // the empty list (the desktop) has no path
  const char* path = reinterpret_cast<const char*>(bytes + sizeof size);
  size_t length = strnlen(path, size - sizeof size);
  // Fails when the path has no terminator inside the item or is MAX_PATH characters or longer: the
  // 10-byte item for "C:\DATA" has 8 bytes of path area, length 7, and passes.
  if (length == size - sizeof size || length >= MAX_PATH) return FALSE;
  std::memcpy(pszPath, path, length + 1);
  return TRUE;
}

LPITEMIDLIST WINAPI SHBrowseForFolderA(LPBROWSEINFOA lpbi) {
  // Only browsing from the desktop is served; a root item list is refused.
  if (lpbi == nullptr || lpbi->pidlRoot != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  static const rcdata::Dialog kTemplate = BrowserTemplate();
  Browse browse{lpbi, {}};
  INT_PTR answer = DialogBoxIndirectParamA(nullptr, &kTemplate, lpbi->hwndOwner, BrowseProc,
                                           reinterpret_cast<LPARAM>(&browse));
  // Cancel returns nullptr without setting the last error.
  if (answer != IDOK) return nullptr;
  if (lpbi->pszDisplayName != nullptr) {
    // The display name is the text after the last backslash: "C:\DATA" gives "DATA", and "C:\"
    // gives an empty name.
    size_t cut = browse.chosen.find_last_of('\\');
    std::string name = cut == std::string::npos ? browse.chosen : browse.chosen.substr(cut + 1);
    std::snprintf(lpbi->pszDisplayName, MAX_PATH, "%s", name.c_str());
  }
  // The caller owns the list and frees it through the shell allocator; it is nullptr if allocation
  // fails even after OK.
  return NewItemList(browse.chosen);
}

namespace qvwin {

int LiveShellAllocations() { return Allocator().Live(); }

}  // namespace qvwin
