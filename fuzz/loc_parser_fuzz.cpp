// Any bytes as a localisation data file: decode, parse, look every key up.
// Log lines are expected; crashes, leaks and undefined behaviour are not,
// and every text the table gives back must be valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "localization/LocData.h"
#include "localization/LocalizationDictionary.h"
#include "runtime/core/Log.h"

namespace {

struct Table : ovrilla::LocalizationDictionary {
  using LocalizationDictionary::parse;
  using LocalizationDictionary::reserveDictionary;
};

bool validUtf8(std::string_view s) {
  return ovrilla::decodeLocData("\xEF\xBB\xBF" + std::string(s), "check") == s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (rt::setLogToStderr(false), true);
  (void)quiet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  Table table;
  const std::string text = ovrilla::decodeLocData(bytes, "fuzz.txt");
  if (!validUtf8(text)) __builtin_trap();
  table.parse(text);
  // The same file as the English reserve of an empty table.
  Table withReserve;
  withReserve.reserveDictionary(text);
  for (const auto& [key, value] : table.texts()) {
    if (!validUtf8(key) || !validUtf8(value)) __builtin_trap();
    const auto got = withReserve.getTxt(key);
    if (!value.empty() && got != value) __builtin_trap();
  }
  withReserve.getTxt("IDS_TR_PLAY");

  // Undecoded bytes straight into the parser must not break it either.
  Table raw;
  raw.parse(bytes);
  for (const auto& entry : raw.texts()) raw.getTxt(entry.first);
  return 0;
}
