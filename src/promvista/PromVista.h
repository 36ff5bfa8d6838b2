#pragma once
// The client of the publisher's promotion service, as the rest of the game
// sees it: class-wide state with the game key, the start on the first
// preloader tick, the more-games screen and the dispatcher that reports the
// user leaving for the store. The service itself (catalogue, screen,
// banners, reports) is built on this entry point; until then opening the
// more-games screen is logged and nothing is shown.
#include <memory>
#include <string>

#include "runtime/display/DisplayObject.h"
#include "runtime/display/EventDispatcher.h"

namespace ovrilla {

class PromVista {
 public:
  // Events of DISPACHER.
  static constexpr const char* MORE_APPS_CLICKED = "moreAppsClicked";
  static constexpr const char* MORE_APPS_DISMISSED = "moreAppsDismissed";
  static constexpr const char* BANNER_CLICKED = "bannerClicked";

  // Stores the game key; the client starts later with initByEvent().
  static void init(const std::string& gameKey);
  // Starts the client; does nothing when called again.
  static void initByEvent();
  // Opens the more-games screen over `over`.
  static void showMoreGamesApp(const std::shared_ptr<rt::DisplayObject>& over);
  static rt::EventDispatcher& DISPACHER();

  static const std::string& gameKey();
  static bool started();
  static void resetForTests();
};

}  // namespace ovrilla
