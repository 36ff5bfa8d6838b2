#pragma once
// What the game may know of the device and the runtime: the version text
// whose first three characters name the operating system ("LNX", "WIN",
// "MAC", "AND", "IOS"), the manufacturer text, the user's language tag, the
// screen, the application identifier and the stage frame rate. Collected once
// by the platform layer; tests and the autopilot may replace it.
//
//   if (rt::device::DeviceInfo::current().isTablet()) ...
#include <string>

namespace rt::device {

struct DeviceInfo {
  std::string versionText;   // e.g. "LNX 6.1.0"
  std::string manufacturer;  // e.g. "Ovrilla Linux"; contains "iOS" on iPhones and iPads
  std::string language;      // e.g. "de-DE": two letters, possibly a region
  int screenWidth = 1280;    // pixels
  int screenHeight = 768;
  double dpi = 96;           // the display's density, or a default when unknown
  bool dpiKnown = false;
  std::string applicationId;
  double frameRate = 30;     // stage ticks per second

  // The three-letter operating-system code.
  std::string osCode() const { return versionText.substr(0, 3); }
  // True unless the code names a desktop system.
  bool isMobile() const;
  double diagonalInches() const;
  // Screens of seven inches and more count as tablets.
  bool isTablet() const { return diagonalInches() >= kTabletInches; }

  static constexpr double kTabletInches = 7.0;

  static const DeviceInfo& current();
  static void set(const DeviceInfo& info);
  // Forgets a replacement; the next current() collects afresh.
  static void reset();
};

// Collects the facts of this machine (DesktopDeviceInfo.cpp on desktops).
DeviceInfo collectDeviceInfo();

}  // namespace rt::device
