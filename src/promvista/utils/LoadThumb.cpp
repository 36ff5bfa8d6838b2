/*
 * Requests a picture and, when it arrives, adds it as a sized bitmap to the target clip. load
 * returns before the picture needs to be there; the request number in id_ links it to the
 * destructor, which closes a request still pending. Clip and tile are held weakly, so a waiting
 * request does not keep them alive.
 */
#include "promvista/utils/LoadThumb.h"

#include "promvista/PromVista.h"
#include "promvista/construct/Frame1.h"
#include "runtime/display/Bitmap.h"
#include "runtime/net/PictureLoader.h"

namespace ovrilla {

LoadThumb::~LoadThumb() {
  // The callbacks use this, so a pending request is closed before the object goes.
  if (id_) rt::net::PictureLoader::instance().close(id_);
}

void LoadThumb::load(const std::string& address, const std::shared_ptr<rt::Container>& target, bool background,
                     bool horizontal, double size, const std::shared_ptr<Frame1>& tile) {
  if (address.empty()) {
    PromVista::debugLog("Error: no picture address for " + (target ? target->name : std::string("a clip")));
    return;
  }
  std::weak_ptr<rt::Container> weakTarget = target;
  std::weak_ptr<Frame1> weakTile = tile;
  id_ = rt::net::PictureLoader::instance().fromUrl(
      address,
      [this, weakTarget, weakTile, background, horizontal, size](rt::ImagePtr img) {
        // Zero marks the request as finished, which leaves the destructor nothing to close.
        id_ = 0;
        auto clip = weakTarget.lock();
        if (!clip || !img) return;
        auto bmp = std::make_shared<rt::Bitmap>(img, true);
        bmp->name = "picture";
        if (background) {
          bmp->setWidth(horizontal ? 780 : 300);
          bmp->setHeight(horizontal ? 300 : 780);
        } else {
          bmp->setWidth(size);
          bmp->setHeight(size);
        }
        clip->addChild(bmp);
        // The tile is told last, when the picture is already a child of the clip.
        if (auto t = weakTile.lock()) PromVista::iconLoadedUpdBanner(*t);
      },
      [this, address](const std::string& why) {
        id_ = 0;
        PromVista::debugLog("Error: " + why + " (" + address + ")");
      });
}

}  // namespace ovrilla
