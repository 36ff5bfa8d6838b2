/*
 * Lets the user pick a year by dragging or by holding a key, and gives the age that follows from
 * it. A press sets mode_, the frame tick turns it into travel, and enough travel calls move, which
 * changes yearUser and redraws the lines. The art and its listeners come with the first arrival on
 * the stage, and stopListening takes the listeners off before the art is let go.
 */
#include "privacy/elements/PubScroll.h"

#include <chrono>

#include "privacy/elements/ElementArt.h"
#include "privacy/ConsentConversions.h"
#include "runtime/display/Event.h"
#include "runtime/display/Stage.h"

namespace ovrilla {

int PubScroll::currentYear() {
  // system_clock counts in UTC, so around New Year this can differ from the local year.
  auto today = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  return static_cast<int>(today.year());
}

PubScroll::PubScroll() : lastYear(currentYear()) {
  yearUser = lastYear - ageAdult;
  added_ = on(rt::events::ADDED_TO_STAGE, [this](rt::Event& e) {
    // built_ keeps a second arrival on the stage from building the art twice.
    if (e.target() == this && !built_) setUp();
  });
}

PubScroll::~PubScroll() { stopListening(); }

void PubScroll::setUp() {
  built_ = true;
  mc = makeElementArt("McScroll");
  addChild(mc);
  tick_ = on(rt::events::ENTER_FRAME, [this](rt::Event&) { tickPress(); });
  down_ = on(rt::events::MOUSE_DOWN, [this](rt::Event&) {
    // A key that has already set a hold mode keeps it; the press does not turn into a drag.
    if (mode_ != Mode::Idle) return;
    mode_ = Mode::Dragging;
    if (auto* s = stage()) refY_ = s->mouseY();
    travel_ = 0;
  });
  if (auto* s = stage()) {
    // The release is heard on the stage, so it counts even off the wheel. The weak pointer lets
    // stopListening reach that stage later without keeping it alive.
    stage_ = s->self();
    up_ = s->on(rt::events::MOUSE_UP, [this](rt::Event&) { mode_ = Mode::Idle; });
  }
  if (auto k = keyOf(mc.get(), "btnUp")) {
    k->buttonMode = true;
    keyUp_ = k->on(rt::events::MOUSE_DOWN, [this](rt::Event&) { hold(Mode::HoldUp, -1); });
  }
  if (auto k = keyOf(mc.get(), "btnDown")) {
    k->buttonMode = true;
    keyDown_ = k->on(rt::events::MOUSE_DOWN, [this](rt::Event&) { hold(Mode::HoldDown, 1); });
  }
  yearUser = lastYear - ageAdult;
  draw(true);
}

void PubScroll::hold(Mode m, int step) {
  travel_ = 0;
  mode_ = m;
  move(step);
}

void PubScroll::tickPress() {
  if (mode_ == Mode::Idle) return;
  double pointerY = refY_;
  if (auto* s = stage()) pointerY = s->mouseY();
  // The distance is added on each tick: a pointer resting 10 above refY_ gives 10, 20, 30, and the
  // third tick passes 21 and steps one year back.
  if (mode_ == Mode::Dragging) travel_ += refY_ - pointerY;
  else if (mode_ == Mode::HoldUp) travel_ += KEY_SPEED;
  else travel_ -= KEY_SPEED;
  if (travel_ > STEP_TRAVEL) {
    travel_ = 0;
    refY_ = pointerY;
    move(-1);
  } else if (travel_ < -STEP_TRAVEL) {
    travel_ = 0;
    refY_ = pointerY;
    move(1);
  }
}

void PubScroll::move(int d) {
  // The first step up only uncovers the year already shown above the middle.
  if (!yearMoved && d == -1) d = 0;
  yearMoved = true;
  // With lastYear 2030 and age 18 the wheel starts at 2012: a first step up stays at 2012, a first
  // step down gives 2013.
  yearUser = std::min(yearUser + d, lastYear);
  draw(false);
}

void PubScroll::draw(bool first) {
  std::string t;
  // The unmoved wheel has no year in the middle: yearUser stands above the dashes and the next
  // year below.
  if (first) {
    t = std::to_string(yearUser) + "\n---\n" + std::to_string(yearUser + 1) + "\n";
  } else {
    t = std::to_string(yearUser - 1) + "\n" + std::to_string(yearUser) + "\n";
    t += (yearUser + 1 > lastYear ? std::string() : std::to_string(yearUser + 1)) + "\n";
  }
  setFieldText(mc.get(), "txt", t);
}

std::string PubScroll::shownText() const {
  auto* tf = fieldOf(mc.get(), "txt");
  return tf ? tf->text() : std::string();
}

void PubScroll::setAgeAdult(int n) {
  ageAdult = n;
  yearUser = lastYear - n;
  draw(true);
}

std::optional<rt::Value> PubScroll::readProperty(const std::string& n) {
  if (n == "yearMoved" || n == "yearUser" || n == "userAge") return getProperty(n);
  if (n == "mc") return mc ? rt::Value(std::static_pointer_cast<rt::Object>(mc)) : rt::Value();
  return PubEf::readProperty(n);
}

rt::Value PubScroll::getProperty(const std::string& n) const {
  if (n == "yearMoved") return rt::Value(yearMoved);
  if (n == "yearUser") return rt::Value(yearUser);
  if (n == "userAge") return rt::Value(lastYear - yearUser);
  return PubEf::getProperty(n);
}

bool PubScroll::writeProperty(const std::string& n, const rt::Value& v) {
  if (n == "yearMoved") yearMoved = consent::toBool(v);
  else if (n == "yearUser") yearUser = consent::toInt(v);
  else if (n == "ageAdult") setAgeAdult(consent::toInt(v));
  else return PubEf::writeProperty(n, v);
  return true;
}

void PubScroll::stopListening() {
  if (added_) removeEventListener(rt::events::ADDED_TO_STAGE, added_);
  if (tick_) removeEventListener(rt::events::ENTER_FRAME, tick_);
  if (down_) removeEventListener(rt::events::MOUSE_DOWN, down_);
  if (auto s = stage_.lock(); s && up_) s->removeEventListener(rt::events::MOUSE_UP, up_);
  // The keys are looked up in mc, so this must run before dispose resets it.
  if (auto k = keyOf(mc.get(), "btnUp"); k && keyUp_) k->removeEventListener(rt::events::MOUSE_DOWN, keyUp_);
  if (auto k = keyOf(mc.get(), "btnDown"); k && keyDown_) k->removeEventListener(rt::events::MOUSE_DOWN, keyDown_);
  // Cleared handles leave a second call nothing to remove, as when the destructor follows dispose.
  added_ = tick_ = down_ = up_ = keyUp_ = keyDown_ = nullptr;
  mode_ = Mode::Idle;
}

void PubScroll::dispose() {
  stopListening();
  if (mc) removeChild(mc.get());
  mc.reset();
  PubEf::dispose();
}

}  // namespace ovrilla
