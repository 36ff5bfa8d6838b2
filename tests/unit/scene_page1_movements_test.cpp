// The device movements of the cooking scene: when a tilt reading turns the
// device picture or turns it back, when readings make a shake, and how the
// pointer on the device picture becomes readings.
#include <gtest/gtest.h>

#include <vector>

#include "scenes/page1/DeviceMovements.h"

namespace {

using ovrilla::Reading;
using ovrilla::TiltStep;

TEST(Page1Movements, TiltReadingsTurnInsideTheRangeAndBackBelowIt) {
  struct Case {
    bool accVar;
    double x;
    TiltStep step;
  } cases[] = {
      {false, 0.4, TiltStep::Turn},  {false, 0.21, TiltStep::Turn},     {false, 0.59, TiltStep::Turn},
      {false, 0.2, TiltStep::None},  {false, 0.6, TiltStep::None},      {false, 0.9, TiltStep::None},
      {false, -0.4, TiltStep::None}, {true, 0.4, TiltStep::None},       {true, 0.19, TiltStep::TurnBack},
      {true, -0.5, TiltStep::TurnBack}, {true, 0.2, TiltStep::None},    {true, 0.7, TiltStep::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ovrilla::tiltStep(c.accVar, c.x), c.step) << "accVar " << c.accVar << " x " << c.x;
}

TEST(Page1Movements, AShakeIsARiseAndAFallBetweenSuccessiveReadings) {
  struct Case {
    const char* what;
    std::vector<Reading> readings;
    int shakenAt;  // index of the reading that completes the shake, -1 for none
  } cases[] = {
      {"held still and tilted, one axis high and one low", {{0.5, 0.3, -0.8}, {0.5, 0.3, -0.8}, {0.5, 0.3, -0.8}}, -1},
      {"one strong reading alone", {{2.5, 1.5, 1}}, -1},
      {"a slow drift under the threshold", {{0, 0, 1}, {0.15, 0, 1}, {0.3, 0, 1}, {0.15, 0, 1}}, -1},
      {"a rise only", {{0, 0, 1}, {0.5, 0, 1}, {1.0, 0, 1}}, -1},
      {"back and forth on x", {{0, 0, 1}, {0.5, 0, 1}, {0, 0, 1}}, 2},
      {"a fall then a rise on different axes", {{0, 0, 1}, {0, -0.4, 1}, {0, -0.4, 1.5}}, 2},
      {"one reading that rises on one axis and falls on another", {{0, 0, 1}, {0.5, 0, 0.5}}, 1},
      {"the autopilot's shake", {{2.5, 1.5, 1}, {-2.5, -1.5, 1}, {2.5, 1.5, 1}}, 2},
  };
  for (const auto& c : cases) {
    ovrilla::ShakeDetector d;
    int at = -1;
    for (size_t i = 0; i < c.readings.size() && at < 0; ++i)
      if (d.feed(c.readings[i])) at = int(i);
    EXPECT_EQ(at, c.shakenAt) << c.what;
  }
}

TEST(Page1Movements, ReadingsAreSuccessiveAcrossShakes) {
  ovrilla::ShakeDetector d;
  EXPECT_FALSE(d.feed({0, 0, 1}));
  EXPECT_FALSE(d.feed({1, 0, 1}));
  EXPECT_TRUE(d.feed({0, 0, 1}));
  // The next shake needs a rise and a fall of its own, counted from the
  // reading before.
  d.restart();
  EXPECT_FALSE(d.feed({1, 0, 1}));
  EXPECT_TRUE(d.feed({0, 0, 1}));
  // A reading held while no shake was asked for is the one before: a device
  // moved since then has changed; one still held so has not.
  d.restart();
  d.hold({0.4, 0, 0.9});
  EXPECT_FALSE(d.feed({2.5, 1.5, 1}));
  EXPECT_TRUE(d.feed({-2.5, -1.5, 1}));
  d.restart();
  d.hold({0.4, 0.3, -0.8});
  EXPECT_FALSE(d.feed({0.4, 0.3, -0.8}));
  EXPECT_FALSE(d.feed({0.4, 0.3, -0.8}));
  // A new visit forgets the readings.
  d.reset();
  EXPECT_FALSE(d.feed({-2.5, -1.5, 1}));
  EXPECT_FALSE(d.feed({-2.5, -1.5, 1}));
}

TEST(Page1Movements, ThePointerOnTheDevicePictureMakesReadings) {
  // A drag either way tilts by its length; a long one stays inside the range.
  EXPECT_EQ(ovrilla::tiltStep(false, ovrilla::dragTilt(20)), TiltStep::None);
  EXPECT_EQ(ovrilla::tiltStep(false, ovrilla::dragTilt(60)), TiltStep::Turn);
  EXPECT_EQ(ovrilla::tiltStep(false, ovrilla::dragTilt(-60)), TiltStep::Turn);
  EXPECT_EQ(ovrilla::tiltStep(false, ovrilla::dragTilt(900)), TiltStep::Turn);
  EXPECT_EQ(ovrilla::tiltStep(true, ovrilla::dragTilt(10)), TiltStep::TurnBack);
  // Wiggling: steps one way are no shake; back and forth again is.
  ovrilla::ShakeDetector d;
  EXPECT_FALSE(d.feed(ovrilla::wiggle(30, 0)));
  EXPECT_FALSE(d.feed(ovrilla::wiggle(30, 0)));
  EXPECT_FALSE(d.feed(ovrilla::wiggle(30, 2)));
  EXPECT_FALSE(d.feed(ovrilla::wiggle(-30, 0)));
  EXPECT_TRUE(d.feed(ovrilla::wiggle(30, 0)));
  // A huge jump is capped, like a strong shake.
  EXPECT_DOUBLE_EQ(ovrilla::wiggle(5000, -5000).x, ovrilla::WIGGLE_CAP);
  EXPECT_DOUBLE_EQ(ovrilla::wiggle(5000, -5000).y, -ovrilla::WIGGLE_CAP);
}

}  // namespace
