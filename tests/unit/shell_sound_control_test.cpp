/*
 * Runs SoundControl on a headless stage with a virtual-output mixer and judges it mostly by the
 * sound log rather than by anything audible. The fixture installs the sound system, builds a root
 * with labelled screens and two toggles, and then the control. A test normally starts with
 * arriveAtTitle(), where the sounds and channels are made, moves the root to a screen, plays by
 * name or presses through the stage, and reads which log entries are still open. Time passes
 * through wait(). Toggle state survives a new arrival, so tests that loop over cases must leave
 * the toggles on for the next round.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/assets/Assets.h"
#include "runtime/core/Loop.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/sound/MixerSoundSystem.h"
#include "runtime/sound/SoundLog.h"
#include "shell/sound/SoundControl.h"

namespace {

using ovrilla::EmbeddedSoundPtr;
using ovrilla::SoundControl;
using rt::SoundChannelPtr;

// The root's screens in timeline order; frame 1 (boot) has no label.
const char* const kScreens[] = {"startpage", "menupage1", "page1", "page2", "page3", "page4",
                                "page5",     "page6",     "endpage", "empty"};

// A two-frame toggle as the art makes it: the clip, the button inside it that
// takes the press, and a drawing inside that button.
std::shared_ptr<rt::MovieClip> makeToggle(const std::string& name, const std::string& button, double x) {
  auto toggle = std::make_shared<rt::MovieClip>(2);
  toggle->name = name;
  toggle->setPosition(x, 20);
  auto inner = std::make_shared<rt::Container>();
  inner->name = button;
  auto face = std::make_shared<rt::Shape>();
  face->graphics().beginFill(0x3366CC);
  // Drawn from the local origin, so a toggle covers x to x + 60 and 20 to 80 on the stage, and its
  // middle is 30 past its position.
  face->graphics().drawRect(0, 0, 60, 60);
  auto icon = std::make_shared<rt::Container>();
  icon->name = "icon";
  auto note = std::make_shared<rt::Shape>();
  note->graphics().beginFill(0xFFFFFF);
  // The circle lies over the middle of the face, so a press there lands on a shape nested inside
  // the button. The control has to recognise the button from a descendant of it.
  note->graphics().drawCircle(30, 30, 15);
  icon->addChild(note);
  inner->addChild(face);
  inner->addChild(icon);
  toggle->addChild(inner);
  return toggle;
}

// Gives each test its own stage, toggles, sound system and control. gtest builds a new fixture
// object per test, so counters and toggle frames start afresh.
class SoundControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The asset root is global state; it is kept here so that TearDown can put it back for other
    // tests.
    savedRoot_ = rt::assets::root();
    rt::assets::setRoot(OVRILLA_SOURCE_DIR);
    // wait() moves the virtual clock, so the tests make sense only on a headless loop.
    ASSERT_TRUE(rt::Loop::current().headless());
    // Installed before the control is built, because playing and the log helpers both go through
    // this global system.
    rt::setSoundSystem(std::make_unique<rt::MixerSoundSystem>(rt::MixerSoundSystem::Output::Virtual));

    root = std::make_shared<rt::MovieClip>(11);
    // Label i sits on frame i + 2: "startpage" on frame 2 and "empty" on frame 11, the last one.
    // Frame 1 stays unlabelled.
    for (int i = 0; i < 10; ++i) root->addLabel(kScreens[i], i + 2);
    root->name = "root";
    stage->addChild(root);
    root->addChild(musicToggle);
    root->addChild(effectsToggle);
    auto other = std::make_shared<rt::Container>();
    other->name = "playbut";
    auto face = std::make_shared<rt::Shape>();
    face->graphics().beginFill(0x00AA00);
    // Covers 500 to 600 across and 300 to 400 down, well away from both toggles, for presses that
    // must not switch anything.
    face->graphics().drawRect(500, 300, 100, 100);
    other->addChild(face);
    root->addChild(other);
    root->gotoAndStop(1);
    // The callback reads the member when it is called, so a test can change fireNum after the
    // control exists.
    sounds = std::make_unique<SoundControl>(*root, [this] { return fireNum; });
  }
  void TearDown() override {
    // The control goes before the sound system it plays through, and the asset root is restored
    // last.
    sounds.reset();
    rt::setSoundSystem(nullptr);
    rt::assets::setRoot(savedRoot_);
  }

  // What the root does on each arrival at the title.
  void arriveAtTitle() {
    // The order matters: with music on, setUpSounds starts the menu loop, so a stopAll after it
    // would silence that loop again.
    root->gotoAndStop("startpage");
    rt::sound().stopAll();
    sounds->setUpSounds(musicToggle, effectsToggle, hover);
  }
  void goTo(const std::string& label) { root->gotoAndStop(label); }
  // A press and release on the middle of a toggle, through the stage.
  void press(const std::shared_ptr<rt::MovieClip>& toggle) { pressAt({toggle->x() + 30, toggle->y() + 30}); }
  void pressAt(rt::Point p) {
    // Both halves happen at one point, so the stage's own hit testing decides which object is
    // pressed, as with a real pointer.
    stage->pointerDownAt(p);
    stage->pointerUpAt(p);
  }
  void wait(double ms) {
    // Advancing moves only the clock; runPending then runs what fell due, such as the end of a
    // one-shot. The step is relative to the current time.
    rt::Loop::current().virtualClock()->advance(ms);
    rt::Loop::current().runPending();
  }

  // This is the live list, not a copy: a later play adds to it, so compare sizes taken before and
  // after a call.
  static const std::vector<rt::SoundLogEntry>& log() { return rt::sound().soundLog().entries(); }
  // Plays of the asset that have not ended.
  static std::vector<rt::SoundLogEntry> playing(const std::string& asset) {
    std::vector<rt::SoundLogEntry> out;
    // An entry without a stop time is still sounding. Overlapping plays of one asset each have an
    // entry, so the size of the result counts them.
    for (const auto& e : log())
      if (e.asset == asset && !e.stopMs) out.push_back(e);
    return out;
  }
  static std::vector<rt::SoundLogEntry> playingAnything() {
    std::vector<rt::SoundLogEntry> out;
    for (const auto& e : log())
      if (!e.stopMs) out.push_back(e);
    return out;
  }
  // Only the one music loop is playing, at that volume.
  static void expectMusic(const std::string& asset, double volume) {
    auto now = playing(asset);
    // A failed assertion leaves only this helper, not the calling test; it is needed here to guard
    // the access to now[0].
    ASSERT_EQ(now.size(), 1u) << asset;
    EXPECT_EQ(now[0].loops, SoundControl::LOOP_REPETITIONS);
    EXPECT_DOUBLE_EQ(now[0].volume, volume);
    // The other loop must be silent too, which catches a switch that starts one loop without
    // stopping the one before.
    EXPECT_TRUE(playing(asset == "bg1" ? "bg2" : "bg1").empty());
  }
  static void expectNoMusic() {
    EXPECT_TRUE(playing("bg1").empty());
    EXPECT_TRUE(playing("bg2").empty());
  }

  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>();
  std::shared_ptr<rt::MovieClip> root;
  // The toggles span 1100 to 1160 and 1180 to 1240, so they never overlap and a press in one
  // cannot hit the other.
  std::shared_ptr<rt::MovieClip> musicToggle = makeToggle("snd_mc", "snd1_mc", 1100);
  std::shared_ptr<rt::MovieClip> effectsToggle = makeToggle("snd_mc1", "snd1_mc1", 1180);
  int hovers = 0;
  // The same handle is passed on each arrival, which lets a test see whether repeated set-up
  // counts one roll-over twice.
  rt::Listener hover = rt::listen([this](rt::Event&) { ++hovers; });
  int fireNum = 0;
  std::unique_ptr<SoundControl> sounds;
  std::string savedRoot_;
};

using ChannelField = SoundChannelPtr SoundControl::*;
// The music field bgChannel is left out on purpose: the menu loop plays after an arrival, so a
// check that the other channels are idle would fail on it.
const ChannelField kChannelFields[] = {&SoundControl::btnsoundChannel, &SoundControl::watersoundChannel,
                                       &SoundControl::timesoundChannel, &SoundControl::grillsoundChannel,
                                       &SoundControl::campsoundChannel};

// One row per effect: the name it is called by, the asset it must play, the field that must hold
// its channel and the repetitions the log must show.
struct EffectCase {
  const char* name;
  const char* asset;
  // A pointer to member stays valid when an arrival replaces the channel objects, since it is
  // applied to the control at the moment of the check.
  ChannelField channel;
  int loops;
};

const std::vector<EffectCase>& effectCases() {
  using S = SoundControl;
  // The names are no guide to the assets: "cutsound" plays "scissor" and "rollsound" plays "btn".
  // Most rows share btnsoundChannel, and only the three rows with 1000 repetitions are loops.
  static const std::vector<EffectCase> cases = {
      {"clicksound", "btns", &S::btnsoundChannel, 1},
      {"rollsound", "btn", &S::btnsoundChannel, 1},
      {"correctsound", "correct", &S::btnsoundChannel, 1},
      {"skatingsound", "skating", &S::btnsoundChannel, 1},
      {"finalsound", "finalsnd", &S::btnsoundChannel, 1},
      {"panel2sound", "panel2", &S::btnsoundChannel, 1},
      {"bubblesound", "bubble", &S::btnsoundChannel, 1},
      {"wrongsound", "wrong", &S::btnsoundChannel, 1},
      {"dreeupsound", "dreeupsud1", &S::btnsoundChannel, 1},
      {"eatsound", "eat", &S::btnsoundChannel, 1},
      {"levelupsound", "levelup", &S::btnsoundChannel, 1},
      {"cutsound", "scissor", &S::btnsoundChannel, 1},
      {"eggsound", "egg", &S::btnsoundChannel, 1},
      {"doorsound", "door", &S::btnsoundChannel, 1},
      {"pumpsound", "pump", &S::btnsoundChannel, 1},
      {"firesound", "fire", &S::btnsoundChannel, 1},
      {"knifesound", "knife", &S::btnsoundChannel, 1},
      {"teapoursound", "teapour", &S::timesoundChannel, 1},
      {"beepsound", "beep", &S::watersoundChannel, 1000},
      {"grillsound", "grill", &S::grillsoundChannel, 1000},
      {"campfiresound", "campfire", &S::campsoundChannel, 1000},
  };
  return cases;
}

TEST_F(SoundControlTest, EachEffectPlaysItsAssetOnItsChannelOnly) {
  for (const auto& c : effectCases()) {
    SCOPED_TRACE(c.name);
    // A new arrival per row gives idle channels, so whatever is playing afterwards comes from this
    // row alone.
    arriveAtTitle();
    const size_t before = log().size();
    ASSERT_TRUE(sounds->play(c.name));
    // Exactly one new entry also makes sure that back() below is this play and not the menu loop
    // started on arrival.
    ASSERT_EQ(log().size(), before + 1) << "one play per call";
    const auto& e = log().back();
    EXPECT_EQ(e.asset, c.asset);
    EXPECT_EQ(e.loops, c.loops);
    EXPECT_DOUBLE_EQ(e.volume, 1.0);
    EXPECT_FALSE(e.stopMs);
    EXPECT_EQ(sounds->effectSound(c.name)->asset(), c.asset);
    for (ChannelField f : kChannelFields) {
      const SoundChannelPtr& ch = (*sounds).*f;
      ASSERT_TRUE(ch);
      if (f == c.channel) {
        EXPECT_EQ(ch->asset(), c.asset);
        // The asset alone could match an older play; the same mixer channel number ties the field
        // to this very log entry.
        EXPECT_EQ(ch->channel(), e.channel);
        EXPECT_TRUE(ch->playing());
      } else {
        EXPECT_FALSE(ch->playing()) << "another channel field was replaced";
      }
    }
  }
}

TEST_F(SoundControlTest, SoundFunctionsAndChannelsByName) {
  for (const auto& c : effectCases()) {
    SCOPED_TRACE(c.name);
    arriveAtTitle();
    // Goes through the lookup by function name, which must give the same asset, repetitions and
    // channel field as play().
    ASSERT_TRUE(sounds->callSoundFunction(c.name));
    EXPECT_EQ(log().back().asset, c.asset);
    EXPECT_EQ(log().back().loops, c.loops);
    EXPECT_EQ(((*sounds).*c.channel)->asset(), c.asset);
  }
  goTo("page2");
  // The music functions can be reached by name as well, unlike the bgChannel field, which is
  // refused below.
  ASSERT_TRUE(sounds->callSoundFunction("bg2soundChannel"));
  expectMusic("bg2", SoundControl::MUSIC_VOLUME);
  ASSERT_TRUE(sounds->callSoundFunction("bg1soundChannel"));
  expectMusic("bg1", SoundControl::MUSIC_VOLUME);

  const size_t before = log().size();
  // Names must match exactly and must be sound functions: "clickSound" differs in case,
  // "bgChannel" is a field, "activateSound" is a method outside the table, and "campfiresound2"
  // only begins like a known name.
  for (const char* unknown : {"", "clickSound", "bgChannel", "activateSound", "campfiresound2"})
    EXPECT_FALSE(sounds->callSoundFunction(unknown)) << unknown;
  EXPECT_EQ(log().size(), before);

  struct Named {
    const char* name;
    ChannelField field;
  };
  const Named channels[] = {{"bgChannel", &SoundControl::bgChannel},
                            {"btnsoundChannel", &SoundControl::btnsoundChannel},
                            {"watersoundChannel", &SoundControl::watersoundChannel},
                            {"timesoundChannel", &SoundControl::timesoundChannel},
                            {"grillsoundChannel", &SoundControl::grillsoundChannel},
                            {"campsoundChannel", &SoundControl::campsoundChannel}};
  // Compares addresses, so the lookup must return the control's own field and not a copy of the
  // channel pointer.
  for (const auto& n : channels) EXPECT_EQ(sounds->channelField(n.name), &((*sounds).*n.field)) << n.name;
  // Sound names are not channel names, even where the two look alike, and give a null pointer.
  EXPECT_EQ(sounds->channelField("campsound"), nullptr);
  EXPECT_EQ(sounds->channelField("bg1sound"), nullptr);
}

// A scene adds its own effects as rows; a row that takes a name already in
// the table or names no channel is left out, and the game's rows stay.
TEST_F(SoundControlTest, ScenesAddEffectsAsRows) {
  // Replaces the control from SetUp before any arrival, so the old one never had toggles attached.
  // The four rows are two good ones, a taken name and an unknown channel.
  sounds = std::make_unique<SoundControl>(*root, [this] { return fireNum; },
                                          std::vector<ovrilla::SoundEffect>{
                                              {"hammersound", "knife"},
                                              {"wavesound", "beep", "grillsoundChannel", 3},
                                              {"clicksound", "door"},
                                              {"owlsound", "egg", "owlChannel"},
                                          });
  arriveAtTitle();
  ASSERT_TRUE(sounds->play("hammersound"));
  EXPECT_EQ(log().back().asset, "knife");
  // The row named no channel, so it falls back to btnsoundChannel.
  EXPECT_EQ(sounds->btnsoundChannel->asset(), "knife");
  ASSERT_TRUE(sounds->play("wavesound"));
  EXPECT_EQ(log().back().loops, 3);
  EXPECT_EQ(sounds->grillsoundChannel->asset(), "beep");
  ASSERT_TRUE(sounds->play("clicksound"));
  // The game's own "btns" plays, not the "door" of the scene's row.
  EXPECT_EQ(log().back().asset, "btns");
  EXPECT_FALSE(sounds->play("owlsound"));
  const auto names = sounds->effectNames();
  // Of the four rows only "hammersound" and "wavesound" got in, hence plus 2. They follow the
  // game's rows, so the last accepted one is at the back.
  EXPECT_EQ(names.size(), SoundControl::gameEffects().size() + 2);
  EXPECT_EQ(names.back(), "wavesound");
}

TEST_F(SoundControlTest, HandlersPlayTheClickAndRollSounds) {
  arriveAtTitle();
  auto button = std::make_shared<rt::Container>();
  button->addEventListener(rt::events::CLICK, sounds->clicksoundListener);
  button->addEventListener(rt::events::ROLL_OVER, sounds->rollsoundListener);
  button->addEventListener(rt::events::CLICK, sounds->clicksoundListener);  // same handle: no second play
  button->dispatchEvent(rt::events::CLICK);
  button->dispatchEvent(rt::events::ROLL_OVER);
  ASSERT_GE(log().size(), 2u);
  EXPECT_EQ(playing("btns").size(), 1u);
  EXPECT_EQ(playing("btn").size(), 1u);
  // Both effects share this field, so it holds the later of the two plays while the click is still
  // sounding.
  EXPECT_EQ(sounds->btnsoundChannel->asset(), "btn");
}

TEST_F(SoundControlTest, QuickEffectsOverlapAndAReplacedChannelPlaysOn) {
  arriveAtTitle();
  sounds->play("correctsound");  // 1.3 s
  // A copy of the pointer is kept because the next effect puts a new channel into the field.
  SoundChannelPtr first = sounds->btnsoundChannel;
  wait(100);
  sounds->play("bubblesound");
  EXPECT_TRUE(first->playing()) << "the second one-shot cut the first";
  EXPECT_NE(sounds->btnsoundChannel, first);
  EXPECT_EQ(playing("correct").size(), 1u);

  // A loop started again leaves the earlier one running; stopping the field
  // stops only the latest.
  sounds->play("beepsound");
  // Kept so that the earlier loop can still be asked about once the field holds the second one.
  SoundChannelPtr firstBeep = sounds->watersoundChannel;
  sounds->play("beepsound");
  EXPECT_EQ(playing("beep").size(), 2u);
  sounds->watersoundChannel->stop();
  EXPECT_TRUE(firstBeep->playing());
  EXPECT_EQ(playing("beep").size(), 1u);

  // Brings the time since "correctsound" began to 2100 ms, past its 1.3 s, so it must have ended
  // by itself and not by being cut.
  wait(2000);
  EXPECT_FALSE(first->playing());
  for (const auto& e : log())
    if (e.asset == "correct") EXPECT_EQ(e.reason, "complete");
}

TEST_F(SoundControlTest, LoopsEndOnlyWhenTheirChannelIsStopped) {
  arriveAtTitle();
  goTo("page1");
  sounds->play("grillsound");
  sounds->play("beepsound");
  sounds->play("teapoursound");
  sounds->play("campfiresound");
  wait(60000);  // far past each loop's length
  for (const char* asset : {"grill", "beep", "campfire"}) EXPECT_EQ(playing(asset).size(), 1u) << asset;
  EXPECT_TRUE(playing("teapour").empty()) << "the pour plays once";

  struct Stop {
    ChannelField field;
    const char* asset;
  };
  const Stop stops[] = {{&SoundControl::grillsoundChannel, "grill"},
                        {&SoundControl::watersoundChannel, "beep"},
                        {&SoundControl::campsoundChannel, "campfire"}};
  // Stops one loop at a time and checks after each that the loops later in the list still run, so
  // a stop that reaches another channel shows up.
  for (size_t i = 0; i < std::size(stops); ++i) {
    SCOPED_TRACE(stops[i].asset);
    ((*sounds).*stops[i].field)->stop();
    EXPECT_TRUE(playing(stops[i].asset).empty());
    for (size_t j = i + 1; j < std::size(stops); ++j) EXPECT_EQ(playing(stops[j].asset).size(), 1u);
  }
  // The pour ended on its own and nothing here stops the music, so neither is expected to have the
  // reason "stopped".
  for (const auto& e : log())
    if (e.asset != "teapour" && e.asset != "bg1") EXPECT_EQ(e.reason, "stopped") << e.asset;
}

TEST_F(SoundControlTest, EffectsOffSilencesEveryEffectAndOnlyTheCampfireLoopStops) {
  arriveAtTitle();
  goTo("page5");
  sounds->play("grillsound");
  sounds->play("beepsound");
  sounds->play("campfiresound");
  press(effectsToggle);
  EXPECT_FALSE(sounds->effectsOn());
  EXPECT_EQ(effectsToggle->currentFrame(), SoundControl::TOGGLE_OFF_FRAME);
  EXPECT_TRUE(sounds->musicOn()) << "the effects button must not touch music";
  EXPECT_TRUE(playing("campfire").empty());
  // Loops already running on the grill and water channels go on; switching effects off only keeps
  // new plays from starting.
  EXPECT_EQ(playing("grill").size(), 1u);
  EXPECT_EQ(playing("beep").size(), 1u);
  expectMusic("bg1", SoundControl::MUSIC_VOLUME);

  const size_t before = log().size();
  // play() still returns true here: the result tells that the name is known, not that a sound
  // started.
  for (const auto& c : effectCases()) EXPECT_TRUE(sounds->play(c.name));
  // The listener is called directly, without a button, to show that the handler obeys the switch
  // too.
  rt::Event click(rt::events::CLICK);
  (*sounds->clicksoundListener)(click);
  EXPECT_EQ(log().size(), before) << "an effect played while effects are off: " << log().back().asset;
}

TEST_F(SoundControlTest, EffectsBackOnRestartTheCampfireOnlyWhileTheFireBurns) {
  // Each round switches effects off and on again, so the second round starts with them on, as the
  // first did.
  for (int fire : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "fireNum " << fire);
    arriveAtTitle();
    goTo("page5");
    fireNum = fire;
    // Without a fire no campfire loop is started, so a campfire heard after the second press could
    // come only from the toggle.
    if (fire) sounds->play("campfiresound");
    press(effectsToggle);
    ASSERT_FALSE(sounds->effectsOn());
    ASSERT_TRUE(playing("campfire").empty());
    press(effectsToggle);
    EXPECT_TRUE(sounds->effectsOn());
    EXPECT_EQ(effectsToggle->currentFrame(), SoundControl::TOGGLE_ON_FRAME);
    auto campfire = playing("campfire");
    ASSERT_EQ(campfire.size(), fire ? 1u : 0u);
    if (fire) {
      EXPECT_EQ(campfire[0].loops, SoundControl::LOOP_REPETITIONS);
      // The restarted loop must be held in campsoundChannel, otherwise a scene could not stop it
      // later.
      EXPECT_EQ(sounds->campsoundChannel->channel(), campfire[0].channel);
    }
    EXPECT_TRUE(playing("btns").empty()) << "the toggle has no click sound of its own";
  }
}

// Switching music off works on any of these screens, but switching it on depends on the screen.
// Where no loop belongs, the press is ignored and the toggle stays off.
TEST_F(SoundControlTest, MusicToggleByScreen) {
  struct Case {
    const char* screen;  // nullptr: the boot frame
    const char* loopOn;  // the loop switching music on starts, nullptr for none
  };
  const Case cases[] = {
      {"startpage", "bg1"}, {"menupage1", "bg1"}, {"endpage", "bg1"}, {"page1", "bg2"}, {"page2", "bg2"},
      {"page3", "bg2"},     {"page4", "bg2"},     {"page5", "bg2"},   {"page6", "bg2"}, {"empty", nullptr},
      {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen ? c.screen : "boot frame");
    // Music is on at this point and the arrival starts "bg1", so on the play pages the two presses
    // also show the change from "bg1" to "bg2".
    arriveAtTitle();
    if (c.screen) goTo(c.screen);
    else root->gotoAndStop(1);
    press(musicToggle);
    EXPECT_FALSE(sounds->musicOn());
    EXPECT_EQ(musicToggle->currentFrame(), SoundControl::TOGGLE_OFF_FRAME);
    expectNoMusic();
    EXPECT_TRUE(sounds->effectsOn());

    press(musicToggle);
    if (c.loopOn) {
      EXPECT_TRUE(sounds->musicOn());
      EXPECT_EQ(musicToggle->currentFrame(), SoundControl::TOGGLE_ON_FRAME);
      expectMusic(c.loopOn, SoundControl::MUSIC_VOLUME);
      EXPECT_EQ(sounds->bgChannel->asset(), c.loopOn);
      EXPECT_TRUE(sounds->bgChannel->playing());
    } else {
      EXPECT_FALSE(sounds->musicOn());
      EXPECT_EQ(musicToggle->currentFrame(), SoundControl::TOGGLE_OFF_FRAME);
      expectNoMusic();
    }
    // Leave music on for the next case.
    if (!sounds->musicOn()) {
      // The title is a screen where music can be switched on; on "empty" or the boot frame another
      // press would do nothing.
      goTo("startpage");
      press(musicToggle);
      ASSERT_TRUE(sounds->musicOn());
    }
  }
}

TEST_F(SoundControlTest, PressesElsewhereLeaveBothTogglesAlone) {
  arriveAtTitle();
  pressAt({550, 350});                 // another button of the root
  pressAt({700, 700});                 // nothing at all
  pressAt({1100 + 45, 20 + 5});        // the drawing at the edge of the music button
  // Checked after all three presses: had one of the first two switched music as well, the third
  // would have switched it back on.
  EXPECT_FALSE(sounds->musicOn()) << "a press on the button's drawing counts as the button";
  press(effectsToggle);
  EXPECT_FALSE(sounds->effectsOn());
  EXPECT_FALSE(sounds->musicOn()) << "the effects press reached the music handler as its own";
  pressAt({550, 350});
  EXPECT_FALSE(sounds->effectsOn());
  EXPECT_FALSE(sounds->musicOn());

  // A root-level child that happens to be hit is not a toggle, whatever it holds.
  auto stray = std::make_shared<rt::Container>();
  // It bears the music toggle's name, so a control that went by the name of the root's child would
  // take it for the toggle.
  stray->name = "snd_mc";
  auto face = std::make_shared<rt::Shape>();
  face->graphics().beginFill(0);
  face->graphics().drawRect(0, 600, 50, 50);
  stray->addChild(face);
  root->addChild(stray);
  // Both switches are off and the root is on the title, where music can start, so a false match
  // would turn something on.
  pressAt({25, 625});
  EXPECT_FALSE(sounds->musicOn());
  EXPECT_FALSE(sounds->effectsOn());
}

TEST_F(SoundControlTest, MusicFunctionsStopTheHeldLoopAndStartTheirsWhileMusicIsOn) {
  arriveAtTitle();
  expectMusic("bg1", 0.4);
  goTo("menupage1");
  // Plays "bg2" although the root is on a menu screen: these functions do not look at the screen,
  // unlike the toggle.
  sounds->bg2soundChannel();
  expectMusic("bg2", 0.4);
  sounds->bg1soundChannel();
  expectMusic("bg1", 0.4);
  EXPECT_DOUBLE_EQ(sounds->volumeAdjust.volume, 0.4);

  // Music off: the functions still stop the held channel but start nothing.
  goTo("page3");
  press(musicToggle);
  sounds->bg2soundChannel();
  sounds->bg1soundChannel();
  expectNoMusic();
}

TEST_F(SoundControlTest, ActivateSoundMutesAllAndResumesTheMenuLoopAtFullVolume) {
  arriveAtTitle();
  goTo("menupage1");
  sounds->bg2soundChannel();
  goTo("page5");
  // Set so that the check after resuming means something: the fire burns, and still the campfire
  // loop must not come back.
  fireNum = 1;
  sounds->play("campfiresound");
  sounds->play("grillsound");
  sounds->play("finalsound");

  sounds->activateSound(false);
  EXPECT_TRUE(playingAnything().empty());
  EXPECT_TRUE(sounds->musicOn()) << "muting is not the music toggle";
  EXPECT_TRUE(sounds->effectsOn());

  // Back in a scene the menu loop plays, not the play loop, and the effect
  // loops stay silent until a scene starts them.
  sounds->activateSound(true);
  expectMusic("bg1", 1.0);
  // The one sound is the music loop; campfire, grill and the one-shot stay ended.
  EXPECT_EQ(playingAnything().size(), 1u);
  EXPECT_EQ(sounds->bgChannel->asset(), "bg1");

  // Resuming again does not stop the loop held before.
  SoundChannelPtr held = sounds->bgChannel;
  sounds->activateSound(true);
  EXPECT_TRUE(held->playing());
  EXPECT_EQ(playing("bg1").size(), 2u);

  // The next music switch sets music volume again and stops only the held loop.
  sounds->bg1soundChannel();
  EXPECT_TRUE(held->playing());
  EXPECT_DOUBLE_EQ(sounds->bgChannel->soundTransform().volume, 0.4);
}

TEST_F(SoundControlTest, ActivateSoundKeepsMusicOffAndWaitsForTheBootFrameToPass) {
  arriveAtTitle();
  goTo("menupage1");
  // With the music switch off, resuming must not start the menu loop, even on a menu screen.
  press(musicToggle);
  sounds->activateSound(false);
  sounds->activateSound(true);
  expectNoMusic();

  // On the boot frame neither call acts.
  press(musicToggle);
  // Music has to be on and a loop running, otherwise the boot frame checks below would pass with
  // nothing to mute.
  ASSERT_TRUE(sounds->musicOn());
  sounds->play("grillsound");
  root->gotoAndStop(1);
  sounds->activateSound(false);
  EXPECT_EQ(playing("grill").size(), 1u);
  EXPECT_EQ(playing("bg1").size(), 1u);
  const size_t before = log().size();
  sounds->activateSound(true);
  EXPECT_EQ(log().size(), before);
}

TEST_F(SoundControlTest, EachTitleArrivalMakesFreshSoundsButKeepsTheToggles) {
  arriveAtTitle();
  EXPECT_TRUE(musicToggle->buttonMode);
  EXPECT_TRUE(effectsToggle->buttonMode);
  // Taken before the next arrival, to show that the sound objects themselves are replaced and not
  // merely restarted.
  const EmbeddedSoundPtr oldMusic = sounds->bg1sound, oldCampfire = sounds->effectSound("campfiresound");
  goTo("page6");
  sounds->play("campfiresound");
  const SoundChannelPtr oldCamp = sounds->campsoundChannel, oldBg = sounds->bgChannel;
  press(effectsToggle);  // effects off
  press(musicToggle);    // music off

  arriveAtTitle();
  arriveAtTitle();  // a second arrival must not double the press handlers
  EXPECT_NE(sounds->bg1sound, oldMusic);
  EXPECT_NE(sounds->effectSound("campfiresound"), oldCampfire);
  EXPECT_EQ(sounds->effectSound("campfiresound")->asset(), "campfire");
  for (ChannelField f : kChannelFields) {
    // With effects off nothing has been played since the arrival, so the new channels are idle and
    // have no mixer channel, shown as -1.
    EXPECT_FALSE(((*sounds).*f)->playing());
    EXPECT_EQ(((*sounds).*f)->channel(), -1) << "not a fresh channel";
  }
  EXPECT_NE(sounds->campsoundChannel, oldCamp);
  EXPECT_NE(sounds->bgChannel, oldBg);

  // The toggles keep their state and frames: no music and no effects.
  EXPECT_FALSE(sounds->musicOn());
  EXPECT_FALSE(sounds->effectsOn());
  EXPECT_EQ(musicToggle->currentFrame(), SoundControl::TOGGLE_OFF_FRAME);
  EXPECT_EQ(effectsToggle->currentFrame(), SoundControl::TOGGLE_OFF_FRAME);
  expectNoMusic();
  sounds->play("clicksound");
  EXPECT_TRUE(playingAnything().empty());

  // One press switches once.
  press(musicToggle);
  // A doubled handler would switch music on and straight off again, so this fails if the two
  // arrivals each added one.
  EXPECT_TRUE(sounds->musicOn());
  expectMusic("bg1", 0.4);
  press(effectsToggle);
  EXPECT_TRUE(sounds->effectsOn());

  // New toggle instances show the state they are given.
  press(musicToggle);
  // The new clip is never put on the stage; only the frame it is given on attaching is checked.
  auto fresh = makeToggle("snd_mc", "snd1_mc", 1100);
  sounds->attachToggles(fresh, effectsToggle);
  EXPECT_EQ(fresh->currentFrame(), SoundControl::TOGGLE_OFF_FRAME);
  EXPECT_EQ(effectsToggle->currentFrame(), SoundControl::TOGGLE_ON_FRAME);
}

TEST_F(SoundControlTest, TogglesGiveHoverFeedbackOnRollOver) {
  arriveAtTitle();
  // The second arrival is there to show that one roll-over still counts once.
  arriveAtTitle();
  // Parks the pointer over empty stage first, so that the next move is an entry into the toggle.
  stage->pointerMoveTo({700, 700});
  stage->pointerMoveTo({1100 + 30, 50});
  EXPECT_EQ(hovers, 1);
  stage->pointerMoveTo({1180 + 30, 50});
  EXPECT_EQ(hovers, 2);
}

}  // namespace
