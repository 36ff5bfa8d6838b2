#pragma once
// The application: the SDL window (or a headless screen), the loop, the stage
// and the frame. Each frame: the loop's pending work (input, finished
// requests, posted calls, due timers), enter-frame, timelines, tweens,
// exit-frame, then drawing. In a window frames follow real time at the
// stage's frame rate; headless each frame moves virtual time by one frame.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "runtime/app/FrameLog.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Compositor.h"
#include "runtime/render/Painter.h"

namespace rt {

struct AppOptions {
  bool headless = false;
  std::string title = "Ovrilla";
  int windowWidth = 0;  // 0: fit the stage into the desktop
  int windowHeight = 0;
  bool renderEveryFrame = false;  // headless: draw each frame, not only for screenshots
  std::string frameLog;           // a file for the time each frame took (FrameLog.h)
};

class Application {
 public:
  explicit Application(AppOptions options);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Opens the window or the headless screen; false (logged) on failure.
  bool init();
  static Application* current();

  Stage& stage() { return *stage_; }
  const std::shared_ptr<Stage>& stagePtr() const { return stage_; }
  Loop& loop() { return *loop_; }
  bool headless() const { return options_.headless; }
  double frameMs() const { return 1000.0 / stage_->frameRate; }
  uint64_t frameCount() const { return frames_; }
  uint32_t background = 0xffffff;

  // One frame, then (headless) virtual time moves on by one frame.
  void tick();
  // Handles input that arrives between frames (the window's events, an
  // autopilot's pointer); its time counts in the next frame's tick.
  void timedInput(const std::function<void()>& handle);
  // Runs the window until the application exits; returns the exit code.
  int run();
  // Window: handles input until the next frame is due, then makes it;
  // false when the application exits first.
  bool frameInTime();
  // Headless: runs n frames (stops early when the application exits).
  void runFrames(int n);

  // The current picture of the stage, drawn now.
  ImagePtr capture();
  bool screenshot(const std::string& path);
  // The last frame composed on the CPU (headless, or a window without a
  // GPU); empty when frames go through the GPU.
  const Image& softwareFrame() const { return frame_; }

  // Window pixels to stage points (exact fit).
  Point windowToStage(double wx, double wy) const;

 private:
  void handleEvent(const SDL_Event& e);
  // The window's events, or (headless) an interrupt turned into a quit.
  void pumpEvents();
  // The close button or an interrupt.
  void quit();
  void render();
  void renderStill();
  void outputSize(int& w, int& h) const;
  void present();
  void advanceTimelines();
  void updateCursor();

  AppOptions options_;
  std::unique_ptr<Loop> loop_;
  std::shared_ptr<Stage> stage_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  // Software drawing (headless, or a window without a GPU renderer): the
  // frame is composed on the CPU and, in a window, shown as one texture.
  Image frame_;
  SDL_Texture* frameTexture_ = nullptr;
  std::unique_ptr<Painter> painter_;
  std::unique_ptr<Compositor> compositor_;
  bool softwareFrame_ = false;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  bool handShown_ = false;
  uint64_t frames_ = 0;
  double nextFrameMs_ = -1;  // when the window's next frame is due
  bool fullscreen_ = false;
  FrameLog frameLog_;
  FrameTimes times_;  // of the frame being made
  double inputMs_ = 0;  // input handled since the last frame
};

}  // namespace rt
