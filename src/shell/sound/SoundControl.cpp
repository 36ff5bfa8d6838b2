#include "shell/sound/SoundControl.h"

#include <array>
#include <string_view>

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

bool targetNamed(const rt::Event& e, const char* name) {
  auto* target = dynamic_cast<rt::DisplayObject*>(e.target());
  return target && target->name == name;
}

EmbeddedSoundPtr make(const char* asset) { return std::make_shared<EmbeddedSound>(asset); }

}  // namespace

SoundControl::SoundControl(rt::MovieClip& root, std::function<int()> fireNum)
    : clicksoundListener(rt::listen([this](rt::Event& e) { clicksound(&e); })),
      rollsoundListener(rt::listen([this](rt::Event& e) { rollsound(&e); })),
      root_(root),
      fireNum_(std::move(fireNum)),
      musicDown_(rt::listen([this](rt::Event& e) { onMusicToggleDown(e); })),
      effectsDown_(rt::listen([this](rt::Event& e) { onEffectsToggleDown(e); })) {
  // The objects exist from the start, so a call before the first title
  // finds idle channels rather than nothing.
  createSounds();
}

SoundControl::~SoundControl() {
  root_.removeEventListener(rt::events::MOUSE_DOWN, musicDown_);
  root_.removeEventListener(rt::events::MOUSE_DOWN, effectsDown_);
}

void SoundControl::createSounds() {
  bg1sound = make("bg1");
  bg2sound = make("bg2");
  bgChannel = idleChannel();
  volumeAdjust = rt::SoundTransform{MUSIC_VOLUME, 0};

  btnsound2 = make("btns");
  btnsound1 = make("btn");
  btnsound7 = make("correct");
  btnsound10 = make("skating");
  btnsound21 = make("finalsnd");
  btnsound35 = make("panel2");
  btnsound12 = make("bubble");
  btnsound13 = make("wrong");
  btnsound44 = make("dreeupsud1");
  btnsound8 = make("eat");
  btnsound_4 = make("levelup");
  btnsound37 = make("scissor");
  btnsound40 = make("egg");
  btnsound42 = make("door");
  btnsound45 = make("pump");
  btnsound47 = make("fire");
  btnsound49 = make("knife");
  btnsound41 = make("teapour");
  btnsound43 = make("beep");
  btnsound46 = make("grill");
  btnsound48 = make("campfire");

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
  bgChannel->stop();
  if (musicOn_) bgChannel = loop->play(0, LOOP_REPETITIONS, volumeAdjust);
}

void SoundControl::bg1soundChannel() { startMusic(bg1sound); }
void SoundControl::bg2soundChannel() { startMusic(bg2sound); }

void SoundControl::activateSound(bool on) {
  if (root_.currentFrame() <= 1) return;
  if (!on) {
    rt::sound().stopAll();
    return;
  }
  if (musicOn_) bgChannel = bg1sound->play(0, LOOP_REPETITIONS, rt::SoundTransform{FULL_VOLUME, 0});
}

void SoundControl::effect(const EmbeddedSoundPtr& sound, rt::SoundChannelPtr& channel, int loops) {
  if (!effectsOn_) return;
  channel = sound->play(0, loops);
}

void SoundControl::clicksound(rt::Event*) { effect(btnsound2, btnsoundChannel); }
void SoundControl::rollsound(rt::Event*) { effect(btnsound1, btnsoundChannel); }
void SoundControl::correctsound() { effect(btnsound7, btnsoundChannel); }
void SoundControl::skatingsound() { effect(btnsound10, btnsoundChannel); }
void SoundControl::finalsound() { effect(btnsound21, btnsoundChannel); }
void SoundControl::panel2sound() { effect(btnsound35, btnsoundChannel); }
void SoundControl::bubblesound() { effect(btnsound12, btnsoundChannel); }
void SoundControl::wrongsound() { effect(btnsound13, btnsoundChannel); }
void SoundControl::dreeupsound() { effect(btnsound44, btnsoundChannel); }
void SoundControl::eatsound() { effect(btnsound8, btnsoundChannel); }
void SoundControl::levelupsound() { effect(btnsound_4, btnsoundChannel); }
void SoundControl::cutsound() { effect(btnsound37, btnsoundChannel); }
void SoundControl::eggsound() { effect(btnsound40, btnsoundChannel); }
void SoundControl::doorsound() { effect(btnsound42, btnsoundChannel); }
void SoundControl::pumpsound() { effect(btnsound45, btnsoundChannel); }
void SoundControl::firesound() { effect(btnsound47, btnsoundChannel); }
void SoundControl::knifesound() { effect(btnsound49, btnsoundChannel); }
void SoundControl::teapoursound() { effect(btnsound41, timesoundChannel); }
void SoundControl::beepsound() { effect(btnsound43, watersoundChannel, LOOP_REPETITIONS); }
void SoundControl::grillsound() { effect(btnsound46, grillsoundChannel, LOOP_REPETITIONS); }
void SoundControl::campfiresound() { effect(btnsound48, campsoundChannel, LOOP_REPETITIONS); }

bool SoundControl::callSoundFunction(std::string_view name) {
  using S = SoundControl;
  struct Entry {
    std::string_view name;
    void (*call)(S&);
  };
  static constexpr Entry kFunctions[] = {
      {"clicksound", [](S& s) { s.clicksound(); }},     {"rollsound", [](S& s) { s.rollsound(); }},
      {"correctsound", [](S& s) { s.correctsound(); }}, {"skatingsound", [](S& s) { s.skatingsound(); }},
      {"finalsound", [](S& s) { s.finalsound(); }},     {"panel2sound", [](S& s) { s.panel2sound(); }},
      {"bubblesound", [](S& s) { s.bubblesound(); }},   {"wrongsound", [](S& s) { s.wrongsound(); }},
      {"dreeupsound", [](S& s) { s.dreeupsound(); }},   {"eatsound", [](S& s) { s.eatsound(); }},
      {"levelupsound", [](S& s) { s.levelupsound(); }}, {"cutsound", [](S& s) { s.cutsound(); }},
      {"eggsound", [](S& s) { s.eggsound(); }},         {"doorsound", [](S& s) { s.doorsound(); }},
      {"pumpsound", [](S& s) { s.pumpsound(); }},       {"firesound", [](S& s) { s.firesound(); }},
      {"knifesound", [](S& s) { s.knifesound(); }},     {"teapoursound", [](S& s) { s.teapoursound(); }},
      {"beepsound", [](S& s) { s.beepsound(); }},       {"grillsound", [](S& s) { s.grillsound(); }},
      {"campfiresound", [](S& s) { s.campfiresound(); }},
      {"bg1soundChannel", [](S& s) { s.bg1soundChannel(); }},
      {"bg2soundChannel", [](S& s) { s.bg2soundChannel(); }},
  };
  for (const auto& f : kFunctions)
    if (f.name == name) {
      f.call(*this);
      return true;
    }
  return false;
}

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
    const std::string label = root_.currentLabel();
    if (oneOf(kMenuScreens, label)) {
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
    effectsOn_ = true;
    if (fireNum_ && fireNum_() == 1) campfiresound();
  }
  showState();
}

}  // namespace ovrilla
