/*
 * Routes pointer input through the display tree and keeps the state that spans several inputs:
 * position, button, pressed object, hover chain and drag. The pointer entry points store the new
 * position first, because applyDrag reads it. Moves and releases apply the drag before looking for
 * a target, so the dragged object is hit-tested in its new place. Pressed and hovered objects are
 * held weakly between inputs, while the drag target is a raw pointer that forgetObject must clear.
 */
#include "runtime/display/Stage.h"

#include <algorithm>
#include <functional>

namespace rt {
namespace {
Stage* g_stage = nullptr;

// The topmost object under stage point p inside c that can be a target.
DisplayObject* pick(Container* c, Point p) {
  const auto& kids = c->childList();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    DisplayObject* child = it->get();
    if (!child->visible()) continue;
    if (Container* cc = child->asContainer()) {
      // With mouseChildren off the container answers for its whole subtree. If it is disabled or
      // not hit, the search goes on to the siblings beneath it.
      if (!cc->mouseChildren) {
        if (cc->mouseEnabled && cc->hitLocal(cc->globalToLocal(p))) return cc;
        continue;
      }
      if (DisplayObject* r = pick(cc, p)) return r;
    } else if (child->hitLocal(child->globalToLocal(p))) {
      // Drawings are not targets themselves: the container that holds them is.
      if (child->interactive()) {
        // A hit on a disabled interactive child returns nothing here, so the pointer passes
        // through to what lies below.
        if (child->mouseEnabled) return child;
      } else if (c->mouseEnabled) {
        return c;
      }
    }
  }
  return nullptr;
}
}  // namespace

Stage::Stage(int width, int height) : width_(width), height_(height) {
  name = "stage";
  g_stage = this;
}

Stage::~Stage() {
  // A stage made later may already have taken over g_stage, and must stay current.
  if (g_stage == this) g_stage = nullptr;
}

Stage* Stage::current() { return g_stage; }

DisplayObject* Stage::targetAt(Point p) {
  DisplayObject* t = pick(this, p);
  return t ? t : this;
}

void Stage::dispatchPointer(DisplayObject* target, const char* type, Point p, bool bubbles) {
  MouseEvent e(type, bubbles, p.x, p.y);
  e.buttonDown = down_;
  target->dispatchEvent(e);
}

void Stage::pointerDownAt(Point p) {
  pointer_ = p;
  // A press can come at a new point with no move before it, so the hover events go out ahead of
  // the down event.
  updateHover(p);
  down_ = true;
  DisplayObject* t = targetAt(p);
  pressed_ = t->self();
  dispatchPointer(t, events::MOUSE_DOWN, p);
}

void Stage::pointerMoveTo(Point p) {
  pointer_ = p;
  applyDrag();
  updateHover(p);
  dispatchPointer(targetAt(p), events::MOUSE_MOVE, p);
}

void Stage::pointerUpAt(Point p) {
  pointer_ = p;
  applyDrag();
  down_ = false;
  DisplayObject* t = targetAt(p);
  // A listener for the up event may drop the last other reference to t, which is still used below.
  auto keep = t->self();
  dispatchPointer(t, events::MOUSE_UP, p);
  auto pressed = pressed_.lock();
  pressed_.reset();
  // A click needs the press and the release on the same object.
  if (pressed && pressed.get() == t && (t == this || t->stage() == this)) dispatchPointer(t, events::CLICK, p);
  updateHover(p);
}

