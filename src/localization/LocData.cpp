/*
 * Finds, reads and decodes the data files. A read goes through the reader kept in one shared slot
 * or, when that slot is empty, through a folder reader built for that single call. Decoding is a
 * separate step over the raw bytes: it strips the byte-order mark and copies the text one checked
 * sequence at a time, so the result is well-formed UTF-8 whatever came in.
 */
#include "localization/LocData.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "localization/LocalizationDictionary.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/Log.h"

namespace ovrilla {

namespace {

// The slot is built on the first call, so code that runs during static initialisation can already
// set or use it.
LocDataReader& readerSlot() {
  static LocDataReader reader;
  return reader;
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is broken
// (bad lead byte, truncated, overlong, surrogate or beyond U+10FFFF).
size_t validSequence(std::string_view s, size_t i) {
  // The cast matters where char is signed: bytes from 0x80 up would otherwise compare as negative
  // numbers.
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = b(i);
  if (c < 0x80) return 1;
  size_t len;
  uint32_t cp;
  // Lead bytes 0xC0 and 0xC1 could only begin overlong forms of ASCII, so starting at 0xC2 spares
  // the two-byte case a range check below.
  if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
  else return 0;
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
  if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
  return len;
}

}  // namespace

std::string defaultLocDataFolder() { return rt::assets::path("data"); }

LocDataReader folderLocDataReader(std::string folder) {
  return [folder = std::move(folder)](const std::string& fileName) -> std::optional<std::string> {
    // Binary mode keeps the CR of each line, which the dictionary's parser expects to find and
    // drop.
    std::ifstream in(folder + "/" + fileName, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return bytes.str();
  };
}

void setLocDataReader(LocDataReader reader) { readerSlot() = std::move(reader); }

std::optional<std::string> readLocData(const std::string& fileName) {
  // A reader that has been set has the last word: when it returns nothing, the folder is not
  // tried.
  if (readerSlot()) return readerSlot()(fileName);
  // The folder is looked up on every read so that a game folder set after
  // start-up (tests, tools) still counts.
  return folderLocDataReader(defaultLocDataFolder())(fileName);
}

std::string locDataFileName(std::string_view tablePrefix, std::string_view suffix) {
  return std::string(tablePrefix) + std::string(suffix) + ".txt";
}

std::string decodeLocData(std::string_view bytes, std::string_view fileName) {
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (bytes.substr(0, 3) == kBom) {
    bytes.remove_prefix(3);
  } else {
    rt::log(std::string(LocalizationDictionary::ERROR_PREFIX) + std::string(fileName) +
            ": no byte-order mark at the start of the file");
  }
  std::string text;
  text.reserve(bytes.size());
  size_t broken = 0;
  size_t firstBroken = 0;
  for (size_t i = 0; i < bytes.size();) {
    const size_t len = validSequence(bytes, i);
    if (len == 0) {
      if (broken++ == 0) firstBroken = i;
      text += "\xEF\xBF\xBD";
      // Stepping one byte, not a whole sequence, keeps a good character that follows a bad lead:
      // E2 41 becomes U+FFFD and "A".
      ++i;
      continue;
    }
    text.append(bytes.substr(i, len));
    i += len;
  }
  if (broken > 0) {
    rt::log(std::string(LocalizationDictionary::ERROR_PREFIX) + std::string(fileName) + ": broken UTF-8, " +
            std::to_string(broken) + " bad byte(s), the first at byte " + std::to_string(firstBroken) +
            " (after the byte-order mark); replaced by U+FFFD");
  }
  return text;
}

}  // namespace ovrilla
