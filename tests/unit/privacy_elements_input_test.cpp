// The input elements of the consent popups: the year wheel, the two age
// keypads and the parents' task, driven by pointer input on a stage with the
// consent art.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "privacy/elements/ElementArt.h"
#include "privacy/elements/PubAgeKeys.h"
#include "privacy/elements/PubParentsTask.h"
#include "privacy/elements/PubPicBase.h"
#include "privacy/elements/PubScroll.h"
#include "privacy/script/PropertyPath.h"
#include "privacy/script/ScriptError.h"
#include "privacy/ConsentConversions.h"
#include "runtime/app/ArtSetup.h"
#include "runtime/display/Event.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"

namespace ovrilla {
namespace {

// Plays a user on the input elements: an element is put on a stage, keys are found by name in its
// art and pressed at their centres, and frame events stand in for passing time. What the element
// then shows and reports is compared through its text fields, its public members and the property
// names scripts use. Tests that loop over cases dispose of each element and take it off the stage
// before the next, since all are placed at the same spot and would otherwise compete for the
// presses.
class PrivacyElementsInput : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::SymbolFactory::instance().reset();
    rt::loadArt(std::string(OVRILLA_SOURCE_DIR) + "/assets/art/consent.sym");
    stage = std::make_shared<rt::Stage>();
  }
  void TearDown() override {
    rt::SymbolFactory::instance().reset();
    PubPicBase::INS().reset();
  }
  template <class T>
  std::shared_ptr<T> onStage(double x = 100, double y = 100) {
    auto el = std::make_shared<T>();
    el->setPosition(x, y);
    stage->addChild(el);
    return el;
  }
  // Bounds asked for without a target are used as stage coordinates, which is what the pointer
  // calls expect.
  static rt::Point centre(const rt::DisplayObject& o) {
    rt::Rect b = o.getBounds();
    return {b.x + b.width / 2, b.y + b.height / 2};
  }
  // No tick passes between down and up, so a tap never sets off the repeat of a held key.
  void tap(const rt::DisplayObject& o) {
    rt::Point p = centre(o);
    stage->pointerDownAt(p);
    stage->pointerUpAt(p);
  }
  // A failed ASSERT leaves only this helper, not the calling test, so a missing key is reported
  // and the test goes on without the press.
  void tapKey(const rt::Container* art, const std::string& name) {
    auto k = keyOf(art, name);
    ASSERT_TRUE(k) << name;
    tap(*k);
  }
  void ticks(int n) {
    for (int k = 0; k < n; ++k) stage->broadcast(rt::events::ENTER_FRAME);
  }
  static std::string read(rt::Object& o, const std::string& path) { return consent::toText(readPath(o, splitPath(path))); }
  static void write(rt::Object& o, const std::string& path, const std::string& v) {
    writePath(o, splitPath(path), rt::Value(v));
  }
  // A year of 0 stands for an empty line, as below the current year, where the wheel has nothing
  // to show. Every line keeps its line break, the last one included.
  static std::string lines(int a, int b, int c) {
    auto s = [](int y) { return y ? std::to_string(y) : std::string(); };
    return s(a) + "\n" + s(b) + "\n" + s(c) + "\n";
  }

  std::shared_ptr<rt::Stage> stage;
};

TEST_F(PrivacyElementsInput, WheelStartsEighteenYearsBack) {
  auto w = onStage<PubScroll>();
  // Expectations are relative to the running year, so the test does not go stale.
  int now = PubScroll::currentYear();
  ASSERT_TRUE(w->mc);
  // Until the wheel is moved the middle line holds dashes. The year it already reports stands
  // above them and the following one below.
  EXPECT_EQ(w->shownText(), std::to_string(now - 18) + "\n---\n" + std::to_string(now - 17) + "\n");
  EXPECT_EQ(read(*w, "userAge"), "18");
  EXPECT_EQ(read(*w, "yearUser"), std::to_string(now - 18));
  EXPECT_EQ(read(*w, "yearMoved"), "false");
  write(*w, "ageAdult", "16");
  // Writing ageAdult moves the untouched wheel to a new start. The property is write-only, as the
  // last check shows.
  EXPECT_EQ(w->shownText(), std::to_string(now - 16) + "\n---\n" + std::to_string(now - 15) + "\n");
  EXPECT_EQ(read(*w, "userAge"), "16");
  EXPECT_THROW(write(*w, "nope", "1"), ScriptError);
  EXPECT_THROW(read(*w, "ageAdult"), ScriptError);
}

