// Reads arbitrary bytes as an installed-games file (a text record), as any
// application on the device could have written it. Only game keys come out.
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "promvista/utils/ServerData.h"
#include "runtime/core/Log.h"
#include "runtime/files/TextRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (rt::setLogToStderr(false), true);
  (void)quiet;
  auto text = rt::files::decodeTextRecord(data, size);
  if (!text) return 0;
  for (const auto& entry : ovrilla::readInstalledGames(*text)) {
    if (entry.size() != 32) std::abort();
    for (unsigned char c : entry)
      if (!std::isxdigit(c)) std::abort();
    if (text->find(entry) == std::string::npos) std::abort();
  }
  return 0;
}
