#pragma once
// What the autopilot needs of the running game. The application implements
// it over its stage and loop; tests implement it with a fake. All points are
// stage points (1280 x 768), all times virtual milliseconds.
#include <optional>
#include <string>

#include "runtime/core/Geometry.h"
#include "runtime/core/Value.h"

namespace rt::autopilot {

class Host {
 public:
  virtual ~Host() = default;
  // Stage point at the centre of the named object's visible bounds; nullopt
  // when the path names nothing or it is not on stage.
  virtual std::optional<rt::Point> centreOf(const std::string& path) = 0;
  // A property by path ("root.levelNum", "arrMc1.hitAc11.visible",
  // "thingsMc.itemMc2.x"); nullopt when the path does not resolve.
  virtual std::optional<rt::Value> get(const std::string& path) = 0;
  virtual bool set(const std::string& path, const rt::Value& v) = 0;
  // Current frame label of a clip ("" = the root); nullopt when the path
  // names no clip.
  virtual std::optional<std::string> currentLabel(const std::string& clipPath) = 0;
  virtual void pointerDown(rt::Point stagePoint) = 0;
  virtual void pointerMove(rt::Point stagePoint) = 0;
  virtual void pointerUp(rt::Point stagePoint) = 0;
  virtual void key(const std::string& name) = 0;  // "back", "menu", "search", or any other key name
  virtual void activate() = 0;
  virtual void deactivate() = 0;
  virtual void accelerometer(double x, double y, double z) = 0;  // readings in g
  virtual void advanceFrame() = 0;  // one tick: 1000/30 ms of virtual time, with the frame drawn
  virtual double nowMs() const = 0;  // virtual time
  // Sounds started and web requests made at or after sinceMs.
  virtual bool soundPlayedSince(const std::string& name, double sinceMs) = 0;
  virtual bool soundPlaying(const std::string& name) = 0;
  virtual bool webRequestSince(const std::string& urlPart, double sinceMs) = 0;
  // Writes NAME.png into the screenshots folder; false when there is none.
  virtual bool screenshot(const std::string& name) = 0;
};

}  // namespace rt::autopilot
