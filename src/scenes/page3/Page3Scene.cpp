/*
 * Runs one of two halves, chosen on entry from a shared flag: the first prepares the ground and
 * puts up the tent, the second dresses the girl piece by piece. Steps follow each other by timers,
 * but several wait for a clip that calls the next step by name from its last frame. A press picks
 * up a tool, taps an animation forward or starts a stroke; the release reads the cursor frame to
 * find what is carried and where it may go. In the second half the girl's bubble frame decides
 * which piece is accepted, and the piece just put on decides the next request.
 */
#include "scenes/page3/Page3Scene.h"

#include <array>

#include "runtime/display/Mouse.h"
#include "scenes/mechanics/SceneTransitions.h"

namespace ovrilla {
namespace {

constexpr const char* kHints = "arrMc2";
constexpr const char* kKidBubble = "modelR.drMc1";
constexpr const char* kDadBubble = "dadModel.drMc2";
constexpr const char* kGirlBubble = "ModelMc2.drMc2";
// The frame of this clip follows the ground work: 1 before the saw, 2 while the saw is carried, 3
// and 4 for the two sticks, 5 for the sheet and 6 for the pegs.
constexpr const char* kWork = "Muu1.mjj";
constexpr const char* kPanel = "panMc1";
constexpr const char* kProgress = "loadMc";
constexpr double kProgressShownY = 89;
constexpr double kProgressWaitY = -500;

// Cursor frames of the first half.
constexpr int kRakeFrame = 23, kSawFrame = 24, kPegsFrame = 25, kMalletFrame = 26, kPumpFrame = 27,
              kLampFrame = 28;
// Outfit piece n is carried on frame n + 28.
constexpr int kFirstPieceFrame = 29, kPieces = 7;
// The count is tied to the four holes listed twice in release() and to the clips wood1 to wood4,
// so it cannot be changed alone.
constexpr int kPegs = 4;

// The numbers do not follow the order of use: rake 4, saw 3, pegs 6, mallet 7, pump 1, lamp 5. A
// tool shows frame 2 at rest, 1 while carried and 3 when done with; the pegs and the mallet go
// straight to 3 when taken.
std::string tool(int k) { return std::string(kPanel) + ".obj" + std::to_string(k); }
// Pieces count their frames differently from the tools: 1 at rest, 2 while carried, 3 when put on.
// press() relies on frame 1 meaning that the piece can be taken.
std::string piece(int n) { return std::string(kPanel) + ".AA" + std::to_string(n); }
// In the calls below the frame is one more than the hotspot: hint(4, 3) shows frame 4 and offers
// hitBc3.
Hint hint(int frame, int hotspot) { return {kHints, frame, "hitBc" + std::to_string(hotspot)}; }
std::string hotspotPath(int n) { return std::string(kHints) + ".hitBc" + std::to_string(n); }

// What each outfit piece is: the bubble frame that asks for it, where it
// goes, what shows on the girl while it is carried and at what opacity.
struct Piece {
  int bubble;
  const char* target;
  // An empty string stands for no clip, and the loops over this pair skip it.
  std::array<const char*, 2> preview;
  double previewAlpha;
};
// Row n - 1 belongs to piece n, which is AAn in the panel. The rows are not in the order of the
// requests: the fourth row is asked for with bubble 18, the sixth with 15.
const std::array<Piece, kPieces> kOutfit = {{
    {12, "ModelMc2.ModelS.jacket", {"ModelMc2.ModelS.jacket", ""}, 0.7},
    {13, "ModelMc2.hit1", {"ModelMc2.ModelS.capMc1", "ModelMc2.ModelS.capMc2"}, 0.5},
    {14, "ModelMc2.hit2", {"ModelMc2.ModelS.gloves1", "ModelMc2.ModelS.gloves2"}, 0.5},
    {18, "ModelMc2.hit3", {"ModelMc2.needleMc", ""}, 0.5},
    {16, "ModelMc2.worm", {"ModelMc2.worm", ""}, 0.5},
    {15, "ModelMc2.bucket", {"ModelMc2.bucket", ""}, 0.5},
    {17, "arrMc2.hitBc11", {"", ""}, 0},
}};
// The bag item's hint frame: the way to the satchel.
constexpr int kSatchelHintFrame = 12;

}  // namespace

void Page3Scene::declare(SceneSetup& setup) {
  // Apart from funS33, which a timer also starts, these steps are reached only by name from the
  // clips. A name that no longer matches would leave the chain standing at the animation before
  // it.
  setup.step("funS5", [this](const rt::Args&) { funS5(); });
  setup.step("funS7", [this](const rt::Args&) { funS7(); });
  setup.step("funS11", [this](const rt::Args&) { funS11(); });
  setup.step("funS12", [this](const rt::Args&) { funS12(); });
  setup.step("funS14", [this](const rt::Args&) { funS14(); });
  setup.step("funS19", [this](const rt::Args&) { funS19(); });
  setup.step("funS33", [this](const rt::Args&) { funS33(); });
  setup.field("starthit3", starthit3_);
  setup.field("drawing3", drawing3_);
  setup.field("countH", countH_);
}

void Page3Scene::enter(SceneEntry& e) {
  // Read once and captured by value, so that the wipe, the reset and the opening agree on the
  // half. The next button at the end of the first half passes this flag as 1.
  const bool secondHalf = host().shared().checkNum1 == 1;
  e.wipeFrame = secondHalf ? 10 : 7;
  e.openingDelayMs = 700;
  e.reset = [this, secondHalf] { reset(secondHalf); };
  e.opening = [this, secondHalf] { secondHalf ? funSA1() : funS1(); };
  e.listeners = {.press = [this](rt::MouseEvent& ev) { press(ev); },
                 .release = [this](rt::MouseEvent& ev) { release(ev); },
                 .move = [this](rt::MouseEvent& ev) { move(ev); }};
  e.pointerButtons = {"loadMc.hintMc"};
}

void Page3Scene::reset(bool secondHalf) {
  auto& m = mechanics();
  if (auto kid = m.find("modelR")) kid->setX(-1000);
  m.hideBubble(kKidBubble);
  if (auto p = m.find(kProgress)) p->setY(kProgressWaitY);
  if (auto girl = m.find("ModelMc2")) girl->setX(1500);
  m.hideBubble(kGirlBubble);
  if (auto dad = m.find("dadModel")) dad->setX(1500);
  m.hideBubble(kDadBubble);
  stroke_.reset();
  syncStroke();
  countH_ = 0;
  // The first half hides the panel until funS1 fades it in. The second half sets up the state the
  // first would have left, with the ground gone and the tent standing, so it does not depend on
  // clips still being as they were.
  if (!secondHalf) {
    show(kPanel, false);
    return;
  }
  show(kPanel, true);
  if (auto p = m.find(kPanel)) p->setY(ITEM_PANEL_WAIT_Y);
  show("Muu1", false);
  toFrame("tentMc", 5);
}

// ---- the stage listeners

void Page3Scene::press(rt::MouseEvent& e) {
  auto& m = mechanics();
  // Comes first and returns, so a press on the next button is not also taken as a stroke or a
  // hotspot.
  if (m.pressNext({.button = "ModelMc2.drMc2.nextBtn03",
                   .label = "empty",
                   .fields = {{"checkNum1", 1}, {"levelNum", 1}},
                   .disarm = true},
                  e))
    return;
  m.strokePress(stroke_, guide());
  syncStroke();
  for (int n = 1; n <= 9; ++n) {
    if (!m.pressedArmed(e, hotspotPath(n))) continue;
    switch (n) {
      case 1: return pickRake();
      case 2: return pickSaw();
      // Hotspots 3, 4 and 8 are worked by tapping, with nothing to carry. The chain goes on when
      // the tapped animation reaches its last frame and calls funS5, funS7 or funS19.
      case 3:
        toFrame(kWork, 3);
        m.tap({.target = hotspotPath(3), .bar = "loadMc.loaderMc", .animation = "Muu1.mjj.a1"}, e);
        return;
      case 4:
        toFrame(kWork, 4);
        m.tap({.target = hotspotPath(4), .bar = "loadMc.loaderMc", .animation = "Muu1.mjj.a2"}, e);
        return;
      case 5: return pickPegs();
      case 6: return pickMallet();
      case 7: return pickPump();
      // The pump fills a bar of its own, loaderMc1, and funS18 puts loadMc on frame 4 before
      // offering this hotspot; the sticks use loaderMc with frame 2.
      case 8:
        toFrame("tentMc", 2);
        m.tap({.target = hotspotPath(8),
               .bar = "loadMc.loaderMc1",
               .animation = "tentMc.tent1",
               .sound = "pumpsound"},
              e);
        return;
      case 9: return pickLamp();
    }
  }
  // Pieces have no armed hotspot. One on frame 1 can be taken whether or not it is the one asked
  // for, and dropPiece sorts that out later. Frames 2 and 3 are refused, and so is a missing clip,
  // for which frameOf gives 0.
  for (int n = 1; n <= kPieces; ++n)
    if (frameOf(piece(n)) == 1 && m.pressedOn(e, piece(n))) return pickPiece(n);
}

void Page3Scene::release(rt::MouseEvent&) {
  auto& m = mechanics();
  const int f = m.cursorFrame();
  // Target indices start at 0 and clip names at 1, so index 2 looks at the circle ending in 3. A
  // hole is free while its circle is visible; pegSet and pegDriven hide it, which keeps a hole
  // from being used twice. The prefix is captured by value because the returned test outlives the
  // call that made it.
  auto freeHole = [&m](const std::string& circle) {
    return [&m, circle](size_t i) {
      auto h = m.find(circle + std::to_string(i + 1));
      return h && h->visible();
    };
  };
  if (f >= kFirstPieceFrame && f < kFirstPieceFrame + kPieces) {
    // Frame 31 gives 31 - 29 + 1 = 3, the gloves; the range runs from 29 to 35.
    dropPiece(f - kFirstPieceFrame + 1);
  } else if (f == STROKE_CURSOR_FRAME) {
    m.strokeRelease(stroke_, guide());
    syncStroke();
  } else if (f == kLampFrame) {
    m.drop({.targets = {"arrMc2.hitBc10"}, .placed = [this](size_t) { lampHung(); }});
  } else if (f == kPumpFrame) {
    // The meter accepts the pump only on frame 2, which pickPump sets when the pump is taken.
    m.drop({.targets = {"tentMc.meter"},
            .free = [this](size_t) { return frameOf("tentMc.meter") == 2; },
            .placed = [this](size_t) { pumpOn(); }});
  } else if (f == kMalletFrame) {
    // A miss leaves the mallet in the hand. A hit does not keep the load, so funS14 has to give
    // the mallet back for the next peg.
    m.drop({.targets = {"circleMc.hole1", "circleMc.hole2", "circleMc.hole3", "circleMc.hole4"},
            .free = freeHole("circleMc.hole"),
            .placed = [this](size_t i) { pegDriven(i); },
            .snapBackOnMiss = false});
  } else if (f == kPegsFrame) {
    // The load is kept after each hit, so the player can set four pegs from one pick-up. funS13
    // empties the cursor after the last.
    m.drop({.targets = {"circleMc.hole01", "circleMc.hole02", "circleMc.hole03", "circleMc.hole04"},
            .free = freeHole("circleMc.hole0"),
            .placed = [this](size_t i) { pegSet(i); },
            .keepLoad = true,
            .snapBackOnMiss = false});
  } else if (f == kSawFrame) {
    m.drop({.targets = {"Muu1.mjj.a1"}, .placed = [this](size_t) { sawDone(); }});
  } else if (f == kRakeFrame) {
    m.drop({.targets = {"Muu1.Mdd"}, .placed = [this](size_t) { rakeDone(); }});
  }
}

void Page3Scene::move(rt::MouseEvent&) {
  mechanics().applyCursorRule();
  mechanics().strokeMove(stroke_, guide());
  syncStroke();
}

void Page3Scene::syncStroke() {
  starthit3_ = stroke_.state();
  drawing3_ = stroke_.pressed();
}

StrokeGuide Page3Scene::guide() {
  // Each half of the sheet unrolls after its stroke; its last frame calls
  // the scene on (funS11, funS12).
  auto unroll = [this](const char* half) {
    if (auto c = mechanics().clip(std::string(kWork) + "." + half)) c->gotoAndPlay(2);
  };
  // Both callbacks take a copy of unroll, since they are used after this function has returned and
  // its local is gone.
  return {.guide = "dragarr3", .first = [unroll] { unroll("sm1"); }, .second = [unroll] { unroll("sm2"); }};
}

// ---- first half: the ground

void Page3Scene::funS1() {
  auto& m = mechanics();
  host().effect("dreeupsound");
  fadeIn(m.find(kPanel), 1000);
  slideIn(m.find("modelR"), Axis::X, 134, 1200);
  host().after(700, [this] { funS2(); });
}

void Page3Scene::funS2() {
  mechanics().ask(kKidBubble, "4");
  mechanics().offer(hint(2, 1));
}

void Page3Scene::pickRake() {
  mechanics().pickUp({.frame = kRakeFrame,
                      .step = hint(2, 1),
                      .take =
                          [this] {
                            toFrame("Muu1", 2);
                            toFrame(tool(4), 1);
                          },
                      .restore =
                          [this] {
                            toFrame("Muu1", 1);
                            toFrame(tool(4), 2);
                          }});
}

void Page3Scene::rakeDone() {
  toFrame(tool(4), 3);
  toFrame("Muu1", 3);
  host().effect("bubblesound");
  mechanics().satisfied(kKidBubble);
  host().after(600, [this] { funS3(); });
}

void Page3Scene::funS3() {
  mechanics().ask(kKidBubble, "3");
  mechanics().offer(hint(3, 2));
}

void Page3Scene::pickSaw() {
  mechanics().pickUp({.frame = kSawFrame,
                      .step = hint(3, 2),
                      .take =
                          [this] {
                            toFrame(kWork, 2);
                            toFrame(tool(3), 1);
                          },
                      .restore =
                          [this] {
                            toFrame(kWork, 1);
                            toFrame(tool(3), 2);
                          }});
}

void Page3Scene::sawDone() {
  toFrame(tool(3), 3);
  toFrame(kWork, 3);
  host().effect("bubblesound");
  mechanics().satisfied(kKidBubble);
  host().after(600, [this] { funS4(); });
}

void Page3Scene::funS4() {
  auto& m = mechanics();
  host().effect("dreeupsound");
  toFrame(kProgress, 2);
  slide(m.find(kProgress), Axis::Y, kProgressShownY, 1200, 200);
  m.offer(hint(4, 3));
}

// Stick 1 is through (its last frame calls this).
void Page3Scene::funS5() {
  host().effect("dreeupsound");
  toFrame(kHints, 1);
  slide(mechanics().find("Muu1.mjj.a1"), Axis::X, 1500, 1200, 400);
  host().after(700, [this] { funS6(); });
}

void Page3Scene::funS6() {
  auto& m = mechanics();
  host().effect("dreeupsound");
  // The frame is changed before a2 is looked up, so that the slide acts on the clip as it stands
  // on the new frame.
  toFrame(kWork, 4);
  slide(m.find("Muu1.mjj.a2"), Axis::X, 10, 1200, 400);
  m.offer(hint(5, 4));
}

// Stick 2 is through.
void Page3Scene::funS7() {
  auto& m = mechanics();
  host().effect("dreeupsound");
  slide(m.find(kProgress), Axis::Y, kProgressWaitY, 1200, 200);
  toFrame(kHints, 1);
  slide(m.find("Muu1.mjj.a2"), Axis::X, 1500, 1200, 400);
  host().after(600, [this] { funS8(); });
}

void Page3Scene::funS8() {
  host().effect("dreeupsound");
  toFrame(kWork, 5);
  slide(mechanics().find("Muu1.mjj.sm1"), Axis::Y, 6, 1200, 400);
  host().after(800, [this] { funS9(); });
}

void Page3Scene::funS9() {
  host().effect("dreeupsound");
  toFrame(kWork, 5);
  slide(mechanics().find("Muu1.mjj.sm2"), Axis::Y, 6, 1200, 400);
  host().after(400, [this] { funS10(); });
}

// The first stroke plays sm1 through guide(), and the end of sm1 calls funS11, which offers the
// second stroke. That one plays sm2, whose end calls funS12.
void Page3Scene::funS10() { mechanics().offerStroke(stroke_, guide(), 2); }

// The first half of the sheet is down.
void Page3Scene::funS11() { mechanics().offerStroke(stroke_, guide(), 3); }

// The second half is down.
void Page3Scene::funS12() {
  mechanics().ask(kKidBubble, "6");
  mechanics().offer(hint(6, 5));
}

// ---- first half: the pegs

void Page3Scene::pickPegs() {
  auto& m = mechanics();
  // The pegs go in one by one and never snap back: nothing to put back.
  m.pickUp({.frame = kPegsFrame, .take = [this, &m] {
              // The request counts as met when the pegs are taken, not when they land, because
              // four separate drops follow. The hint, the slot and the bubble are therefore all
              // settled here.
              host().effect("dreeupsound");
              toFrame(kHints, 1);
              toFrame(tool(6), 3);
              toFrame("circleMc", 2);
              m.satisfied(kKidBubble);
              toFrame(kProgress, 3);
              slide(m.find(kProgress), Axis::Y, kProgressShownY, 1200, 200);
            }});
}

void Page3Scene::pegSet(size_t hole) {
  const std::string n = std::to_string(hole + 1);
  // Hiding the circle marks the hole as taken for the test in release(). Index 0 stands for hole01
  // and wood1.
  show("circleMc.hole0" + n, false);
  toFrame(kWork, 6);
  show(std::string(kWork) + ".wood" + n, true);
  funS13();
}

void Page3Scene::funS13() {
  auto& m = mechanics();
  // The first three pegs only raise the count; the fourth makes it 4 and goes on to the mallet.
  if (++countH_ != kPegs) return;
  host().effect("dreeupsound");
  slide(m.find(kProgress), Axis::Y, kProgressWaitY, 1200, 200);
  // The drop kept its load, so the cursor still carries pegs. It is set to idle and the pointer
  // shown by hand, or the player would go on holding pegs with no hole left.
  m.setCursorFrame(IDLE_CURSOR_FRAME);
  rt::Mouse::show();
  m.ask(kKidBubble, "10");
  m.offer(hint(7, 6));
}

void Page3Scene::pickMallet() {
  auto& m = mechanics();
  m.pickUp({.frame = kMalletFrame, .take = [this, &m] {
              host().effect("dreeupsound");
              toFrame(kHints, 1);
              toFrame(tool(7), 3);
              // Frame 3 goes with the circles hole1 to hole4 for the blows, frame 2 with hole01 to
              // hole04 for setting the pegs.
              toFrame("circleMc", 3);
              m.satisfied(kKidBubble);
              toFrame(kProgress, 3);
              slide(m.find(kProgress), Axis::Y, kProgressShownY, 1200, 200);
            }});
}

void Page3Scene::pegDriven(size_t hole) {
  const std::string n = std::to_string(hole + 1);
  show("circleMc.hole" + n, false);
  toFrame(kWork, 6);
  // The clip itself calls funS14 when the peg is in, and the chain waits for that.
  if (auto peg = mechanics().clip(std::string(kWork) + ".wood" + n)) peg->gotoAndPlay(2);
}

// A peg is in (each one calls this at its last frame).
void Page3Scene::funS14() {
  auto& m = mechanics();
  bool allIn = true;
  // The pegs are asked for their end label instead of being counted, so the order of the blows
  // does not matter. A peg that cannot be found counts as not in, and the scene then does not go
  // on.
  for (int i = 1; i <= kPegs; ++i) {
    auto peg = m.clip(std::string(kWork) + ".wood" + std::to_string(i));
    allIn = allIn && peg && peg->currentFrameLabel() == "end";
  }
  if (!allIn) {
    // The mallet back in the hand for the next peg.
    rt::Mouse::hide();
    // Without this the hand would stay empty with holes still open, since nothing offers the
    // mallet's hotspot again.
    m.setCursorFrame(kMalletFrame);
    return;
  }
  host().effect("dreeupsound");
  slide(m.find(kProgress), Axis::Y, kProgressWaitY, 1200, 200);
  // The ground is ready: the child cheers and runs off.
  if (auto kid = m.clip("modelR.kid")) kid->gotoAndPlay("hop");
  slide(m.find("modelR"), Axis::X, -1000, 1500, 500);
  host().after(800, [this] { funS15(); });
}

void Page3Scene::funS15() {
  fadeOut(mechanics().find("Muu1"), 1500);
  host().after(800, [this] { funS16(); });
}

// ---- first half: the tent

void Page3Scene::funS16() {
  host().effect("dreeupsound");
  slideIn(mechanics().find("ModelMc2"), Axis::X, 1107, 1200);
  host().after(800, [this] { funS166(); });
}

void Page3Scene::funS166() {
  host().effect("dreeupsound");
  slideIn(mechanics().find("dadModel"), Axis::X, 1186, 1200);
  host().after(800, [this] { funS17(); });
}

void Page3Scene::funS17() {
  mechanics().ask(kDadBubble, "1");
  mechanics().offer(hint(8, 7));
}

void Page3Scene::pickPump() {
  mechanics().pickUp({.frame = kPumpFrame,
                      .step = hint(8, 7),
                      .take =
                          [this] {
                            toFrame(tool(1), 1);
                            toFrame("tentMc", 2);
                            // Frame 2 is what opens the meter for the drop in release(); putting
                            // the pump back closes it again with frame 1.
                            toFrame("tentMc.meter", 2);
                          },
                      .restore =
                          [this] {
                            toFrame("tentMc", 2);
                            toFrame("tentMc.meter", 1);
                            toFrame(tool(1), 2);
                          }});
}

void Page3Scene::pumpOn() {
  toFrame("tentMc", 2);
  toFrame("tentMc.meter", 3);
  toFrame(tool(1), 3);
  host().effect("bubblesound");
  mechanics().satisfied(kDadBubble);
  host().after(800, [this] { funS18(); });
}

void Page3Scene::funS18() {
  auto& m = mechanics();
  host().effect("dreeupsound");
  toFrame(kProgress, 4);
  slide(m.find(kProgress), Axis::Y, kProgressShownY, 1200, 200);
  m.offer(hint(9, 8));
}

// The tent is up (its last frame calls this).
void Page3Scene::funS19() {
  host().effect("dreeupsound");
  slide(mechanics().find(kProgress), Axis::Y, kProgressWaitY, 1200, 200);
  toFrame(kHints, 1);
  toFrame("tentMc.meter", 1);
  host().after(500, [this] { funS20(); });
}

void Page3Scene::funS20() {
  mechanics().ask(kGirlBubble, "5");
  mechanics().offer(hint(10, 9));
}

// The drop target hitBc10 lies inside the hint clip itself, and that clip stands on frame 11 while
// the lamp is carried, so the frame and the target belong together.
void Page3Scene::pickLamp() {
  mechanics().pickUp({.frame = kLampFrame,
                      .step = hint(10, 9),
                      .pointFrame = 11,
                      .take =
                          [this] {
                            toFrame(tool(5), 1);
                            toFrame("tentMc", 3);
                            toFrame("tentMc.light", 2);
                          },
                      .restore =
                          [this] {
                            toFrame(tool(5), 2);
                            toFrame("tentMc.light", 1);
                          }});
}

void Page3Scene::lampHung() {
  toFrame("tentMc", 3);
  toFrame("tentMc.light", 3);
  toFrame(tool(5), 3);
  host().effect("bubblesound");
  mechanics().satisfied(kGirlBubble);
  host().after(700, [this] { funS21(); });
}

void Page3Scene::funS21() {
  host().effect("dreeupsound");
  slide(mechanics().find(kPanel), Axis::Y, ITEM_PANEL_WAIT_Y, 1200, 200);
  toFrame("ModelMc2", 2);
  host().after(400, [this] { funS23(); });
}

// The first half ends here without a timer. What follows is the press on nextBtn03 in the girl's
// bubble, which press() tests before all else.
void Page3Scene::funS23() {
  auto& m = mechanics();
  m.celebrate();
  m.ask(kGirlBubble, "11");
  if (auto girl = m.clip("ModelMc2.girl")) girl->gotoAndPlay("hop");
  if (auto dad = m.clip("dadModel.dad")) dad->gotoAndPlay("wave");
}

// ---- second half: dressing for fishing

void Page3Scene::funSA1() {
  host().effect("dreeupsound");
  // The same frame that funS21 leaves the girl on, set again so that this half can start without
  // the first having been played.
  toFrame("ModelMc2", 2);
  slideIn(mechanics().find("ModelMc2"), Axis::X, 1107, 1200);
  host().after(800, [this] { funSA2(); });
}

void Page3Scene::funSA2() {
  host().effect("dreeupsound");
  slideIn(mechanics().find("dadModel"), Axis::X, 1186, 1200);
  host().after(800, [this] { funS25(); });
}

void Page3Scene::funS25() {
  // The panel changes frame while it is still at its waiting height, before it slides in with the
  // outfit.
  toFrame(kPanel, 2);
  slide(mechanics().find(kPanel), Axis::Y, ITEM_PANEL_SHOWN_Y, 1200, 200);
  host().after(800, [this] { funS22(); });
}

void Page3Scene::funS22() {
  host().effect("bubblesound");
  popIn(mechanics().find("ModelMc2.bagMc"));
  host().after(400, [this] { funS26(); });
}

void Page3Scene::funS26() { mechanics().ask(kGirlBubble, "12"); }

void Page3Scene::pickPiece(int n) {
  const Piece& p = kOutfit[n - 1];
  const bool bagItem = n == kPieces;
  // Shows the piece on the girl at the given opacity: the jacket at 0.7 while carried, the others
  // that have a preview at 0.5. Going back sets it to 0 and leaves the clip visible. The row is
  // copied into the callbacks, which run later.
  auto preview = [this, p](double alpha) {
    for (const char* path : p.preview) {
      if (!*path) continue;
      show(path, true);
      setAlpha(path, alpha);
    }
  };
  // Piece 7 is carried on frame 29 + 7 - 1 = 35. It alone has a hint to show the way, as its
  // target is a spot in the hint clip; the other pieces pass an empty step.
  mechanics().pickUp({.frame = kFirstPieceFrame + n - 1,
                      .step = bagItem ? Hint{kHints, 1, ""} : Hint{},
                      .pointFrame = bagItem ? kSatchelHintFrame : 1,
                      .take =
                          [this, n, preview, p] {
                            toFrame(piece(n), 2);
                            preview(p.previewAlpha);
                          },
                      .restore =
                          [this, n, preview] {
                            preview(0);
                            toFrame(piece(n), 1);
                          }});
}

void Page3Scene::dropPiece(int n) {
  auto& m = mechanics();
  const Piece& p = kOutfit[n - 1];
  // Taken before the drop, because a successful one runs pieceOn, which settles the bubble. If the
  // bubble cannot be found its frame reads as 0, which fits no piece, so nothing is accepted.
  const bool asked = frameOf(kGirlBubble) == p.bubble;
  const bool overGirl = m.hotSpotOver("ModelMc2.ModelS");
  const int placed = m.drop({.targets = {p.target},
                             .free = [asked](size_t) { return asked; },
                             .placed = [this, n](size_t) { pieceOn(n); },
                             .snapBackOnMiss = false});
  if (placed >= 0) return;
  // The automatic return is switched off above, so the piece is sent back here. The bucket let go
  // over the girl while bubble 12 is showing goes back and wrongMc plays; the jacket let go away
  // from its target goes back without it.
  m.snapBack();
  // Another piece is wanted: the girl shakes her head at this one.
  if (!asked && overGirl)
    if (auto no = m.clip("wrongMc")) no->gotoAndPlay(2);
}

void Page3Scene::pieceOn(int n) {
  auto& m = mechanics();
  const Piece& p = kOutfit[n - 1];
  // The clips that served as the faint preview become the worn piece at full opacity. The bag item
  // has none, so this loop does nothing for it.
  for (const char* path : p.preview) {
    if (!*path) continue;
    show(path, true);
    setAlpha(path, 1);
  }
  if (n == kPieces) {
    toFrame(kHints, 1);
    if (auto item = m.clip("ModelMc2.bagMc.thingM")) item->gotoAndPlay(2);
  }
  host().effect("bubblesound");
  m.satisfied(kGirlBubble);
  toFrame(piece(n), 3);
  if (auto yes = m.clip("CorrectMc")) yes->gotoAndPlay(2);
  // The next request; after the bag item the scene closes (funS33, called
  // a second time by the item's own animation).
  static constexpr std::array<int, kPieces - 1> kNext = {13, 14, 15, 16, 17, 18};
  // The table is indexed by the piece just put on, not by the bubble frame. From 12 on, the
  // requests run 13, 14, 15, 18, 16, 17, which are pieces 1, 2, 3, 6, 4, 5 and 7 in turn. Each
  // entry leads to a piece not yet asked for, so a changed one could skip a piece or ask for it
  // twice.
  if (n == kPieces) host().after(700, [this] { funS33(); });
  else host().after(700, [this, n] { ask(kNext[n - 1]); });
}

void Page3Scene::ask(int bubbleFrame) { mechanics().ask(kGirlBubble, std::to_string(bubbleFrame)); }

void Page3Scene::funS33() {
  auto& m = mechanics();
  host().effect("dreeupsound");
  toFrame("ModelMc2.bagMc", 2);
  slide(m.find(kPanel), Axis::Y, ITEM_PANEL_WAIT_Y, 1200, 200);
  host().after(800, [this] { funS34(); });
}

void Page3Scene::funS34() {
  auto& m = mechanics();
  host().effect("dreeupsound");
  slide(m.find("dadModel"), Axis::X, 1600, 600, 200);
  slide(m.find("ModelMc2"), Axis::X, 1600, 1200, 200);
  // Off to the lake; the dad walks (the girl keeps still, or what she wears
  // would leave her hands).
  if (auto dad = m.clip("dadModel.dad")) dad->gotoAndPlay("walk");
  // Input ends while the figures are still leaving, so nothing can be picked up in the time before
  // funS35 changes the scene.
  m.removeListeners();
  host().after(700, [this] { funS35(); });
}

void Page3Scene::funS35() { mechanics().leaveTo("page4", 0); }

// ---- helpers

void Page3Scene::show(const std::string& path, bool visible) {
  if (auto o = mechanics().find(path)) o->setVisible(visible);
}

void Page3Scene::toFrame(const std::string& path, int frame) {
  if (auto c = mechanics().clip(path)) c->gotoAndStop(frame);
}

void Page3Scene::setAlpha(const std::string& path, double alpha) {
  if (auto o = mechanics().find(path)) o->setAlpha(alpha);
}

int Page3Scene::frameOf(const std::string& path) const {
  auto c = mechanics().clip(path);
  // A missing clip reads as frame 0, which matches none of the frames compared here, so it counts
  // neither as free nor as wanted.
  return c ? c->currentFrame() : 0;
}

OVRILLA_REGISTER_SCENE(Page3Scene);

}  // namespace ovrilla
