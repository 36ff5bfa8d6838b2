// Any bytes as the HTML of a text field: read into styled runs, written back
// and read again. Malformed markup is text, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/core/Log.h"
#include "runtime/text/HtmlText.h"
#include "runtime/text/TextFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (rt::setLogToStderr(false), true);
  (void)quiet;
  const rt::TextFormat base = rt::TextFormat::defaults();
  rt::text::StyledText styled = rt::text::parseHtml(std::string_view(reinterpret_cast<const char*>(data), size), base);
  std::string again = rt::text::toHtml(styled, base);
  rt::text::parseHtml(again, base);
  return 0;
}
