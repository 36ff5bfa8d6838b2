#pragma once
// Fetches a promotion picture and puts it into a clip: a tile's icon as a
// square of the tile's size, or a banner background at the banner's design
// size. A failure is logged and the clip stays empty.
#include <memory>
#include <string>

#include "runtime/display/Container.h"

namespace ovrilla {

class Frame1;

class LoadThumb {
 public:
  // The target is held weakly: a picture that arrives after its clip is gone
  // is dropped. With a tile, PromVista::iconLoadedUpdBanner hears of it.
  void load(const std::string& address, const std::shared_ptr<rt::Container>& target, bool background = false,
            bool horizontal = false, double size = 192, const std::shared_ptr<Frame1>& tile = nullptr);
  ~LoadThumb();

 private:
  uint64_t id_ = 0;
};

}  // namespace ovrilla
