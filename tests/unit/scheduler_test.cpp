/*
 * Checks when and in what order timeouts, intervals and a repeating timer run their callbacks. The
 * scheduler tests hand in the time themselves, both when scheduling and when calling `runDue`, so
 * a due time is the sum of the two numbers given. The timer test instead sets the loop's virtual
 * clock and lets the loop run what is due.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/Scheduler.h"

namespace {

TEST(Scheduler, FiresInDueOrderThenCreationOrder) {
  rt::Scheduler s;
  std::vector<std::string> order;
  s.setTimeout(0, 50, [&] { order.push_back("b50"); });
  s.setTimeout(0, 10, [&] { order.push_back("a10"); });
  s.setTimeout(0, 50, [&] { order.push_back("c50"); });
  auto iv = s.setInterval(0, 20, [&] { order.push_back("iv"); });
  // One pass catches up on a repeating interval: by 45 the interval of 20 has come due at 20 and
  // at 40, so it runs twice.
  s.runDue(45);
  EXPECT_EQ(order, (std::vector<std::string>{"a10", "iv", "iv"}));
  s.runDue(60);
  EXPECT_EQ(order, (std::vector<std::string>{"a10", "iv", "iv", "b50", "c50", "iv"}));
  s.clear(iv);
  s.runDue(1000);
  EXPECT_EQ(order.size(), 6u);
}

TEST(Scheduler, ZeroDelayScheduledWhileFiringWaitsForNextPass) {
  rt::Scheduler s;
  int inner = 0;
  // The inner timeout is already due when it is made. Holding it for the next pass keeps a
  // callback that reschedules itself from trapping `runDue` in an endless loop.
  s.setTimeout(0, 0, [&] { s.setTimeout(0, 0, [&] { ++inner; }); });
  s.runDue(0);
  EXPECT_EQ(inner, 0);
  s.runDue(0);
  EXPECT_EQ(inner, 1);
}

TEST(Scheduler, ThrowingCallbackDoesNotStopOthers) {
  rt::Scheduler s;
  bool ran = false;
  s.setTimeout(0, 1, [] { throw std::runtime_error("boom"); });
  s.setTimeout(0, 2, [&] { ran = true; });
  s.runDue(5);
  EXPECT_TRUE(ran);
}

TEST(Scheduler, ClearFromInsideAnotherCallback) {
  rt::Scheduler s;
  bool second = false;
  rt::Scheduler::Id b = 0;
  // `b` is captured by reference, since its id is known only after the next line.
  s.setTimeout(0, 1, [&] { s.clear(b); });
  b = s.setTimeout(0, 1, [&] { second = true; });
  s.runDue(5);
  EXPECT_FALSE(second);
}

}  // namespace

#include "runtime/core/Loop.h"
#include "runtime/display/Timer.h"

namespace {

TEST(TimerObject, TicksThenCompletesInVirtualTime) {
  rt::Loop loop(true);
  std::vector<std::string> seen;
  rt::Timer t(100, 3);
  t.on(rt::events::TIMER, [&](rt::Event&) { seen.push_back("tick" + std::to_string(t.currentCount())); });
  t.on(rt::events::TIMER_COMPLETE, [&](rt::Event&) { seen.push_back("done"); });
  bool oneShot = false;
  // 250 lies between the second tick at 200 and the third at 300, which fixes its place in the
  // expected list.
  loop.setTimeout(250, [&] { oneShot = true; seen.push_back("timeout"); });
  t.start();
  for (int ms = 0; ms <= 1000; ms += 50) {
    loop.virtualClock()->set(ms);
    loop.runPending();
  }
  EXPECT_TRUE(oneShot);
  EXPECT_EQ(seen, (std::vector<std::string>{"tick1", "tick2", "timeout", "tick3", "done"}));
  EXPECT_FALSE(t.running());
}

}  // namespace
