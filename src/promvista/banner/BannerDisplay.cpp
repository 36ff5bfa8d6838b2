// The banners of PromVista: each display shows the set fetched before and
// asks for the next one; version 1 lays three tiles over the background,
// version 2 is the carousel that shows one game at a time.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "promvista/ClientState.h"
#include "promvista/localization/LocPROMVISTA.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/TextField.h"

namespace ovrilla {
namespace {

ClientState& S() { return clientState(); }

// Both count seconds of frame time, which carouselTick() sums from the stage's frame rate and not
// from a clock.
constexpr double kPauseSeconds = 5;
constexpr double kAdvanceSeconds = 5;
constexpr double kCarouselIcon = 140;
// Width and height taken for the carousel art at scale 1; buildCarousel() works out scale and
// alignment from them.
constexpr double kCarouselWidth = 290;
constexpr double kCarouselHeight = 240;
constexpr const char* kCarouselSymbol = "McPromvistaBanner";

std::shared_ptr<rt::MovieClip> childClip(const rt::Container& c, const char* name) {
  return std::dynamic_pointer_cast<rt::MovieClip>(c.getChildByName(name));
}

// Takes down the current banner only; the carousel clip and both backgrounds stay in the state and
// are put into the next one.
void removeBanner() {
  auto& s = S();
  if (!s.back) return;
  if (s.tileContainer) s.tileContainer->removeFromParent();
  s.back->removeFromParent();
  s.back.reset();
  s.tileContainer.reset();
}

// Tile size and gap for three tiles with an edge of 5.
void sizeTiles(const BannerParams& p) {
  auto& s = S();
  const bool horizontal = p.type == "horizontal";
  const double along = horizontal ? p.cont_width : p.cont_height;
  const double across = horizontal ? p.cont_height : p.cont_width;
  double size = p.thumb_size;
  // A size of 0, or one too big for three in a row, is replaced: a length of 742 with size 0 gives
  // (742 - 5) / 3 = 245.67, while 242 stays, since 726 fits.
  if (size == 0 || size * 3 > along) size = (along - 5) / 3;
  size = std::min(size, across);
  // buildStatic() holds a reference to these same params and reads the fitted size back from them;
  // tiles made for later sets use it too.
  s.params->thumb_size = size;
  // Three tiles leave four equal gaps: (742 - 726) / 4 = 4.
  s.tileGap = (along - 3 * size) / 4;
  for (auto& t : s.currentTiles)
    if (auto pic = t->picture()) {
      pic->setWidth(size);
      pic->setHeight(size);
    }
}

void makeBack(const BannerParams& p) {
  auto& s = S();
  s.back = std::make_shared<rt::Container>();
  s.back->name = "promvistaBanner";
  s.back->setPosition(p.x, p.y);
  auto& bg = p.type == "horizontal" ? s.backgroundH : s.backgroundV;
  if (bg) s.back->addChild(bg);
  s.tileContainer = std::make_shared<rt::Container>();
  s.tileContainer->name = "tiles";
  s.tileContainer->setPosition(p.cont_x, p.cont_y);
  auto area = std::make_shared<rt::Shape>();
  area->graphics().beginFill(0xffffff, 1);
  area->graphics().drawRect(0, 0, p.cont_width, p.cont_height);
  area->graphics().endFill();
  area->setAlpha(0);
  s.tileContainer->addChild(area);
  s.back->addChild(s.tileContainer);
}

void buildStatic() {
  auto& s = S();
  removeBanner();
  PromVista::reportStaticImpression();
  BannerParams& p = *s.params;
  if (p.type != "horizontal" && p.type != "vertical") {
    // show() catches this after the old banner is gone, so a wrong type leaves no banner, but the
    // next set is still requested.
    throw std::runtime_error(
        "PromVista.construct: You need enter a valid type, it can be 'horizontal' or 'vertical'.");
  }
  sizeTiles(p);
  makeBack(p);
  const double size = p.thumb_size, step = size + s.tileGap;
  const bool horizontal = p.type == "horizontal";
  // Works out to one gap before the first tile: with size 242 and gap 4, (742 - 738 + 4) / 2 = 4,
  // so the tiles start at 4, 250 and 496.
  const double offset = ((horizontal ? p.cont_width : p.cont_height) - 3 * step + s.tileGap) / 2;
  // Counts down so that tile 0 is added last and lies on top; a missing tile leaves its place
  // empty.
  for (int i = 2; i >= 0; --i) {
    if (size_t(i) >= s.currentTiles.size()) continue;
    auto& tile = s.currentTiles[size_t(i)];
    tile->removeFromParent();
    if (horizontal)
      tile->setPosition(step * i + offset, (p.cont_height - size) / 2);
    else
      tile->setPosition((p.cont_width - size) / 2, step * i + offset);
    s.tileContainer->addChild(tile);
  }
  if (auto host = s.bannerHost.lock()) host->addChild(s.back);
  for (auto& bg : {s.backgroundH, s.backgroundV})
    if (bg) {
      bg->setWidth(p.width);
      bg->setHeight(p.height);
    }
}

void showGame(int step, bool effect = true);

void carouselTick() {
  auto& s = S();
  auto clip = s.bannerClip;
  // Neither timer runs while the clip is hidden or off the stage, or while the application is
  // inactive.
  if (!clip || s.appDeactivatedNow || !clip->visible() || !clip->parent() || !clip->stage()) return;
  const double frameRate = clip->stage()->frameRate;
  // The small addend keeps the division finite at a frame rate of 0. At 30 frames per second dt is
  // about 0.033, so an advance takes about 150 frames.
  const double dt = 1 / (frameRate + 0.001);
  if (s.pause > 0) {
    s.pause -= dt;
    return;
  }
  s.time += dt;
  if (s.time >= kAdvanceSeconds) {
    s.time = 0;
    showGame(1);
  }
}

// The advance waits 5 s of pause and then a whole step of 5 s more.
void arrowPressed(int step) {
  S().pause = kPauseSeconds;
  S().time = 0;
  showGame(step);
}

// Called by buildCarousel() until it succeeds once; later displays reuse the clip and its
// listeners.
void makeCarouselClip() {
  auto& s = S();
  auto made = std::dynamic_pointer_cast<rt::MovieClip>(rt::SymbolFactory::instance().createClip(kCarouselSymbol));
  if (!made) {
    PromVista::debugLog(std::string("the art has no ") + kCarouselSymbol + "; no carousel");
    return;
  }
  s.bannerClip = made;
  s.bannerClip->name = "carousel";
  s.arrowLeft = rt::listen([](rt::Event& e) {
    e.stopPropagation();
    arrowPressed(-1);
  });
  s.arrowRight = rt::listen([](rt::Event& e) {
    e.stopPropagation();
    arrowPressed(1);
  });
  for (auto [name, l] : {std::pair{"btnLeft", s.arrowLeft}, std::pair{"btnRight", s.arrowRight}})
    if (auto b = std::dynamic_pointer_cast<rt::Container>(made->getChildByName(name))) {
      b->buttonMode = true;
      b->mouseChildren = false;
      b->addEventListener(rt::events::MOUSE_DOWN, l);
    }
  if (auto txt = made->child<rt::TextField>("txt")) {
    rt::TextFormat bold = txt->defaultTextFormat();
    bold.bold = true;
    txt->setDefaultTextFormat(bold);
  }
  s.bannerTick = made->on(rt::events::ENTER_FRAME, [](rt::Event&) { rt::guard("PROMVISTA carousel", carouselTick); });
  if (auto mg = made->child<rt::TextField>("txtMG"))
    LocPROMVISTA::INS().locText(mg, LocPROMVISTA::IDS_TR_MORE_GAMES, 1, true, "caseUp");
}

void buildCarousel() {
  auto& s = S();
  removeBanner();
  BannerParams& p = *s.params;
  makeBack(p);
  if (auto host = s.bannerHost.lock()) host->addChild(s.back);
  if (!s.bannerClip) makeCarouselClip();
  // Without the art the banner is already on the host with its background, and stays that way.
  if (!s.bannerClip) return;
  auto& clip = *s.bannerClip;
  const int a = s.bannerAlign;
  if (p.type == "vertical") {
    // The clip fills the content width: 264 / 290 = 0.91. Alignment -1 is the top, 0 the middle,
    // anything else the bottom; in a banner 780 high the middle gives y = 390 - 109.2 = 280.8.
    double scale = p.cont_width / kCarouselWidth;
    clip.setScale(scale);
    clip.setX(p.width / 2);
    clip.setY(a == -1 ? 0 : a == 0 ? p.height / 2 - kCarouselHeight * scale / 2 : p.height - kCarouselHeight * scale);
  } else {
    // The clip is made 15% taller than the content area: 264 * 1.15 / 240 = 1.265. Its x is its
    // centre line, so left alignment puts it half its width in, at 183.4.
    double scale = p.cont_height * 1.15 / kCarouselHeight;
    clip.setScale(scale);
    clip.setY(0);
    clip.setX(a == -1 ? kCarouselWidth * scale / 2 : a == 0 ? p.width / 2 : p.width - kCarouselWidth * scale / 2);
  }
  for (auto& bg : {s.backgroundH, s.backgroundV})
    if (bg) {
      bg->setWidth(p.width);
      bg->setHeight(p.height);
    }
  s.back->addChild(s.bannerClip);
  s.reportedPairs.clear();
  s.pause = 0;
  s.time = 0;
  s.carouselIndex = 0;
  showGame(0);
}

std::string capitals(std::string text) {
  for (auto& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Shows the game that is step places away; 0 redraws the current one and restarts the bee and fx
// clips. Past either end it wraps: with three games, 2 + 1 becomes 0 and 0 - 1 becomes 2.
void showGame(int step, bool effect) {
  auto& s = S();
  if (!s.bannerClip || !s.currentSet || s.currentSet->games.empty()) return;
  auto& clip = *s.bannerClip;
  if (step == 0)
    if (auto bee = childClip(clip, "bee")) {
      bee->gotoAndPlay(1);
      if (auto fx = childClip(clip, "fx")) fx->gotoAndPlay(1);
    }
  const int n = int(s.currentSet->games.size());
  int index = int(s.carouselIndex) + step;
  if (index >= n) index = 0;
  if (index < 0) index = n - 1;
  s.carouselIndex = size_t(index);
  const BannerGame& game = s.currentSet->games[s.carouselIndex];
  std::shared_ptr<Frame1> picked;
  // A tile is matched to the game by both identifiers, and the tiles visited are detached so that
  // only the picked one ends up in icoCont.
  for (size_t i = 0; i < std::min<size_t>(3, s.currentTiles.size()); ++i) {
    auto& tile = s.currentTiles[i];
    if (tile->campaign_id() == std::to_string(game.campaign_id) && tile->game_id() == std::to_string(game.game_id))
      picked = tile;
    tile->removeFromParent();
  }
  if (auto txt = clip.child<rt::TextField>("txt"))
    LocPROMVISTA::INS().writeInArea(txt, capitals(game.name), 1);
  PromVista::reportCarouselImpression(s.carouselIndex);
  auto cont = std::dynamic_pointer_cast<rt::Container>(clip.getChildByName("icoCont"));
  if (picked && cont) {
    picked->setPosition(0, 0);
    cont->addChild(picked);
    // There is no picture until the icon has loaded; iconLoadedUpdBanner() then comes back here to
    // have it sized.
    if (auto pic = picked->picture()) {
      pic->setWidth(kCarouselIcon);
      pic->setHeight(kCarouselIcon);
    }
  }
  if (cont && effect)
    if (auto osv = childClip(*cont, "osv")) {
      cont->addChild(osv);  // to the top
      osv->gotoAndPlay(1);
    }
}

}  // namespace

void PromVista::makeBackgrounds() {
  auto& s = S();
  s.backgroundH = Background::create("horizontal", s.answer);
  s.backgroundV = Background::create("vertical", s.answer);
}

// Creating the tiles here starts their icons loading before the set is displayed. A waiting set
// that was not shown yet is replaced.
void PromVista::takeNextSet(BannerSet set) {
  auto& s = S();
  const double size = s.bannerVersion == 1 && s.params ? s.params->thumb_size : kCarouselIcon;
  s.nextTiles.clear();
  for (const auto& g : set.games) s.nextTiles.push_back(Frame1::create(g, size));
  s.nextSet = std::move(set);
}

void PromVista::show(const std::string& type, double x, double y, double width, double height,
                     const std::shared_ptr<rt::Container>& host, double contX, double contY, double contWidth,
                     double contHeight, double thumbSize) {
  auto& s = S();
  if (s.back) hide();
  s.bannerHost = host;
  s.params = BannerParams{type, x, y, width, height, contX, contY, contWidth, contHeight, thumbSize};
  const uint64_t display = ++s.display;
  std::weak_ptr<rt::Container> weakHost = host;
  rt::Loop::current().setTimeout(BANNER_STEP_MS, [display, weakHost] {
    auto& st = S();
    // The step belongs to this display of this host: a later show() or
    // hide(), or the host leaving the stage, ends it.
    auto h = weakHost.lock();
    if (display != st.display || !h || !h->stage()) return;
    rt::guard("PROMVISTA banner", [&] {
      try {
        // With no set fetched yet nothing is drawn; the request below is what supplies a later
        // display.
        if (st.nextSet && !st.nextSet->games.empty()) {
          st.currentSet = std::move(st.nextSet);
          st.nextSet.reset();
          // Tiles and set change over together, since showGame() matches one against the other.
          std::swap(st.currentTiles, st.nextTiles);
          st.nextTiles.clear();
          if (st.bannerVersion == 1)
            buildStatic();
          else
            buildCarousel();
        }
      } catch (const std::exception& e) {
        debugLog(e.what());
      }
      // Stands outside the try, so the next set is requested even when building threw.
      requestCampaign();
    });
  });
}

// A set is shown once: hiding drops it with its tiles, while the set fetched for the next display
// stays ready. The result is always false.
bool PromVista::hide() {
  auto& s = S();
  ++s.display;
  if (s.moreGames) s.moreGames->hide();
  s.currentSet.reset();
  for (auto& t : s.currentTiles) t->removeFromParent();
  s.currentTiles.clear();
  if (s.bannerClip) {
    if (auto bee = childClip(*s.bannerClip, "bee")) bee->stop();
    if (auto fx = childClip(*s.bannerClip, "fx")) fx->stop();
  }
  removeBanner();
  return false;
}

void PromVista::iconLoadedUpdBanner(Frame1& tile) {
  auto& s = S();
  if (s.bannerVersion == 1) {
    if (auto pic = tile.picture(); pic && s.params && s.params->thumb_size > 0) {
      pic->setWidth(s.params->thumb_size);
      pic->setHeight(s.params->thumb_size);
    }
    return;
  }
  // Redraws in place, without moving on or playing the osv effect, so that a late icon gets its
  // carousel size.
  if (s.bannerClip && s.bannerClip->visible() && s.bannerClip->parent()) showGame(0, false);
}

}  // namespace ovrilla
