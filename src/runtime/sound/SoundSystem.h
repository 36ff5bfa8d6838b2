#pragma once
// Sound for the game: embedded sounds addressed by asset name (the OGG file
// "assets/sounds/<name>.ogg" below the game folder), played from a position with a
// repetition count and a volume transform. Every play gets a channel of its
// own, so one-shots overlap; a channel can be stopped, and stopAll silences
// everything. A channel that plays to its end reports "complete"; one that is
// stopped does not.
//
//   auto ch = rt::sound().play("campfire", 0, 1000, {0.4, 0});
//   ...
//   ch->stop();
#include <functional>
#include <memory>
#include <string>

namespace rt {

class SoundLog;

struct SoundTransform {
  double volume = 1.0;  // 0 silent .. 1 full
  double pan = 0.0;     // -1 left .. 1 right
};

class SoundChannel {
 public:
  virtual ~SoundChannel() = default;
  virtual void stop() = 0;
  virtual bool playing() const = 0;
  // Position in the sound in ms (the start position plus the time played in
  // the current repetition); frozen once the channel ends.
  virtual double position() const = 0;
  virtual SoundTransform soundTransform() const = 0;
  virtual void setSoundTransform(const SoundTransform& t) = 0;
  // The mixer channel this play uses (also the number in the sound log).
  virtual int channel() const = 0;
  virtual const std::string& asset() const = 0;

  // Called once when the sound has played to its end (not after stop()).
  std::function<void()> onComplete;
};

using SoundChannelPtr = std::shared_ptr<SoundChannel>;

class SoundSystem {
 public:
  virtual ~SoundSystem() = default;
  // Plays the asset from startMs, loops times (0 or 1: once). Never null: a
  // sound that cannot be played gives a channel that has already ended.
  virtual SoundChannelPtr play(const std::string& asset, double startMs = 0, int loops = 0,
                               SoundTransform transform = {}) = 0;
  virtual void stopAll() = 0;
  // The length of the asset in ms; 0 when it cannot be read.
  virtual double lengthMs(const std::string& asset) = 0;
  // Gets the asset ready to play without delay, without holding up the
  // caller: called for every sound when the game makes its sound objects.
  virtual void preload(const std::string& asset) { (void)asset; }
  virtual SoundLog& soundLog() = 0;
};

// The sound system in use. Created on first call for the current loop: real
// output with a window, silent output in virtual time when headless. When
// OVRILLA_SOUND_LOG names a file, the sound log is written there.
SoundSystem& sound();
void setSoundSystem(std::unique_ptr<SoundSystem> system);

// The asset path of a sound name: "bg1" -> "assets/sounds/bg1.ogg"; a name with an
// extension is kept as it is.
std::string soundAssetPath(const std::string& asset);

}  // namespace rt
