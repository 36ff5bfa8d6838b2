/*
 * Builds a clip for an art symbol and finds named fields and containers inside it. A null
 * container or a child of another type ends in nullptr, so lookups can be chained without checks
 * in between.
 */
#include "privacy/elements/ElementArt.h"

#include "runtime/core/Log.h"
#include "runtime/display/SymbolFactory.h"

namespace ovrilla {

std::shared_ptr<rt::MovieClip> makeElementArt(const std::string& symbol) {
  auto& f = rt::SymbolFactory::instance();
  // The library is asked before createClip, so an unknown symbol goes straight to the logged,
  // empty clip below.
  if (f.library() && f.library()->find(symbol))
    if (auto clip = f.createClip(symbol)) {
      clip->name = "mc";
      clip->stop();
      return clip;
    }
  rt::log("[PubElements] no art " + symbol + "; the element shows nothing");
  auto clip = std::make_shared<rt::MovieClip>();
  clip->className = symbol;
  clip->name = "mc";
  return clip;
}

rt::TextField* fieldOf(const rt::Container* c, const std::string& name) {
  if (!c) return nullptr;
  return dynamic_cast<rt::TextField*>(c->getChildByName(name).get());
}

std::shared_ptr<rt::Container> keyOf(const rt::Container* c, const std::string& name) {
  if (!c) return nullptr;
  return std::dynamic_pointer_cast<rt::Container>(c->getChildByName(name));
}

void setFieldText(const rt::Container* c, const std::string& name, const std::string& text) {
  if (auto* tf = fieldOf(c, name)) tf->setText(text);
}

}  // namespace ovrilla
