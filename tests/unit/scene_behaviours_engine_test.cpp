// The behaviour engine on a small library and a root made for the test: the
// actions run when a clip is made, played into a frame and sent there; steps
// are called only under their label and only by clips of the current visit;
// the library is refused at load when it calls a step nobody provides.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/app/ArtSetup.h"
#include "runtime/art/ArtError.h"
#include "runtime/art/LibraryReader.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Event.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/TextField.h"
#include "scenes/behaviours/ClipBehaviours.h"
#include "scenes/mechanics/SceneMechanics.h"

namespace {

using namespace rt;
using ovrilla::ClipBehaviours;

constexpr const char* kLibrary = R"(
symbol Slot clip
end
symbol Slot3 clip frames=3
  action 1 stop
end
text Field w=200 h=40

symbol Panel clip frames=3
  child Field name=txt
  child Slot name=a
  child Slot3 name=b
  child Slot name=c
  action 1 stop
  action 1 call placeText txt IDS_TR_NEXT 3
  action 1 call arm
  action 2 hide a
  action 2 childFrame b 3
  action 2 call setX c -247
  action 2 call setY c 12.5
  action 2 button b
  action 2 call hover a
  action 3 text txt IDS_TR_OFF
  action 3 call noChildPresses c
  action 3 call stopChannel watersoundChannel
end

symbol Bubble clip frames=4
  action 1 stop
  action 1 sound bubblesound
  action 2 sound bubblesound
  action 4 stop
  action 4 call under sceneA stepA
  action 4 call under sceneA plainStep
  action 4 call plainStep
end

symbol Replay clip frames=4
  child Slot name=play1
  action 4 stop
  action 4 call replayOnPress play1
end

symbol Holder clip
  child Slot name=placeholder
  action 1 stop
  action 1 call holdPicker
end

symbol TestRoot clip frames=3
  label 1 menupage1
  label 2 sceneA
  label 3 sceneB
  child Panel name=panel
  child Bubble name=always
  child Bubble name=bub frames=2
  action 1 stop
  action 2 stop
  action 3 stop
end
)";

// The language's picker, as the root's text table hands it out.
struct Loc : Object {
  std::shared_ptr<DisplayObject> picker;
  Value getProperty(const std::string& name) const override {
    return name == "mcComboBox" && picker ? Value(std::static_pointer_cast<Object>(picker)) : Value();
  }
};

// A root with the members the behaviours call by name, recording the calls.
struct TestRoot : MovieClip {
  int bubbles = 0, plainSteps = 0;
  std::vector<std::string> texts, channels, hovered;
  std::vector<Value> plainArgs;
  std::shared_ptr<Loc> loc = std::make_shared<Loc>();

  TestRoot() {
    defineMethod("bubblesound", [this](const Args&) { return ++bubbles, Value(); });
    defineMethod("plainStep", [this](const Args& a) {
      ++plainSteps;
      plainArgs = a;
      return Value();
    });
    defineMethod("locTx", [this](const Args& a) {
      auto f = std::dynamic_pointer_cast<DisplayObject>(a.at(0).toObject());
      texts.push_back(f->name + " " + a.at(1).toText() + " " + std::to_string(a.at(2).toInt()) + " " +
                      (a.at(3).toBool() ? "kept" : "once") + " " + a.at(4).toText());
      return Value(true);
    });
    defineMethod("stopChannel", [this](const Args& a) { return channels.push_back(a.at(0).toText()), Value(); });
    defineMethod("itemOverFun", [this](const Args& a) {
      auto t = std::dynamic_pointer_cast<DisplayObject>(a.at(0).toObject());
      hovered.push_back(t ? t->name : "?");
      return Value();
    });
  }
  Value getProperty(const std::string& name) const override {
    if (name == "LOC") return Value(std::static_pointer_cast<Object>(loc));
    return MovieClip::getProperty(name);
  }
};

std::shared_ptr<const art::Library> parse(const std::string& text, const std::string& file = "test.sym") {
  return std::make_shared<art::Library>(art::parseLibrary(text, file));
}

struct Behaviours : ::testing::Test {
  Loop loop{true};
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
  std::shared_ptr<TestRoot> root;
  std::vector<std::string> logged;
  int sink = 0;

