// The consent popups' class-wide helpers besides the tint: distances and
// directions, fading, and the colour conversions and easings.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "privacy/elements/GM.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"

namespace ovrilla {
namespace {

// Checks the GM helpers against tables of worked values and a few direct calls. Most are plain
// calculations on numbers and colours, while the fades and tints change the shape they are given
// and the random ones draw from a generator shared by the class. The pointer test alone needs a
// stage, since it depends on where the pointer was last moved.
TEST(PrivacyElementsGM, DistancesAndDirections) {
  struct Case {
    // From (5,5) to (8,9), dis2 is 3 + 4 = 7 and dis is the straight line, 5. Fractions are
    // dropped: 14.14 gives 14. Directions are whole degrees with up as 90 although y grows
    // downwards, so this one is 307. Equal points give 0 throughout.
    int x1, y1, x2, y2, dis2, dis, dir;
  } cases[] = {
      {0, 0, 10, 0, 10, 10, 0},    {0, 0, 0, -10, 10, 10, 90},  {0, 0, -10, 0, 10, 10, 180},
      {0, 0, 0, 10, 10, 10, 270},  {0, 0, 10, -10, 20, 14, 45}, {5, 5, 8, 9, 7, 5, 307},
      {3, 3, 3, 3, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    EXPECT_EQ(GM::pdis2(c.x1, c.y1, c.x2, c.y2), c.dis2);
    EXPECT_EQ(GM::pdis(c.x1, c.y1, c.x2, c.y2), c.dis);
    EXPECT_EQ(GM::pdir(c.x1, c.y1, c.x2, c.y2), c.dir);
  }
}

TEST(PrivacyElementsGM, FadeInAndOut) {
  rt::Shape s;
  s.setAlpha(0);
  s.setVisible(false);
  // True is returned only by the call that finishes. Alpha goes 0.6, then 1.2 held at 1, while the
  // scale grows by 0.1 a call. Fading out goes 0.3, then below zero, held at 0, and hides the
  // shape.
  EXPECT_FALSE(GM::fadeIn(s, 0.6, 0.1));
  EXPECT_TRUE(s.visible());
  EXPECT_DOUBLE_EQ(s.alpha(), 0.6);
  EXPECT_TRUE(GM::fadeIn(s, 0.6, 0.1));
  EXPECT_DOUBLE_EQ(s.alpha(), 1);
  EXPECT_DOUBLE_EQ(s.scaleX(), 1.2);
  EXPECT_DOUBLE_EQ(s.scaleY(), 1.2);
  EXPECT_FALSE(GM::fadeOut(s, 0.7));
  EXPECT_TRUE(s.visible());
  EXPECT_TRUE(GM::fadeOut(s, 0.7));
  EXPECT_DOUBLE_EQ(s.alpha(), 0);
  EXPECT_FALSE(s.visible());
}

TEST(PrivacyElementsGM, ColourConversions) {
  EXPECT_EQ(GM::HEXtoRGB(0xFF9715), (std::array<int, 3>{255, 151, 21}));
  EXPECT_EQ(GM::RGBToHEX(255, 151, 21), 0xFF9715u);
  struct Hsv {
    uint32_t rgb;
    // Hue is in degrees, the others run from 0 to 1. Greys and black have no hue and report 0.
    double h, s, v;
  } hsv[] = {{0xFF0000, 0, 1, 1},       {0x00FF00, 120, 1, 1}, {0x0000FF, 240, 1, 1},
             {0x808080, 0, 0, 128 / 255.0}, {0x000000, 0, 0, 0}, {0xFF00FF, 300, 1, 1}};
  for (const auto& c : hsv) {
    auto got = GM::RGBtoHSV(c.rgb);
    EXPECT_NEAR(got[0], c.h, 1e-9) << std::hex << c.rgb;
    EXPECT_NEAR(got[1], c.s, 1e-9) << std::hex << c.rgb;
    EXPECT_NEAR(got[2], c.v, 1e-9) << std::hex << c.rgb;
  }
  // Channels are cut, not rounded: 0.5 * 255 = 127.5 gives 127.
  struct Rgb {
    double h, s, v;
    std::array<int, 3> rgb;
  } rgb[] = {{0, 1, 1, {255, 0, 0}},   {120, 1, 1, {0, 255, 0}},     {240, 1, 0.5, {0, 0, 127}},
             {60, 1, 1, {255, 255, 0}}, {300, 0.5, 1, {255, 127, 255}}, {360, 0, 1, {255, 255, 255}}};
  for (const auto& c : rgb) EXPECT_EQ(GM::HSVtoRGB(c.h, c.s, c.v), c.rgb) << c.h << " " << c.s << " " << c.v;
}

TEST(PrivacyElementsGM, HueAndAngleEasing) {
  // The midpoint lies on the shorter arc: 100 and 300 are 160 apart through 0, so it is 300 + 80 =
  // 380, which is 20.
  struct Mid {
    double a, b;
    int want;
  } mids[] = {{10, 350, 0}, {350, 10, 0}, {0, 90, 45}, {100, 300, 20}, {200, 200, 200}};
  for (const auto& c : mids) EXPECT_EQ(GM::midHueColor(c.a, c.b), c.want) << c.a << " " << c.b;
  // The step is a tenth of the way plus 2, across 0 if shorter: from 5 to 300 is 65 back, so 8.5,
  // giving 356.5. A gap of 0.7 moves only 0.2.
  struct Rot {
    double angle, target, want;
  } rots[] = {{0, 90, 11}, {10, 0, 7}, {0.5, 1.2, 0.7}, {5, 300, 356.5}, {359, 1, 1.2}, {90, 90, 90}};
  for (const auto& c : rots) EXPECT_NEAR(GM::rotationF(c.angle, c.target), c.want, 1e-9) << c.angle << " " << c.target;
}

TEST(PrivacyElementsGM, ColourBlendsAndEasingTint) {
  EXPECT_EQ(GM::middleCol(0xFFFFFF, 0x123456), 0x123456u);
  // Blending goes by hue, giving magenta at 300; averaging channels would give a darker 0x7F007F.
  EXPECT_EQ(GM::middleCol(0xFF0000, 0x0000FF), 0xFF00FFu);
  EXPECT_EQ(GM::middleCol(0xFF0000, 0x000000), 0x7F2A2Au);
  rt::Shape s;
  uint32_t next = GM::updCol(s, 0xFF0000, 0x0000FF);
  // Hue 0 eases towards 240 by 120 / 10 + 2 = 14 to 346, whose blue is 14 / 60 * 255 = 59, or
  // 0x3B.
  EXPECT_EQ(next, 0xFF003Bu);
  auto m = GM::multipliers(s);
  EXPECT_DOUBLE_EQ(m.red, 1);
  EXPECT_DOUBLE_EQ(m.green, 0);
  EXPECT_DOUBLE_EQ(m.blue, 0.23);
}

TEST(PrivacyElementsGM, RandomHelpersAndPointerTest) {
  // A fixed seed makes the draws below repeatable.
  GM::random().seed(3);
  std::vector<int> list{1, 2, 3, 4, 5, 6};
  for (int k = 0; k < 20; ++k) {
    int c = GM::choose(list);
    EXPECT_TRUE(c >= 1 && c <= 6);
  }
  auto shuffled = list;
  GM::shuffle(shuffled);
  EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), list.begin()));
  rt::Shape tinted;
  for (int k = 0; k < 20; ++k) {
    GM::setRandomColor(tinted);
    auto m = GM::multipliers(tinted);
    for (double ch : {m.red, m.green, m.blue}) {
      EXPECT_GE(ch, GM::colorHex(70));
      EXPECT_LE(ch, GM::colorHex(70 + 204));  // a little above 1 may brighten
    }
  }

  auto stagePtr = std::make_shared<rt::Stage>();
  rt::Stage& stage = *stagePtr;
  auto box = std::make_shared<rt::Shape>();
  box->graphics().beginFill(0xFF0000);
  box->graphics().drawCircle(50, 50, 50);
  box->setPosition(100, 100);
  stage.addChild(box);
  stage.pointerMoveTo({150, 150});
  EXPECT_TRUE(GM::hitM(*box));
  // The point is about 65 from the circle's centre at (150,150), beyond its radius of 50.
  stage.pointerMoveTo({104, 104});  // inside the bounds, outside the circle
  EXPECT_FALSE(GM::hitM(*box));
  EXPECT_TRUE(GM::hitM(*box, false));
  stage.pointerMoveTo({300, 300});
  EXPECT_FALSE(GM::hitM(*box, false));
}

}  // namespace
}  // namespace ovrilla
