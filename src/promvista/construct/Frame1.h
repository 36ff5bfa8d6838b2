#pragma once
// A banner tile: one game's icon in a picture holder that takes a press.
// Pressing it posts the click report and opens the game's store page once
// the parents' gate is passed.
#include <memory>
#include <string>

#include "promvista/utils/LoadThumb.h"
#include "promvista/utils/ServerData.h"
#include "runtime/display/Container.h"

namespace ovrilla {

class Frame1 : public rt::Container {
 public:
  // Makes the tile and starts loading its icon.
  static std::shared_ptr<Frame1> create(const BannerGame& game, double size);

  const std::string& game_id() const { return gameId_; }
  const std::string& campaign_id() const { return campaignId_; }
  const BannerGame& game() const { return game_; }
  double size() const { return size_; }
  std::shared_ptr<rt::Container> holder() const { return holder_; }
  // The tile's picture, once it arrived (the holder's first child).
  std::shared_ptr<rt::DisplayObject> picture() const;

  rt::Value getProperty(const std::string& name) const override;

 private:
  BannerGame game_;
  std::string gameId_, campaignId_;
  double size_ = 0;
  std::shared_ptr<rt::Container> holder_;
  LoadThumb loader_;
};

}  // namespace ovrilla
