#pragma once
// SDL2's functions, reached through one table. Where the build opens SDL at
// run time (desktop Linux: OVRILLA_SDL_AT_RUN_TIME), the library is loaded
// the first time something asks for the table: a window, a sound device,
// the sensors. A headless run, which needs none of them, loads neither SDL
// nor the libraries it brings (display servers, sound servers); elsewhere
// the table holds the linked functions.
//
//   if (const rt::SdlApi* sdl = rt::sdlApi()) sdl->InitSubSystem(SDL_INIT_SENSOR);
//   rt::sdl().RenderPresent(renderer);  // where SDL is known to be loaded
#include <SDL.h>

namespace rt {

// Every SDL function the runtime and the game call.
#define OVRILLA_SDL_FUNCTIONS(X)                                                                              \
  X(Init) X(InitSubSystem) X(QuitSubSystem) X(WasInit) X(GetError) X(free) X(SetHint) X(SetHintWithPriority) \
  X(ResetHint) X(PollEvent) X(Delay) X(GetKeyName) X(GetDisplayUsableBounds) X(GetDesktopDisplayMode)        \
  X(GetDisplayDPI) X(CreateWindow) X(DestroyWindow) X(GetWindowSize) X(SetWindowFullscreen)                   \
  X(CreateRenderer) X(DestroyRenderer) X(GetRendererInfo) X(GetRendererOutputSize) X(SetRenderDrawColor)     \
  X(RenderClear) X(RenderCopy) X(RenderCopyF) X(RenderGeometry) X(RenderPresent) X(CreateTexture)            \
  X(DestroyTexture) X(UpdateTexture) X(SetTextureBlendMode) X(SetTextureAlphaMod) X(SetTextureScaleMode)     \
  X(CreateSystemCursor) X(FreeCursor) X(SetCursor) X(ShowCursor) X(NumSensors) X(SensorGetDeviceType)        \
  X(SensorOpen) X(SensorGetName) X(SensorUpdate) X(SensorGetData) X(RWFromConstMem) X(GetPreferredLocales)

struct SdlApi {
#define OVRILLA_SDL_SLOT(name) decltype(&SDL_##name) name;
  OVRILLA_SDL_FUNCTIONS(OVRILLA_SDL_SLOT)
#undef OVRILLA_SDL_SLOT
};

// The table, or null when SDL cannot be loaded (logged once: the game goes
// on headless and silent).
const SdlApi* sdlApi();
// The table where SDL is known to be loaded (a window or a device is open).
inline const SdlApi& sdl() { return *sdlApi(); }
// Whether the table has been asked for in this process (SDL loaded).
bool sdlApiLoaded();

}  // namespace rt
