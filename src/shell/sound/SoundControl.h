#pragma once
// All of the game's sound: the two music loops, the effects of one table
// (name, asset, channel, repetitions) that scenes and clips play by name, the
// music and effects toggles on screen, and the global mute used while the
// application or an ad has the screen.
//
// GameRoot owns one SoundControl for its whole life and calls setUpSounds on
// every arrival at the title, which makes fresh sound objects and channels
// and starts the menu loop. Every effect checks the effects toggle itself,
// so callers never test it:
//
//   SoundControl sounds(root, [&] { return fireNum; }, sceneRows);
//   sounds.setUpSounds(root.child<rt::MovieClip>("snd_mc"),
//                      root.child<rt::MovieClip>("snd_mc1"), hoverListener);
//   sounds.play("clicksound");
//   sounds.play("campfiresound");   // loops on campsoundChannel
//   sounds.campsoundChannel->stop();
//
// Channel fields are never null: before anything plays on one it holds an
// idle channel. Starting a sound on a field only replaces the field; the
// sound held before plays on until it ends or is stopped.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/display/EventDispatcher.h"
#include "runtime/display/MovieClip.h"
#include "runtime/sound/SoundSystem.h"
#include "scenes/SoundEffect.h"
#include "shell/sound/EmbeddedSound.h"

namespace ovrilla {

class SoundControl {
 public:
  static constexpr double MUSIC_VOLUME = 0.4;
  static constexpr double FULL_VOLUME = 1.0;
  // Repetitions of every loop, music and effects: endless in practice.
  static constexpr int LOOP_REPETITIONS = 1000;
  // The toggles' frames, and the buttons inside them that take the press.
  static constexpr int TOGGLE_ON_FRAME = 1;
  static constexpr int TOGGLE_OFF_FRAME = 2;
  static constexpr const char* MUSIC_BUTTON = "snd1_mc";
  static constexpr const char* EFFECTS_BUTTON = "snd1_mc1";
  static constexpr const char* MUSIC_TOGGLE = "snd_mc";
  static constexpr const char* EFFECTS_TOGGLE = "snd_mc1";

  // The game's own effects, in the order of the table; a loop repeats
  // LOOP_REPETITIONS times.
  static const std::vector<SoundEffect>& gameEffects();

  // root: the game's root clip; its current label picks the music loop the
  // music toggle starts, its frame tells whether the game is past its boot
  // frame, and it hears the pointer-downs of both toggles. fireNum reads
  // whether the campfire burns (1) when effects are switched back on.
  // moreEffects: rows the scenes add to the table; a row whose name is taken
  // or whose channel is unknown is logged and left out.
  SoundControl(rt::MovieClip& root, std::function<int()> fireNum, std::vector<SoundEffect> moreEffects = {});
  ~SoundControl();
  SoundControl(const SoundControl&) = delete;
  SoundControl& operator=(const SoundControl&) = delete;

  // Set-up on each arrival at the title: fresh music and effect objects and
  // channels, the menu loop started at music volume, both toggles armed
  // (button mode, hover on roll-over) and the root listening for presses on
  // them. Either toggle may be null. Calling it again never doubles the
  // listeners.
  void setUpSounds(std::shared_ptr<rt::MovieClip> musicToggle, std::shared_ptr<rt::MovieClip> effectsToggle,
                   rt::Listener hover = nullptr);
  // Takes the toggle clips without touching the sounds, and shows the
  // current on/off state on them (for a screen that brings new instances).
  void attachToggles(std::shared_ptr<rt::MovieClip> musicToggle, std::shared_ptr<rt::MovieClip> effectsToggle,
                     rt::Listener hover = nullptr);

  bool musicOn() const { return musicOn_; }
  bool effectsOn() const { return effectsOn_; }

  // Music. Each stops bgChannel and, while music is on, starts its loop on
  // it at music volume: the menu loop and the play loop.
  void bg1soundChannel();
  void bg2soundChannel();

  // Global mute, acting only once the root is past its boot frame. On: while
  // music is on, the menu loop starts on bgChannel at full volume whatever
  // the screen, without stopping what bgChannel held. Off: every sound stops.
  void activateSound(bool on);

  // An effect of the table by name, on its channel, only while effects are
  // on. False (and nothing plays) for a name the table does not have.
  bool play(std::string_view effect);
  // Every effect's name, in table order.
  std::vector<std::string> effectNames() const;
  // The sound object of an effect (fresh on every title arrival), or null.
  EmbeddedSoundPtr effectSound(std::string_view effect) const;

  // The sound functions by name, for frame actions and clips that address
  // GameRoot's members by name: every effect, bg1soundChannel and
  // bg2soundChannel. False (and nothing plays) for an unknown name.
  bool callSoundFunction(std::string_view name);
  // A channel field by its name ("bgChannel", "campsoundChannel", ...), or
  // nullptr for an unknown name.
  rt::SoundChannelPtr* channelField(std::string_view name);

  // clicksound and rollsound as pointer-event handlers; the same handle each
  // time, so registering one twice on a button has no effect.
  const rt::Listener clicksoundListener;
  const rt::Listener rollsoundListener;

  // Music objects and the music channel.
  EmbeddedSoundPtr bg1sound, bg2sound;
  rt::SoundChannelPtr bgChannel;
  rt::SoundTransform volumeAdjust;

  // Effect channels: the latest one-shot, the beep loop, the tea pour, the
  // grill loop and the campfire loop.
  rt::SoundChannelPtr btnsoundChannel, watersoundChannel, timesoundChannel, grillsoundChannel,
      campsoundChannel;

 private:
  void createSounds();
  void startMusic(const EmbeddedSoundPtr& loop);

  void onMusicToggleDown(rt::Event& e);
  void onEffectsToggleDown(rt::Event& e);
  void showState();
  static void showToggle(const std::shared_ptr<rt::MovieClip>& toggle, bool on);

  rt::MovieClip& root_;
  std::function<int()> fireNum_;
  std::vector<SoundEffect> table_;
  std::vector<EmbeddedSoundPtr> objects_;  // one per row of table_
  bool musicOn_ = true;
  bool effectsOn_ = true;
  std::shared_ptr<rt::MovieClip> musicToggle_, effectsToggle_;
  rt::Listener musicDown_, effectsDown_;
};

}  // namespace ovrilla
