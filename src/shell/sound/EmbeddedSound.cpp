/*
 * Ties an asset name to the runtime's sound system: preloaded on construction, played on request.
 */
#include "shell/sound/EmbeddedSound.h"

namespace ovrilla {

// The argument has been moved from by now, so the preload reads the member.
EmbeddedSound::EmbeddedSound(std::string asset) : asset_(std::move(asset)) { rt::sound().preload(asset_); }

rt::SoundChannelPtr EmbeddedSound::play(double startMs, int loops, rt::SoundTransform transform) const {
  return rt::sound().play(asset_, startMs, loops, transform);
}

}  // namespace ovrilla
