/*
 * Holds an object's placement in its parent and answers questions about size, bounds and hits from
 * it. The setters also record that code has taken over, and applyTimelineTransform reads those
 * flags before it writes anything. Geometry flows one way: the stored numbers make a matrix, the
 * matrices of the ancestors are multiplied onto it, and the local bounds are mapped through the
 * result. Access by name goes through the same setters, so it follows the same rules.
 */
#include "runtime/display/DisplayObject.h"

#include <cmath>

#include "runtime/display/Container.h"
#include "runtime/display/Stage.h"

namespace rt {

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

// A value that is not a number (a word read from a server's document, say)
// leaves the transform as it was: one such value in a matrix would blank
// every frame drawn after it.
void DisplayObject::setX(double v) {
  if (!std::isfinite(v)) return;
  x_ = v;
  scriptedTransform = true;
}
void DisplayObject::setY(double v) {
  if (!std::isfinite(v)) return;
  y_ = v;
  scriptedTransform = true;
}
void DisplayObject::setScaleX(double v) {
  if (!std::isfinite(v)) return;
  scaleX_ = v;
  scriptedTransform = true;
}
void DisplayObject::setScaleY(double v) {
  if (!std::isfinite(v)) return;
  scaleY_ = v;
  scriptedTransform = true;
}
void DisplayObject::setRotation(double v) {
  if (!std::isfinite(v)) return;
  // fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough: 270
  // becomes -90, -270 becomes 90, and 540 becomes 180.
  v = std::fmod(v, 360.0);
  if (v > 180) v -= 360;
  if (v < -180) v += 360;
  rotation_ = v;
  scriptedTransform = true;
}
void DisplayObject::setAlpha(double v) {
  // Infinity may pass, as the clamp turns it into 0 or 1; NaN would come through the clamp
  // unchanged.
  if (std::isnan(v)) return;
  alpha_ = std::clamp(v, 0.0, 1.0);
  scriptedTransform = true;
}
void DisplayObject::setVisible(bool v) {
  // This has its own flag, so an object hidden by code still follows the timeline's movement.
  visible_ = v;
  scriptedVisibility = true;
}

void DisplayObject::applyTimelineTransform(double x, double y, double sx, double sy, double rot, double alpha,
                                           bool visible) {
  // A scripted transform holds back visibility as well, not only position and scale. The fields
  // are written directly below because the setters would set the flag and end the timeline's
  // control after one update.
  if (scriptedTransform) return;
  x_ = x;
  y_ = y;
  scaleX_ = sx;
  scaleY_ = sy;
  rotation_ = rot;
  alpha_ = std::clamp(alpha, 0.0, 1.0);
  if (!scriptedVisibility) visible_ = visible;
}

void DisplayObject::setFilters(std::vector<ColorMatrix> f) { filters_ = std::move(f); }

double DisplayObject::width() const { return transform().mapRect(localBounds()).width; }
double DisplayObject::height() const { return transform().mapRect(localBounds()).height; }

void DisplayObject::setWidth(double w) {
  Rect b = localBounds();
  if (b.width <= 0) return;
  double current = width();
  if (current <= 0) {
    setScaleX(w / b.width);
    return;
  }
  // Scaling by the ratio keeps a mirrored object mirrored. Content 50 wide at scaleX 2 measures
  // 100, so a width of 150 gives 2 * 150 / 100 = 3. A current width of 0 has no ratio, hence the
  // direct scale above.
  setScaleX(scaleX_ * w / current);
}

void DisplayObject::setHeight(double h) {
  Rect b = localBounds();
  if (b.height <= 0) return;
  double current = height();
  if (current <= 0) {
    setScaleY(h / b.height);
    return;
  }
  setScaleY(scaleY_ * h / current);
}

Stage* DisplayObject::stage() const {
  const DisplayObject* o = this;
  while (o->parent_) o = o->parent_;
  // The cast yields nullptr when the topmost ancestor is not a Stage, which is how a detached
  // object is recognised.
  return dynamic_cast<Stage*>(const_cast<DisplayObject*>(o));
}

DisplayObject* DisplayObject::root() {
  // Stops one level below the Stage; called on the Stage itself, it returns the Stage.
  DisplayObject* o = this;
  while (o->parent_ && !dynamic_cast<Stage*>(o->parent_)) o = o->parent_;
  return o;
}

void DisplayObject::removeFromParent() {
  // The parent's list may hold the last shared pointer, so a caller that goes on using the object
  // needs its own.
  if (parent_) parent_->removeChild(this);
}

void DisplayObject::setTransform(const Matrix& m) {
  x_ = m.tx;
  y_ = m.ty;
  scaleX_ = std::hypot(m.a, m.b);
  scaleY_ = std::hypot(m.c, m.d);
  // hypot cannot be negative, so a mirrored matrix is told by its determinant and the flip goes
  // into scaleY. With a = -1 and d = 1 the result is rotation 180 and scaleY -1, which draws the
  // same.
  if (m.a * m.d - m.b * m.c < 0) scaleY_ = -scaleY_;
  rotation_ = std::atan2(m.b, m.a) * 180.0 / M_PI;
  scriptedTransform = true;
}

Matrix DisplayObject::concatenatedMatrix() const {
  Matrix m = transform();
  // Each parent goes on the left so that it applies after the child: x = 10 inside a parent at x =
  // 100 with scale 2 lands at 120.
  for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->transform() * m;
  return m;
}

Rect DisplayObject::getBounds(const DisplayObject* space) const {
  Matrix toStage = concatenatedMatrix();
  // Goes up to the shared top and back down through the inverse, so both objects need the same
  // topmost ancestor for a meaningful result.
  Matrix m = space ? space->concatenatedMatrix().inverted() * toStage : toStage;
  return m.mapRect(localBounds());
}

bool DisplayObject::hitTestPoint(double sx, double sy, bool shapeFlag) const {
  if (!shapeFlag) return getBounds(nullptr).contains(sx, sy);
  return hitLocal(globalToLocal({sx, sy}));
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
  return getBounds(nullptr).intersects(other.getBounds(nullptr));
}

EventDispatcher* DisplayObject::eventParent() const { return parent_; }
// lock() gives nullptr for an object no shared_ptr owns, where shared_from_this() would throw.
std::shared_ptr<void> DisplayObject::keepAlive() { return weak_from_this().lock(); }

void DisplayObject::stageChanged(bool onStage) {
  Event e(onStage ? events::ADDED_TO_STAGE : events::REMOVED_FROM_STAGE);
  dispatchEvent(e);
}

Value DisplayObject::getProperty(const std::string& n) const {
  if (n == "x") return x_;
  if (n == "y") return y_;
  if (n == "scaleX") return scaleX_;
  if (n == "scaleY") return scaleY_;
  if (n == "rotation") return rotation_;
  if (n == "alpha") return alpha_;
  if (n == "visible") return visible_;
  if (n == "width") return width();
  if (n == "height") return height();
  if (n == "name") return name;
  if (n == "className") return className;
  if (n == "mouseEnabled") return mouseEnabled;
  if (n == "onStage") return stage() != nullptr;
  return Object::getProperty(n);
}

// True means the name was known, even if the setter ignored a non-finite number. className and
// onStage can be read by name but have no case here, so they go to Object.
bool DisplayObject::setProperty(const std::string& n, const Value& v) {
  if (n == "x") setX(v.toReal());
  else if (n == "y") setY(v.toReal());
  else if (n == "scaleX") setScaleX(v.toReal());
  else if (n == "scaleY") setScaleY(v.toReal());
  else if (n == "rotation") setRotation(v.toReal());
  else if (n == "alpha") setAlpha(v.toReal());
  else if (n == "visible") setVisible(v.toBool());
  else if (n == "width") setWidth(v.toReal());
  else if (n == "height") setHeight(v.toReal());
  else if (n == "name") name = v.toText();
  else if (n == "mouseEnabled") mouseEnabled = v.toBool();
  else return Object::setProperty(n, v);
  return true;
}

}  // namespace rt
