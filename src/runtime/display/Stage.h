#pragma once
// The stage: the top of the display tree, 1280 x 768 logical points by
// default, stretched to the window. It turns pointer input at stage points
// into the familiar pointer events (down, up, move, click, over/out,
// roll-over/out), runs dragging, and broadcasts enter-frame.
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/Container.h"

namespace rt {

enum class StageAlign { TopLeft, Center };
enum class StageScaleMode { ExactFit, ShowAll, NoScale };
enum class DisplayState { Normal, FullScreenInteractive };

class Stage : public Container {
 public:
  Stage(int width = 1280, int height = 768);
  ~Stage() override;
  // The stage of the running application (nullptr before one exists).
  static Stage* current();

  int stageWidth() const { return width_; }
  int stageHeight() const { return height_; }
  double frameRate = 30;
  StageAlign align = StageAlign::TopLeft;
  StageScaleMode scaleMode = StageScaleMode::ExactFit;
  DisplayState displayState = DisplayState::Normal;
  // The device's full screen size in pixels (set by the application).
  int fullScreenWidth = 1280;
  int fullScreenHeight = 768;

  double mouseX() const { return pointer_.x; }
  double mouseY() const { return pointer_.y; }
  bool pointerDown() const { return down_; }

  // Pointer input at stage points (mouse or a single touch).
  void pointerDownAt(Point p);
  void pointerMoveTo(Point p);
  void pointerUpAt(Point p);
  // The object that would receive a pointer event at p (the stage when none).
  DisplayObject* targetAt(Point p);
  // True when the pointer is over an object that wants the hand pointer.
  bool handCursorWanted() const { return handCursor_; }
  // Pointer visibility as the game asked for it (hide/show the system pointer).
  bool pointerHidden = false;

  // Sends enter-frame to every object on stage (tree order).
  void broadcast(const std::string& type);

  void beginDrag(Container* c, bool lockCenter, std::optional<Rect> bounds);
  void endDrag(Container* c);
  Container* dragging() const { return drag_.target; }

  // Called when an object leaves the stage, so no state points at it.
  void forgetObject(DisplayObject* o);

  Rect localBounds() const override { return Container::localBounds(); }
  Value getProperty(const std::string& name) const override;

 private:
  void updateHover(Point p);
  void applyDrag();
  void dispatchPointer(DisplayObject* target, const char* type, Point p, bool bubbles = true);

  int width_, height_;
  Point pointer_;
  bool down_ = false;
  bool handCursor_ = false;
  std::weak_ptr<DisplayObject> pressed_;  // target of the last down
  std::vector<std::weak_ptr<DisplayObject>> hoverChain_;  // target to stage
  struct Drag {
    Container* target = nullptr;
    bool lockCenter = false;
    Point offset;
    std::optional<Rect> bounds;
  } drag_;
};

}  // namespace rt
