/*
 * Makes display objects by name from a library symbol, a registered class or both. The kind of
 * symbol selects the maker; then the object is named, its hooks run, and a clip is built last, so
 * hooks act before build() runs.
 */
#include "runtime/display/SymbolFactory.h"

#include "runtime/core/Log.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"

namespace rt {

SymbolFactory& SymbolFactory::instance() {
  static SymbolFactory f;
  return f;
}

// The art loader and the text and bitmap makers stay set.
void SymbolFactory::reset() {
  lib_.reset();
  classes_.clear();
  hooks_.clear();
  artCache_.clear();
}

DisplayObjectPtr SymbolFactory::create(const std::shared_ptr<const art::Library>& lib, const std::string& name,
                                       bool build) {
  const art::Library* L = lib ? lib.get() : lib_.get();
  // sym points into the library, so a clip is given the owning pointer along with it.
  std::shared_ptr<const art::Library> keep = lib ? lib : lib_;
  const art::Symbol* sym = L ? L->find(name) : nullptr;
  auto cls = classes_.find(name);
  if (!sym && cls == classes_.end()) {
    log("[runtime] unknown symbol \"" + name + "\"");
    return nullptr;
  }
  DisplayObjectPtr obj;
  // A registered class needs no library symbol, but it is used for clips only; for other kinds it
  // is ignored.
  if (!sym || sym->kind == art::SymbolKind::Clip) {
    std::shared_ptr<MovieClip> clip = cls != classes_.end() ? cls->second() : std::make_shared<MovieClip>();
    if (sym) clip->setSymbol(keep, sym);
    else clip->className = name;
    obj = clip;
  } else if (sym->kind == art::SymbolKind::Shape) {
    auto shape = std::make_shared<Shape>(artFor(*L, *sym));
    shape->className = name;
    obj = shape;
  } else if (sym->kind == art::SymbolKind::Text) {
    obj = textMaker_ ? textMaker_(*sym) : nullptr;
  } else if (sym->kind == art::SymbolKind::Bitmap) {
    obj = bitmapMaker_ ? bitmapMaker_(*L, *sym) : nullptr;
  }
  if (!obj) {
    log("[runtime] symbol \"" + name + "\" cannot be made here");
    return nullptr;
  }
  obj->className = name;
  if (auto h = hooks_.find(name); h != hooks_.end())
    for (auto& hook : h->second) hook(*obj);
  if (build)
    if (auto clip = std::dynamic_pointer_cast<MovieClip>(obj)) clip->build();
  return obj;
}

std::shared_ptr<const VectorArt> SymbolFactory::artFor(const art::Library& lib, const art::Symbol& sym) {
  auto key = std::make_pair(&lib, sym.name);
  if (auto it = artCache_.find(key); it != artCache_.end()) return it->second;
  if (!artLoader_) return nullptr;
  // A null result is cached too, so a failed drawing is not loaded again. Without a loader nothing
  // is cached, and one set later still takes effect.
  return artCache_[key] = artLoader_(lib, sym);
}

std::shared_ptr<MovieClip> SymbolFactory::createClip(const std::string& symbol) {
  return std::dynamic_pointer_cast<MovieClip>(create(symbol));
}

}  // namespace rt
