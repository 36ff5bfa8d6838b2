#include "ads/TestAdPresenter.h"

#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/TextField.h"

namespace ovrilla {

void TestAdPresenter::showFullScreenAd(const std::string& title, std::function<void()> onClosed) {
  rt::Stage* stage = rt::Stage::current();
  auto& factory = rt::SymbolFactory::instance();
  std::shared_ptr<rt::MovieClip> ad;
  if (stage && factory.library() && factory.library()->find(SYMBOL)) ad = factory.createClip(SYMBOL);
  if (!ad) {
    rt::log("[AdNetwork] no stage or art for the test ad \"" + title + "\"; it closes by itself");
    rt::Loop::current().setTimeout(1000, [fn = std::move(onClosed)] { rt::guard("test ad close", fn); });
    return;
  }
  close(*state_);
  ad->name = NAME;
  if (auto kind = std::dynamic_pointer_cast<rt::TextField>(ad->getChildByName("kind"))) kind->setText(title);
  std::weak_ptr<State> weak = state_;
  if (auto btn = std::dynamic_pointer_cast<rt::Container>(ad->getChildByName(CLOSE))) {
    btn->buttonMode = true;
    btn->mouseChildren = false;
    btn->on(rt::events::CLICK, [weak](rt::Event&) {
      if (auto state = weak.lock()) close(*state);
    });
  }
  std::weak_ptr<rt::Container> weakAd = ad;
  state_->raise = stage->on(rt::events::ADDED, [weakAd, stage](rt::Event& e) {
    auto a = weakAd.lock();
    auto* added = dynamic_cast<rt::DisplayObject*>(e.target());
    if (a && added && added != a.get() && added->parent() == stage && a->parent() == stage) stage->addChild(a);
  });
  stage->addChild(ad);
  state_->ad = ad;
  state_->onClosed = std::move(onClosed);
  rt::log("[AdNetwork] test ad \"" + title + "\" on screen");
}

void TestAdPresenter::close(State& state) {
  if (auto ad = state.ad.lock()) {
    if (auto* p = ad->parent(); p && state.raise) p->removeEventListener(rt::events::ADDED, state.raise);
    ad->removeFromParent();
  }
  state.raise.reset();
  state.ad.reset();
  if (!state.onClosed) return;
  auto once = std::move(state.onClosed);
  state.onClosed = nullptr;
  rt::guard("test ad close", once);
}

}  // namespace ovrilla
