// BSTR: UTF-16 text with its byte length in the 4 bytes before it.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "oleauto.h"
#include "win_system.h"

namespace {

// The prefix holds the text's length in bytes, not characters.
constexpr size_t kPrefix = sizeof(uint32_t);

uint32_t ByteLength(BSTR text) {
  uint32_t length;
  // The BSTR points just past the prefix, so the length lies in the four bytes behind it.
  std::memcpy(&length, reinterpret_cast<const char*>(text) - kPrefix, sizeof length);
  return length;
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  size_t bytes = static_cast<size_t>(ui) * sizeof(OLECHAR);
  // Keeps the byte count within what the 32-bit prefix can hold.
  if (bytes > 0xFFFFFFF0u) return nullptr;
  // Room for prefix, text and terminator: for ui = 3 that is 4 + 6 + 2 = 12 bytes.
  char* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  uint32_t length = static_cast<uint32_t>(bytes);
  std::memcpy(block, &length, sizeof length);
  BSTR text = reinterpret_cast<BSTR>(block + kPrefix);
  if (strIn != nullptr) {
    std::memcpy(text, strIn, bytes);
  } else {
    std::memset(text, 0, bytes);
  }
  // The terminator follows the counted text and is not part of the length.
  text[ui] = 0;
  return text;
}

BSTR SysAllocString(const OLECHAR* psz) {
  if (psz == nullptr) return nullptr;
  UINT length = 0;
  while (psz[length] != 0) ++length;
  return SysAllocStringLen(psz, length);
}

void SysFreeString(BSTR bstrString) {
  if (bstrString != nullptr) std::free(reinterpret_cast<char*>(bstrString) - kPrefix);
}

// A 6-byte length gives 3 characters; a null BSTR counts as empty.
UINT SysStringLen(BSTR pbstr) { return pbstr == nullptr ? 0 : ByteLength(pbstr) / sizeof(OLECHAR); }

UINT SysStringByteLen(BSTR bstr) { return bstr == nullptr ? 0 : ByteLength(bstr); }

namespace qvole {

BSTR ToBstr(std::string_view text) {
  // Empty text still yields a zero-length BSTR rather than null.
  if (text.empty()) return SysAllocStringLen(nullptr, 0);
  std::vector<OLECHAR> wide(text.size());
  // The room given is one UTF-16 unit per input byte; the result's length is the count written,
  // and a failed conversion gives 0 and so an empty BSTR.
  int count = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                  static_cast<int>(wide.size()));
  return SysAllocStringLen(wide.data(), static_cast<UINT>(count));
}

std::string FromBstr(const OLECHAR* text, size_t length) {
  if (text == nullptr || length == 0) return {};
  // The first call sizes the output and the second fills a string of exactly that size.
  int size = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), out.data(), size, nullptr, nullptr);
  return out;
}

// The length comes from the prefix, so embedded NULs are converted too.
std::string FromBstr(BSTR text) { return FromBstr(text, SysStringLen(text)); }

}  // namespace qvole
