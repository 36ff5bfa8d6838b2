#pragma once
// The game's service addresses and account values. Built-in defaults are
// overlaid by config/ovrilla.json and then by environment variables (listed
// in config/README.md), so tests point the game at the local stand-in servers.
// A broken file is logged and the defaults are used.
//
//   const auto& cfg = rt::config::Config::current();
//   web.get(cfg.publisherBase + "/privacy.mobile.html", ...);
#include <functional>
#include <string>
#include <vector>

namespace rt::config {

struct AdMobIds {
  std::string androidBanner, androidInterstitial, androidRewarded;
  std::string iosBanner, iosInterstitial, iosRewarded;
  std::string iosAppId;
  std::vector<std::string> testDevices;
  // The highest ad content rating asked for until the consent answers name one.
  std::string contentRating;
};

struct Config {
  std::string publisherBase;  // consent endpoints: + "/consent.php?" ...
  std::string promvistaBase;  // promotion service: + "index.php?r=" ...
  std::string promvistaKey;   // the game key, 32 hexadecimal digits
  std::string applicationId;
  AdMobIds admob;
  // Whether a grown-up's task stands before every way out of the game to a
  // store page or a web page.
  bool parentsGate = true;

  static Config defaults();
  // The values in use: loaded on first call from the asset root and the environment.
  static const Config& current();
  // Loads again (tests that change the environment).
  static void reload();

  // Overlays the members present in a JSON text; a broken text is logged and
  // leaves the values unchanged. Returns whether the text was read.
  bool overlayJson(const std::string& text, const std::string& source);
  // Overlays the environment variables that are set (getenv by default).
  void overlayEnvironment(const std::function<const char*(const char*)>& getenv);
  // Refuses base addresses that are neither HTTPS nor plain HTTP on this
  // machine (the test stand-ins), keeping the built-in value, and gives the
  // promotion base its closing "/" and the consent base none.
  void settle();
  static bool acceptableBase(const std::string& url);
};

}  // namespace rt::config
