/*
 * Keeps an ordered list of children together with their parent links, events and stage notices.
 * Adding either reorders a child that is already here or goes through attach(), which first takes
 * it from its old parent. The other removal methods lead to removeChildAt(), so events and stage
 * clean-up happen in one place. Bounds and hit tests recurse through the children, mapping between
 * each child's space and this one.
 */
#include "runtime/display/Container.h"

#include <algorithm>

#include "runtime/display/Stage.h"

namespace rt {

Container::Container() = default;
Container::~Container() {
  // Children may live on through other owners, so their raw parent pointers must not keep pointing
  // here.
  for (auto& c : children_) c->parent_ = nullptr;
}

void Container::attach(const DisplayObjectPtr& child, int index) {
  if (child->parent_) child->parent_->removeChild(child.get());
  // Clamped after the removal above, whose listeners may have changed this list. The INT_MAX from
  // addChild() becomes an append here.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, child);
  child->parent_ = this;
  // The child is in the list and linked to its parent before the event, so listeners see it in
  // place.
  Event added(events::ADDED, true);
  child->dispatchEvent(added);
  if (stage()) child->stageChanged(true);
}

DisplayObjectPtr Container::addChild(DisplayObjectPtr child) { return addChildAt(std::move(child), INT_MAX); }

DisplayObjectPtr Container::addChildAt(DisplayObjectPtr child, int index) {
  // Null and the container itself are handed back without being added.
  if (!child || child.get() == this) return child;
  // A container may not become its own descendant.
  if (auto* c = child->asContainer(); c && c->contains(this)) return child;
  if (child->parent_ == this) {
    // The child is already counted, so the last position is one below the count. A reorder sends
    // no ADDED or REMOVED event.
    setChildIndex(child.get(), std::min(index, numChildren() - 1));
    return child;
  }
  attach(child, index);
  return child;
}

DisplayObjectPtr Container::removeChild(DisplayObject* child) {
  int i = getChildIndex(child);
  if (i < 0) return nullptr;
  return removeChildAt(i);
}

DisplayObjectPtr Container::removeChildAt(int index) {
  if (index < 0 || index >= numChildren()) return nullptr;
  // This pointer keeps the child alive through the listeners and the erase. The event and the
  // stage notice go out while it is still in the list with its parent set.
  DisplayObjectPtr c = children_[index];
  Event removed(events::REMOVED, true);
  c->dispatchEvent(removed);
  bool wasOnStage = stage() != nullptr;
  if (wasOnStage) c->stageChanged(false);
  // A listener may have moved it already.
  auto it = std::find(children_.begin(), children_.end(), c);
  if (it != children_.end()) children_.erase(it);
  // A new parent given by a listener is left alone.
  if (c->parent_ == this) c->parent_ = nullptr;
  if (auto* st = wasOnStage ? Stage::current() : nullptr) st->forgetObject(c.get());
  return c;
}

// The count is read afresh each round, so children that listeners add meanwhile are removed too.
void Container::removeChildren() {
  while (!children_.empty()) removeChildAt(numChildren() - 1);
}

DisplayObjectPtr Container::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[index];
}

DisplayObjectPtr Container::getChildByName(const std::string& n) const {
  // With duplicate names the lowest index wins.
  for (auto& c : children_)
    if (c->name == n) return c;
  return nullptr;
}

int Container::getChildIndex(const DisplayObject* child) const {
  for (int i = 0; i < numChildren(); ++i)
    if (children_[i].get() == child) return i;
  return -1;
}

void Container::setChildIndex(DisplayObject* child, int index) {
  int i = getChildIndex(child);
  if (i < 0) return;
  auto keep = children_[i];
  children_.erase(children_.begin() + i);
  // The index counts positions after the child is taken out: in A, B, C, moving A to 2 gives B, C,
  // A.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, keep);
}

void Container::swapChildren(DisplayObject* a, DisplayObject* b) {
  int i = getChildIndex(a), j = getChildIndex(b);
  if (i < 0 || j < 0) return;
  std::swap(children_[i], children_[j]);
}

bool Container::contains(const DisplayObject* o) const {
  // The walk starts at the object itself, so a container contains itself; null gives false.
  for (const DisplayObject* p = o; p; p = p->parent()) if (p == this) return true;
  return false;
}

void Container::startDrag(bool lockCenter, std::optional<Rect> bounds) {
  if (auto* st = stage()) st->beginDrag(this, lockCenter, bounds);
}

void Container::stopDrag() {
  if (auto* st = stage()) st->endDrag(this);
}

Rect Container::localBounds() const {
  Rect r;
  bool any = false;
  for (auto& c : children_) {
    Rect cb = c->transform().mapRect(c->localBounds());
    // An empty box at the origin is skipped, so it cannot stretch the union to (0, 0).
    if (cb.width <= 0 && cb.height <= 0 && cb.x == 0 && cb.y == 0) continue;
    // The first box replaces the default rectangle, which would otherwise pull in the origin as
    // well.
    r = any ? r.united(cb) : cb;
    any = true;
  }
  return r;
}

bool Container::hitLocal(Point local) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    auto& c = *it;
    if (!c->visible()) continue;
    // The inverse transform takes the point into the child's space: for a child moved 10 to the
    // right, x = 25 becomes 15.
    if (c->hitLocal(c->transform().inverted().apply(local))) return true;
  }
  return false;
}

void Container::stageChanged(bool onStage) {
  DisplayObject::stageChanged(onStage);
  for (auto& c : children()) c->stageChanged(onStage);
}

Value Container::getProperty(const std::string& n) const {
  if (n == "numChildren") return numChildren();
  if (n == "buttonMode") return buttonMode;
  if (n == "mouseChildren") return mouseChildren;
  Value own = DisplayObject::getProperty(n);
  // Built-in properties win over a child of the same name; one whose value is None falls through
  // to the child lookup.
  if (!own.isNone()) return own;
  // Instance names read as properties, as the art names its children.
  if (auto c = getChildByName(n)) return Value(std::static_pointer_cast<Object>(c));
  return {};
}

bool Container::setProperty(const std::string& n, const Value& v) {
  if (n == "buttonMode") buttonMode = v.toBool();
  else if (n == "mouseChildren") mouseChildren = v.toBool();
  else return DisplayObject::setProperty(n, v);
  return true;
}

}  // namespace rt
