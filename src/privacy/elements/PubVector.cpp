/*
 * Holds one vector clip, replaced as a whole whenever defPic is written. width_ and height_ live
 * apart from the clip, so sizes may be written before there is art, and applySize puts them on
 * each new clip. Every request makes its own clip, so resizing one element leaves the others
 * alone.
 */
#include "privacy/elements/PubVector.h"

#include "privacy/elements/GM.h"
#include "privacy/elements/PubPicBase.h"
#include "privacy/ConsentConversions.h"

namespace ovrilla {

void PubVector::setArt(const std::string& pic) {
  if (mc) removeChild(mc.get());
  mc = PubPicBase::INS().getVec(pic);
  // An unknown name has already removed the old art; the element stays empty but keeps its sizes.
  if (!mc) return;
  mc->name = "mc";
  addChild(mc);
  applySize();
}

void PubVector::applySize() {
  if (!mc) return;
  if (width_) mc->setWidth(*width_);
  if (height_) mc->setHeight(*height_);
}

std::optional<rt::Value> PubVector::readProperty(const std::string& n) {
  if (n == "width" || n == "height") {
    if (!mc) return std::nullopt;  // no art: nothing to measure
    return rt::Value(n == "width" ? mc->width() : mc->height());
  }
  if (n == "mc") return mc ? rt::Value(std::static_pointer_cast<rt::Object>(mc)) : rt::Value();
  return PubEf::readProperty(n);
}

bool PubVector::writeProperty(const std::string& n, const rt::Value& v) {
  if (n == "defPic") {
    setArt(consent::toText(v));
  } else if (n == "width") {
    width_ = consent::toReal(v);
    applySize();
  } else if (n == "height") {
    height_ = consent::toReal(v);
    applySize();
  } else if (n == "color") {
    GM::setColorHex(*this, GM::parseTint(consent::toText(v)));
  } else if (n == "scale") {
    setScale(consent::toReal(v));
  } else {
    return PubEf::writeProperty(n, v);
  }
  return true;
}

void PubVector::dispose() {
  if (mc) removeChild(mc.get());
  mc.reset();
  PubEf::dispose();
}

}  // namespace ovrilla
