/*
 * Supplies the popups' backgrounds, button faces and flags by name. A name is looked up in a fixed
 * table, its symbol is taken from the art library, and a plain rounded rectangle is drawn when the
 * library lacks it. Pictures are rendered to an image once and then shared from a cache, while
 * vector art is handed out as a display object.
 */
#include "privacy/elements/PubPicBase.h"

#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/render/Compositor.h"

namespace ovrilla {
namespace {

// Each name, the art symbol it is drawn from, and the stand-in drawing's
// size and colours (fill, edge) when the art lacks that symbol.
struct Entry {
  const char* name;
  const char* symbol;
  bool bitmap;
  double w, h;
  uint32_t fill, edge;
  double alpha;
};
constexpr Entry ENTRIES[] = {
    {"BmpBgDark", "ArtBgDark", true, 960, 600, 0x2d2440, 0x4a3426, 0.85},
    {"BmpBgHoney", "ArtBgHoney", true, 960, 600, 0xffd27a, 0x4a3426, 1},
    {"BmpBtnHoney", "ArtBtnHoney", true, 320, 110, 0xffb43c, 0x4a3426, 1},
    {"BmpFlagUp", "ArtFlagUp", true, 90, 90, 0x7cc36b, 0x4a3426, 1},
    {"BmpFlagDown", "ArtFlagDown", true, 90, 90, 0xc3cad4, 0x4a3426, 1},
    {"VecBgHoney", "VecBgHoney", false, 960, 600, 0xffd27a, 0x4a3426, 1},
    {"VecBgBlue", "VecBgBlue", false, 960, 600, 0x8fd3f4, 0x4a3426, 1},
};

// Name and kind must both match, so getPic gives nullptr for "VecBgHoney" and getVec does for
// "BmpBtnHoney".
const Entry* find(const std::string& name, bool bitmap) {
  for (const auto& e : ENTRIES)
    if (name == e.name && e.bitmap == bitmap) return &e;
  return nullptr;
}

rt::DisplayObjectPtr fromArt(const Entry& e) {
  auto& f = rt::SymbolFactory::instance();
  if (f.library() && f.library()->find(e.symbol)) return f.create(e.symbol);
  return nullptr;
}

std::shared_ptr<rt::Shape> standIn(const Entry& e) {
  auto s = std::make_shared<rt::Shape>();
  auto& g = s->graphics();
  g.lineStyle(4, e.edge);
  g.beginFill(e.fill, e.alpha);
  // The line is 4 wide and centred on the path, so an inset of 2 keeps the outline within w by h:
  // a 90 by 90 flag uses an 86 by 86 rectangle.
  g.drawRoundRect(2, 2, e.w - 4, e.h - 4, 48);
  g.endFill();
  return s;
}

}  // namespace

PubPicBase& PubPicBase::INS() {
  // Made at the first call and kept until the program ends, so all callers share one picture
  // cache.
  static PubPicBase lib;
  return lib;
}

rt::ImagePtr PubPicBase::getPic(const std::string& name) {
  auto it = pics_.find(name);
  if (it != pics_.end()) return it->second;
  const Entry* e = find(name, true);
  if (!e) return nullptr;
  rt::DisplayObjectPtr art = fromArt(*e);
  if (!art) {
    rt::log(std::string("[PubPicBase] no art ") + e->symbol + ", a plain " + name + " stands in");
    art = standIn(*e);
  }
  rt::Rect b = art->getBounds(art.get());
  // Rounding up keeps a fractional edge from being cut off, and the minimum of 1 avoids an image
  // without pixels when the bounds are empty.
  int w = std::max(1, static_cast<int>(std::ceil(b.width)));
  int h = std::max(1, static_cast<int>(std::ceil(b.height)));
  // Art need not start at its own origin. Bounds beginning at x -10 are moved 10 to the right so
  // that the left edge lands in the image.
  rt::ImagePtr img = rt::renderToImage(*art, w, h, rt::Matrix::translation(-b.x, -b.y));
  pics_[name] = img;
  return img;
}

std::shared_ptr<rt::Container> PubPicBase::getVec(const std::string& name) {
  const Entry* e = find(name, false);
  if (!e) return nullptr;
  if (auto art = std::dynamic_pointer_cast<rt::Container>(fromArt(*e))) return art;
  rt::log(std::string("[PubPicBase] no art ") + e->symbol + ", a plain " + name + " stands in");
  auto clip = std::make_shared<rt::MovieClip>();
  clip->className = e->symbol;
  clip->addChild(standIn(*e));
  return clip;
}

}  // namespace ovrilla
