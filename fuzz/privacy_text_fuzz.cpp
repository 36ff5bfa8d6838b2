// Any bytes as the publisher's privacy page: the cleaning must give exactly
// what its plain 500-pass form gives, and styling the links must not fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../tests/unit/privacy_text_reference.h"
#include "privacy/PrivacyText.h"
#include "runtime/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (rt::setLogToStderr(false), true);
  (void)quiet;
  const std::string page(reinterpret_cast<const char*>(data), size);
  const std::string cleaned = ovrilla::cleanPrivacyText(page);
  if (cleaned != privacy_reference::clean(page)) std::abort();
  const std::string styled = ovrilla::styleLinks(cleaned, "#FF9715");
  if (styled.size() < cleaned.size()) std::abort();
  return 0;
}
