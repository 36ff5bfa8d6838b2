#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/display/Container.h"
#include "runtime/display/Shape.h"
#include "runtime/render/CairoPainter.h"
#include "runtime/render/Compositor.h"
#include "runtime/render/RasterAhead.h"

namespace {

using namespace rt;

std::shared_ptr<Shape> blob(int i) {
  auto s = std::make_shared<Shape>();
  s->graphics().lineStyle(2, 0x331100);
  s->graphics().beginFill(0x2080c0 + uint32_t(i) * 0x010203);
  s->graphics().drawEllipse(-20 - i % 7, -12, 40 + i % 11, 24 + i % 5);
  s->graphics().endFill();
  s->setPosition(20 + (i * 37) % 300, 20 + (i * 53) % 200);
  s->setRotation(i * 13.0);
  return s;
}

// Shapes rasterised ahead on several threads are the ones the compositor
// then draws (none hidden, transparent or of zero scale), each at the scale
// it is drawn at, and the frame comes out as one made on one thread.
TEST(RasterAhead, MakesWhatTheFrameDrawsAndTheFrameIsUnchanged) {
  auto build = [](std::vector<std::shared_ptr<Shape>>& shapes) {
    auto root = std::make_shared<Container>();
    auto zoomed = std::make_shared<Container>();
    zoomed->setScale(2.5);
    root->addChild(zoomed);
    for (int i = 0; i < 40; ++i) {
      shapes.push_back(blob(i));
      (i % 4 == 0 ? *zoomed : *root).addChild(shapes.back());
    }
    shapes[1]->setVisible(false);
    shapes[2]->setAlpha(0);
    shapes[3]->setScale(0);
    return root;
  };
  std::vector<std::shared_ptr<Shape>> ahead, alone;
  auto rootAhead = build(ahead), rootAlone = build(alone);
  const Matrix view = Matrix::scaling(1.5, 1.5);

  EXPECT_EQ(RasterAhead(4).prepare(*rootAhead, view), 37);
  for (size_t i = 0; i < ahead.size(); ++i) {
    const double scale = (i % 4 == 0 ? 2.5 : 1.0) * 1.5 * ahead[i]->scaleX();
    EXPECT_EQ(ahead[i]->rasterFresh(scale), i > 3 || i == 0) << "shape " << i;
  }
  EXPECT_EQ(RasterAhead(4).prepare(*rootAhead, view), 0) << "nothing is left to make";
  EXPECT_EQ(RasterAhead(1).prepare(*rootAlone, view), 0) << "one thread leaves it all to the compositor";

  Image a(400, 400), b(400, 400);
  CairoPainter pa(a), pb(b);
  Compositor(pa).drawFrame(*rootAhead, view, 0xffffff);
  Compositor(pb).drawFrame(*rootAlone, view, 0xffffff);
  EXPECT_EQ(a.pixels, b.pixels);
}

}  // namespace
