#pragma once
// The client of the publisher's promotion service, with class-wide state and
// operations only. It names the game by its key, registers the device, fetches
// the more-games list and the banner sets, reports impressions and clicks, and
// tells the host through DISPACHER when the user leaves for the store or
// closes the more-games screen. It keeps the installed-games list that goes
// with every request.
//
//   PromVista::init(config.promvistaKey);          // first frame: no network yet
//   PromVista::setHost({.consentGate = ..., .parentsGate = ..., .plugin = ...});
//   PromVista::initByEvent();                      // every preloader tick once consent is settled
//   PromVista::showMoreGamesApp(root);             // the more-games buttons
//   PromVista::DISPACHER().on(PromVista::MOREAPPS_CLICKED, ...);
//
// Every address is built by Path with encoded values; every answer is read
// through the checked readers of ServerData; a store page opens only after
// the parents' gate and only when it is a store page.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "promvista/utils/ServerData.h"
#include "runtime/display/Container.h"
#include "runtime/display/EventDispatcher.h"

namespace rt::ext {
class PromotionPlugin;
}

namespace ovrilla {

class MoreGamesApp;
class StorageInstalledGames;
class Frame1;

class PromVista {
 public:
  // Events of DISPACHER.
  static constexpr const char* MOREAPPS_CLICKED = "moreAppsClicked";
  static constexpr const char* MOREAPPS_DISMISSED = "moreAppsDismissed";
  static constexpr const char* BANNER_CLICKED = "bannerClicked";
  static constexpr const char* EXTERNAL_LOG = "externalLog";
  // The names the shell knew them by.
  static constexpr const char* MORE_APPS_CLICKED = MOREAPPS_CLICKED;
  static constexpr const char* MORE_APPS_DISMISSED = MOREAPPS_DISMISSED;

  static constexpr const char* LOG_PREFIX = "[PROMVISTA] ";
  static constexpr double AUTH_WAIT_MS = 6000;
  static constexpr double LIST_WAIT_MS = 1500;
  static constexpr double BANNER_STEP_MS = 100;
  static constexpr int KEY_PRIORITY = 100;

  // What the host offers the client; each part may be missing.
  struct Host {
    // The host's consent gate: the identifier the user's advertising choice
    // allows (the advertising identifier, or none). Missing: the host has no
    // consent gate and the device's "vendor" identifier is used.
    std::function<std::optional<std::string>()> consentGate;
    // Asks a grown-up before the game leaves for a store; calls passed() only
    // when the gate was passed. Missing: no store page is opened.
    std::function<void(std::function<void()> passed)> parentsGate;
    // Opens an address with the system (the store page).
    std::function<bool(const std::string&)> openUrl;
    // The promotion native extension, when the device has it.
    std::shared_ptr<rt::ext::PromotionPlugin> plugin;
  };
  static void setHost(Host host);

  // Stores the game key and the banner settings; no network.
  static void init(const std::string& key, int bannerVersion = 2, int bannerAlign = 0);
  // Starts the client with the stored values the first time; later calls do nothing.
  static void initByEvent();
  // The start itself.
  static void initWithData(const std::string& key, int bannerVersion = 2, int bannerAlign = 0);
  // Opens the more-games screen over the stage that holds `host`.
  static void showMoreGamesApp(const std::shared_ptr<rt::DisplayObject>& host);
  static rt::EventDispatcher& DISPACHER();

  // The more-games screen may be shown.
  static inline bool moreGamesEnable = false;
  // The last debug log text.
  static inline std::string testEventText;

  // --- banners ---
  // Draws a banner of type "horizontal" or "vertical" at (x, y) in host,
  // with its tiles inside the container rectangle, 100 ms from now.
  static void show(const std::string& type, double x, double y, double width, double height,
                   const std::shared_ptr<rt::Container>& host, double contX, double contY, double contWidth,
                   double contHeight, double thumbSize = 0);
  // Removes the banner, hides the more-games screen and drops the current set.
  static bool hide();
  // A tile's picture has arrived.
  static void iconLoadedUpdBanner(Frame1& tile);

  // --- used by the screen, the banners and the tiles ---
  // The more-games screen's press of a game: the parents' gate, then the event,
  // the store page and the click report.
  static void moreAppsClick(const GameInfo& game);
  // A banner tile's press.
  static void bannerClick(const BannerGame& game);
  // Asks for the next banner set.
  static void requestCampaign();
  static void reportStaticImpression();
  static void reportCarouselImpression(size_t index);
  // The handler for the extension's package-removed notice (not subscribed
  // by the client, so no such report is sent).
  static void packageRemoved(const std::string& packageName);
  // Writes "[PROMVISTA] " + text, keeps it in testEventText, sends "externalLog".
  static void debugLog(const std::string& text);
  // Opens a store page once the parents' gate is passed; then() runs first.
  static void openStorePage(const std::string& url, std::function<void()> then);

  // --- state, read by the screens, the tests and the autopilot ---
  static bool inited();
  static const std::string& gameKey();
  static int authState();
  static int listState();
  static const std::optional<std::string>& udid();
  static int64_t masterId();
  static int bannerVersion();
  static int bannerAlign();
  static bool appDeactivatedNow();
  static const std::string& impressionList();
  static const rt::json::Json& answerRecord();
  static MoreGamesApp* moreGamesApp();
  static StorageInstalledGames* installedGames();
  // The installed-games text as requests send it ("null" without a store).
  static std::string installedGamesParam();
  // Tells the client the network connection changed.
  static void networkChanged();
  // Forgets everything (tests).
  static void resetForTests();

 private:
  static void requestAuth();
  static void chooseIdentifier(bool& install);
  static void authAnswered(const std::string& body);
  static void listAnswered(const std::string& body);
  static void campaignAnswered(const std::string& body);
  static void rebuildImpressionList(const std::vector<GameInfo>& games);
  // Banner half (banner/BannerDisplay.cpp).
  static void makeBackgrounds();
  static void takeNextSet(BannerSet set);
  static void listen();
  static void startExtension();
};

}  // namespace ovrilla
