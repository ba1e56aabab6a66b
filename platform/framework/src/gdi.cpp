// Drawing-object and device-context wrappers, with their temporary wrappers.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "framework_internal.h"

namespace {

std::map<HGDIOBJ, CGdiObject*>& TempObjects() {
  // The map is allocated on first use and never destroyed, so it stays usable whatever the order
  // of static destruction.
  static auto* map = new std::map<HGDIOBJ, CGdiObject*>();
  return *map;
}

std::map<HDC, CDC*>& TempDcs() {
  static auto* map = new std::map<HDC, CDC*>();
  return *map;
}

void DropObject(CGdiObject* o) {
  o->m_hObject = nullptr;  // not owned
  delete o;
}

void DropDc(CDC* dc) {
  // With m_hDC null, ~CDC cannot call DeleteDC on a handle this wrapper did not create.
  dc->m_hDC = dc->m_hAttribDC = nullptr;
  delete dc;
}

// A wrapper whose class matches the object's kind, so that callers may cast to it.
CGdiObject* NewWrapper(HGDIOBJ object) {
  // GetObjectType returns 0 for an invalid handle, which gets the plain CGdiObject wrapper.
  switch (::GetObjectType(object)) {
    case OBJ_PEN:
      return new CPen();
    case OBJ_BRUSH:
      return new CBrush();
    case OBJ_FONT:
      return new CFont();
    case OBJ_BITMAP:
      return new CBitmap();
    case OBJ_PAL:
      return new CPalette();
    default:
      return new CGdiObject();
  }
}

void PurgeTemporaryGdi() {
  auto& objects = TempObjects();
  for (auto it = objects.begin(); it != objects.end();) {
    // A handle that GetObjectType no longer recognises is dropped along with its wrapper.
    if (::GetObjectType(it->first) == 0) {
      DropObject(it->second);
      it = objects.erase(it);
    } else {
      ++it;
    }
  }
  auto& dcs = TempDcs();
  for (auto it = dcs.begin(); it != dcs.end();) {
    DWORD type = ::GetObjectType(it->first);
    // A DC wrapper is kept only while its handle is still a DC or a memory DC; any other type,
    // including 0, drops it.
    if (type != OBJ_DC && type != OBJ_MEMDC) {
      DropDc(it->second);
      it = dcs.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

namespace qvfw {

void DeleteTemporaryGdi() {
  // Every temporary wrapper is dropped, whether its handle is valid or not. Pointers handed out
  // earlier by FromHandle must not be used after this.
  for (auto& [h, o] : TempObjects()) DropObject(o);
  TempObjects().clear();
  for (auto& [h, dc] : TempDcs()) DropDc(dc);
  TempDcs().clear();
}

}  // namespace qvfw

// ---- drawing objects ---------------------------------------------------------------------

BOOL CGdiObject::Attach(HGDIOBJ object) {
  // A null handle is refused, and so is a wrapper that already holds one; for example, a second
  // CreateStockObject on the same wrapper fails.
  if (object == nullptr || m_hObject != nullptr) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  BOOL deleted = ::DeleteObject(m_hObject);
  // The handle is cleared even when ::DeleteObject fails.
  m_hObject = nullptr;
  return deleted;
}

BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
  if (object == nullptr) return nullptr;
  auto& objects = TempObjects();
  auto it = objects.find(object);
  if (it != objects.end()) return it->second;
  // Stale entries are purged only on a miss, and before the new wrapper is added, so the map does
  // not keep growing with dead handles.
  PurgeTemporaryGdi();
  CGdiObject* wrapper = NewWrapper(object);
  wrapper->m_hObject = object;
  objects[object] = wrapper;
  return wrapper;
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return bitmap != nullptr && Attach(::CreatePatternBrush(bitmap->m_hObject));
}

BOOL CFont::CreatePointFont(int pointSizeTenths, LPCSTR face, CDC* dc) {
  HDC hdc = dc != nullptr ? dc->m_hAttribDC : ::GetDC(nullptr);
  LOGFONTA lf{};
  // A negative height asks for the character height. For example, 120 tenths (12 points) at 96
  // pixels per inch gives MulDiv(120, 96, 720) = 16, so -16.
  lf.lfHeight = -::MulDiv(pointSizeTenths, ::GetDeviceCaps(hdc, LOGPIXELSY), 720);
  lf.lfWeight = FW_NORMAL;
  if (face != nullptr) {
    // lf was zero-filled, so a face name cut to LF_FACESIZE - 1 characters stays terminated.
    size_t n = std::min(std::strlen(face), static_cast<size_t>(LF_FACESIZE - 1));
    std::memcpy(lf.lfFaceName, face, n);
  }
  // The screen DC is needed only for the pixel density, so it is released before the font is
  // created.
  if (dc == nullptr) ::ReleaseDC(nullptr, hdc);
  return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(id))); }

BOOL CBitmap::LoadBitmap(LPCSTR name) { return Attach(::LoadBitmapA(AfxGetResourceHandle(), name)); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int cx, int cy) {
  return dc != nullptr && Attach(::CreateCompatibleBitmap(dc->m_hDC, cx, cy));
}

UINT CPalette::GetEntryCount() const { return ::GetPaletteEntries(m_hObject, 0, 0, nullptr); }

// ---- device contexts -----------------------------------------------------------------------

CDC::~CDC() {
  // Only a DC made by CreateCompatibleDC is deleted; a wrapped or borrowed DC is left alone.
  if (m_created && m_hDC != nullptr) ::DeleteDC(m_hDC);
}

BOOL CDC::Attach(HDC hdc) {
  if (hdc == nullptr || m_hDC != nullptr) return FALSE;
  m_hDC = m_hAttribDC = hdc;
  return TRUE;
}

HDC CDC::Detach() {
  HDC hdc = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  // Clearing m_created hands ownership of the returned handle to the caller, so the destructor
  // will not delete it.
  m_created = false;
  return hdc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  if (!Attach(::CreateCompatibleDC(dc != nullptr ? dc->m_hDC : nullptr))) return FALSE;
  m_created = true;
  return TRUE;
}

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  // The handle is deleted whether or not this wrapper created it.
  return ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC hdc) {
  if (hdc == nullptr) return nullptr;
  auto& dcs = TempDcs();
  auto it = dcs.find(hdc);
  if (it != dcs.end()) return it->second;
  PurgeTemporaryGdi();
  auto* dc = new CDC();
  // A temporary wrapper never has m_created set, so dropping it never deletes the DC.
  dc->Attach(hdc);
  dcs[hdc] = dc;
  return dc;
}

