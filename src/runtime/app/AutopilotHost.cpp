/*
 * Answers a script's questions and carries out its actions on the running application. Dotted
 * paths go through start(), which picks the first object, and resolve(), which follows
 * object-valued properties from there; get(), set(), centreOf() and currentLabel() all build on
 * that. Pointer and key input is handed to the application inside timedInput(). Questions about
 * sounds and web requests go to the bound functions, and answer false while nothing is bound.
 */
#include "runtime/app/AutopilotHost.h"

#include <filesystem>

#include "runtime/app/NativeApp.h"
#include "runtime/core/Log.h"
#include "runtime/core/NamePath.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/display/MovieClip.h"

namespace rt {
namespace {
// The device facts as a script sees them; a change replaces them for
// whoever asks next.
class DeviceFacts : public Object {
 public:
  // Reads the current facts at each call, so a script sees a replacement at once. An unknown name
  // gives an empty Value, which get() turns into nullopt.
  Value getProperty(const std::string& name) const override {
    const auto& d = device::DeviceInfo::current();
    if (name == "versionText") return Value(d.versionText);
    if (name == "language") return Value(d.language);
    if (name == "screenWidth") return Value(d.screenWidth);
    if (name == "screenHeight") return Value(d.screenHeight);
    return {};
  }
  bool setProperty(const std::string& name, const Value& v) override {
    // Works on a copy and stores it whole at the end, so a refused name or value leaves the
    // current facts untouched. A screen size must be an integer above 0: 0 or a text is refused
    // with false.
    device::DeviceInfo d = device::DeviceInfo::current();
    if (name == "versionText" && v.isText())
      d.versionText = v.toText();
    else if (name == "language" && v.isText())
      d.language = v.toText();
    else if (name == "screenWidth" && v.isInt() && v.toInt() > 0)
      d.screenWidth = int(v.toInt());
    else if (name == "screenHeight" && v.isInt() && v.toInt() > 0)
      d.screenHeight = int(v.toInt());
    else
      return false;
    device::DeviceInfo::set(d);
    log("[autopilot] device " + name + " = " + v.toText());
    return true;
  }
};

}  // namespace

AutopilotHost::AutopilotHost(Application& app, std::string screenshotDir)
    : app_(app), screenshotDir_(std::move(screenshotDir)) {
  named["device"] = std::make_shared<DeviceFacts>();
}

// Picks the object a path starts from. consumed tells the caller whether first was itself the name
// of that object; when false, first is still to be read as a property of the object returned.
// "stage" is tested before the named objects and "root" is kept out of that lookup, so neither can
// be shadowed. Without a root the stage stands in.
std::shared_ptr<Object> AutopilotHost::start(const std::string& first, bool& consumed) {
  consumed = true;
  if (first == "stage") return app_.stagePtr();
  if (auto it = named.find(first); it != named.end() && first != "root" && it->second) return it->second;
  std::shared_ptr<Object> r = root ? root() : nullptr;
  if (!r) r = app_.stagePtr();
  if (first == "root" || first.empty()) return r;
  consumed = false;
  return r;
}

std::shared_ptr<Object> AutopilotHost::resolve(const std::string& path) {
  auto parts = splitPath(path);
  bool consumed = false;
  std::shared_ptr<Object> o = start(parts.front(), consumed);
  // For "device.language" start() uses up "device" and the walk begins at index 1; for
  // "menu.play", with no object named "menu", it begins at 0 and reads "menu" from the root. A
  // value that is not an object ends the walk with nullptr.
  for (size_t i = consumed ? 1 : 0; i < parts.size() && o; ++i) {
    Value v = o->getProperty(parts[i]);
    o = v.isObject() ? v.toObject() : nullptr;
  }
  return o;
}

std::optional<Point> AutopilotHost::centreOf(const std::string& path) {
  auto d = std::dynamic_pointer_cast<DisplayObject>(resolve(path));
  // An object that is off the stage has no place to point at, so it gives nullopt like a path that
  // names nothing.
  if (!d || !d->stage()) return std::nullopt;
  Rect b = d->getBounds(nullptr);
  return Point{b.x + b.width / 2, b.y + b.height / 2};
}

std::optional<Value> AutopilotHost::get(const std::string& path) {
  size_t dot = path.rfind('.');
  // A name without a dot is a property of the root, except "root" and "stage", which are the
  // objects themselves. With a dot, the part after the last one is the property and the rest names
  // its owner.
  if (dot == std::string::npos) {
    if (path == "root" || path == "stage") return Value(resolve(path));
    bool consumed = false;
    auto o = start("", consumed);
    Value v = o ? o->getProperty(path) : Value();
    if (v.isNone()) return std::nullopt;
    return v;
  }
  auto owner = resolve(path.substr(0, dot));
  if (!owner) return std::nullopt;
  Value v = owner->getProperty(path.substr(dot + 1));
  if (v.isNone()) return std::nullopt;
  return v;
}

bool AutopilotHost::set(const std::string& path, const Value& v) {
  size_t dot = path.rfind('.');
  std::shared_ptr<Object> owner;
  std::string name = path;
  if (dot == std::string::npos) {
    bool consumed = false;
    owner = start("", consumed);
  } else {
    owner = resolve(path.substr(0, dot));
    name = path.substr(dot + 1);
  }
  // False when the owner is not found or when it refuses the property.
  return owner && owner->setProperty(name, v);
}

std::optional<std::string> AutopilotHost::currentLabel(const std::string& clipPath) {
  auto clip = std::dynamic_pointer_cast<MovieClip>(resolve(clipPath.empty() ? "root" : clipPath));
  if (!clip) return std::nullopt;
  return clip->currentLabel();
}

void AutopilotHost::pointerDown(Point p) {
  app_.timedInput([&] { app_.stage().pointerDownAt(p); });
}
void AutopilotHost::pointerMove(Point p) {
  app_.timedInput([&] { app_.stage().pointerMoveTo(p); });
}
void AutopilotHost::pointerUp(Point p) {
  app_.timedInput([&] { app_.stage().pointerUpAt(p); });
}

void AutopilotHost::key(const std::string& name) {
  app_.timedInput([&] { NativeApp::instance().deliverKey(name); });
}

void AutopilotHost::activate() { NativeApp::instance().setActive(true); }
void AutopilotHost::deactivate() { NativeApp::instance().setActive(false); }

void AutopilotHost::accelerometer(double x, double y, double z) {
  if (accelerometerFn)
    accelerometerFn(x, y, z);
  else
    log("[autopilot] no accelerometer is bound; reading ignored");
}

void AutopilotHost::advanceFrame() {
  // In a window frames come at the stage's rate, as a player sees them.
  if (app_.headless())
    app_.tick();
  else
    app_.frameInTime();
}
double AutopilotHost::nowMs() const { return app_.loop().nowMs(); }

bool AutopilotHost::soundPlayedSince(const std::string& name, double sinceMs) {
  return soundPlayedSinceFn && soundPlayedSinceFn(name, sinceMs);
}
bool AutopilotHost::soundPlaying(const std::string& name) { return soundPlayingFn && soundPlayingFn(name); }
bool AutopilotHost::webRequestSince(const std::string& urlPart, double sinceMs) {
  return webRequestSinceFn && webRequestSinceFn(urlPart, sinceMs);
}

bool AutopilotHost::screenshot(const std::string& name) {
  if (screenshotDir_.empty()) return false;
  // The error code keeps a failed folder creation from throwing; the result comes from the
  // screenshot alone.
  std::error_code ec;
  std::filesystem::create_directories(screenshotDir_, ec);
  return app_.screenshot((std::filesystem::path(screenshotDir_) / (name + ".png")).string());
}

}  // namespace rt
