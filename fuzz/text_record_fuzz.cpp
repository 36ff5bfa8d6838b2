// Reads arbitrary bytes as a text record. Whatever is accepted must be valid
// UTF-8 that encodes back to the same record.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/core/Log.h"
#include "runtime/files/TextRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (rt::setLogToStderr(false), true);
  (void)quiet;
  auto text = rt::files::decodeTextRecord(data, size);
  if (!text) return 0;
  if (!rt::files::isValidUtf8(*text)) std::abort();
  auto again = rt::files::encodeTextRecord(*text);
  if (!again || again->size() > size || std::memcmp(again->data(), data, again->size()) != 0) std::abort();
  return 0;
}