TEST_F(PrivacyElementsInput, WheelKeysStepAndTheFirstUpOnlyReveals) {
  struct Case {
    const char* name;
    std::vector<const char*> keys;
    // The starting year already lies above the dashes, so a first up only brings it to the middle
    // and stays at 18, while a first down takes the year below, 17. From then on each press moves
    // one year.
    int yearsBack;  // yearUser afterwards, as current year - n
  } cases[] = {
      {"first up reveals", {"btnUp"}, 18},
      {"first down selects the next year", {"btnDown"}, 17},
      {"up twice", {"btnUp", "btnUp"}, 19},
      {"down then up", {"btnDown", "btnUp"}, 18},
  };
  int now = PubScroll::currentYear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh wheel for each case, because the first press behaves differently from later ones.
    auto w = onStage<PubScroll>();
    for (const char* k : c.keys) tapKey(w->mc.get(), k);
    int y = now - c.yearsBack;
    EXPECT_EQ(w->yearUser, y);
    EXPECT_TRUE(w->yearMoved);
    EXPECT_EQ(w->shownText(), lines(y - 1, y, y + 1));
    EXPECT_EQ(w->mode(), PubScroll::Mode::Idle);
    w->dispose();
    w->removeFromParent();
  }
}

TEST_F(PrivacyElementsInput, WheelNeverPassesTheCurrentYear) {
  auto w = onStage<PubScroll>();
  // With an adult age of 1 the wheel starts at last year, so a single step down reaches the limit.
  write(*w, "ageAdult", "1");
  int now = PubScroll::currentYear();
  auto down = keyOf(w->mc.get(), "btnDown");
  rt::Point p = centre(*down);
  stage->pointerDownAt(p);  // one step at once, then one every 8 ticks while held
  EXPECT_EQ(w->yearUser, now);
  EXPECT_EQ(w->shownText(), lines(now - 1, now, 0));
  // Long enough for five repeats at one every 8 ticks, none of which may pass the current year.
  ticks(40);
  EXPECT_EQ(w->yearUser, now);
  stage->pointerUpAt(p);
  EXPECT_EQ(w->mode(), PubScroll::Mode::Idle);
  EXPECT_EQ(read(*w, "userAge"), "0");
}

TEST_F(PrivacyElementsInput, WheelHeldKeyAndDragSpeed) {
  int now = PubScroll::currentYear();
  auto w = onStage<PubScroll>();
  auto up = keyOf(w->mc.get(), "btnUp");
  rt::Point p = centre(*up);
  // The press itself uses up the revealing step, so the year stays at 18 back. The eighth tick
  // brings the first repeat, and 16 more bring two further ones, to 21 back.
  stage->pointerDownAt(p);
  EXPECT_EQ(w->mode(), PubScroll::Mode::HoldUp);  // the wheel under the key does not start a drag
  ticks(7);
  EXPECT_EQ(w->yearUser, now - 18);
  ticks(1);
  EXPECT_EQ(w->yearUser, now - 19);
  ticks(16);
  EXPECT_EQ(w->yearUser, now - 21);
  stage->pointerUpAt(p);
  ticks(16);
  // Ticks after the release must not move the wheel any more.
  EXPECT_EQ(w->yearUser, now - 21);

  // Dragging: each tick adds how far the pointer is above where it took hold.
  rt::Point grab = centre(*w->mc);
  stage->pointerDownAt(grab);
  EXPECT_EQ(w->mode(), PubScroll::Mode::Dragging);
  stage->pointerMoveTo({grab.x, grab.y - 11});
  ticks(2);  // 11 + 11 = 22 > 21: one year earlier, hold taken again here
  EXPECT_EQ(w->yearUser, now - 22);
  ticks(5);  // no travel at the new hold
  EXPECT_EQ(w->yearUser, now - 22);
  stage->pointerMoveTo({grab.x, grab.y + 40});
  ticks(1);  // 51 down at once: one year later
  // The hold was retaken 11 above the grab point, hence 40 + 11 = 51. That is over twice the
  // threshold of 21, yet one tick moves a single year.
  EXPECT_EQ(w->yearUser, now - 21);
  stage->pointerUpAt({grab.x, grab.y + 40});
  EXPECT_EQ(w->mode(), PubScroll::Mode::Idle);
  w->dispose();
  // The disposed wheel is still on the stage here, so this press shows that it no longer reacts to
  // the pointer.
  stage->pointerDownAt(grab);
  EXPECT_EQ(w->mode(), PubScroll::Mode::Idle);
}

