#pragma once
// A display object with children (the familiar Sprite): ordered children,
// named lookup, depth changes, button mode and dragging.
#include <functional>
#include <vector>

#include "runtime/display/DisplayObject.h"

namespace rt {

class Container : public DisplayObject {
 public:
  Container();
  ~Container() override;

  bool mouseChildren = true;
  // Shows the hand pointer over this object (with useHandCursor).
  bool buttonMode = false;
  bool useHandCursor = true;

  int numChildren() const { return static_cast<int>(children_.size()); }
  DisplayObjectPtr addChild(DisplayObjectPtr child);
  // index is clamped to 0..numChildren.
  DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
  DisplayObjectPtr removeChild(DisplayObject* child);
  DisplayObjectPtr removeChildAt(int index);
  void removeChildren();
  DisplayObjectPtr getChildAt(int index) const;
  // The first child with that instance name, or nullptr.
  DisplayObjectPtr getChildByName(const std::string& name) const;
  template <class T>
  std::shared_ptr<T> child(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(getChildByName(name));
  }
  int getChildIndex(const DisplayObject* child) const;
  void setChildIndex(DisplayObject* child, int index);
  void swapChildren(DisplayObject* a, DisplayObject* b);
  bool contains(const DisplayObject* o) const;
  // A copy, so that callers may change the list while they walk it.
  std::vector<DisplayObjectPtr> children() const { return children_; }
  const std::vector<DisplayObjectPtr>& childList() const { return children_; }

  // Moves this object with the pointer until stopDrag(); with lockCenter the
  // origin sits on the pointer, otherwise the grab offset is kept.
  void startDrag(bool lockCenter = false, std::optional<Rect> bounds = std::nullopt);
  void stopDrag();

  Rect localBounds() const override;
  bool hitLocal(Point local) const override;
  bool interactive() const override { return true; }
  Container* asContainer() override { return this; }

  Value getProperty(const std::string& name) const override;
  bool setProperty(const std::string& name, const Value& v) override;

 protected:
  void stageChanged(bool onStage) override;

 private:
  void attach(const DisplayObjectPtr& child, int index);
  std::vector<DisplayObjectPtr> children_;
};

using ContainerPtr = std::shared_ptr<Container>;

}  // namespace rt
