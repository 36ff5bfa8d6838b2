// The playground's first scene, as a unit of its own.
#include "../Playground.h"

namespace playground {

// The first scene: every mechanic in one chain.
class PickScene : public Scene {
 public:
  static constexpr const char* kLabel = kPlay1;

  // Publishes the names that clips reach from outside: the pump calls tapDone when the ball is
  // full, and PlayRoot::getProperty looks up the fields of the current scene. strokeState is
  // worked out anew at each read.
  void declare(SceneSetup& s) override {
    s.step("tapDone", [this](const rt::Args&) { tapDone(); });
    s.field("pegsPlaced", pegs_);
    s.property("strokeState", [this] { return rt::Value(stroke_.state()); });
  }

  // Only fills in the entry; none of these callbacks runs here. PlayRoot hands the entry to the
  // mechanics right afterwards.
  void enter(SceneEntry& e) override {
    e.wipeFrame = 7;
    e.openingDelayMs = 700;
    e.reset = [this] { reset(); };
    e.opening = [this] { opening(); };
    e.listeners = {.press = [this](rt::MouseEvent& e) { press(e); },
                   .release = [this](rt::MouseEvent& e) { release(e); },
                   .move = [this](rt::MouseEvent& e) { move(e); }};
    e.pointerButtons = {"loadMc.hintMc"};
  }

 private:
  // Cursor frames double as the record of what is being carried: press picks one, and release
  // switches on it.
  static constexpr int kAppleFrame = 2, kPegFrame = 3;
  static constexpr const char* kBubble = "girlMc.drMc";

  // Puts the panels at their waiting places: loadMc comes in from -300 to 89 in tapStep, and
  // wellPan from 1700 to 640 in closing.
  void reset() {
    pegs_ = 0;
    carriedItem_.clear();
    stroke_.reset();
    m().hideBubble(kBubble);
    if (auto p = m().find("panMc")) p->setY(ITEM_PANEL_WAIT_Y);
    if (auto p = m().find("loadMc")) p->setY(-300);
    if (auto p = m().find("wellPan")) p->setX(1700);
  }

  void opening() {
    m().sound("dreeupsound");
    m().ask(kBubble, "apple");
    m().after(1000, [this] { m().offer(appleHint()); });
  }

  // Shared by opening and the apple's pick-up, so both name the same arrow frame and hit area;
  // press tests that area as "arrMc.hitP1".
  static Hint appleHint() { return {"arrMc", 2, "hitP1"}; }

  // ---- the stage listeners
  void press(rt::MouseEvent& e) {
    // The tests run in the order of the chain, and a press that one of them takes goes no further.
    // What is left reaches both the stroke and the next button.
    if (m().pressedArmed(e, "arrMc.hitP1")) {
      m().pickUp({.frame = kAppleFrame,
                 .step = appleHint(),
                 .pointFrame = 3,
                 .take = [this] { setVisible("appleMc", false); },
                 .restore = [this] { setVisible("appleMc", true); }});
      return;
    }
    for (const char* item : {"panMc.item1", "panMc.item2"}) {
      auto c = m().clip(item);
      // A peg can be taken only after the apple is in the basket and while its panel item still
      // shows frame 1.
      if (pegsWanted_ && c && c->currentFrame() == 1 && m().pressedOn(e, item)) {
        carriedItem_ = item;
        m().pickUp({.frame = kPegFrame,
                   .step = {"arrMc", 1, ""},
                   .take = [c] { c->gotoAndStop("used"); },
                   .restore = [c] { c->gotoAndStop("ready"); }});
        return;
      }
    }
    if (m().tap({.target = "arrMc.tapHit", .bar = "loadMc.barMc", .animation = "pumpMc", .sound = "pumpsound"}, e))
      return;
    m().strokePress(stroke_, guide());
    m().pressNext({.button = "wellPan.nextBtn01", .label = kPlay2, .fields = {{"levelNum", 1}}, .disarm = true}, e);
  }

