// Reads arbitrary bytes as a banner-set answer. A kept game's icon must stay
// inside the service's picture folder and its link must be a store page.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "promvista/utils/Path.h"
#include "promvista/utils/ServerData.h"
#include "runtime/core/Log.h"
#include "runtime/json/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (rt::setLogToStderr(false), ovrilla::Path::setBaseForTests("https://promo.example/"), true);
  (void)quiet;
  auto doc = rt::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), "[fuzz]");
  if (!doc) return 0;
  auto set = ovrilla::readBannerSet(*doc);
  if (!set) return 0;
  if (set->games.size() > (*doc)["games"].size()) std::abort();
  const std::string folder = "https://promo.example/images/uploads/";
  for (const auto& g : set->games) {
    if (!ovrilla::isStorePage(g.market_url)) std::abort();
    const std::string address = ovrilla::Path::icon(g.icon);
    if (address.compare(0, folder.size(), folder) != 0) std::abort();
    const std::string name = address.substr(folder.size());
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) std::abort();
  }
  return 0;
}
