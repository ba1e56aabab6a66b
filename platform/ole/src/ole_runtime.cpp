// Class ids, OLE start-up and the running-object table.
#include <algorithm>
#include <mutex>
#include <vector>

#include "ole2.h"
#include "ole_host.h"

const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace qvole {
const CLSID CLSID_ExcelApplication8 = {0x00024500, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID CLSID_ExcelApplication7 = {0x00020841, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}  // namespace qvole

// ---- class id texts ------------------------------------------------------------

namespace {

// Gives the value of one hex digit in either case, or -1 for anything else, the terminating NUL
// included.
int HexValue(OLECHAR c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool ReadHex(LPCOLESTR text, int digits, uint64_t* value) {
  *value = 0;
  // Reading stops at the first non-digit, so a short string fails at its NUL and is never read
  // past.
  for (int i = 0; i < digits; ++i) {
    int digit = HexValue(text[i]);
    if (digit < 0) return false;
    *value = *value * 16 + static_cast<uint64_t>(digit);
  }
  return true;
}

}  // namespace

HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid) {
  if (lpsz == nullptr || pclsid == nullptr) return E_INVALIDARG;
  // {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}
  static const int kGroups[] = {8, 4, 4, 4, 12};
  uint64_t values[5];
  size_t pos = 0;
  // The expected shape is 38 characters: a brace, groups of 8, 4, 4, 4 and 12 digits joined by
  // dashes, a closing brace, then the end.
  if (lpsz[pos++] != '{') return CO_E_CLASSSTRING;
  for (int group = 0; group < 5; ++group) {
    if (!ReadHex(lpsz + pos, kGroups[group], &values[group])) return CO_E_CLASSSTRING;
    pos += static_cast<size_t>(kGroups[group]);
    if (lpsz[pos++] != (group < 4 ? '-' : '}')) return CO_E_CLASSSTRING;
  }
  // Anything after the closing brace is refused.
  if (lpsz[pos] != 0) return CO_E_CLASSSTRING;
  CLSID id;
  id.Data1 = static_cast<uint32_t>(values[0]);
  id.Data2 = static_cast<uint16_t>(values[1]);
  id.Data3 = static_cast<uint16_t>(values[2]);
  // The fourth group's 4 digits become Data4[0] and Data4[1]: C000 gives 0xC0 and 0x00.
  id.Data4[0] = static_cast<uint8_t>(values[3] >> 8);
  id.Data4[1] = static_cast<uint8_t>(values[3]);
  // The last 12 digits fill Data4[2..7] high byte first: i = 0 shifts by 40 bits, i = 5 by none.
  for (int i = 0; i < 6; ++i) id.Data4[2 + i] = static_cast<uint8_t>(values[4] >> (8 * (5 - i)));
  *pclsid = id;
  return S_OK;
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  constexpr int kLength = 38;
  // The text takes 38 characters plus a NUL, so a smaller buffer gets 0 and no output.
  if (lpsz == nullptr || cchMax < kLength + 1) return 0;
  static const char kDigits[] = "0123456789ABCDEF";
  int pos = 0;
  auto put = [&](uint64_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i) lpsz[pos++] = static_cast<OLECHAR>(kDigits[(value >> (4 * i)) & 0xF]);
  };
  lpsz[pos++] = '{';
  put(rguid.Data1, 8);
  lpsz[pos++] = '-';
  put(rguid.Data2, 4);
  lpsz[pos++] = '-';
  put(rguid.Data3, 4);
  lpsz[pos++] = '-';
  put(rguid.Data4[0], 2);
  put(rguid.Data4[1], 2);
  lpsz[pos++] = '-';
  for (int i = 2; i < 8; ++i) put(rguid.Data4[i], 2);
  lpsz[pos++] = '}';
  lpsz[pos++] = 0;
  // Returns 39, the characters written including the NUL.
  return pos;
}

// ---- start-up ------------------------------------------------------------------

namespace {
// Both are per thread, so each thread starts and resets its own state.
thread_local int theInitCount = 0;
thread_local HRESULT theInitFailure = S_OK;  // answered once by the next OleInitialize
}  // namespace

HRESULT OleInitialize(LPVOID) {
  // A pending failure is reported once and cleared, without counting a start.
  if (FAILED(theInitFailure)) {
    HRESULT failure = theInitFailure;
    theInitFailure = S_OK;
    return failure;
  }
  // The first start on a thread gives S_OK and later ones S_FALSE; each adds to the count.
  return theInitCount++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize() {
  // The count never drops below zero.
  if (theInitCount > 0) --theInitCount;
}

// COM and OLE start-up share one count.
HRESULT CoInitialize(LPVOID reserved) { return OleInitialize(reserved); }
void CoUninitialize() { OleUninitialize(); }

// ---- running-object table ------------------------------------------------------

namespace {

struct RunningObject {
  DWORD cookie;
  CLSID clsid;
  IUnknown* object;
  bool strong;
};

struct RunningObjectTable {
  std::mutex lock;
  std::vector<RunningObject> entries;  // in registration order
  // Cookies start at 1 and are not reused, even after revocation or ResetOle.
  DWORD nextCookie = 1;
};

// Never destroyed: strong registrations may outlive every static object.
RunningObjectTable& Table() {
  static RunningObjectTable* table = new RunningObjectTable;
  return *table;
}

}  // namespace

HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister) {
  if (punk == nullptr || pdwRegister == nullptr) return E_INVALIDARG;
  // The count is per thread, so a thread that has not started OLE is refused even if another has.
  if (theInitCount == 0) return CO_E_NOTINITIALIZED;
  bool strong = (dwFlags & ACTIVEOBJECT_WEAK) == 0;
  // A strong entry owns one reference, taken here and given back at revocation or by ResetOle.
  if (strong) punk->AddRef();
  RunningObjectTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // A class id may be registered more than once; the new entry is kept and the success code
  // MK_S_MONIKERALREADYREGISTERED tells the caller.
  bool taken = false;
  for (const RunningObject& entry : table.entries) {
    if (IsEqualGUID(entry.clsid, rclsid)) taken = true;
  }
  *pdwRegister = table.nextCookie++;
  table.entries.push_back({*pdwRegister, rclsid, punk, strong});
  return taken ? MK_S_MONIKERALREADYREGISTERED : S_OK;
}

HRESULT RevokeActiveObject(DWORD dwRegister, void*) {
  RunningObject revoked{};
  {
    RunningObjectTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = std::find_if(table.entries.begin(), table.entries.end(),
                              [&](const RunningObject& entry) { return entry.cookie == dwRegister; });
    // An unknown or already revoked cookie gives E_INVALIDARG.
    if (found == table.entries.end()) return E_INVALIDARG;
    revoked = *found;
    table.entries.erase(found);
  }
  if (revoked.strong) revoked.object->Release();  // outside the lock: it may end the object
  return S_OK;
}

HRESULT GetActiveObject(REFCLSID rclsid, void*, IUnknown** ppunk) {
  if (ppunk == nullptr) return E_POINTER;
  *ppunk = nullptr;
  if (theInitCount == 0) return CO_E_NOTINITIALIZED;
  RunningObjectTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // Entries are in registration order, so the earliest registration of a class id wins.
  for (const RunningObject& entry : table.entries) {
    if (IsEqualGUID(entry.clsid, rclsid)) {
      // The reference is taken under the lock, so a concurrent revocation cannot release the
      // object before the caller holds it.
      entry.object->AddRef();
      *ppunk = entry.object;
      return S_OK;
    }
  }
  return MK_E_UNAVAILABLE;
}

namespace qvole {

const CLSID& ExcelApplicationClassId(int excelVersion) {
  // Version 7 picks its own class id; any other number picks the version 8 one.
  return excelVersion == 7 ? CLSID_ExcelApplication7 : CLSID_ExcelApplication8;
}

HRESULT RegisterExcelApplication(IDispatch* application, int excelVersion, DWORD* cookie) {
  if (application == nullptr || cookie == nullptr) return E_INVALIDARG;
  // Starts OLE on this thread so registration passes its start-up check; a failure armed by
  // FailNextOleInitialize is returned here and nothing is registered.
  if (HRESULT started = OleInitialize(nullptr); FAILED(started)) return started;
  // Strong, so the table keeps the application alive until it is revoked or ResetOle runs.
  return RegisterActiveObject(application, ExcelApplicationClassId(excelVersion), ACTIVEOBJECT_STRONG, cookie);
}

void ResetOle() {
  std::vector<RunningObject> entries;
  {
    RunningObjectTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // Entries are taken out under the lock and released after it, since a release may destroy an
    // object.
    entries.swap(table.entries);
  }
  for (const RunningObject& entry : entries) {
    if (entry.strong) entry.object->Release();
  }
  // Only the calling thread's count and pending failure are reset; other threads keep theirs.
  theInitCount = 0;
  theInitFailure = S_OK;
}

// Only a failing code has an effect; it is consumed by the next OleInitialize on this thread.
void FailNextOleInitialize(HRESULT code) { theInitFailure = code; }

}  // namespace qvole
