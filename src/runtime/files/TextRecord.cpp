/*
 * Turns text into a length-prefixed record and back; encoding takes the bytes as they are, while
 * decoding also runs the UTF-8 check over them.
 */
#include "runtime/files/TextRecord.h"

namespace rt::files {

bool isValidUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= n) return false;  // truncated sequence
    for (int k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds its low six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // extra picks the lower bound, so C0 80, which spells 0 in two bytes, falls below 0x80 and is
    // refused.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::optional<std::vector<uint8_t>> encodeTextRecord(std::string_view text) {
  if (text.size() > kTextRecordMaxBytes) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() + 2);
  out.push_back(static_cast<uint8_t>(text.size() >> 8));
  out.push_back(static_cast<uint8_t>(text.size() & 0xFF));
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

std::optional<std::string> decodeTextRecord(const uint8_t* data, size_t size) {
  if (size < 2) return std::nullopt;
  size_t count = (size_t(data[0]) << 8) | data[1];
  // The check above keeps this subtraction from wrapping below zero. A prefix of 01 02 asks for
  // 258 bytes, so size must be at least 260.
  if (size - 2 < count) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(data) + 2, count);
  if (!isValidUtf8(text)) return std::nullopt;
  return text;
}

}  // namespace rt::files
