#pragma once
// The sound system on SDL2_mixer. A sound's length comes from its file's
// headers. With Output::Device its samples are decoded once, on a thread of
// their own, from the first time it is preloaded or played, so the loop
// never waits for a decoder; a play that comes before its samples starts
// when they are ready, and a channel ends when the mixer finishes it. With
// Output::Virtual (headless) nothing is heard, no audio device is opened and
// nothing is decoded (only a format whose headers tell no length is decoded
// once, on the dummy driver, to learn it): each channel ends after the
// sound's length in loop time, so runs on a virtual clock stay deterministic. Channels are numbered like the mixer's;
// when every channel is busy, more are allocated, so a new sound never cuts
// one that is playing. A device without audio output falls back to the
// silent output.
#include <memory>

#include "runtime/sound/SoundSystem.h"

namespace rt {

class MixerSoundSystem final : public SoundSystem {
 public:
  enum class Output { Device, Virtual };

  explicit MixerSoundSystem(Output output);
  ~MixerSoundSystem() override;

  // False when a device's mixer could not be opened and sounds end at once;
  // virtual output is always ready.
  bool ready() const;
  Output output() const;

  SoundChannelPtr play(const std::string& asset, double startMs = 0, int loops = 0,
                       SoundTransform transform = {}) override;
  void stopAll() override;
  double lengthMs(const std::string& asset) override;
  void preload(const std::string& asset) override;
  SoundLog& soundLog() override;

  // Channels the mixer has now (grows as needed).
  int allocatedChannels() const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace rt
