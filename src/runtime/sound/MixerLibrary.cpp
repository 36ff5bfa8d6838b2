/*
 * Fills the table of mixer functions on the first request, by looking each one up in a library
 * opened at run time or by taking the linked symbols. The result, success or failure, is kept for
 * the life of the process.
 */
#include "runtime/sound/MixerLibrary.h"

#include <optional>

#include "runtime/core/Log.h"

#if OVRILLA_MIXER_AT_RUN_TIME
#include "runtime/core/SharedLibrary.h"
#endif

namespace rt {
namespace {

// Set before loading begins, so it records the request and not its outcome.
bool g_asked = false;

#if OVRILLA_MIXER_AT_RUN_TIME
std::optional<MixerApi> load() {
  std::string tried;
  void* lib = openFirstLibrary({"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}, tried);
  if (!lib) {
    log("[Sound] the mixer library cannot be loaded: " + tried);
    return std::nullopt;
  }
  MixerApi api{};
  std::string missing;
  takeFunction(lib, "Mix_Init", api.Init, missing);
  takeFunction(lib, "Mix_Quit", api.Quit, missing);
  takeFunction(lib, "Mix_OpenAudio", api.OpenAudio, missing);
  takeFunction(lib, "Mix_CloseAudio", api.CloseAudio, missing);
  takeFunction(lib, "Mix_QuerySpec", api.QuerySpec, missing);
  takeFunction(lib, "Mix_AllocateChannels", api.AllocateChannels, missing);
  takeFunction(lib, "Mix_LoadWAV_RW", api.LoadWAV_RW, missing);
  takeFunction(lib, "Mix_QuickLoad_RAW", api.QuickLoad_RAW, missing);
  takeFunction(lib, "Mix_FreeChunk", api.FreeChunk, missing);
  takeFunction(lib, "Mix_PlayChannel", api.PlayChannel, missing);
  takeFunction(lib, "Mix_HaltChannel", api.HaltChannel, missing);
  takeFunction(lib, "Mix_Playing", api.Playing, missing);
  takeFunction(lib, "Mix_Volume", api.Volume, missing);
  takeFunction(lib, "Mix_SetPanning", api.SetPanning, missing);
  // A table with gaps is never handed out, so callers test the table pointer alone.
  if (!missing.empty()) {
    // Kept loaded: a library once opened is never closed while sounds may use it.
    log("[Sound] the mixer library lacks " + missing);
    return std::nullopt;
  }
  return api;
}
#else
std::optional<MixerApi> load() {
  // Filled by position, so the order must follow the fields of MixerApi. Several share a type
  // (Quit and CloseAudio, HaltChannel and Playing), and swapping those would still compile.
  return MixerApi{Mix_Init,     Mix_Quit,          Mix_OpenAudio,    Mix_CloseAudio,   Mix_QuerySpec,
                  Mix_AllocateChannels, Mix_LoadWAV_RW, Mix_QuickLoad_RAW, Mix_FreeChunk, Mix_PlayChannel,
                  Mix_HaltChannel, Mix_Playing,    Mix_Volume,       Mix_SetPanning};
}
#endif

}  // namespace

const MixerApi* mixerApi() {
  // The static runs the load once, even if threads ask together.
  static const std::optional<MixerApi> api = [] {
    g_asked = true;
    return load();
  }();
  return api ? &*api : nullptr;
}

bool mixerApiLoaded() { return g_asked; }

}  // namespace rt
