/*
 * Checks how events travel through the display tree and how pointer input becomes events. A
 * dispatch runs from the stage down to the target in the capture phase, calls the target, and
 * climbs back up if the event bubbles; listeners write to a log whose order is compared. The
 * pointer tests hand positions to the stage, which finds the object beneath and turns presses,
 * releases and moves into mouse events, a hand cursor or a drag. What the stage remembers between
 * calls matters, so the order of the pointer calls is part of each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"

namespace {

using rt::Container;
using rt::Event;

// Builds stage > outer > inner for each test, with a log of its own. Listeners from rec() capture
// this, so the Tree must neither move nor end before the last dispatch.
struct Tree {
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>();
  std::shared_ptr<Container> outer = std::make_shared<Container>();
  std::shared_ptr<Container> inner = std::make_shared<Container>();
  std::vector<std::string> log;
  Tree() {
    outer->name = "outer";
    inner->name = "inner";
    stage->addChild(outer);
    outer->addChild(inner);
  }
  // An entry is the name and the phase number: "inner:2" is a call at the target, while 1 stands
  // for capture and 3 for bubbling.
  rt::Listener rec(const std::string& who) {
    return rt::listen([this, who](Event& e) { log.push_back(who + ":" + std::to_string(int(e.phase()))); });
  }
};

TEST(Events, CaptureTargetBubbleOrder) {
  Tree t;
  // The last argument registers the listener for the capture phase; without it the listener is
  // called at the target and while bubbling.
  t.stage->addEventListener("ping", t.rec("stage-cap"), true);
  t.outer->addEventListener("ping", t.rec("outer-cap"), true);
  t.inner->addEventListener("ping", t.rec("inner-cap"), true);  // never: capture skips the target
  t.inner->addEventListener("ping", t.rec("inner"));
  t.outer->addEventListener("ping", t.rec("outer"));
  t.stage->addEventListener("ping", t.rec("stage"));
  Event e("ping", true);
  t.inner->dispatchEvent(e);
  EXPECT_EQ(t.log, (std::vector<std::string>{"stage-cap:1", "outer-cap:1", "inner:2", "outer:3", "stage:3"}));

  t.log.clear();
  Event flat("ping", false);  // not bubbling: capture and target only
  t.inner->dispatchEvent(flat);
  EXPECT_EQ(t.log, (std::vector<std::string>{"stage-cap:1", "outer-cap:1", "inner:2"}));
}

TEST(Events, PriorityThenOrderAndDuplicateAddIgnored) {
  Tree t;
  // Kept in a variable so that the very same listener can be added twice; another rec("a") would
  // build a new one.
  auto a = t.rec("a");
  t.inner->addEventListener("x", a);
  // Priority 5 puts b ahead of a, although a was added first. Listeners of equal priority, a and
  // c, run in the order they were added.
  t.inner->addEventListener("x", t.rec("b"), false, 5);
  t.inner->addEventListener("x", a);  // same listener again: no effect
  t.inner->addEventListener("x", t.rec("c"));
  t.inner->dispatchEvent("x");
  EXPECT_EQ(t.log, (std::vector<std::string>{"b:2", "a:2", "c:2"}));
}

TEST(Events, StopPropagationVersusImmediate) {
  struct Case {
    bool immediate;
    std::vector<std::string> expected;
  };
  // Both calls keep the event from reaching the stage. stopPropagation still lets the other
  // listeners of the same node run, so outer2 is logged; the immediate form cuts those off as
  // well.
  for (const Case& c : {Case{false, {"outer1", "outer2"}}, Case{true, {"outer1"}}}) {
    Tree t;
    t.outer->on("x", [&](Event& e) {
      t.log.push_back("outer1");
      if (c.immediate) e.stopImmediatePropagation();
      else e.stopPropagation();
    });
    t.outer->on("x", [&](Event&) { t.log.push_back("outer2"); });
    t.stage->on("x", [&](Event&) { t.log.push_back("stage"); });
    Event e("x", true);
    t.inner->dispatchEvent(e);
    EXPECT_EQ(t.log, c.expected) << "immediate=" << c.immediate;
  }
}

TEST(Events, AddAndRemoveDuringDispatch) {
  Tree t;
  rt::Listener late = t.rec("late");
  rt::Listener victim = t.rec("victim");
  // The listeners of a node are fixed when the dispatch reaches it, except that removed ones are
  // skipped. So late waits for the next pass and victim is never called, while outer, not reached
  // yet, already has its new listener when the event bubbles up.
  t.inner->on("x", [&](Event&) {
    t.log.push_back("first");
    t.inner->addEventListener("x", late);    // not in this pass
    t.inner->removeEventListener("x", victim);  // no longer called
    t.outer->addEventListener("x", t.rec("outer-new"));  // a later node: called when bubbling reaches it
  });
  t.inner->addEventListener("x", victim);
  Event e("x", true);
  t.inner->dispatchEvent(e);
  EXPECT_EQ(t.log, (std::vector<std::string>{"first", "outer-new:3"}));
  t.log.clear();
  // The first listener runs again and hangs another outer-new on outer, so only the entries of
  // interest are checked here, not the whole log.
  t.inner->dispatchEvent("x");
  EXPECT_EQ(t.log[0], "first");
  EXPECT_NE(std::find(t.log.begin(), t.log.end(), "late:2"), t.log.end());
}

TEST(Events, PreventDefaultOnlyWhenCancelable) {
  Tree t;
  t.inner->on("x", [](Event& e) { e.preventDefault(); });
  // The third argument makes an event cancelable. dispatchEvent() returns false only if the
  // default was prevented, and for plain the call to preventDefault() has no effect.
  Event cancelable("x", false, true), plain("x", false, false);
  EXPECT_FALSE(t.inner->dispatchEvent(cancelable));
  EXPECT_TRUE(t.inner->dispatchEvent(plain));
}

TEST(Events, ListenerRemovingItsNodeFromTheTree) {
  Tree t;
  t.inner->on("x", [&](Event&) { t.outer->removeChild(t.inner.get()); });
  t.stage->on("x", [&](Event&) { t.log.push_back("stage"); });
  auto raw = t.inner.get();
  t.inner.reset();  // only the tree holds it now
  Event e("x", true);
  raw->dispatchEvent(e);  // must not crash; the chain was taken before listeners ran
  EXPECT_EQ(t.log, (std::vector<std::string>{"stage"}));
}

TEST(Events, StageEventsOnAddAndRemove) {
  Tree t;
  auto leaf = std::make_shared<Container>();
  auto deep = std::make_shared<Container>();
  leaf->addChild(deep);
  int added = 0, removed = 0;
  deep->on(rt::events::ADDED_TO_STAGE, [&](Event&) { ++added; });
  deep->on(rt::events::REMOVED_FROM_STAGE, [&](Event&) { ++removed; });
  // Only leaf is attached, yet deep, a level further down, is told as well: the whole subtree
  // comes onto the stage. Removing leaf works the same way.
  t.inner->addChild(leaf);
  EXPECT_EQ(added, 1);
  t.inner->removeChild(leaf.get());
  EXPECT_EQ(removed, 1);
  auto offStage = std::make_shared<Container>();
  offStage->addChild(leaf);  // not on stage: nothing
  EXPECT_EQ(added, 1);
}

// A square button of 100 x 100 at (x, y) in its parent.
std::shared_ptr<Container> button(double x, double y, const std::string& name) {
  // The square is drawn from the shape's own origin and only the container is moved, so the area
  // that can be hit runs from (x, y) to (x + 100, y + 100) in the parent.
  auto b = std::make_shared<Container>();
  b->name = name;
  auto s = std::make_shared<rt::Shape>();
  s->graphics().beginFill(0xff0000);
  s->graphics().drawRect(0, 0, 100, 100);
  b->addChild(s);
  b->setPosition(x, y);
  return b;
}

TEST(Pointer, ClickNeedsPressAndReleaseOnSameTarget) {
  Tree t;
  auto a = button(0, 0, "a"), b = button(200, 0, "b");
  t.inner->addChild(a);
  t.inner->addChild(b);
  std::vector<std::string> got;
  for (auto& btn : {a, b}) {
    for (const char* type : {rt::events::MOUSE_DOWN, rt::events::MOUSE_UP, rt::events::CLICK}) {
      btn->on(type, [&got, btn, type](Event& e) {
        // The cast holds because these listeners are added only for mouse event types, which the
        // stage sends as MouseEvent.
        auto& me = static_cast<rt::MouseEvent&>(e);
        got.push_back(btn->name + "." + type + "@" + std::to_string(int(me.stageX)));
      });
    }
  }
  t.stage->pointerDownAt({50, 50});
  t.stage->pointerUpAt({50, 50});
  t.stage->pointerDownAt({50, 50});
  t.stage->pointerUpAt({250, 50});  // released on the other button: no click
  // The second release goes to b, the object beneath the pointer at that moment, and not to a,
  // where the press began. A click needs both on the same button, so just the first pair yields
  // one.
  EXPECT_EQ(got, (std::vector<std::string>{"a.mouseDown@50", "a.mouseUp@50", "a.click@50", "a.mouseDown@50",
                                           "b.mouseUp@250"}));
}

TEST(Pointer, RollOverOutAndMouseFlags) {
  Tree t;
  auto a = button(0, 0, "a");
  auto label = button(0, 0, "label");  // covers a completely
  t.inner->addChild(a);
  t.inner->addChild(label);
  std::vector<std::string> got;
  a->on(rt::events::ROLL_OVER, [&](Event&) { got.push_back("a.over"); });
  a->on(rt::events::ROLL_OUT, [&](Event&) { got.push_back("a.out"); });

  t.stage->pointerMoveTo({10, 10});  // the label on top takes it
  EXPECT_TRUE(got.empty());
  label->mouseEnabled = false;       // now the label lets the pointer through
  t.stage->pointerMoveTo({11, 10});
  // Leaves both buttons, which produces the roll out from a.
  t.stage->pointerMoveTo({500, 500});
  EXPECT_EQ(got, (std::vector<std::string>{"a.over", "a.out"}));

  // mouseChildren = false makes the container the target of its children's hits.
  t.inner->mouseChildren = false;
  // The point lies over the label and a, yet the hit is reported as inner, since its children may
  // no longer be targets themselves.
  EXPECT_EQ(t.stage->targetAt({10, 10}), t.inner.get());
  t.inner->mouseEnabled = false;
  // With inner off as well, nothing beneath the pointer can take the hit, and the stage itself is
  // the target.
  EXPECT_EQ(t.stage->targetAt({10, 10}), t.stage.get());
}

TEST(Pointer, HandCursorOverButtonMode) {
  Tree t;
  auto a = button(0, 0, "a");
  t.inner->addChild(a);
  a->buttonMode = true;
  t.stage->pointerMoveTo({50, 50});
  EXPECT_TRUE(t.stage->handCursorWanted());
  t.stage->pointerMoveTo({500, 500});
  // The wish for a hand cursor follows the object beneath the pointer, so it ends once the pointer
  // has left the button.
  EXPECT_FALSE(t.stage->handCursorWanted());
}

TEST(Pointer, DragCentredOnPointer) {
  Tree t;
  t.outer->setPosition(100, 50);
  t.outer->setScale(2);
  auto a = button(0, 0, "a");
  t.inner->addChild(a);
  t.stage->pointerDownAt({300, 250});
  // With true, the button's origin jumps to the pointer at once, before any move. The position is
  // kept in the parent's coordinates, so the offset and the scale of outer have to be undone: y is
  // (250 - 50) / 2 = 100.
  a->startDrag(true);
  EXPECT_DOUBLE_EQ(a->x(), 100);  // (300 - 100) / 2
  EXPECT_DOUBLE_EQ(a->y(), 100);
  t.stage->pointerMoveTo({500, 450});
  // (500 - 100) / 2 = 200; after stopDrag() the move to (0, 0) must leave this value alone.
  EXPECT_DOUBLE_EQ(a->x(), 200);
  a->stopDrag();
  t.stage->pointerMoveTo({0, 0});
  EXPECT_DOUBLE_EQ(a->x(), 200);
}

}  // namespace
