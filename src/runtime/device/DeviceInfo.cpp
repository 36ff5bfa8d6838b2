/*
 * Keeps one shared DeviceInfo in an optional slot, which current() fills when empty, set()
 * overwrites and reset() empties.
 */
#include "runtime/device/DeviceInfo.h"

#include <cmath>
#include <optional>

namespace rt::device {

namespace {
std::optional<DeviceInfo>& slot() {
  static std::optional<DeviceInfo> info;
  return info;
}
}  // namespace

bool DeviceInfo::isMobile() const {
  std::string os = osCode();
  return os != "WIN" && os != "MAC" && os != "LNX";
}

double DeviceInfo::diagonalInches() const {
  // A density of zero or less counts as 96, so 1280 x 768 gives about 15.5 inches.
  double d = dpi > 0 ? dpi : 96;
  return std::hypot(double(screenWidth), double(screenHeight)) / d;
}

const DeviceInfo& DeviceInfo::current() {
  if (!slot()) slot() = collectDeviceInfo();
  return *slot();
}

void DeviceInfo::set(const DeviceInfo& info) { slot() = info; }
void DeviceInfo::reset() { slot().reset(); }

}  // namespace rt::device
