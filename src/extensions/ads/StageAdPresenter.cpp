#include "extensions/ads/StageAdPresenter.h"

#include "extensions/ui/PanelParts.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Stage.h"

namespace rt::ext {

StageAdPresenter::StageAdPresenter(std::function<rt::Stage*()> stage) : stage_(std::move(stage)) {
  if (!stage_) stage_ = [] { return rt::Stage::current(); };
}

void StageAdPresenter::showFullScreenAd(const std::string& title, std::function<void()> onClosed) {
  rt::Stage* stage = stage_();
  if (!stage) {
    rt::log("[AdNetwork] no stage for the test ad \"" + title + "\"; it closes by itself");
    rt::Loop::current().setTimeout(kNoStageCloseMs, [fn = std::move(onClosed)] { rt::guard("test ad close", fn); });
    return;
  }
  close(*state_);

  const double w = stage->stageWidth(), h = stage->stageHeight();
  auto ad = std::make_shared<rt::Container>();
  ad->name = kAdName;

  auto backdrop = std::make_shared<rt::Shape>();
  backdrop->name = "backdrop";
  backdrop->graphics().beginFill(0x101018, 0.9);
  backdrop->graphics().drawRect(0, 0, w, h);
  backdrop->graphics().endFill();
  ad->addChild(backdrop);

  const double pw = w * 0.7, ph = h * 0.7, px = (w - pw) / 2, py = (h - ph) / 2;
  auto panel = std::make_shared<rt::Shape>();
  panel->name = "panel";
  auto& g = panel->graphics();
  g.lineStyle(6, 0xF4DE28);
  g.beginFill(0xFFFFFF);
  g.drawRoundRect(px, py, pw, ph, 40);
  g.endFill();
  ad->addChild(panel);

  auto heading = makeLabel("Test ad", 96, 0x202020);
  heading->name = "heading";
  heading->setPosition(w / 2, h / 2 - 40);
  ad->addChild(heading);
  auto kind = makeLabel(title, 36, 0x606060);
  kind->name = "kind";
  kind->setPosition(w / 2, h / 2 + 60);
  ad->addChild(kind);

  auto closeBtn = makeButton(kCloseName, "X", 72, 72, 0xC03030);
  closeBtn->setPosition(px + pw - 20, py + 20);
  ad->addChild(closeBtn);

  std::weak_ptr<State> weak = state_;
  closeBtn->on(rt::events::CLICK, [weak](rt::Event&) {
    if (auto state = weak.lock()) StageAdPresenter::close(*state);
  });

  // A real ad is a native view above everything the game draws: whatever the
  // game lays on the stage while it is up (a black cover) stays under it.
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

void StageAdPresenter::close(State& state) {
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

}  // namespace rt::ext
