#pragma once
// The running application as the autopilot sees it: paths resolve from the
// game's root object ("root" names it; "stage" names the stage), pointer
// input goes through the stage as if it came from the mouse, and each
// advanced frame is a real tick of the application in virtual time (in a
// window, --windowed: a frame in real time at the stage's rate).
// Services that live outside the display tree (the sound log, the request
// log, the accelerometer) are bound by whoever starts the game. "device"
// names the device facts (device.versionText, device.language,
// device.screenWidth, device.screenHeight), which a script may replace
// before the game asks for them.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/app/Application.h"
#include "runtime/autopilot/Host.h"

namespace rt {

class AutopilotHost : public autopilot::Host {
 public:
  AutopilotHost(Application& app, std::string screenshotDir);

  // The object that "root" and unqualified paths start from.
  std::function<std::shared_ptr<DisplayObject>()> root;
  std::function<bool(const std::string& asset, double sinceMs)> soundPlayedSinceFn;
  std::function<bool(const std::string& asset)> soundPlayingFn;
  std::function<bool(const std::string& urlPart, double sinceMs)> webRequestSinceFn;
  std::function<void(double x, double y, double z)> accelerometerFn;
  // Objects outside the display tree that a path may start from by name
  // (the game binds its fakes' settings as "ext"); "root" and "stage" win.
  std::map<std::string, std::shared_ptr<Object>> named;

  // The object a path names, or nullptr.
  std::shared_ptr<Object> resolve(const std::string& path);

  std::optional<Point> centreOf(const std::string& path) override;
  std::optional<Value> get(const std::string& path) override;
  bool set(const std::string& path, const Value& v) override;
  std::optional<std::string> currentLabel(const std::string& clipPath) override;
  void pointerDown(Point p) override;
  void pointerMove(Point p) override;
  void pointerUp(Point p) override;
  void key(const std::string& name) override;
  void activate() override;
  void deactivate() override;
  void accelerometer(double x, double y, double z) override;
  void advanceFrame() override;
  double nowMs() const override;
  bool soundPlayedSince(const std::string& name, double sinceMs) override;
  bool soundPlaying(const std::string& name) override;
  bool webRequestSince(const std::string& urlPart, double sinceMs) override;
  bool screenshot(const std::string& name) override;

 private:
  std::shared_ptr<Object> start(const std::string& first, bool& consumed);
  Application& app_;
  std::string screenshotDir_;
};

}  // namespace rt
