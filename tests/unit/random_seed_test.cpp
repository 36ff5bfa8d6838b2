// The run's one source of chance: --seed on the command line, and the
// root's randomNumber drawing from it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runtime/app/LaunchOptions.h"
#include "runtime/core/Random.h"
#include "shell/GameRoot.h"

namespace {

TEST(Seed, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::optional<uint64_t> seed;
    std::string error;  // empty: the line is accepted
  };
  const std::vector<Case> cases = {
      {{"--headless"}, std::nullopt, ""},
      {{"--seed", "42"}, 42, ""},
      {{"--seed", "0", "--headless"}, 0, ""},
      {{"--seed", "18446744073709551615"}, 18446744073709551615ull, ""},
      {{"--seed", "-1"}, std::nullopt, "--seed needs a whole number from 0 up, not -1"},
      {{"--seed", "7x"}, std::nullopt, "--seed needs a whole number from 0 up, not 7x"},
      {{"--seed", "18446744073709551616"}, std::nullopt, "--seed needs a whole number from 0 up, not 18446744073709551616"},
      {{"--seed"}, std::nullopt, "--seed needs a value"},
  };
  for (const auto& c : cases) {
    std::string error;
    auto o = rt::parseLaunchOptions(c.args, error);
    SCOPED_TRACE(c.args.size() > 1 ? c.args[0] + " " + c.args[1] : c.args[0]);
    if (c.error.empty()) {
      ASSERT_TRUE(o) << error;
      EXPECT_EQ(o->seed, c.seed);
    } else {
      EXPECT_FALSE(o);
      EXPECT_EQ(error, c.error);
    }
  }
}

std::vector<int> draws(uint64_t seed, int n) {
  rt::Random::shared().seed(seed);
  ovrilla::GameRoot root;
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(root.randomNumber(0, 6));
  return out;
}

TEST(Seed, TheRootDrawsFromTheSeededSource) {
  const auto a = draws(7, 200);
  EXPECT_EQ(draws(7, 200), a);  // the same seed, the same fish
  EXPECT_NE(draws(8, 200), a);
  EXPECT_EQ(rt::Random::shared().seedValue(), 8u);
  // Both bounds are drawn, nothing outside them.
  const std::set<int> seen(a.begin(), a.end());
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
