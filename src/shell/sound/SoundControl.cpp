/*
 * Plays effects by name on a few shared channel fields and keeps one looping music track beside
 * them. The table and the list of sound objects run in parallel: a row's index finds its sound,
 * and its channel name finds the field that holds the playing channel. Two flags, flipped by
 * presses caught on the root, gate music and effects separately. The sounds exist from
 * construction on, and each title arrival makes them anew before starting the menu loop and
 * attaching the toggles.
 */
#include "shell/sound/SoundControl.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "runtime/core/Log.h"
#include "runtime/display/Event.h"

namespace ovrilla {

namespace {

// Screens on which switching music back on starts the menu loop, and those
// on which it starts the play loop. Anywhere else (the boot frame, the replay
// gate) it does nothing.
constexpr std::array<std::string_view, 3> kMenuScreens = {"startpage", "menupage1", "endpage"};
constexpr std::array<std::string_view, 6> kPlayScreens = {"page1", "page2", "page3", "page4", "page5", "page6"};

template <size_t N>
bool oneOf(const std::array<std::string_view, N>& list, const std::string& label) {
  for (auto l : list)
    if (l == label) return true;
  return false;
}

// A target that is no display object counts as not matching.
bool targetNamed(const rt::Event& e, const char* name) {
  auto* target = dynamic_cast<rt::DisplayObject*>(e.target());
  return target && target->name == name;
}

EmbeddedSoundPtr make(const char* asset) { return std::make_shared<EmbeddedSound>(asset); }

}  // namespace

// Rows that give no channel or loop count take the defaults of SoundEffect. Names must be unique,
// since lookups stop at the first match.
const std::vector<SoundEffect>& SoundControl::gameEffects() {
  static const std::vector<SoundEffect> table = {
      {"clicksound", "btns"},
      {"rollsound", "btn"},
      {"correctsound", "correct"},
      {"skatingsound", "skating"},
      {"finalsound", "finalsnd"},
      {"panel2sound", "panel2"},
      {"bubblesound", "bubble"},
      {"wrongsound", "wrong"},
      {"dreeupsound", "dreeupsud1"},
      {"eatsound", "eat"},
      {"levelupsound", "levelup"},
      {"cutsound", "scissor"},
      {"eggsound", "egg"},
      {"doorsound", "door"},
      {"pumpsound", "pump"},
      {"firesound", "fire"},
      {"knifesound", "knife"},
      {"teapoursound", "teapour", "timesoundChannel"},
      {"beepsound", "beep", "watersoundChannel", LOOP_REPETITIONS},
      {"grillsound", "grill", "grillsoundChannel", LOOP_REPETITIONS},
      {"campfiresound", "campfire", "campsoundChannel", LOOP_REPETITIONS},
  };
  return table;
}

// The press handles are made once here, because adding them again and removing them in the
// destructor both depend on the same handles.
SoundControl::SoundControl(rt::MovieClip& root, std::function<int()> fireNum, std::vector<SoundEffect> moreEffects)
    : clicksoundListener(rt::listen([this](rt::Event&) { play("clicksound"); })),
      rollsoundListener(rt::listen([this](rt::Event&) { play("rollsound"); })),
      root_(root),
      fireNum_(std::move(fireNum)),
      table_(gameEffects()),
      musicDown_(rt::listen([this](rt::Event& e) { onMusicToggleDown(e); })),
      effectsDown_(rt::listen([this](rt::Event& e) { onEffectsToggleDown(e); })) {
  for (auto& row : moreEffects) {
    // play() dereferences the result of channelField() without a test, so a row with an unknown
    // channel must never enter the table.
    if (!channelField(row.channel)) {
      rt::log("[sound] effect " + row.name + " names no channel " + row.channel + "; left out");
    } else if (std::find_if(table_.begin(), table_.end(), [&](const SoundEffect& r) { return r.name == row.name; }) !=
               table_.end()) {
      rt::log("[sound] effect " + row.name + " is in the table already; the first row stays");
    } else {
      table_.push_back(std::move(row));
    }
  }
  // The objects exist from the start, so a call before the first title
  // finds idle channels rather than nothing.
  createSounds();
}

SoundControl::~SoundControl() {
  // The handlers capture this, so they must leave the root before this object goes; the root has
  // to be alive at that point.
  root_.removeEventListener(rt::events::MOUSE_DOWN, musicDown_);
  root_.removeEventListener(rt::events::MOUSE_DOWN, effectsDown_);
}

// The old channel handles are dropped here without being stopped, so anything playing has to be
// stopped first. The title calls stopAll() before it comes here through setUpSounds().
void SoundControl::createSounds() {
  bg1sound = make("bg1");
  bg2sound = make("bg2");
  bgChannel = idleChannel();
  volumeAdjust = rt::SoundTransform{MUSIC_VOLUME, 0};

  // Built in table order and never apart from it: objects_[i] must be the sound of table_[i].
  objects_.clear();
  for (const auto& row : table_) objects_.push_back(make(row.asset.c_str()));

  btnsoundChannel = idleChannel();
  watersoundChannel = idleChannel();
  timesoundChannel = idleChannel();
  grillsoundChannel = idleChannel();
  campsoundChannel = idleChannel();
}

void SoundControl::setUpSounds(std::shared_ptr<rt::MovieClip> musicToggle,
                               std::shared_ptr<rt::MovieClip> effectsToggle, rt::Listener hover) {
  createSounds();
  bg1soundChannel();
  attachToggles(std::move(musicToggle), std::move(effectsToggle), std::move(hover));
  // Every press anywhere reaches both handlers; each looks only for its own
  // button. The handles are the same on every arrival, so adding them again
  // changes nothing.
  root_.addEventListener(rt::events::MOUSE_DOWN, musicDown_);
  root_.addEventListener(rt::events::MOUSE_DOWN, effectsDown_);
}

void SoundControl::attachToggles(std::shared_ptr<rt::MovieClip> musicToggle,
                                 std::shared_ptr<rt::MovieClip> effectsToggle, rt::Listener hover) {
  musicToggle_ = std::move(musicToggle);
  effectsToggle_ = std::move(effectsToggle);
  // A missing toggle is skipped, so a screen may pass null for either one.
  auto arm = [&](const std::shared_ptr<rt::MovieClip>& toggle, const char* button) {
    if (!toggle) return;
    toggle->buttonMode = true;
    if (hover) toggle->addEventListener(rt::events::ROLL_OVER, hover);
    // The press must land on the named button itself, not on a part of its
    // drawing.
    if (auto inner = toggle->child<rt::Container>(button)) inner->mouseChildren = false;
  };
  arm(musicToggle_, MUSIC_BUTTON);
  arm(effectsToggle_, EFFECTS_BUTTON);
  // Newly attached toggles take over the flags already in force, so a choice made earlier still
  // shows.
  showState();
}

void SoundControl::showToggle(const std::shared_ptr<rt::MovieClip>& toggle, bool on) {
  if (toggle) toggle->gotoAndStop(on ? TOGGLE_ON_FRAME : TOGGLE_OFF_FRAME);
}

void SoundControl::showState() {
  showToggle(musicToggle_, musicOn_);
  showToggle(effectsToggle_, effectsOn_);
}

void SoundControl::startMusic(const EmbeddedSoundPtr& loop) {
  // The stop comes before the flag test, so the old loop ends even when no new one may start, and
  // two loops never overlap here.
  bgChannel->stop();
  if (musicOn_) bgChannel = loop->play(0, LOOP_REPETITIONS, volumeAdjust);
}

void SoundControl::bg1soundChannel() { startMusic(bg1sound); }
void SoundControl::bg2soundChannel() { startMusic(bg2sound); }

void SoundControl::activateSound(bool on) {
  // Does nothing on the first frame, in either direction.
  if (root_.currentFrame() <= 1) return;
  if (!on) {
    // This silences everything but leaves both flags alone, so turning the sound back on restarts
    // music only if the player had it on.
    rt::sound().stopAll();
    return;
  }
  if (musicOn_) bgChannel = bg1sound->play(0, LOOP_REPETITIONS, rt::SoundTransform{FULL_VOLUME, 0});
}

// The result tells whether the name is known, not whether anything sounded: a known effect returns
// true even while effects are off.
bool SoundControl::play(std::string_view effect) {
  for (size_t i = 0; i < table_.size(); ++i) {
    if (table_[i].name != effect) continue;
    // The new channel is stored in the row's field so that others can stop it later: campfiresound
    // lands in campsoundChannel, which the end screen's replay stops.
    if (effectsOn_) *channelField(table_[i].channel) = objects_[i]->play(0, table_[i].loops);
    return true;
  }
  return false;
}

std::vector<std::string> SoundControl::effectNames() const {
  std::vector<std::string> names;
  for (const auto& row : table_) names.push_back(row.name);
  return names;
}

// Null for an unknown name. A pointer kept across createSounds() stays valid, but play() then uses
// a newer object.
EmbeddedSoundPtr SoundControl::effectSound(std::string_view effect) const {
  for (size_t i = 0; i < table_.size(); ++i)
    if (table_[i].name == effect) return objects_[i];
  return nullptr;
}

// The two music names are tested before the table, so an added effect with either name could not
// be reached from here.
bool SoundControl::callSoundFunction(std::string_view name) {
  if (name == "bg1soundChannel") {
    bg1soundChannel();
    return true;
  }
  if (name == "bg2soundChannel") {
    bg2soundChannel();
    return true;
  }
  return play(name);
}

// Returns the address of the field, not a copy of its channel, so that play() can replace what it
// holds. Null marks an unknown name, which the constructor uses to check added rows.
rt::SoundChannelPtr* SoundControl::channelField(std::string_view name) {
  if (name == "bgChannel") return &bgChannel;
  if (name == "btnsoundChannel") return &btnsoundChannel;
  if (name == "watersoundChannel") return &watersoundChannel;
  if (name == "timesoundChannel") return &timesoundChannel;
  if (name == "grillsoundChannel") return &grillsoundChannel;
  if (name == "campsoundChannel") return &campsoundChannel;
  return nullptr;
}

void SoundControl::onMusicToggleDown(rt::Event& e) {
  if (!targetNamed(e, MUSIC_BUTTON)) return;
  if (musicOn_) {
    bgChannel->stop();
    musicOn_ = false;
  } else {
    // The screen decides which loop returns: page3 gives the play loop, endpage the menu loop. On
    // a label in neither list the flag stays off, so the toggle keeps showing off.
    const std::string label = root_.currentLabel();
    if (oneOf(kMenuScreens, label)) {
      // The flag must be set before the call, because startMusic() plays nothing while it is
      // false.
      musicOn_ = true;
      bg1soundChannel();
    } else if (oneOf(kPlayScreens, label)) {
      musicOn_ = true;
      bg2soundChannel();
    }
  }
  showState();
}

void SoundControl::onEffectsToggleDown(rt::Event& e) {
  if (!targetNamed(e, EFFECTS_BUTTON)) return;
  if (effectsOn_) {
    effectsOn_ = false;
    campsoundChannel->stop();
  } else {
    // Set first, since play() checks it. The campfire is a long loop that nobody would start
    // again, so it resumes here when fireNum_ reports 1; an empty fireNum_ skips this.
    effectsOn_ = true;
    if (fireNum_ && fireNum_() == 1) play("campfiresound");
  }
  showState();
}

}  // namespace ovrilla