CBrush* CDC::GetHalftoneBrush() {
  // The brush is built once, on the first call, and kept for the life of the process.
  static CBrush* brush = [] {
    // Alternate pixels: rows of 0x55 and 0xAA in a word-aligned 1-bit bitmap.
    static const WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    unsigned char bits[8 * sizeof(WORD)];
    for (size_t i = 0; i < 8; ++i) {
      // Each 8-pixel row fills one WORD, written low byte first.
      bits[i * sizeof(WORD)] = static_cast<unsigned char>(pattern[i] & 0xFF);
      bits[i * sizeof(WORD) + 1] = static_cast<unsigned char>(pattern[i] >> 8);
    }
    HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 1, bits);
    auto* b = new CBrush();
    b->Attach(::CreatePatternBrush(bitmap));
    ::DeleteObject(bitmap);
    return b;
  }();
  return brush;
}

namespace {

template <typename T>
T* Select(HDC hdc, CGdiObject* object) {
  if (object == nullptr) return nullptr;
  // SelectObject returns the previously selected handle, which gets a temporary wrapper that can
  // be purged later. The static_cast relies on NewWrapper matching the class to the object's kind:
  // selecting a pen returns the old pen wrapped as a CPen.
  return static_cast<T*>(CGdiObject::FromHandle(::SelectObject(hdc, object->m_hObject)));
}

}  // namespace

CPen* CDC::SelectObject(CPen* pen) { return Select<CPen>(m_hDC, pen); }
CBrush* CDC::SelectObject(CBrush* brush) { return Select<CBrush>(m_hDC, brush); }
CFont* CDC::SelectObject(CFont* font) { return Select<CFont>(m_hDC, font); }
CBitmap* CDC::SelectObject(CBitmap* bitmap) { return Select<CBitmap>(m_hDC, bitmap); }
CGdiObject* CDC::SelectObject(CGdiObject* object) { return Select<CGdiObject>(m_hDC, object); }

CGdiObject* CDC::SelectStockObject(int index) {
  HGDIOBJ stock = ::GetStockObject(index);
  // An invalid stock index gives null, and nothing is selected.
  return stock != nullptr ? CGdiObject::FromHandle(::SelectObject(m_hDC, stock)) : nullptr;
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground) {
  if (palette == nullptr) return nullptr;
  return CPalette::FromHandle(::SelectPalette(m_hDC, palette->m_hObject, forceBackground));
}

CPoint CDC::SetBrushOrg(int x, int y) {
  POINT old{0, 0};
  ::SetBrushOrgEx(m_hDC, x, y, &old);
  return CPoint(old);
}

CSize CDC::GetTextExtent(LPCSTR text, int count) const {
  SIZE size{0, 0};
  ::GetTextExtentPoint32A(m_hAttribDC, text, count, &size);
  return CSize(size);
}

CPoint CDC::MoveTo(int x, int y) {
  POINT old{0, 0};
  ::MoveToEx(m_hDC, x, y, &old);
  return CPoint(old);
}

void CDC::FillSolidRect(LPCRECT r, COLORREF color) {
  COLORREF old = ::SetBkColor(m_hDC, color);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // BeginPaint and EndPaint are paired between constructor and destructor. Detach keeps the paint
  // DC from being treated as owned.
  Detach();
}

// A null window gives GetDC(nullptr), the screen DC. ReleaseDC in the destructor is paired with
// the same window handle.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd != nullptr ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd != nullptr ? wnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