  void release(rt::MouseEvent&) {
    switch (m().cursorFrame()) {
      case kAppleFrame:
        // The basket accepts the apple only while the bubble is asking for it.
        m().drop({.targets = {"arrMc.hitT1"},
                 .free = [this](size_t) { return m().bubbleShows(kBubble, "apple"); },
                 .placed = [this](size_t) { applePlaced(); }});
        return;
      case kPegFrame:
        // The position in targets is the index passed on: 0 means hole1 and 1 means hole2, in
        // holeFree and pegPlaced alike. Keep the three in step.
        m().drop({.targets = {"holesMc.hole1", "holesMc.hole2"},
                 .free = [this](size_t i) { return holeFree(i); },
                 .placed = [this](size_t i) { pegPlaced(i); }});
        return;
      // Nothing is being carried, so the release can only belong to a stroke.
      default:
        m().strokeRelease(stroke_, guide());
    }
  }

  void move(rt::MouseEvent&) {
    m().applyCursorRule();
    m().strokeMove(stroke_, guide());
  }

  // ---- the chain
  void applePlaced() {
    if (auto b = m().clip("basketMc")) b->gotoAndStop("full");
    m().satisfied(kBubble);
    m().after(500, [this] { pegsStep(); });
  }

  void pegsStep() {
    m().ask(kBubble, "peg");
    // Opens the peg branch in press; pegPlaced closes it again after the second peg.
    pegsWanted_ = true;
    m().sound("dreeupsound");
    slide(m().find("panMc"), Axis::Y, ITEM_PANEL_SHOWN_Y, 1000);
  }

  void pegPlaced(size_t hole) {
    if (auto h = m().clip(hole == 0 ? "holesMc.hole1" : "holesMc.hole2")) h->gotoAndStop("filled");
    m().sound("bubblesound");
    carriedItem_.clear();
    // The first peg makes the count 1 and returns, leaving the panel out; the second makes it 2
    // and moves the chain on to the strokes.
    if (++pegs_ < 2) return;
    pegsWanted_ = false;
    m().satisfied(kBubble);
    slide(m().find("panMc"), Axis::Y, ITEM_PANEL_WAIT_Y, 800);
    m().after(500, [this] { m().offerStroke(stroke_, guide(), 2); });
  }

  // Built afresh for each press, move and release; the progress lives in stroke_, so the copies
  // need not be kept. The first stroke offers the second one with arrow frame 3, and the second
  // leads to the pumping.
  StrokeGuide guide() {
    return {.guide = "dragarr",
            .first = [this] { m().after(300, [this] { m().offerStroke(stroke_, guide(), 3); }); },
            .second = [this] { m().after(500, [this] { tapStep(); }); }};
  }

  void tapStep() {
    m().sound("dreeupsound");
    slide(m().find("loadMc"), Axis::Y, 89, 600);
    // From here the tap branch in press has its target, "arrMc.tapHit".
    m().offer({"arrMc", 4, "tapHit"});
  }

  // Called by the pump when the ball is full.
  void tapDone() {
    if (auto h = m().clip("arrMc")) h->gotoAndStop(1);
    slide(m().find("loadMc"), Axis::Y, -300, 600);
    // Longer than the 600 ms slide, so the progress panel is gone before the well-done panel
    // arrives.
    m().after(800, [this] { closing(); });
  }

  void closing() {
    m().celebrate();
    m().sound("dreeupsound");
    // The press listener stays for the next button.
    m().removeListeners(LISTEN_RELEASE | LISTEN_MOVE);
    slideIn(m().find("wellPan"), Axis::X, 640, 1000);
    m().hover("wellPan.nextBtn01");
  }

  // ---- helpers
  bool holeFree(size_t i) const {
    // A hole is free while it shows frame 1; a missing clip counts as taken.
    auto h = m().clip(i == 0 ? "holesMc.hole1" : "holesMc.hole2");
    return h && h->currentFrame() == 1;
  }
  void setVisible(const char* path, bool on) {
    if (auto o = m().find(path)) o->setVisible(on);
  }

  SceneMechanics& m() const { return mechanics(); }
  StrokeGesture stroke_;
  int pegs_ = 0;
  bool pegsWanted_ = false;
  std::string carriedItem_;
};

// registry() builds its static object on first use, so the order in which the scene files register
// does not matter.
OVRILLA_REGISTER_SCENE_IN(registry(), PickScene);

}  // namespace playground
