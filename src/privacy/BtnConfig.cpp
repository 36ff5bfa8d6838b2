/*
 * Places the settings button in its corner of the stage and fills its menu with the privacy
 * controller's buttons. The work happens once, in firstOnStage(), because corner, position and
 * holder are known only on the stage. From then on a listener on the stage runs tick(), which
 * takes the button away when it has left the stage or its holder clip has changed frame. Positions
 * are set on the parent clip, so toggle and menu move together.
 */
#include "privacy/BtnConfig.h"

#include <algorithm>
#include <cmath>

#include "privacy/PrivacyPolicy.h"
#include "runtime/core/Log.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"

namespace ovrilla {
namespace {
constexpr const char* kLog = "[BtnConfig] ";
// Far enough out that the clamp in place() brings the button back to the very edge of its corner.
constexpr double kMagnetOut = 5000;
}  // namespace

void BtnConfig::registerClass() { rt::SymbolFactory::instance().registerClass<BtnConfig>(SYMBOL); }

std::shared_ptr<rt::MovieClip> BtnConfig::addTo(rt::Container& holder) {
  // Registered before the clip is made, since the factory must know the class by the time it
  // creates a BtnConfig symbol.
  registerClass();
  auto mc = rt::SymbolFactory::instance().createClip(HOLDER_SYMBOL);
  if (!mc) {
    rt::log(std::string(kLog) + "the art has no " + HOLDER_SYMBOL);
    return nullptr;
  }
  mc->name = HOLDER_NAME;
  holder.addChild(mc);
  return mc;
}

std::shared_ptr<rt::MovieClip> BtnConfig::menu() const {
  return std::dynamic_pointer_cast<rt::MovieClip>(getChildByName("menu"));
}
std::shared_ptr<rt::MovieClip> BtnConfig::toggle() const {
  return std::dynamic_pointer_cast<rt::MovieClip>(getChildByName("btnConfig"));
}

void BtnConfig::prepare() {
  // The toggle is hidden from the start: the menu stays open.
  addFrameScript(1, [this] {
    if (auto t = toggle()) t->setVisible(false);
  });
  // The event can come again if the clip is put back on the stage; started_ keeps the setup from
  // running twice.
  added_ = on(rt::events::ADDED_TO_STAGE, [this](rt::Event&) {
    if (!started_) firstOnStage();
  });
}

void BtnConfig::firstOnStage() {
  started_ = true;
  rt::Stage* st = stage();
  // Which quarter of the stage the button is in; on a centre line, or
  // without a stage, the top left.
  corner_ = 1;
  if (st) {
    const rt::Point p = localToGlobal({0, 0});
    const double cx = st->stageWidth() / 2.0, cy = st->stageHeight() / 2.0;
    if (p.x < cx && p.y < cy) corner_ = 1;
    else if (p.x > cx && p.y < cy) corner_ = 2;
    else if (p.x > cx && p.y > cy) corner_ = 3;
    else if (p.x < cx && p.y > cy) corner_ = 4;
  }
  auto m = menu();
  if (auto t = toggle()) {
    // Weak pointers keep the toggle's own listener from holding the toggle and menu alive.
    std::weak_ptr<rt::MovieClip> weakMenu = m, weakToggle = t;
    toggleDown_ = t->on(rt::events::MOUSE_DOWN, [weakMenu, weakToggle](rt::Event&) {
      auto mm = weakMenu.lock();
      auto tt = weakToggle.lock();
      if (!mm || !tt) return;
      mm->setVisible(!mm->visible());
      tt->gotoAndStop(mm->visible() ? 2 : 1);
    });
  }
  // Each corner has two menu frames, the first without consent: corner 3 gives frame 5, and the
  // nextFrame() at the end moves it to 6 when the consent button has a scale above 0.
  if (m) m->gotoAndStop(1 + 2 * (corner_ - 1));
  place();

  // The controller's two buttons move into this, the newest, settings button.
  CtrlEU* ctrl = PrivacyPolicy::INS().controller();
  if (m && ctrl) {
    auto fill = [&](const char* slotName, const rt::DisplayObjectPtr& button) {
      auto slot = std::dynamic_pointer_cast<rt::Container>(m->getChildByName(slotName));
      if (!slot || !button) return;
      // One child makes way for the controller's button, be it the art's placeholder or a button
      // put there earlier.
      if (slot->numChildren() > 0) slot->removeChildAt(0);
      slot->addChild(button);
    };
    fill("btnPrv", ctrl->btnMainPrivacy);
    fill("btnCns", ctrl->btnMainConsent);
  }

  auto mc = parent() ? std::dynamic_pointer_cast<rt::MovieClip>(parent()->shared_from_this()) : nullptr;
  if (mc && mc->parent()) {
    auto* holder = mc->parent();
    if (auto holderClip = std::dynamic_pointer_cast<rt::MovieClip>(holder->shared_from_this())) {
      holder_ = holderClip;
      // The frame number stands for the screen: tick() compares against it to see that the screen
      // has changed.
      holderFrame_ = holderClip->currentFrame();
    }
    // Brings the clip to the front of its holder.
    holder->setChildIndex(mc.get(), holder->numChildren() - 1);
  }
  // The button may go with its screen before it sees the change: the tick
  // holds it weakly and the destructor takes the listener off.
  std::weak_ptr<rt::Object> self = weak_from_this();
  tick_ = rt::listen([this, self](rt::Event&) {
    if (auto alive = self.lock()) tick();
  });
  if (st) st->addEventListener(rt::events::ENTER_FRAME, tick_);

  if (m && ctrl && ctrl->btnMainConsent && ctrl->btnMainConsent->scaleX() > 0) m->nextFrame();
}

BtnConfig::~BtnConfig() {
  // The button may already be off the stage here, so the listener is taken from the current stage
  // instead of stage().
  if (tick_)
    if (auto* st = rt::Stage::current()) st->removeEventListener(rt::events::ENTER_FRAME, tick_);
}

// Keeps the button's origin at least half a toggle plus the border from each edge. On a stage 800
// wide, with a toggle 40 wide and a border setting of 10, b is 0 and x stays within 20 to 780; the
// magnet's 5000 thus ends at 780. The stage must be wide and high enough for both margins, as
// std::clamp needs its lower bound not above the upper.
void BtnConfig::place() {
  auto* mc = parent();
  rt::Stage* st = stage();
  if (!mc || !st || !mc->parent()) return;
  const auto& pp = PrivacyPolicy::INS();
  if (pp.btnConfigMagnetCorner) {
    const double dx = (corner_ == 1 || corner_ == 4) ? -kMagnetOut : kMagnetOut;
    const double dy = (corner_ == 1 || corner_ == 2) ? -kMagnetOut : kMagnetOut;
    mc->setPosition(dx, dy);
  }
  // Scaled before the position is read, because the scale shifts where the button's origin lands.
  mc->setScaleX(pp.btnConfigSize);
  mc->setScaleY(pp.btnConfigSize);
  const double b = pp.btnConfigBorder - 10;
  auto t = toggle();
  const double hw = t ? std::trunc(t->width() / 2) : 0, hh = t ? std::trunc(t->height() / 2) : 0;
  rt::Point p = localToGlobal({0, 0});
  p.x = std::clamp(p.x, hw + b, st->stageWidth() - (hw + b));
  p.y = std::clamp(p.y, hh + b, st->stageHeight() - (hh + b));
  // Move the holder clip so that this button's origin lands on p.
  const rt::Point inParent = mc->parent()->globalToLocal(p);
  // The clip moves by the difference between target and present origin: clip at 100, origin at
  // 120, target 780 puts the clip at 760.
  const rt::Point offset = mc->transform().apply({x(), y()});
  mc->setPosition(mc->x() + inParent.x - offset.x, mc->y() + inParent.y - offset.y);
}

void BtnConfig::tick() {
  auto holder = holder_.lock();
  if (!stage() || (holder && holder->currentFrame() != holderFrame_) || (!holder_.expired() && !holder)) dispose();
}

// The listener goes first so that no further tick follows. Removing the parent clip may drop the
// last other reference to this button; the pointer locked in the tick's listener keeps it alive
// meanwhile.
void BtnConfig::dispose() {
  if (tick_) {
    if (auto* st = rt::Stage::current()) st->removeEventListener(rt::events::ENTER_FRAME, tick_);
    tick_.reset();
  }
  if (auto* mc = parent())
    if (auto* holder = mc->parent()) holder->removeChild(mc);
}

}  // namespace ovrilla
