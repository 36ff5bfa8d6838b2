#include "scenes/page1/MovementPrompt.h"

namespace ovrilla {

MovementPrompt::MovementPrompt(std::function<SceneMechanics&()> mechanics, std::function<void()> done)
    : mechanics_(std::move(mechanics)), done_(std::move(done)) {}

MovementPrompt::~MovementPrompt() = default;

void MovementPrompt::reset() {
  if (auto d = m().find(DEVICE)) d->setVisible(false);
  if (acc_) acc_->stop();
  acc_ = std::make_unique<rt::device::Accelerometer>();
  isSupported = rt::device::Accelerometer::isSupported();
  accVar = shake1 = shake2 = false;
  c_Num = 0;
  kind_ = Kind::None;
  detector_.reset();
  dragFromX_.reset();
  lastWiggle_.reset();
  if (auto demo = m().clip(DEMO)) demo->gotoAndStop("end");
}

void MovementPrompt::leave() {
  if (acc_) acc_->stop();
  kind_ = Kind::None;
  if (turn_) turn_->stop();
  turn_.reset();
}

// The device picture on the prompt's frame (1 tilt, 2 and 3 shake) and
// the demonstration on its own.
void MovementPrompt::show(int demoFrame) {
  ++c_Num;
  if (auto d = m().clip(DEVICE)) {
    d->gotoAndStop(c_Num);
    d->setVisible(true);
  }
  if (auto demo = m().clip(DEMO)) {
    demo->gotoAndStop(demoFrame);
    demo->setVisible(true);
  }
}

// Readings reach the handlers of this visit only; the accelerometer starts
// delivering as soon as there is one, even if it showed up late.
void MovementPrompt::listen() {
  const uint64_t visit = m().visit();
  acc_->onUpdate([this, visit](const Reading& r) {
    if (!m().isCurrent(visit)) return acc_->stop();
    if (kind_ == Kind::Shake) return updateHandler1(r);
    detector_.hold(r);
    if (kind_ == Kind::Tilt) updateHandler(r);
  });
}

void MovementPrompt::tilt() {
  show(1);
  if (auto d = m().find(DEVICE)) d->setRotation(0);
  if (auto pl = m().clip(std::string(DEMO) + ".pl")) pl->gotoAndPlay(2);
  kind_ = Kind::Tilt;
  dragFromX_.reset();
  listen();
}

void MovementPrompt::updateHandler(const Reading& r) {
  if (kind_ != Kind::Tilt) return;
  auto d = m().find(DEVICE);
  if (!d) return;
  const TiltStep step = tiltStep(accVar, r.x);
  if (step == TiltStep::Turn) {
    accVar = true;
    turn_ = rt::Tweener::instance().to(d, 1000, {.rotation = -30}, rt::Ease::Linear, m().bound([this] { rotafun(); }));
  } else if (step == TiltStep::TurnBack) {
    accVar = false;
    // Replaces the running turn, whose end then never comes.
    turn_ = rt::Tweener::instance().to(d, 1000, {.rotation = 0}, rt::Ease::Linear);
    if (auto demo = m().find(DEMO)) demo->setVisible(true);
    if (auto pl = m().clip(std::string(DEMO) + ".pl")) pl->gotoAndPlay(2);
  }
}

void MovementPrompt::rotafun() {
  if (kind_ != Kind::Tilt) return;
  if (auto demo = m().clip(DEMO)) demo->gotoAndStop("end");
  made();
}

void MovementPrompt::shake() {
  show(2);
  if (auto pl1 = m().clip(std::string(DEMO) + ".pl.pl1")) pl1->gotoAndPlay(2);
  kind_ = Kind::Shake;
  shake1 = shake2 = false;
  detector_.restart();
  lastWiggle_.reset();
  listen();
}

// A shake is a change between successive readings (ShakeDetector), never
// gravity alone.
void MovementPrompt::updateHandler1(const Reading& r) {
  if (kind_ != Kind::Shake) return;
  const bool shaken = detector_.feed(r);
  shake1 = detector_.rose();
  shake2 = detector_.fell();
  if (!shaken) return;
  if (auto demo = m().find(DEMO)) demo->setVisible(false);
  made();
}

void MovementPrompt::made() {
  kind_ = Kind::None;
  if (acc_) acc_->stop();
  dragFromX_.reset();
  lastWiggle_.reset();
  if (auto d = m().find(DEVICE)) d->setVisible(false);
  if (done_) done_();
}

// A press on the device picture starts a sideways drag: a tilt by how far
// it went, either way. Any movement over the picture is a wiggle whose
// steps are the readings of a shake.
void MovementPrompt::press(const rt::MouseEvent& e) {
  if (kind_ == Kind::Tilt && m().pressedOn(e, DEVICE)) dragFromX_ = e.stageX;
}

void MovementPrompt::move(const rt::MouseEvent& e) {
  if (kind_ == Kind::Tilt && dragFromX_) return updateHandler({dragTilt(e.stageX - *dragFromX_), 0, 0, 0});
  if (kind_ != Kind::Shake) return;
  auto d = m().find(DEVICE);
  if (!d || !d->visible() || !d->getBounds(nullptr).contains(e.stageX, e.stageY)) {
    lastWiggle_.reset();
    return;
  }
  if (lastWiggle_) updateHandler1(wiggle(e.stageX - lastWiggle_->first, e.stageY - lastWiggle_->second));
  lastWiggle_ = std::make_pair(e.stageX, e.stageY);
}

}  // namespace ovrilla
