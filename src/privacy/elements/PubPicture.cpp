/*
 * Shows one bitmap inside the element, taken at once from the shared library or later from a
 * download. Both routes end in showImage, which swaps the bitmap data and puts the written sizes
 * back on. load_ holds the running download, 0 when there is none; a new picture, dispose and the
 * destructor close it first, because its callbacks hold a bare this.
 */
#include "privacy/elements/PubPicture.h"

#include "privacy/elements/GM.h"
#include "privacy/elements/PubPicBase.h"
#include "privacy/ConsentConversions.h"
#include "runtime/core/Log.h"
#include "runtime/net/PictureLoader.h"

namespace ovrilla {
namespace {
bool isAddress(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }
}  // namespace

PubPicture::PubPicture() {
  bmp = std::make_shared<rt::Bitmap>();
  bmp->name = "bmp";
  addChild(bmp);
}

PubPicture::~PubPicture() { closeLoad(); }

void PubPicture::closeLoad() {
  if (load_) rt::net::PictureLoader::instance().close(load_);
  load_ = 0;
}

void PubPicture::setPicture(const std::string& pic) {
  // Closing first keeps a slow older download from replacing the picture asked for now.
  closeLoad();
  if (!isAddress(pic)) {
    showImage(PubPicBase::INS().getPic(pic));
    return;
  }
  // The load is closed when the picture goes away, so no answer comes late.
  load_ = rt::net::PictureLoader::instance().fromUrl(
      pic,
      [this](rt::ImagePtr img) {
        load_ = 0;
        showImage(std::move(img));
      },
      [this, pic](const std::string& why) {
        // A failed load leaves the bitmap as it was.
        load_ = 0;
        rt::log("[PubPicture] cannot load the picture " + pic + ": " + why);
      });
}

void PubPicture::showImage(rt::ImagePtr img) {
  if (!bmp) return;
  bmp->setBitmapData(std::move(img));
  // The scale goes back to 1 before the written sizes are applied, so the last picture's stretch
  // is not carried over.
  bmp->setScale(1);
  applySize();
}

void PubPicture::applySize() {
  if (!bmp) return;
  if (width_) bmp->setWidth(*width_);
  if (height_) bmp->setHeight(*height_);
}

void PubPicture::setPictureWidth(double w) {
  width_ = w;
  applySize();
}

void PubPicture::setPictureHeight(double h) {
  height_ = h;
  applySize();
}

std::optional<rt::Value> PubPicture::readProperty(const std::string& n) {
  if (n == "width") return rt::Value(bmp ? bmp->width() : 0.0);
  if (n == "height") return rt::Value(bmp ? bmp->height() : 0.0);
  if (n == "bmp") return bmp ? rt::Value(std::static_pointer_cast<rt::Object>(bmp)) : rt::Value();
  return PubEf::readProperty(n);
}

bool PubPicture::writeProperty(const std::string& n, const rt::Value& v) {
  if (n == "defPic") setPicture(consent::toText(v));
  else if (n == "width") setPictureWidth(consent::toReal(v));
  else if (n == "height") setPictureHeight(consent::toReal(v));
  else if (n == "color") GM::setColorHex(*this, GM::parseTint(consent::toText(v)));
  else if (n == "scale") setScale(consent::toReal(v));
  else return PubEf::writeProperty(n, v);
  return true;
}

void PubPicture::dispose() {
  closeLoad();
  // With bmp null, showImage and applySize do nothing from here on.
  if (bmp) removeChild(bmp.get());
  bmp.reset();
  PubEf::dispose();
}

}  // namespace ovrilla
