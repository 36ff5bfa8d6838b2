#pragma once
// SDL2_mixer's functions, reached through one table. Where the build opens
// the mixer at run time (desktop Linux: OVRILLA_MIXER_AT_RUN_TIME), the
// library is loaded the first time a mixer is wanted, so a headless run,
// which never opens one for the game's sounds, loads neither it nor the
// libraries it brings (synthesisers, module players, more sound servers);
// elsewhere the table holds the linked functions.
//
//   if (const rt::MixerApi* mix = rt::mixerApi()) mix->HaltChannel(-1);
#include <SDL_mixer.h>

namespace rt {

struct MixerApi {
  int (*Init)(int flags);
  void (*Quit)();
  int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunkSize);
  void (*CloseAudio)();
  int (*QuerySpec)(int* frequency, Uint16* format, int* channels);
  int (*AllocateChannels)(int channels);
  Mix_Chunk* (*LoadWAV_RW)(SDL_RWops* src, int freeSrc);
  Mix_Chunk* (*QuickLoad_RAW)(Uint8* mem, Uint32 len);
  void (*FreeChunk)(Mix_Chunk* chunk);
  int (*PlayChannel)(int channel, Mix_Chunk* chunk, int loops);
  int (*HaltChannel)(int channel);
  int (*Playing)(int channel);
  int (*Volume)(int channel, int volume);
  int (*SetPanning)(int channel, Uint8 left, Uint8 right);
};

// The table, or null when the mixer library cannot be loaded (logged once).
const MixerApi* mixerApi();
// Whether the table has been asked for in this process (the library loaded).
bool mixerApiLoaded();

}  // namespace rt