TEST_F(PrivacyElementsInput, TenKeyKeypad) {
  // At most two digits are kept, so 4, 2, 7 stays at 42, and bb removes the last one. A leading
  // zero is shown but does not count: "05" is 5. Age 0 is not correct, but only a typed 0 takes
  // the wrong colour; an emptied display keeps the normal one.
  struct Case {
    std::vector<const char*> keys;
    const char* shown;
    int age, correct;
    uint32_t color;
  } cases[] = {
      {{"b0", "b5"}, "05", 5, 1, PubAgeKeys::TYPED_COLOR},
      {{"b0"}, "0", 0, 0, PubAgeKeys::WRONG_COLOR},
      {{"b4", "b2", "b7"}, "42", 42, 1, PubAgeKeys::TYPED_COLOR},
      {{"b9", "b9"}, "99", 99, 1, PubAgeKeys::TYPED_COLOR},
      {{"b1", "b2", "bb"}, "1", 1, 1, PubAgeKeys::TYPED_COLOR},
      {{"b3", "bb"}, "", 0, 0, PubAgeKeys::TYPED_COLOR},
      {{"bb", "b7"}, "7", 7, 1, PubAgeKeys::TYPED_COLOR},
      {{"b0", "b0", "bb", "b8"}, "08", 8, 1, PubAgeKeys::TYPED_COLOR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    auto el = onStage<PubAge9Btn>();
    for (int k = 0; k <= 9; ++k)
      EXPECT_EQ(fieldOf(keyOf(el->mc.get(), "b" + std::to_string(k)).get())->text(), std::to_string(k));
    EXPECT_EQ(fieldOf(keyOf(el->mc.get(), "bb").get())->text(), "←");
    for (const char* k : c.keys) tapKey(el->mc.get(), k);
    auto* display = fieldOf(el->mc.get(), "txt_age");
    EXPECT_EQ(display->text(), c.shown);
    EXPECT_EQ(read(*el, "userAge"), std::to_string(c.age));
    // On the keypads yearUser carries the age itself, not a year as on the wheel.
    EXPECT_EQ(read(*el, "yearUser"), std::to_string(c.age));
    EXPECT_EQ(read(*el, "correctValue"), std::to_string(c.correct));
    if (!c.keys.empty()) EXPECT_EQ(display->textColor(), c.color);
    EXPECT_TRUE(el->clicked);
    el->dispose();
    el->removeFromParent();
  }
}

TEST_F(PrivacyElementsInput, TwentyButtonPicker) {
  // Labels run backwards, 19 minus the key's number: b10 is 9 and b19 is 0. Key b1 shows "18+" but
  // counts as 18. A second press replaces the first choice instead of adding a digit.
  struct Case {
    std::vector<const char*> keys;
    const char* shown;
    int age, correct;
  } cases[] = {
      {{"b1"}, "18+", 18, 1}, {{"b0"}, "19", 19, 1},  {{"b10"}, "9", 9, 1},
      {{"b19"}, "0", 0, 0},   {{"b2", "b1"}, "18+", 18, 1}, {{"b1", "bb"}, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    auto el = onStage<PubAge20Btn>();
    EXPECT_EQ(fieldOf(keyOf(el->mc.get(), "b1").get())->text(), "18+");
    EXPECT_EQ(fieldOf(keyOf(el->mc.get(), "b19").get())->text(), "0");
    for (const char* k : c.keys) tapKey(el->mc.get(), k);
    EXPECT_EQ(fieldOf(el->mc.get(), "txt_age")->text(), c.shown);
    EXPECT_EQ(read(*el, "userAge"), std::to_string(c.age));
    EXPECT_EQ(read(*el, "correctValue"), std::to_string(c.correct));
    el->dispose();
    el->removeFromParent();
  }
}

TEST_F(PrivacyElementsInput, KeypadRechecksOnAgeAdultAndSkipsMissingButtons) {
  auto el = onStage<PubAge9Btn>();
  tapKey(el->mc.get(), "b7");
  // Cleared by hand so that the 1 below can only come from the check that writing ageAdult sets
  // off. Age 7 passes with an adult age of 21, so correct means a usable age, not an adult one.
  write(*el, "correctValue", "0");
  write(*el, "ageAdult", "21");
  EXPECT_EQ(el->correctValue, 1);
  EXPECT_THROW(read(*el, "ageAdult"), ScriptError);

  // A picker whose art lacks some buttons still works with the others.
  rt::SymbolFactory::instance().reset();
  auto bare = onStage<PubAge20Btn>();
  ASSERT_TRUE(bare->mc);
  EXPECT_EQ(bare->mc->numChildren(), 0);
  // There is no button to tap, so the key is pressed directly.
  bare->pressKey(1);
  EXPECT_EQ(bare->yearUser, 18);
  EXPECT_EQ(bare->correctValue, 1);
}

TEST_F(PrivacyElementsInput, ParentsTaskVersions) {
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    for (int round = 0; round < 30; ++round) {
      PubParentsTask task;
      // Seeding has to come before the version is written, since that write draws the new task.
      task.rng.seed(round);
      write(task, "version", std::to_string(version));
      auto* q = fieldOf(task.mc.get(), "txt_task");
      auto* x = fieldOf(task.mc.get(), "txt_X");
      std::string t = q->text();
      int found = 0;
      for (int k = 0; k < PubParentsTask::ANSWERS; ++k) {
        int label = std::stoi(task.answerLabel(k));
        EXPECT_GE(label, version == 1 ? 0 : 11);
        EXPECT_LE(label, 99);
        // Counts matching labels; more than one may equal the result, so the check asks for at
        // least one.
        found += label == task.result;
      }
      EXPECT_GE(found, 1);
      if (version == 1) {
        int a = 0, b = 0;
        ASSERT_EQ(std::sscanf(t.c_str(), "%d x %d = ", &a, &b), 2) << t;
        // Matching two numbers says nothing about the text after them, so the whole question is
        // rebuilt and compared.
        EXPECT_EQ(t, std::to_string(a) + " x " + std::to_string(b) + " = ");
        EXPECT_TRUE(a >= 1 && a <= 9 && b >= 1 && b <= 9);
        EXPECT_EQ(task.result, a * b);
        EXPECT_EQ(x->text(), "");
        EXPECT_DOUBLE_EQ(x->y() - q->y(), 35);
      } else {
        int c = 0, d = 0;
        ASSERT_EQ(std::sscanf(t.c_str(), "%d - X = %d", &c, &d), 2) << t;
        int a = task.result;
        EXPECT_TRUE(a >= 11 && a <= 60);
        // The question reads c - X = d and the result is X, so c must not be smaller than it: X =
        // 20 and d = 15 need c = 35.
        EXPECT_TRUE(c >= a && c <= a + 38);
        EXPECT_EQ(c - a, d);
        EXPECT_EQ(x->text(), "X=?");
        EXPECT_DOUBLE_EQ(x->y() - q->y(), 70);
      }
    }
  }
  PubParentsTask task;
  write(task, "version", "2");
  write(task, "version", "7");  // keeps the kind, makes a new task
  EXPECT_EQ(fieldOf(task.mc.get(), "txt_X")->text(), "X=?");
  EXPECT_THROW(read(task, "version"), ScriptError);
}

TEST_F(PrivacyElementsInput, ParentsTaskAnswers) {
  // Which answer is pressed each time: right or wrong.
  struct Case {
    const char* name;
    std::vector<bool> presses;
    // State is -1 before any answer, 1 after a right one, 2 after a wrong one and 3 once the
    // errors reach the limit, here two. A right answer still leads to 1 after failure, but the
    // error count and the notice remain.
    int state, errors;
    bool notice;
  } cases[] = {
      {"untouched", {}, -1, 0, false},
      {"right at once", {true}, 1, 0, false},
      {"one wrong", {false}, 2, 1, true},
      {"wrong then right", {false, true}, 1, 1, true},
      {"two wrong fail", {false, false}, 3, 2, true},
      {"right after failure", {false, false, true}, 1, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto task = onStage<PubParentsTask>(200, 150);
    task->rng.seed(7);
    auto* wrong = fieldOf(task->mc.get(), "txt_wrong");
    EXPECT_FALSE(wrong->visible());
    for (bool right : c.presses) {
      int pick = -1;
      // Labels are read anew for every press, so the pick stays valid even if the previous answer
      // changed the task. The search ends at the first label that is right or wrong as wanted.
      for (int k = 0; k < PubParentsTask::ANSWERS && pick < 0; ++k)
        if ((std::stoi(task->answerLabel(k)) == task->result) == right) pick = k;
      ASSERT_GE(pick, 0) << "the seeded task has no " << (right ? "right" : "wrong") << " label";
      tapKey(task->mc.get(), "b" + std::to_string(pick));
    }
    EXPECT_EQ(task->state, c.state);
    EXPECT_EQ(task->errorK, c.errors);
    EXPECT_EQ(wrong->visible(), c.notice);
    EXPECT_EQ(read(*task, "state"), std::to_string(c.state));
    task->dispose();
    task->removeFromParent();
  }
}

TEST_F(PrivacyElementsInput, ParentsTaskIgnoresPressesBesideTheAnswers) {
  auto task = onStage<PubParentsTask>(200, 150);
  tap(*fieldOf(task->mc.get(), "txt_task"));
  EXPECT_EQ(task->state, -1);
  EXPECT_EQ(task->errorK, 0);
  // The press is noted as a click on the element although it counts neither as an answer nor as an
  // error.
  EXPECT_TRUE(task->clicked);
  write(*task, "errorMax", "1");
  // No task has a negative result, so this is surely wrong, and with a limit of one error it fails
  // at once.
  task->answer("-5");
  EXPECT_EQ(task->state, 3);
}

}  // namespace
}  // namespace ovrilla
