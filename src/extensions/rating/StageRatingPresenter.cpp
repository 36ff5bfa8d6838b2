/*
 * Builds the rating dialog from display objects, centred on the stage, and reports the button
 * pressed. The stage is looked up anew for each dialog. Once shown, the dialog belongs to the
 * stage, and its click handlers work without the presenter.
 */
#include "extensions/rating/StageRatingPresenter.h"

#include "extensions/ui/PanelParts.h"
#include "runtime/core/Guard.h"
#include "runtime/display/Stage.h"

namespace rt::ext {

StageRatingPresenter::StageRatingPresenter(std::function<rt::Stage*()> stage) : stage_(std::move(stage)) {
  if (!stage_) stage_ = [] { return rt::Stage::current(); };
}

void StageRatingPresenter::showRatingDialog(const RatingTexts& texts, std::function<void(RatingChoice)> onChoice) {
  rt::Stage* stage = stage_();
  if (!stage) {
    rt::log("[RateBox] no stage to show the rating dialog on");
    return;
  }
  // Takes an earlier dialog off the stage first, so two do not lie on top of each other.
  if (auto old = current_.lock()) old->removeFromParent();

  const double w = stage->stageWidth(), h = stage->stageHeight();
  auto dialog = std::make_shared<rt::Container>();
  dialog->name = kDialogName;

  auto backdrop = std::make_shared<rt::Shape>();
  backdrop->graphics().beginFill(0x000000, 0.6);
  backdrop->graphics().drawRect(0, 0, w, h);
  backdrop->graphics().endFill();
  dialog->addChild(backdrop);

  // Centres the panel: on a stage 1280 by 720, px is 160 and py is 150.
  const double pw = 960, ph = 420, px = (w - pw) / 2, py = (h - ph) / 2;
  auto panel = std::make_shared<rt::Shape>();
  auto& g = panel->graphics();
  g.lineStyle(6, 0xF4DE28);
  g.beginFill(0xFFFFFF);
  g.drawRoundRect(px, py, pw, ph, 40);
  g.endFill();
  dialog->addChild(panel);

  auto title = makeLabel(texts.title, 56, 0x202020);
  title->name = "title";
  title->setPosition(w / 2, py + 80);
  dialog->addChild(title);
  auto message = makeLabel(texts.message, 30, 0x404040);
  message->name = "message";
  message->setPosition(w / 2, py + 170);
  dialog->addChild(message);

  // The three handlers share one callback, so whichever button is pressed first uses it up for the
  // others too.
  auto choose = std::make_shared<std::function<void(RatingChoice)>>(std::move(onChoice));
  // A strong pointer in the handlers would form a cycle, dialog to button to handler to dialog,
  // and keep the dialog alive after its removal.
  std::weak_ptr<rt::Container> weak = dialog;
  struct Button {
    const char* name;
    const std::string& label;
    RatingChoice choice;
    uint32_t rgb;
  } buttons[] = {{"rateBtn", texts.rateLabel, RatingChoice::Rate, 0x2E9E44},
                 {"laterBtn", texts.laterLabel, RatingChoice::Later, 0x3070C0},
                 {"neverBtn", texts.neverLabel, RatingChoice::Never, 0x808080}};
  // Positions step by 300 and buttons are 280 wide, which leaves gaps of 20.
  double bx = w / 2 - 300;
  for (const auto& b : buttons) {
    auto button = makeButton(b.name, b.label, 280, 80, b.rgb);
    button->setPosition(bx, py + ph - 100);
    bx += 300;
    RatingChoice choice = b.choice;
    button->on(rt::events::CLICK, [weak, choose, choice](rt::Event&) {
      if (auto d = weak.lock()) d->removeFromParent();
      if (!*choose) return;
      // Emptied before the call, so a second click, even one during the callback, finds nothing to
      // run.
      auto once = std::move(*choose);
      *choose = nullptr;
      rt::guard("rating choice", [&] { once(choice); });
    });
    dialog->addChild(button);
  }

  stage->addChild(dialog);
  current_ = dialog;
  rt::log("[RateBox] rating dialog on screen");
}

}  // namespace rt::ext
