/*
 * Fills the table of SDL functions on the first request, from a library opened at run time or from
 * the linked symbols, and hands the same table to every later caller.
 */
#include "runtime/sdl/SdlLibrary.h"

#include <optional>
#include <string>

#include "runtime/core/Log.h"

#if OVRILLA_SDL_AT_RUN_TIME
#include "runtime/core/SharedLibrary.h"
#endif

namespace rt {
namespace {

bool g_asked = false;

#if OVRILLA_SDL_AT_RUN_TIME
std::optional<SdlApi> load() {
  std::string tried;
  void* lib = openFirstLibrary({"libSDL2-2.0.so.0", "libSDL2.so"}, tried);
  if (!lib) {
    log("[runtime] SDL cannot be loaded (no window, no sound device, no sensors): " + tried);
    return std::nullopt;
  }
  SdlApi api{};
  std::string missing;
#define OVRILLA_SDL_TAKE(name) takeFunction(lib, "SDL_" #name, api.name, missing);
  // One absent function rejects the whole table, so callers need not test single entries.
  OVRILLA_SDL_FUNCTIONS(OVRILLA_SDL_TAKE)
#undef OVRILLA_SDL_TAKE
  if (!missing.empty()) {
    // Kept loaded: whatever it already started may still use it.
    log("[runtime] the SDL library lacks " + missing + " (no window, no sound device, no sensors)");
    return std::nullopt;
  }
  return api;
}
#else
std::optional<SdlApi> load() {
  SdlApi api{};
#define OVRILLA_SDL_LINK(name) api.name = &SDL_##name;
  OVRILLA_SDL_FUNCTIONS(OVRILLA_SDL_LINK)
#undef OVRILLA_SDL_LINK
  return api;
}
#endif

}  // namespace

const SdlApi* sdlApi() {
  // A failed load is remembered too: later calls return null without trying again.
  static const std::optional<SdlApi> api = [] {
    g_asked = true;
    return load();
  }();
  return api ? &*api : nullptr;
}

// True from the first request on, even if loading then failed.
bool sdlApiLoaded() { return g_asked; }

}  // namespace rt
