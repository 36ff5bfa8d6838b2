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

}  // namespace
