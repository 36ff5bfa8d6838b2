/*
 * Fills a table of libcurl function pointers once per process and hands out its address. The first
 * curlApi call runs load, in its run-time or its linked form, then global_init; later calls reuse
 * that outcome, a failure included, so nothing is retried.
 */
#include "runtime/net/CurlLibrary.h"

#include <optional>
#include <string>

#include "runtime/core/Log.h"

#if OVRILLA_CURL_AT_RUN_TIME
#include "runtime/core/SharedLibrary.h"
#endif

namespace rt::net {
namespace {

bool g_asked = false;

#if OVRILLA_CURL_AT_RUN_TIME
std::optional<CurlApi> load() {
  std::string tried;
  void* lib = openFirstLibrary({"libcurl.so.4", "libcurl.so"}, tried);
  if (!lib) {
    log("[Web] libcurl cannot be loaded (the game goes on without network): " + tried);
    return std::nullopt;
  }
  CurlApi api{};
  std::string missing;
// For easy_init this asks for "curl_easy_init" and passes the slot api.easy_init to be filled.
#define OVRILLA_CURL_TAKE(name) takeFunction(lib, "curl_" #name, api.name, missing);
  OVRILLA_CURL_FUNCTIONS(OVRILLA_CURL_TAKE)
#undef OVRILLA_CURL_TAKE
  if (!missing.empty()) {
    log("[Web] libcurl lacks " + missing + " (the game goes on without network)");
    return std::nullopt;
  }
  return api;
}
#else
std::optional<CurlApi> load() {
  CurlApi api{};
#define OVRILLA_CURL_LINK(name) api.name = &curl_##name;
  OVRILLA_CURL_FUNCTIONS(OVRILLA_CURL_LINK)
#undef OVRILLA_CURL_LINK
  return api;
}
#endif

}  // namespace

const CurlApi* curlApi() {
  static const std::optional<CurlApi> api = []() -> std::optional<CurlApi> {
    // Set before loading, so curlApiLoaded also answers true when libcurl could not be loaded.
    g_asked = true;
    auto loaded = load();
    if (loaded && loaded->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      log("[Web] libcurl would not start (the game goes on without network)");
      return std::nullopt;
    }
    return loaded;
  }();
  return api ? &*api : nullptr;
}

bool curlApiLoaded() { return g_asked; }

}  // namespace rt::net
