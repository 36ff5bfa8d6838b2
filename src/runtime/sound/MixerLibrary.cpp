#include "runtime/sound/MixerLibrary.h"

#include <optional>

#include "runtime/core/Log.h"

#if OVRILLA_MIXER_AT_RUN_TIME
#include <dlfcn.h>
#endif

namespace rt {
namespace {

bool g_asked = false;

#if OVRILLA_MIXER_AT_RUN_TIME
template <typename F>
bool take(void* lib, const char* name, F& slot, std::string& missing) {
  slot = reinterpret_cast<F>(dlsym(lib, name));
  if (!slot) missing += std::string(missing.empty() ? "" : ", ") + name;
  return slot != nullptr;
}

std::optional<MixerApi> load() {
  void* lib = nullptr;
  std::string tried;
  for (const char* name : {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}) {
    lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (lib) break;
    tried += std::string(tried.empty() ? "" : "; ") + dlerror();
  }
  if (!lib) {
    log("[Sound] the mixer library cannot be loaded: " + tried);
    return std::nullopt;
  }
  MixerApi api{};
  std::string missing;
  take(lib, "Mix_Init", api.Init, missing);
  take(lib, "Mix_Quit", api.Quit, missing);
  take(lib, "Mix_OpenAudio", api.OpenAudio, missing);
  take(lib, "Mix_CloseAudio", api.CloseAudio, missing);
  take(lib, "Mix_QuerySpec", api.QuerySpec, missing);
  take(lib, "Mix_AllocateChannels", api.AllocateChannels, missing);
  take(lib, "Mix_LoadWAV_RW", api.LoadWAV_RW, missing);
  take(lib, "Mix_QuickLoad_RAW", api.QuickLoad_RAW, missing);
  take(lib, "Mix_FreeChunk", api.FreeChunk, missing);
  take(lib, "Mix_PlayChannel", api.PlayChannel, missing);
  take(lib, "Mix_HaltChannel", api.HaltChannel, missing);
  take(lib, "Mix_Playing", api.Playing, missing);
  take(lib, "Mix_Volume", api.Volume, missing);
  take(lib, "Mix_SetPanning", api.SetPanning, missing);
  if (!missing.empty()) {
    // Kept loaded: a library once opened is never closed while sounds may use it.
    log("[Sound] the mixer library lacks " + missing);
    return std::nullopt;
  }
  return api;
}
#else
std::optional<MixerApi> load() {
  return MixerApi{Mix_Init,     Mix_Quit,          Mix_OpenAudio,    Mix_CloseAudio,   Mix_QuerySpec,
                  Mix_AllocateChannels, Mix_LoadWAV_RW, Mix_QuickLoad_RAW, Mix_FreeChunk, Mix_PlayChannel,
                  Mix_HaltChannel, Mix_Playing,    Mix_Volume,       Mix_SetPanning};
}
#endif

}  // namespace

const MixerApi* mixerApi() {
  static const std::optional<MixerApi> api = [] {
    g_asked = true;
    return load();
  }();
  return api ? &*api : nullptr;
}

bool mixerApiLoaded() { return g_asked; }

}  // namespace rt
