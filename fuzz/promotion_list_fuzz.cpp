// Reads arbitrary bytes as a more-games answer. Whatever the reader keeps
// must be safe to use: a store page to open, two numbers to name its cache
// folder, a web address for its icon, and never more games than were sent.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "promvista/utils/ServerData.h"
#include "runtime/core/Log.h"
#include "runtime/json/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (rt::setLogToStderr(false), true);
  (void)quiet;
  auto doc = rt::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), "[fuzz]");
  if (!doc) return 0;
  auto list = ovrilla::readMoreApps(*doc);
  if (!list) return 0;
  const auto& games = (*doc)["games"];
  if (!games.is_array() || list->games.size() > games.size()) std::abort();
  for (const auto& g : list->games) {
    if (!ovrilla::isStorePage(g.market_url) || !ovrilla::isCacheKey(g.key())) std::abort();
    if (!g.icon_url.empty() && !ovrilla::isPictureAddress(g.icon_url)) std::abort();
    // The record goes to its info file and must read back as itself.
    auto back = ovrilla::readGameInfo(g.toJson());
    if (!back || back->key() != g.key() || back->market_url != g.market_url) std::abort();
  }
  return 0;
}
