#pragma once
// One screen of the root's timeline (the preloader, the title, the level
// select, the end screen, the replay gate): an object that sets its frame up
// on every arrival. The root routes each arrival to its screen and keeps the
// state the screens share (GameRoot.h).
namespace ovrilla {

class GameRoot;

class Screen {
 public:
  explicit Screen(GameRoot& root) : root_(root) {}
  virtual ~Screen() = default;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The frame's set-up, run on every arrival at it.
  virtual void arrive() = 0;

 protected:
  GameRoot& root_;
};

}  // namespace ovrilla
