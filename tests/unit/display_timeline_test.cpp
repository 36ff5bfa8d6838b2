/*
 * Builds a small symbol library in memory and checks how clips made from it behave when they are
 * played, jumped and changed by code. The fixture puts the library and a logging action handler
 * into process-wide state, the symbol factory and the static handler of the clips, and takes both
 * out again after each test. Tests then create a "Scene", move it with advance or the goto calls,
 * and compare the logged notes, the current frame and the children on show. The last test needs no
 * library: it places shapes on a stage by hand and checks bounds, overlap and coordinate
 * conversion.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"

namespace {

using namespace rt;

art::Placement place(const std::string& sym, const std::string& name, int depth, int first, int last,
                     std::vector<art::Keyframe> keys = {}) {
  art::Placement p;
  p.symbol = sym;
  p.name = name;
  p.depth = depth;
  p.firstFrame = first;
  p.lastFrame = last;
  // Without keys the placement gets a single default one on its first frame, with no tween, so the
  // child stands still for its whole range.
  p.keys = keys.empty() ? std::vector<art::Keyframe>{art::Keyframe{first, {}, false, art::Ease::Linear}} : keys;
  return p;
}

// The frame doubles as the line number of the made-up source position.
art::FrameAction action(int frame, const std::string& verb, std::vector<std::string> args = {}) {
  return art::FrameAction{frame, verb, std::move(args), {"test.sym", frame}};
}

// A 10-frame clip: "dot" on frames 1-3 and again (a new instance) on 6-8, a
// "mover" tweened from x=0 at frame 1 to x=90 at frame 10, actions that log.
struct Fixture : ::testing::Test {
  std::shared_ptr<art::Library> lib = std::make_shared<art::Library>();
  std::vector<std::string> actions;
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();

  void SetUp() override {
    art::Symbol dot;
    dot.name = "Dot";
    dot.kind = art::SymbolKind::Clip;
    dot.frameCount = 2;
    dot.actions = {action(1, "note", {"dot1"})};
    // Copied from the dot for its kind and frame count. Its actions are emptied so that a "dot1"
    // in the log can come from a dot alone.
    art::Symbol mover = dot;
    mover.name = "Mover";
    mover.actions = {};
    art::Symbol scene;
    scene.name = "Scene";
    scene.frameCount = 10;
    scene.labels = {{"start", 1}, {"middle", 5}, {"end", 10}};
    // The dots are listed before the mover although they lie at a higher depth, so the depth order
    // test cannot pass by list order alone.
    scene.children = {
        place("Dot", "dot", 2, 1, 3),
        place("Dot", "dot", 2, 6, 8),
        place("Mover", "mover", 1, 1, 10,
              {art::Keyframe{1, {0, 0}, true, art::Ease::Linear}, art::Keyframe{10, {90, 0}, false, art::Ease::Linear}}),
    };
    scene.actions = {action(1, "note", {"scene1"}), action(5, "note", {"scene5"}), action(10, "stop")};
    for (auto* s : {&dot, &mover, &scene}) lib->symbols[s->name] = *s;
    SymbolFactory::instance().reset();
    SymbolFactory::instance().setLibrary(lib);
    // The handler captures this fixture, so it has to be cleared before the fixture goes away. It
    // logs "note" and does nothing for "stop", which leaves stopping to the clip itself.
    MovieClip::setActionHandler([this](MovieClip&, const art::FrameAction& a) {
      if (a.verb == "note") actions.push_back(a.args.at(0));
    });
  }
  void TearDown() override {
    MovieClip::setActionHandler({});
    SymbolFactory::instance().reset();
  }
};

TEST_F(Fixture, FrameOneActionsRunOnCreationChildrenFirst) {
  auto clip = SymbolFactory::instance().createClip("Scene");
  ASSERT_TRUE(clip);
  EXPECT_EQ(actions, (std::vector<std::string>{"dot1", "scene1"}));
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_EQ(clip->currentLabel(), "start");
}

TEST_F(Fixture, ActionsRunWhenPlayedIntoAndWhenJumpedTo) {
  auto clip = SymbolFactory::instance().createClip("Scene");
  // Drops what creation logged. The four steps then log "scene5" alone, so the nested dot's own
  // frame 1 action does not run again meanwhile.
  actions.clear();
  for (int i = 0; i < 4; ++i) clip->advance();  // frames 2..5
  EXPECT_EQ(clip->currentFrame(), 5);
  EXPECT_EQ(actions, (std::vector<std::string>{"scene5"}));
  clip->gotoAndStop("middle");  // jumping to the frame we are on runs it again
  clip->gotoAndStop(5);
  EXPECT_EQ(actions, (std::vector<std::string>{"scene5", "scene5", "scene5"}));
  clip->advance();  // stopped: stays
  EXPECT_EQ(clip->currentFrame(), 5);
  clip->gotoAndPlay("end");  // the stop action on frame 10 holds it there
  clip->advance();
  EXPECT_EQ(clip->currentFrame(), 10);
  EXPECT_FALSE(clip->isPlaying());
}

TEST_F(Fixture, ChildComingBackIsANewInstanceWithDefaultState) {
  auto clip = SymbolFactory::instance().createClip("Scene");
  // Holding this pointer keeps the old instance alive after the clip drops it, so a new one cannot
  // get the same address and the inequality below means something.
  auto first = clip->getChildByName("dot");
  ASSERT_TRUE(first);
  first->setVisible(false);
  clip->gotoAndStop(2);
  EXPECT_EQ(clip->getChildByName("dot"), first) << "same range keeps the instance";
  // Frame 4 lies between the two ranges, 1-3 and 6-8, so no dot is on show.
  clip->gotoAndStop(4);
  EXPECT_EQ(clip->getChildByName("dot"), nullptr);
  clip->gotoAndStop(7);
  auto second = clip->getChildByName("dot");
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_TRUE(second->visible());
}

TEST_F(Fixture, TweenedChildFollowsKeysUntilCodeTakesOver) {
  auto clip = SymbolFactory::instance().createClip("Scene");
  auto mover = clip->getChildByName("mover");
  clip->gotoAndStop(4);
  // Three of the nine steps between the keys are done: 90 * (4 - 1) / (10 - 1) = 30.
  EXPECT_DOUBLE_EQ(mover->x(), 30);
  clip->gotoAndStop(10);
  EXPECT_DOUBLE_EQ(mover->x(), 90);
  mover->setX(500);  // scripted from now on
  // The tween would give x = 10 on frame 2; the value set by code has to survive the jump.
  clip->gotoAndStop(2);
  EXPECT_DOUBLE_EQ(mover->x(), 500);

  // Hiding by code sticks while the timeline still moves the child.
  auto other = SymbolFactory::instance().createClip("Scene");
  auto hidden = other->getChildByName("mover");
  hidden->setVisible(false);
  other->gotoAndStop(4);
  EXPECT_FALSE(hidden->visible());
  EXPECT_DOUBLE_EQ(hidden->x(), 30);
}

TEST_F(Fixture, DepthOrderFollowsTheArt) {
  auto clip = SymbolFactory::instance().createClip("Scene");
  ASSERT_EQ(clip->numChildren(), 2);
  EXPECT_EQ(clip->getChildAt(0)->name, "mover");  // depth 1 behind depth 2
  EXPECT_EQ(clip->getChildAt(1)->name, "dot");
  // Added on top at index 2. After the jump the order is mover, new dot, code child, so the
  // returning dot is inserted by depth and not appended.
  auto codeChild = std::make_shared<Container>();
  clip->addChild(codeChild);
  clip->gotoAndStop(7);  // the dot comes back below what code added
  EXPECT_EQ(clip->getChildAt(2), codeChild);
}

TEST_F(Fixture, JumpInsideAnActionWins) {
  // Replaces the fixture's handler with one that jumps from within the action of frame 5, while
  // the outer gotoAndStop(5) is still running.
  MovieClip::setActionHandler([this](MovieClip& mc, const art::FrameAction& a) {
    actions.push_back(a.args.empty() ? a.verb : a.args[0]);
    if (a.args.size() && a.args[0] == "scene5") mc.gotoAndStop(8);
  });
  auto clip = SymbolFactory::instance().createClip("Scene");
  bool scriptRan = false;
  // Frame actions come before the frame's script, so by the time this script would be due the clip
  // has already left for frame 8.
  clip->addFrameScript(5, [&] { scriptRan = true; });
  clip->gotoAndStop(5);
  EXPECT_EQ(clip->currentFrame(), 8);
  EXPECT_FALSE(scriptRan) << "the frame script of a frame left by a jump must not run";
}

TEST_F(Fixture, RegisteredClassMadeForEverySymbolInstance) {
  struct DotBehaviour : MovieClip {};
  // Registered before the scene is created, because the dot is made together with it. The cast
  // below succeeds only if the factory built this class for a child placed by the timeline.
  SymbolFactory::instance().registerClass<DotBehaviour>("Dot");
  auto clip = SymbolFactory::instance().createClip("Scene");
  EXPECT_TRUE(std::dynamic_pointer_cast<DotBehaviour>(clip->getChildByName("dot")));
  EXPECT_EQ(SymbolFactory::instance().create("Nope"), nullptr);
}

TEST(Bounds, RotationAndNestingOverlap) {
  auto stage = std::make_shared<Stage>();
  auto parent = std::make_shared<Container>();
  auto a = std::make_shared<Shape>();
  a->graphics().beginFill(0);
  a->graphics().drawRect(-50, -50, 100, 100);
  parent->addChild(a);
  parent->setPosition(200, 200);
  parent->setScale(0.5);
  stage->addChild(parent);
  // Called without a target, the bounds come out in stage coordinates: the 100 wide square at half
  // scale is 50 wide around 200, so it runs from 175 to 225.
  Rect r = a->getBounds();
  EXPECT_NEAR(r.x, 175, 1e-9);
  EXPECT_NEAR(r.width, 50, 1e-9);
  a->setRotation(45);  // the diagonal grows by sqrt(2)
  r = a->getBounds();
  EXPECT_NEAR(r.width, 50 * std::sqrt(2.0), 1e-6);

  auto b = std::make_shared<Shape>();
  b->graphics().beginFill(0);
  b->graphics().drawRect(0, 0, 10, 10);
  stage->addChild(b);
  struct Case {
    double x, y;
    bool overlaps;
  };
  // Turned, the box of the square runs from about 164.6 to 235.4 on both axes. The 10 wide square
  // at 163 reaches 173 and overlaps it, though it misses the turned square itself, so boxes are
  // compared and not outlines. At 150 it ends at 160, and at 236 it starts just past the right
  // edge.
  for (const Case& c : {Case{200, 200, true}, Case{163, 163, true}, Case{150, 150, false}, Case{236, 195, false}}) {
    b->setPosition(c.x, c.y);
    EXPECT_EQ(a->hitTestObject(*b), c.overlaps) << c.x << "," << c.y;
  }
  // The parent's width takes in its own scale and the rotation of its child.
  EXPECT_NEAR(parent->width(), 50 * std::sqrt(2.0), 1e-6);
  Point g = a->localToGlobal({0, 0});
  EXPECT_NEAR(g.x, 200, 1e-9);
  Point back = a->globalToLocal(g);
  EXPECT_NEAR(back.x, 0, 1e-9);
}

}  // namespace
