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
  if (auto old = current_.lock()) old->removeFromParent();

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

  auto close = makeButton(kCloseName, "X", 72, 72, 0xC03030);
  close->setPosition(px + pw - 20, py + 20);
  ad->addChild(close);

  auto fn = std::make_shared<std::function<void()>>(std::move(onClosed));
  std::weak_ptr<rt::Container> weakAd = ad;
  close->on(rt::events::CLICK, [weakAd, fn](rt::Event&) {
    if (auto a = weakAd.lock()) a->removeFromParent();
    if (!*fn) return;
    auto once = std::move(*fn);
    *fn = nullptr;
    rt::guard("test ad close", once);
  });

  stage->addChild(ad);
  current_ = ad;
  rt::log("[AdNetwork] test ad \"" + title + "\" on screen");
}

}  // namespace rt::ext