  void SetUp() override {
    sink = addLogSink([this](std::string_view l) { logged.emplace_back(l); });
    auto& f = SymbolFactory::instance();
    installLeafMakers(f);
    f.setLibrary(parse(kLibrary));
    f.registerClass<TestRoot>("TestRoot");
    ClipBehaviours::instance().registerSteps({"stepA", "plainStep"});
    ASSERT_TRUE(ovrilla::installClipBehaviours());
    root = std::dynamic_pointer_cast<TestRoot>(f.create("TestRoot"));
    ASSERT_TRUE(root);
    stage->addChild(root);
  }
  void TearDown() override {
    stage->removeChildren();
    root.reset();
    MovieClip::setActionHandler(nullptr);
    ClipBehaviours::instance().reset();
    SymbolFactory::instance().reset();
    removeLogSink(sink);
  }

  std::shared_ptr<MovieClip> clip(const std::string& name) { return root->child<MovieClip>(name); }
  // A clip made inside the root, as the timeline makes its children.
  std::shared_ptr<MovieClip> place(const std::string& symbol) {
    auto c = std::dynamic_pointer_cast<MovieClip>(SymbolFactory::instance().create(SymbolFactory::instance().library(), symbol, false));
    root->addChild(c);
    c->build();
    return c;
  }
};

TEST_F(Behaviours, ActionsRunOnCreationOnPlayAndOnJump) {
  auto panel = clip("panel");
  ASSERT_TRUE(panel);
  // Frame 1 ran when the root made the panel.
  EXPECT_EQ(root->texts, (std::vector<std::string>{"txt IDS_TR_NEXT 3 kept caseUp"}));
  EXPECT_TRUE(panel->buttonMode);
  EXPECT_FALSE(panel->mouseChildren);
  EXPECT_FALSE(panel->isPlaying());

  // Played into frame 2.
  panel->play();
  panel->advance();
  ASSERT_EQ(panel->currentFrame(), 2);
  auto a = panel->getChildByName("a");
  auto b = panel->child<MovieClip>("b");
  auto c = panel->getChildByName("c");
  EXPECT_FALSE(a->visible());
  EXPECT_EQ(b->currentFrame(), 3);
  EXPECT_FALSE(b->isPlaying());
  EXPECT_TRUE(b->buttonMode);
  EXPECT_FALSE(b->mouseChildren);
  EXPECT_DOUBLE_EQ(c->x(), -247);
  EXPECT_DOUBLE_EQ(c->y(), 12.5);
  MouseEvent over(events::ROLL_OVER, false, 0, 0);
  a->dispatchEvent(over);
  EXPECT_EQ(root->hovered, (std::vector<std::string>{"a"}));

  // Sent to frame 3, then back to 1: each arrival runs its frame again.
  panel->gotoAndStop(3);
  EXPECT_EQ(root->texts.back(), "txt IDS_TR_OFF 2 kept caseUp");
  EXPECT_FALSE(std::static_pointer_cast<Container>(c)->mouseChildren);
  EXPECT_EQ(root->channels, (std::vector<std::string>{"watersoundChannel"}));
  panel->gotoAndStop(1);
  EXPECT_EQ(root->texts.size(), 3u);
  EXPECT_EQ(root->texts.back(), "txt IDS_TR_NEXT 3 kept caseUp");
}

TEST_F(Behaviours, BubbleSoundsOnEveryArrivalAtASoundingFrame) {
  auto bub = clip("always");
  ASSERT_TRUE(bub);
  const int made = root->bubbles;
  EXPECT_GE(made, 1);  // frame 1 sounds when the clip is made
  struct Step {
    const char* what;
    std::function<void()> go;
    int sounds;
  };
  const Step steps[] = {
      {"played into frame 2", [&] { bub->play(), bub->advance(); }, 1},
      {"played on into frame 3", [&] { bub->advance(); }, 0},
      {"sent back to frame 2", [&] { bub->gotoAndStop(2); }, 1},
      {"sent to frame 2 once more", [&] { bub->gotoAndStop(3), bub->gotoAndStop(2); }, 1},
      {"back to frame 1", [&] { bub->gotoAndStop(1); }, 1},
  };
  for (const Step& s : steps) {
    const int before = root->bubbles;
    s.go();
    EXPECT_EQ(root->bubbles - before, s.sounds) << s.what;
  }
}

