// Scenes as units: the registry by label, and a scene set on a host made in
// code: steps run on the root only during their scene's visit, sounds are
// collected, and fields read and write by name with the shown scene first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Loop.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/text/TextField.h"
#include "scenes/Scene.h"

namespace {

using namespace ovrilla;

// The smallest host: a root with three labels and the mechanics on it.
class Host : public SceneHost {
 public:
  Host() {
    clip->addLabel("menupage1", 1);
    clip->addLabel("sceneA", 2);
    clip->addLabel("sceneB", 3);
    stage->addChild(clip);
  }
  rt::MovieClip& root() override { return *clip; }
  SceneMechanics& mechanics() override { return m; }
  SharedState& shared() override { return state; }
  std::string currentLabel() const override { return clip->currentLabel(); }
  void goToLabel(const std::string& label) override { clip->gotoAndStop(label); }
  bool onScene() const override { return m.onScene(); }
  void after(double ms, std::function<void()> step) override { m.after(ms, std::move(step)); }
  void effect(const std::string& name) override { effects.push_back(name); }
  int randomNumber(int min, int max) override { return min; }
  void locText(const std::shared_ptr<rt::TextField>&, const std::string&, int, bool, const std::string&) override {}

  rt::Loop loop{true};
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>();
  std::shared_ptr<rt::MovieClip> clip = std::make_shared<rt::MovieClip>(3);
  SceneMechanics m{*clip};
  SharedState state;
  std::vector<std::string> effects;
};

// A scene with one step, one effect and two fields; `tag` tells the copies apart.
class Probe : public Scene {
 public:
  explicit Probe(int tag) : tag_(tag) {}
  void declare(SceneSetup& s) override {
    s.step("probeStep" + std::to_string(tag_), [this](const rt::Args&) {
      ++runs;
      host().effect("clicksound");
    });
    s.step("laterStep");  // named for the art, not played yet
    s.sound({"probesound" + std::to_string(tag_), "beep"});
    s.field("countR", countR);
    s.field("starthit1", starthit1);
  }
  void enter(SceneEntry& e) override { e.reset = [this] { countR = 10 * tag_; }; }

  int runs = 0;
  int countR = 0;
  bool starthit1 = false;

 private:
  int tag_;
};

SceneRegistry twoScenes() {
  SceneRegistry r;
  r.add("sceneB", [] { return std::make_unique<Probe>(2); });
  r.add("sceneA", [] { return std::make_unique<Probe>(1); });
  return r;
}

TEST(SceneRegistry, KeepsLabelOrderAndRefusesASecondSceneForALabel) {
  SceneRegistry r = twoScenes();
  EXPECT_FALSE(r.add("sceneA", [] { return std::make_unique<Probe>(3); }));
  ASSERT_EQ(r.scenes().size(), 2u);
  EXPECT_EQ(r.scenes()[0].label, "sceneA");
  EXPECT_EQ(r.scenes()[1].label, "sceneB");
  EXPECT_EQ(r.faults(), std::vector<std::string>{"scene sceneA is registered twice"});
  SceneSet set(r);
  EXPECT_EQ(set.find("sceneA")->label(), "sceneA");
  EXPECT_EQ(set.find("page9"), nullptr);
}

// Every scene folder is linked into the game, though nothing names its file.
TEST(SceneRegistry, TheGameHasItsSixScenes) {
  std::vector<std::string> labels;
  for (const auto& s : SceneRegistry::game().scenes()) labels.push_back(s.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"page1", "page2", "page3", "page4", "page5", "page6"}));
  EXPECT_TRUE(SceneRegistry::game().faults().empty());
}

TEST(SceneSet, StepsRunOnTheRootOnlyDuringTheirScenesVisit) {
  Host host;
  SceneRegistry r = twoScenes();
  SceneSet set(r);
  EXPECT_EQ(set.stepNames(), (std::vector<std::string>{"probeStep1", "laterStep", "probeStep2", "laterStep"}));
  EXPECT_EQ(set.sounds().size(), 2u);
  EXPECT_EQ(set.sounds()[1].name, "probesound2");
  set.attach(host);
  auto* a = static_cast<Probe*>(set.find("sceneA"));

  host.clip->gotoAndStop("sceneA");
  EXPECT_TRUE(host.clip->call("probeStep1")) << "the step is on the root";
  EXPECT_EQ(a->runs, 0) << "no visit yet";
  host.m.enter({.label = "sceneA"});
  host.clip->call("probeStep1");
  host.clip->call("probeStep2");  // sceneB's step, during sceneA
  EXPECT_EQ(a->runs, 1);
  EXPECT_EQ(static_cast<Probe*>(set.find("sceneB"))->runs, 0);
  EXPECT_EQ(host.effects, std::vector<std::string>{"clicksound"});
  EXPECT_FALSE(host.clip->hasMethod("laterStep"));
}

TEST(SceneSet, FieldsReadAndWriteWithTheShownSceneFirst) {
  Host host;
  SceneRegistry r = twoScenes();
  SceneSet set(r);
  set.attach(host);
  auto* a = static_cast<Probe*>(set.find("sceneA"));
  auto* b = static_cast<Probe*>(set.find("sceneB"));
  a->countR = 1;
  b->countR = 2;
  EXPECT_EQ(set.field("sceneB", "countR")->toInt(), 2);
  EXPECT_EQ(set.field("sceneA", "countR")->toInt(), 1);
  EXPECT_EQ(set.field("menupage1", "countR")->toInt(), 1) << "elsewhere: the first scene that has it";
  EXPECT_FALSE(set.field("sceneA", "nothing"));

  EXPECT_TRUE(set.setField("sceneB", "countR", rt::Value(7)));
  EXPECT_TRUE(set.setField("sceneB", "starthit1", rt::Value(true)));
  EXPECT_EQ(b->countR, 7);
  EXPECT_TRUE(b->starthit1);
  EXPECT_EQ(a->countR, 1);
  EXPECT_FALSE(a->starthit1);
  EXPECT_FALSE(set.setField("sceneB", "nothing", rt::Value(1)));

  // The entry the scene fills in is the mechanics' own.
  SceneEntry e;
  e.label = "sceneB";
  b->enter(e);
  host.clip->gotoAndStop("sceneB");
  host.m.enter(e);
  EXPECT_EQ(b->countR, 20);
}

}  // namespace
