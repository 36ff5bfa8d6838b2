#pragma once
// The base of everything on screen: position, scale, rotation, alpha,
// visibility, filters, its place in the tree and its bounds in any space.
// Properties are also reachable by name (getProperty/setProperty), which is
// how scripts and the autopilot address objects.
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/Geometry.h"
#include "runtime/core/Value.h"
#include "runtime/display/ColorMatrix.h"
#include "runtime/display/EventDispatcher.h"

namespace rt {

class Container;
class Stage;
using DisplayObjectPtr = std::shared_ptr<class DisplayObject>;

class DisplayObject : public EventDispatcher, public Object {
 public:
  DisplayObject();
  ~DisplayObject() override;

  std::string name;
  // The symbol class this object was made from ("" for objects made in code).
  std::string className;
  bool mouseEnabled = true;

  double x() const { return x_; }
  double y() const { return y_; }
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }
  double rotation() const { return rotation_; }  // degrees, -180..180
  double alpha() const { return alpha_; }
  bool visible() const { return visible_; }
  void setX(double v);
  void setY(double v);
  void setScaleX(double v);
  void setScaleY(double v);
  void setScale(double v) { setScaleX(v); setScaleY(v); }
  void setRotation(double v);
  void setAlpha(double v);
  void setVisible(bool v);
  void setPosition(double px, double py) { setX(px); setY(py); }

  // Size in the parent's space, as the familiar runtime measures it: the
  // bounds of the content after this object's own transform. Setting it
  // changes the scale.
  double width() const;
  double height() const;
  void setWidth(double w);
  void setHeight(double h);

  // Colour-matrix filters, applied in order.
  const std::vector<ColorMatrix>& filters() const { return filters_; }
  void setFilters(std::vector<ColorMatrix> f);

  Container* parent() const { return parent_; }
  Stage* stage() const;
  // The topmost ancestor (the object itself when it has no parent).
  DisplayObject* root();
  void removeFromParent();

  Matrix transform() const { return Matrix::compose(x_, y_, scaleX_, scaleY_, rotation_); }
  void setTransform(const Matrix& m);
  // From this object's space to the stage (or to the topmost ancestor).
  Matrix concatenatedMatrix() const;
  Point localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }
  Point globalToLocal(Point p) const { return concatenatedMatrix().inverted().apply(p); }

  // Bounds of the content in its own space (no transform).
  virtual Rect localBounds() const { return {}; }
  // Bounds in the space of `space` (nullptr: the stage).
  Rect getBounds(const DisplayObject* space = nullptr) const;
  // Hit test at a stage point: by bounds, or by the drawn shape.
  bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
  // Bounding rectangles on the stage intersect.
  bool hitTestObject(const DisplayObject& other) const;
  // Shape-accurate test in local space (leaves override).
  virtual bool hitLocal(Point local) const { return localBounds().contains(local.x, local.y); }

  // Objects that can be an event's target (containers, text fields).
  virtual bool interactive() const { return false; }
  virtual Container* asContainer() { return nullptr; }

  Value getProperty(const std::string& name) const override;
  bool setProperty(const std::string& name, const Value& v) override;

  // Bumped whenever what the object draws changes (not its transform).
  uint64_t contentVersion() const { return contentVersion_; }
  void invalidateContent() { ++contentVersion_; }

  // Timeline bookkeeping: the depth the art placed this child at
  // (INT_MAX for children added in code) and whether code has taken over
  // its transform, after which the timeline leaves it alone.
  int timelineDepth = INT_MAX;
  const void* timelinePlacement = nullptr;
  bool scriptedTransform = false;
  // Code has shown or hidden the object: the timeline no longer does.
  bool scriptedVisibility = false;
  // Used by timelines to move a child without taking it over.
  void applyTimelineTransform(double x, double y, double sx, double sy, double rot, double alpha, bool visible);

  std::shared_ptr<DisplayObject> self() { return std::static_pointer_cast<DisplayObject>(shared_from_this()); }

 protected:
  EventDispatcher* eventParent() const override;
  std::shared_ptr<void> keepAlive() override;
  friend class Container;
  // Called with the new parent's stage state after an add or remove.
  virtual void stageChanged(bool onStage);

 private:
  double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
  bool visible_ = true;
  std::vector<ColorMatrix> filters_;
  Container* parent_ = nullptr;
  uint64_t contentVersion_ = 1;
};

}  // namespace rt
