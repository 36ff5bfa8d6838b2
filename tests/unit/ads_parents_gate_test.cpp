/*
 * Drives the parents gate through a stage with the real art library: the fixture swaps in an
 * opener that records addresses, and answers are given by tapping the middle of buttons. With the
 * gate on, an address must reach the opener only after a right answer; a second wrong answer, the
 * close key, a newer request or a missing stage ends the request without opening. The gate, its
 * opener and the symbols are static state shared by the tests, so each test has to leave them as
 * it found them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ParentsGate.h"
#include "privacy/elements/ElementArt.h"
#include "privacy/elements/PubParentsTask.h"
#include "runtime/app/ArtSetup.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"

namespace ovrilla {
namespace {

class ParentsGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::SymbolFactory::instance().reset();
    rt::loadArt(std::string(OVRILLA_SOURCE_DIR) + "/assets/art/library.sym");
    stage = std::make_shared<rt::Stage>();
    ParentsGate::overrideEnabled(true);
    ParentsGate::setOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    if (auto g = ParentsGate::current()) g->refuse();
    ParentsGate::overrideEnabled(std::nullopt);
    // The opener captures this fixture, so it has to go before the fixture is destroyed.
    ParentsGate::setOpener(nullptr);
    rt::SymbolFactory::instance().reset();
  }
  // Presses and releases at the centre of the bounds, so the stage's own hit test decides who gets
  // the tap; an object covered at its centre would miss it.
  void tap(const rt::DisplayObject& o) {
    rt::Rect b = o.getBounds();
    rt::Point p{b.x + b.width / 2, b.y + b.height / 2};
    stage->pointerDownAt(p);
    stage->pointerUpAt(p);
  }
  // Taps an answer button that is right (or wrong) for the task shown.
  void answer(bool right) {
    auto gate = ParentsGate::current();
    // A failed assertion returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(gate);
    auto* task = gate->task();
    // Comparing the match with right serves both kinds. With result 7 and labels 5, 7, 9, a right
    // answer taps b1 and a wrong one taps b0, the first label that differs.
    for (int k = 0; k < PubParentsTask::ANSWERS; ++k)
      if ((task->answerLabel(k) == std::to_string(task->result)) == right) {
        tap(*keyOf(task->mc.get(), "b" + std::to_string(k)));
        return;
      }
    FAIL() << "no " << (right ? "right" : "wrong") << " answer on the board";
  }

  rt::Loop loop{true};
  std::shared_ptr<rt::Stage> stage;
  std::vector<std::string> opened;
};

TEST_F(ParentsGateTest, OnlyTheRightAnswerLetsTheAddressOut) {
  struct Case {
    const char* name;
    std::vector<bool> answers;  // true: the right one
    bool closeAfter;
    bool opens;
    bool stillUp;
  };
  const Case cases[] = {
      {"right at once", {true}, false, true, false},
      {"wrong, then right", {false, true}, false, true, false},
      {"one wrong keeps asking", {false}, false, false, true},
      {"two wrong end the gate", {false, false}, false, false, false},
      {"closed", {}, true, false, false},
      {"wrong, then closed", {false}, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    // True means that the request was accepted, not that the address was opened: the recorded list
    // is still empty below.
    EXPECT_TRUE(ParentsGate::openUrl("https://play.google.com/store/apps/details?id=com.ovrilla.camping"));
    // Kept so that its parent can still be read once the gate has ended and current() is null.
    auto gate = ParentsGate::current();
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->parent(), stage.get());
    EXPECT_EQ(gate->name, ParentsGate::NAME);
    EXPECT_TRUE(opened.empty()) << "nothing opens before the answer";
    for (bool right : c.answers) answer(right);
    if (c.closeAfter) tap(*std::dynamic_pointer_cast<rt::DisplayObject>(gate->getProperty("btnClose").toObject()));
    EXPECT_EQ(!opened.empty(), c.opens);
    if (c.opens) EXPECT_EQ(opened, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.ovrilla.camping"}));
    EXPECT_EQ(ParentsGate::current() != nullptr, c.stillUp);
    EXPECT_EQ(gate->parent() != nullptr, c.stillUp);
    // The case with one wrong answer leaves its gate up; refusing it lets the next case start
    // afresh.
    if (auto g = ParentsGate::current()) g->refuse();
  }
}

TEST_F(ParentsGateTest, ASecondRequestReplacesTheFirstUnanswered) {
  int solvedFirst = 0, refusedFirst = 0, solvedSecond = 0;
  ParentsGate::ask([&] { ++solvedFirst; }, [&] { ++refusedFirst; });
  auto first = ParentsGate::current();
  // Refuses the first request before it returns, so the count is 1 with nothing tapped yet.
  ParentsGate::ask([&] { ++solvedSecond; });
  EXPECT_EQ(refusedFirst, 1);
  EXPECT_FALSE(first->parent());
  ASSERT_NE(ParentsGate::current(), first);
  answer(true);
  EXPECT_EQ(solvedFirst, 0);
  EXPECT_EQ(solvedSecond, 1);
  EXPECT_EQ(stage->getChildByName(ParentsGate::NAME), nullptr);
}

TEST_F(ParentsGateTest, OffOpensAtOnceAndBadAddressesNeverReachTheGate) {
  // The gate is on here, so the address is turned down before any task is shown.
  EXPECT_FALSE(ParentsGate::openUrl("file:///etc/passwd"));
  EXPECT_FALSE(ParentsGate::current());
  ParentsGate::overrideEnabled(false);
  EXPECT_TRUE(ParentsGate::openUrl("https://example.com/privacy.mobile.html"));
  EXPECT_FALSE(ParentsGate::current());
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/privacy.mobile.html"}));
}

TEST_F(ParentsGateTest, WithoutAStageNothingOpens) {
  stage.reset();
  int refused = 0;
  // The refusal comes inside ask() itself, with no tap or tick needed.
  ParentsGate::ask([] { FAIL() << "solved without a gate"; }, [&] { ++refused; });
  EXPECT_EQ(refused, 1);
  EXPECT_FALSE(ParentsGate::openUrl("https://example.com/"));
  EXPECT_TRUE(opened.empty());
}

TEST_F(ParentsGateTest, TheTaskIsTheSubtractionOnTheBoard) {
  ParentsGate::ask({});
  auto gate = ParentsGate::current();
  ASSERT_TRUE(gate && gate->task());
  EXPECT_EQ(gate->task()->version, ParentsGate::TASK_VERSION);
  auto* x = fieldOf(gate->task()->mc.get(), "txt_X");
  ASSERT_TRUE(x);
  EXPECT_EQ(x->text(), "X=?");
  // The close key lies above the board, where a tap reaches it.
  auto close = std::dynamic_pointer_cast<rt::DisplayObject>(gate->getProperty("btnClose").toObject());
  ASSERT_TRUE(close);
  rt::Rect b = close->getBounds();
  EXPECT_GE(b.width, 90) << "big enough for a small finger";
  // Near the left edge instead of the centre: a board overlapping that side would take the tap
  // even with the middle free.
  rt::Point left{b.x + 12, b.y + b.height / 2};
  // The hit may be a child of the key, so the walk climbs the parents until it meets the key or
  // runs out at null, which fails the check.
  rt::DisplayObject* hit = stage->targetAt(left);
  while (hit && hit != close.get()) hit = hit->parent();
  EXPECT_EQ(hit, close.get()) << "the board covers the close key";
}

}  // namespace
}  // namespace ovrilla
