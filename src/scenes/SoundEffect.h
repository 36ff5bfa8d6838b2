#pragma once
// One row of the game's table of sound effects: the function name the art,
// the scenes and the shell call ("campfiresound"), the sound asset it plays
// ("campfire"), the channel field it plays on ("campsoundChannel") and how
// often it repeats (0: once; a loop repeats until stopped).
#include <string>

namespace ovrilla {

struct SoundEffect {
  std::string name;
  std::string asset;
  std::string channel = "btnsoundChannel";
  int loops = 0;
};

}  // namespace ovrilla
