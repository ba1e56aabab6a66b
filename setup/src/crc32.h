// The CRC-32 of the IEEE 802.3 polynomial, the checksum the install record and the
// package's list of its files hold. Needs nothing but the language, so that the build's
// own tool that writes that list computes it as setup does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Continues a checksum over more bytes: start with 0xFFFFFFFF, end with ^ 0xFFFFFFFF.
inline uint32_t Crc32Update(uint32_t crc, const unsigned char* data, size_t size) {
  static const auto table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

inline uint32_t Crc32(const void* data, size_t size) {
  return Crc32Update(0xFFFFFFFFu, static_cast<const unsigned char*>(data), size) ^ 0xFFFFFFFFu;
}
