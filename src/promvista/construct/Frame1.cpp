/*
 * Makes a tile whose loader is given the holder for the icon and whose press goes to
 * PromVista::bannerClick with the tile's own copy of the game.
 */
#include "promvista/construct/Frame1.h"

#include "promvista/PromVista.h"
#include "promvista/utils/Path.h"

namespace ovrilla {

std::shared_ptr<Frame1> Frame1::create(const BannerGame& game, double size) {
  auto tile = std::make_shared<Frame1>();
  tile->game_ = game;
  tile->gameId_ = std::to_string(game.game_id);
  tile->campaignId_ = std::to_string(game.campaign_id);
  tile->size_ = size;
  tile->name = "tile_" + tile->campaignId_ + "_" + tile->gameId_;
  tile->holder_ = std::make_shared<rt::Container>();
  tile->holder_->name = "holder";
  tile->holder_->buttonMode = true;
  tile->holder_->useHandCursor = true;
  tile->holder_->mouseChildren = false;
  tile->addChild(tile->holder_);
  // The listener belongs to the tile, so a strong pointer in it would keep the tile alive for
  // good.
  std::weak_ptr<Frame1> weak = tile;
  tile->on(rt::events::MOUSE_UP, [weak](rt::Event&) {
    if (auto t = weak.lock()) PromVista::bannerClick(t->game_);
  });
  tile->loader_.load(Path::icon(game.icon), tile->holder_, false, false, size, tile);
  return tile;
}

// Null while the holder is still empty, so callers check it before sizing.
std::shared_ptr<rt::DisplayObject> Frame1::picture() const {
  return holder_ && holder_->numChildren() > 0 ? holder_->getChildAt(0) : nullptr;
}

rt::Value Frame1::getProperty(const std::string& n) const {
  if (n == "game_id") return gameId_;
  if (n == "campaign_id") return campaignId_;
  return Container::getProperty(n);
}

}  // namespace ovrilla
