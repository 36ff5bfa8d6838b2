/*
 * Builds the test ad from display objects sized to the stage and hands it to TopmostAd, which
 * keeps it on top, removes it and reports the close. The stage is looked up at each showing, so
 * the presenter can be made before there is one. Without a stage a timer runs the close callback,
 * so the caller still gets its answer.
 */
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
  top_.close();

  const double w = stage->stageWidth(), h = stage->stageHeight();
  auto ad = std::make_shared<rt::Container>();
  ad->name = kAdName;

  auto backdrop = std::make_shared<rt::Shape>();
  backdrop->name = "backdrop";
  backdrop->graphics().beginFill(0x101018, 0.9);
  backdrop->graphics().drawRect(0, 0, w, h);
  backdrop->graphics().endFill();
  ad->addChild(backdrop);

  // On a 1280x768 stage the panel is 896 by 537.6, with its corner at 192, 115.2.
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

  // Can be attached before show() because the handler refers to the state of top_, not to this
  // particular ad.
  closeBtn->on(rt::events::CLICK, top_.closer());
  top_.show(*stage, ad, title, std::move(onClosed));
}

}  // namespace rt::ext