TEST_F(Behaviours, StepsFollowTheirLabelAndTheVisitOfTheCallingClip) {
  ovrilla::SceneMechanics m(*root);
  int stepA = 0;
  m.defineStep("sceneA", "stepA", [&](const Args&) { ++stepA; });
  auto enter = [&](const char* label) {
    root->gotoAndStop(label);
    m.enter({.label = label});
  };

  enter("sceneA");
  auto always = clip("always");
  auto first = clip("bub");
  ASSERT_TRUE(always && first);
  always->gotoAndStop(4);  // a call-back frame reached by a jump
  EXPECT_EQ(stepA, 1);
  EXPECT_EQ(root->plainSteps, 2);  // the guarded call and the plain one
  ASSERT_FALSE(root->plainArgs.empty());
  EXPECT_EQ(root->plainArgs[0].toObject().get(), always.get());  // the caller comes along

  // Under another label the guarded calls are skipped; the plain one is not.
  enter("sceneB");
  always->gotoAndStop(1), always->gotoAndStop(4);
  EXPECT_EQ(stepA, 1);
  EXPECT_EQ(root->plainSteps, 3);

  // Back on sceneA: the bubble of the earlier visit is gone from the root and
  // its call does nothing; the new one calls the step.
  enter("sceneA");
  auto second = clip("bub");
  ASSERT_TRUE(second);
  ASSERT_NE(second.get(), first.get());
  first->gotoAndStop(4);
  EXPECT_EQ(stepA, 1);
  second->gotoAndStop(4);
  EXPECT_EQ(stepA, 2);
}

TEST_F(Behaviours, ReplayListenerIsAttachedOnce) {
  auto replay = place("Replay");
  int starts = 0;
  replay->addFrameScript(2, [&] { ++starts; });
  auto press = [&] {
    MouseEvent down(events::MOUSE_DOWN, true, 0, 0);
    replay->getChildByName("play1")->dispatchEvent(down);
  };
  press();  // not through yet: nothing to replay
  EXPECT_EQ(starts, 0);
  for (int round = 1; round <= 3; ++round) {
    while (replay->isPlaying()) replay->advance();
    ASSERT_EQ(replay->currentFrame(), 4);
    const int before = starts;
    press();
    EXPECT_EQ(starts - before, 1) << "round " << round;
    EXPECT_TRUE(replay->isPlaying());
  }
}

TEST_F(Behaviours, PickerHolderTakesThePickerOnceOrStaysEmpty) {
  // No picker yet: the placeholder goes and the holder stays empty.
  auto empty = place("Holder");
  EXPECT_EQ(empty->numChildren(), 0);

  auto picker = std::make_shared<MovieClip>(1);
  root->loc->picker = picker;
  auto holder = place("Holder");
  ASSERT_EQ(holder->numChildren(), 1);
  EXPECT_EQ(holder->getChildAt(0).get(), picker.get());
  // Frame 1 again keeps it.
  holder->gotoAndStop(1);
  ASSERT_EQ(holder->numChildren(), 1);
  EXPECT_EQ(holder->getChildAt(0).get(), picker.get());
  // A later holder takes it over.
  auto later = place("Holder");
  EXPECT_EQ(picker->parent(), later.get());
}

TEST_F(Behaviours, LibraryIsRefusedWhenItCallsAnUnknownStepOrMisusesABuiltin) {
  const std::string text =
      "symbol A clip frames=3\n"
      "  action 1 call under page1 funNobody\n"
      "  action 2 call stepA\n"
      "  action 3 call funGhost extra\n"
      "end\n"
      "symbol B clip\n"
      "  action 1 call placeText txt IDS_TR_NEXT\n"
      "  action 1 call under page1\n"
      "  action 1 call setX a 12px\n"
      "end\n";
  const auto faults = ClipBehaviours::instance().check(*parse(text, "art/bad.sym"));
  EXPECT_EQ(faults, (std::vector<std::string>{
                        "art/bad.sym:2: A calls unknown step funNobody",
                        "art/bad.sym:4: A calls unknown step funGhost",
                        "art/bad.sym:7: B: wrong number of arguments for placeText",
                        "art/bad.sym:8: B: call under a label names nothing to call",
                        "art/bad.sym:9: B: setX takes a number, not 12px",
                    }));

  // Installed on such a library, the engine says no and logs each fault.
  SymbolFactory::instance().setLibrary(parse(text, "art/bad.sym"));
  logged.clear();
  EXPECT_FALSE(ovrilla::installClipBehaviours());
  ASSERT_EQ(logged.size(), 5u);
  EXPECT_EQ(logged[0], "[art] art/bad.sym:2: A calls unknown step funNobody");
}

TEST_F(Behaviours, RegisteredStepMissingOnTheRootIsLoggedNotFatal) {
  // stepA is registered, but no scene defines it on this root.
  root->gotoAndStop("sceneA");
  auto c = place("Bubble");
  logged.clear();
  c->gotoAndStop(4);
  EXPECT_EQ(root->plainSteps, 2);  // the frame went on after the missing step
  bool found = false;
  for (const auto& l : logged) found |= l.find("[behaviours] test.sym:") == 0 && l.find("no step stepA") != std::string::npos;
  EXPECT_TRUE(found);
}

}  // namespace
