#pragma once
// The class-wide state of PromVista, shared by its two halves (the service
// client and the banners). Internal to the promotion library.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "promvista/MoreGamesApp.h"
#include "promvista/PromVista.h"
#include "promvista/StorageInstalledGames.h"
#include "promvista/construct/Background.h"
#include "promvista/construct/Frame1.h"
#include "runtime/core/Scheduler.h"
#include "runtime/display/MovieClip.h"
#include "runtime/json/Json.h"

namespace ovrilla {

struct BannerParams {
  std::string type;
  double x = 0, y = 0, width = 0, height = 0;
  double cont_x = 0, cont_y = 0, cont_width = 0, cont_height = 0;
  double thumb_size = 0;
};

struct ClientState {
  PromVista::Host host;
  bool inited = false;
  bool initAsked = false;
  // init data
  std::string initKey;
  int initBannerVersion = 2;
  int initBannerAlign = 0;
  // params: the key, and while a banner is requested its placement
  std::string key;
  std::optional<BannerParams> params;

  int authState = 0;
  rt::Scheduler::Id authTimer = 0;
  std::optional<std::string> udid;
  int64_t masterId = 0;
  rt::json::Json answer = rt::json::Json::object();
  int listState = -1;
  rt::Scheduler::Id listTimer = 0;
  std::string impressionList;
  int bannerVersion = 2;
  int bannerAlign = 0;
  bool appDeactivatedNow = false;
  std::unique_ptr<StorageInstalledGames> installed;
  std::unique_ptr<MoreGamesApp> moreGames;
  rt::EventDispatcher dispatcher;
  rt::Listener onKey, onDeactivate, onActivate, onNetwork;

  // --- banners ---
  std::optional<BannerSet> currentSet, nextSet;
  std::vector<std::shared_ptr<Frame1>> currentTiles, nextTiles;
  std::weak_ptr<rt::Container> bannerHost;
  std::shared_ptr<rt::Container> back;
  std::shared_ptr<rt::Container> tileContainer;
  double tileGap = 0;
  std::shared_ptr<Background> backgroundH, backgroundV;
  std::shared_ptr<rt::MovieClip> bannerClip;
  rt::Listener bannerTick, arrowLeft, arrowRight;
  size_t carouselIndex = 0;
  double pause = 0, time = 0;
  std::set<std::string> reportedPairs;
  // Each show() starts a new display; the 100 ms step belongs to one.
  uint64_t display = 0;
};

ClientState& clientState();

}  // namespace ovrilla
