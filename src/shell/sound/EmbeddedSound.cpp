#include "shell/sound/EmbeddedSound.h"

namespace ovrilla {

rt::SoundChannelPtr EmbeddedSound::play(double startMs, int loops, rt::SoundTransform transform) const {
  return rt::sound().play(asset_, startMs, loops, transform);
}

}  // namespace ovrilla
