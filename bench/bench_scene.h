/*
 * Fills a stage with a fixed display tree, then changes part of it frame by frame. buildScene runs
 * once and returns handles to objects that already hang in the tree, so what animate does to them
 * shows on the stage without adding them again. Positions, colours and poses come from loop
 * indexes and the frame number alone, so runs can be compared.
 */
#pragma once
// The benchmark scene, shared by the benchmarks that draw it.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/ColorMatrix.h"
#include "runtime/display/Container.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/text/TextField.h"

namespace bench {

struct Scene {
  std::vector<std::shared_ptr<rt::DisplayObject>> moving;
  std::vector<std::shared_ptr<rt::TextField>> changing;
  std::shared_ptr<rt::Container> filtered;
  int shapes = 0;
  int texts = 0;
};

// Drawn around its own origin, so turning and scaling leave it in place. The index picks colour
// and outline: 9 gives colour index 3 and a circle of radius 39.
inline std::shared_ptr<rt::Shape> blob(int i) {
  auto s = std::make_shared<rt::Shape>();
  auto& g = s->graphics();
  const uint32_t colours[] = {0x6cc24a, 0x4aa3df, 0xf2c14e, 0xe86a4a, 0x9b6bd6, 0xf4f1de};
  g.lineStyle(3.5, 0x4a3426);
  g.beginFill(colours[i % 6]);
  if (i % 3 == 0) g.drawCircle(0, 0, 30 + i % 20);
  else if (i % 3 == 1) g.drawRoundRect(-40, -30, 80, 60, 24);
  else g.drawEllipse(-45, -25, 90, 50);
  g.endFill();
  return s;
}

inline Scene buildScene(rt::Stage& stage) {
  Scene sc;
  auto root = std::make_shared<rt::Container>();
  stage.addChild(root);
  // Background planes.
  auto sky = std::make_shared<rt::Shape>();
  sky->graphics().beginFill(0x9fd8f5);
  sky->graphics().drawRect(0, 0, 1280, 500);
  sky->graphics().beginFill(0x7cc464);
  sky->graphics().drawRect(0, 450, 1280, 318);
  root->addChild(sky);
  ++sc.shapes;
  for (int i = 0; i < 190; ++i) {
    auto s = blob(i);
    // The remainders scatter the shapes the same way in each run: shape 20 lands at 180, 590.
    s->setPosition(40 + (i * 67) % 1200, 40 + (i * 131) % 690);
    root->addChild(s);
    ++sc.shapes;
    if (i % 3 == 0) sc.moving.push_back(s);
  }
  // Twenty captions in the scripts of the game's languages; one in four
  // changes its text every frame, as a counter or a timer would.
  const char* captions[] = {"Well done!", "Молодец!", "أحسنت!", "เก่งมาก!", "बहुत बढ़िया!",
                            "太棒了！", "よくできました！", "잘했어요!", "Très bien !", "¡Muy bien!"};
  for (int i = 0; i < 20; ++i) {
    auto t = std::make_shared<rt::TextField>();
    rt::TextFormat f;
    f.font = "Comfortaa";
    f.size = 22 + (i % 4) * 4;
    f.color = 0x4a3426;
    t->setDefaultTextFormat(f);
    t->setWidth(260);
    t->setHeight(60);
    t->setText(captions[i % 10]);
    // Five columns by four rows: caption 7 lands at 530, 200.
    t->setPosition(30 + (i % 5) * 250, 20 + (i / 5) * 180);
    root->addChild(t);
    ++sc.texts;
    if (i % 4 == 0) sc.changing.push_back(t);
  }
  sc.filtered = std::make_shared<rt::Container>();
  for (int i = 0; i < 9; ++i) {
    auto s = blob(i);
    s->setPosition(i * 40, (i % 3) * 40);
    sc.filtered->addChild(s);
    ++sc.shapes;
  }
  rt::ColorAdjustment lock;
  lock.saturation = -100;
  lock.brightness = -30;
  sc.filtered->setFilters({lock.matrix()});
  sc.filtered->setPosition(900, 600);
  // Added last, so it lies over the rest. Its nine shapes are not in the moving list, so animate
  // leaves them alone.
  root->addChild(sc.filtered);
  return sc;
}

inline void animate(Scene& sc, int frame) {
  for (size_t i = 0; i < sc.moving.size(); ++i) {
    auto& o = sc.moving[i];
    // Set from the frame number, not added to the last pose, so a frame can be repeated. The scale
    // swings between 0.85 and 1.15 in about 63 frames.
    o->setRotation(frame * 3.0 + i * 7);
    o->setScale(1 + 0.15 * std::sin(frame * 0.1 + i));
  }
  for (size_t i = 0; i < sc.changing.size(); ++i) sc.changing[i]->setText("Score " + std::to_string(frame + i));
}

}  // namespace bench
