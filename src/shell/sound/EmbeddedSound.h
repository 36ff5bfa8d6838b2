#pragma once
// One embedded sound of the game, addressed by its asset name, and the idle
// channel a channel field holds before anything has played on it.
//
//   auto campfire = std::make_shared<EmbeddedSound>("campfire");
//   rt::SoundChannelPtr ch = campfire->play(0, 1000, {0.4, 0});
//   ch->stop();
#include <memory>
#include <string>

#include "runtime/sound/SoundSystem.h"

namespace ovrilla {

class EmbeddedSound {
 public:
  // The sound system starts getting the sound ready at once (off the loop).
  explicit EmbeddedSound(std::string asset);

  const std::string& asset() const { return asset_; }
  // Plays on a channel of its own through the runtime's sound system; loops
  // 0 or 1 means once.
  rt::SoundChannelPtr play(double startMs = 0, int loops = 0, rt::SoundTransform transform = {}) const;

 private:
  std::string asset_;
};

using EmbeddedSoundPtr = std::shared_ptr<EmbeddedSound>;

// A channel on which nothing has been started: it never plays, and stopping
// it does nothing. Lets callers stop any channel field without testing it.
class IdleChannel final : public rt::SoundChannel {
 public:
  void stop() override {}
  bool playing() const override { return false; }
  double position() const override { return 0; }
  rt::SoundTransform soundTransform() const override { return transform_; }
  void setSoundTransform(const rt::SoundTransform& t) override { transform_ = t; }
  int channel() const override { return -1; }
  const std::string& asset() const override { return asset_; }

 private:
  rt::SoundTransform transform_;
  std::string asset_;
};

inline rt::SoundChannelPtr idleChannel() { return std::make_shared<IdleChannel>(); }

}  // namespace ovrilla
