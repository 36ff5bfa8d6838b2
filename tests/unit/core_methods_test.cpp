#include <gtest/gtest.h>

#include "runtime/core/Value.h"

namespace {

// Optional host members: a missing method is told apart from one that
// returns nothing, and a method may replace itself while it runs.
TEST(ObjectMethods, MissingCallsAndSelfReplacement) {
  auto host = std::make_shared<rt::Object>();
  EXPECT_FALSE(host->call("activateSound", {false}).has_value());
  EXPECT_FALSE(host->hasMethod("activateSound"));

  int calls = 0;
  host->defineMethod("activateSound", [&](const rt::Args& a) {
    ++calls;
    host->defineMethod("activateSound", [](const rt::Args&) { return rt::Value(2); });
    return rt::Value(a.empty() ? -1 : int64_t(a[0].toBool()));
  });
  auto first = host->call("activateSound", {true});
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->toInt(), 1);
  EXPECT_EQ(host->call("activateSound")->toInt(), 2);
  EXPECT_EQ(calls, 1);
}

// Bound fields read and write by name with their own conversions; read-only
// and computed ones refuse writes; a display object's own names come first.
TEST(ObjectProperties, BoundFieldsConvertAndRefuseWhatTheyShould) {
  struct Root : rt::Object {
    int level = 1;
    bool out = false;
    double share = 0.25;
    std::string who = "girl";
    rt::Value any = 3;
    int frames = 7;
    Root() {
      bindProperty("levelNum", level);
      bindProperty("PromVistaOutClick", out);
      bindProperty("percentage", share);
      bindProperty("who", who);
      bindProperty("preloaderActive", any);
      bindProperty("frameLoaded", frames, rt::PropertyBindings::Access::ReadOnly);
      bindProperty("twice", [this] { return rt::Value(2 * level); });
    }
  } r;
  EXPECT_EQ(r.getProperty("levelNum").toInt(), 1);
  EXPECT_TRUE(r.setProperty("levelNum", rt::Value(2.9)));
  EXPECT_EQ(r.level, 2);
  EXPECT_TRUE(r.setProperty("PromVistaOutClick", rt::Value(1)));
  EXPECT_TRUE(r.out);
  EXPECT_TRUE(r.setProperty("percentage", rt::Value("0.5")));
  EXPECT_DOUBLE_EQ(r.share, 0.5);
  EXPECT_TRUE(r.setProperty("who", rt::Value(12)));
  EXPECT_EQ(r.who, "12");
  EXPECT_TRUE(r.setProperty("preloaderActive", rt::Value(true)));
  EXPECT_TRUE(r.any.isBool()) << "a Value field keeps what it is given";
  EXPECT_EQ(r.getProperty("twice").toInt(), 4);

  EXPECT_FALSE(r.setProperty("frameLoaded", rt::Value(9)));
  EXPECT_EQ(r.frames, 7);
  EXPECT_FALSE(r.setProperty("twice", rt::Value(9)));
  EXPECT_FALSE(r.setProperty("nothing", rt::Value(9)));
  EXPECT_TRUE(r.getProperty("nothing").isNone());
}

}  // namespace