void Stage::updateHover(Point p) {
  DisplayObject* t = targetAt(p);
  std::vector<DisplayObjectPtr> chain;
  for (DisplayObject* o = t; o; o = o->parent()) chain.push_back(o->self());
  std::vector<DisplayObjectPtr> old;
  // Objects destroyed since the last call drop out. If a button in a panel is gone, the panel
  // becomes the old target, and a pointer now over the panel causes no events.
  for (auto& w : hoverChain_)
    if (auto o = w.lock()) old.push_back(o);

  DisplayObjectPtr oldTarget = old.empty() ? nullptr : old.front();
  if (oldTarget.get() != t) {
    auto inChain = [](const std::vector<DisplayObjectPtr>& v, DisplayObject* o) {
      return std::any_of(v.begin(), v.end(), [&](auto& x) { return x.get() == o; });
    };
    if (oldTarget) {
      MouseEvent out(events::MOUSE_OUT, true, p.x, p.y);
      out.relatedObject = t;
      oldTarget->dispatchEvent(out);
    }
    // Roll-out for every object left, innermost first; roll-over for every
    // object entered, outermost first. Neither bubbles.
    for (auto& o : old)
      if (!inChain(chain, o.get())) {
        MouseEvent e(events::ROLL_OUT, false, p.x, p.y);
        e.relatedObject = t;
        o->dispatchEvent(e);
      }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      if (!inChain(old, it->get())) {
        MouseEvent e(events::ROLL_OVER, false, p.x, p.y);
        e.relatedObject = oldTarget.get();
        (*it)->dispatchEvent(e);
      }
    MouseEvent over(events::MOUSE_OVER, true, p.x, p.y);
    over.relatedObject = oldTarget.get();
    t->dispatchEvent(over);
  }
  // Rebuilt even when the target is unchanged, since its ancestors or their button mode may differ
  // by now.
  hoverChain_.clear();
  handCursor_ = false;
  for (auto& o : chain) {
    hoverChain_.push_back(o);
    if (auto* c = o->asContainer(); c && c->buttonMode && c->useHandCursor) handCursor_ = true;
  }
}

void Stage::broadcast(const std::string& type) {
  // The tree is copied first because listeners may add or remove children. Objects added during
  // the broadcast are not reached by it.
  std::vector<DisplayObjectPtr> all;
  std::function<void(const DisplayObjectPtr&)> collect = [&](const DisplayObjectPtr& o) {
    all.push_back(o);
    if (auto* c = o->asContainer())
      for (auto& k : c->childList()) collect(k);
  };
  collect(self());
  for (auto& o : all) {
    if (o.get() != this && o->stage() != this) continue;  // removed by an earlier listener
    if (!o->hasEventListener(type)) continue;
    Event e(type);
    o->dispatchEvent(e);
  }
}

void Stage::beginDrag(Container* c, bool lockCenter, std::optional<Rect> bounds) {
  drag_ = Drag{c, lockCenter, {}, bounds};
  // Keeps the grab point: an object at x 100 grabbed at 130 gets offset -30, so a pointer at 150
  // puts it at 120. With lockCenter the offset stays zero and the object's position follows the
  // pointer itself.
  if (!lockCenter && c->parent()) {
    Point inParent = c->parent()->globalToLocal(pointer_);
    drag_.offset = {c->x() - inParent.x, c->y() - inParent.y};
  }
  applyDrag();
}

void Stage::endDrag(Container* c) {
  if (drag_.target == c) drag_ = Drag{};
}

void Stage::applyDrag() {
  Container* c = drag_.target;
  if (!c || !c->parent()) return;
  Point inParent = c->parent()->globalToLocal(pointer_);
  double nx = inParent.x + drag_.offset.x, ny = inParent.y + drag_.offset.y;
  // The bounds are in the parent's coordinates and limit the object's position, not its edges.
  if (drag_.bounds) {
    nx = std::clamp(nx, drag_.bounds->left(), drag_.bounds->right());
    ny = std::clamp(ny, drag_.bounds->top(), drag_.bounds->bottom());
  }
  c->setPosition(nx, ny);
}

void Stage::forgetObject(DisplayObject* o) {
  auto* c = o->asContainer();
  if (drag_.target && (drag_.target == o || (c && c->contains(drag_.target)))) drag_ = Drag{};
}

Value Stage::getProperty(const std::string& n) const {
  if (n == "stageWidth") return width_;
  if (n == "stageHeight") return height_;
  if (n == "mouseX") return pointer_.x;
  if (n == "mouseY") return pointer_.y;
  if (n == "frameRate") return frameRate;
  return Container::getProperty(n);
}

}  // namespace rt
