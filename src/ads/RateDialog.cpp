/*
 * Builds the rating dialog from the symbol library, fills in its texts and turns a button press
 * into one call of onChoice. Each call makes a fresh clip, replaces the dialog still on the stage
 * and wires the buttons before the new one is shown. The dialog is remembered weakly, so current()
 * gives null once nothing else holds it.
 */
#include "ads/RateDialog.h"

#include "localization/LocalizationGAMETITLE.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/TextField.h"

namespace ovrilla {

namespace {

// Fits a ready text into the field in at most `lines` lines.
void fit(rt::Container* parent, const char* field, const std::string& text, int lines) {
  // A missing child or one that is not a text field is passed over, so art without a label still
  // works.
  if (!parent) return;
  if (auto tf = std::dynamic_pointer_cast<rt::TextField>(parent->getChildByName(field)))
    LocalizationGAMETITLE::INS().writeInArea(tf, text, lines);
}

}  // namespace

void RateDialog::showRatingDialog(const rt::ext::RatingTexts& texts,
                                  std::function<void(rt::ext::RatingChoice)> onChoice) {
  rt::Stage* stage = rt::Stage::current();
  auto& factory = rt::SymbolFactory::instance();
  if (!stage || !factory.library() || !factory.library()->find(SYMBOL)) {
    rt::log("[RateBox] no stage or no art for the rating dialog; nothing shown");
    return;
  }
  // The replaced dialog leaves without giving a choice.
  if (auto old = current_.lock()) old->removeFromParent();
  auto dialog = factory.createClip(SYMBOL);
  if (!dialog) return;
  dialog->name = NAME;
  fit(dialog.get(), "title", texts.title, 1);
  fit(dialog.get(), "message", texts.message, 2);

  // The three listeners share one function object, so a press on one button uses up the choice for
  // all of them.
  auto choose = std::make_shared<std::function<void(rt::ext::RatingChoice)>>(std::move(onChoice));
  // The listeners belong to buttons inside the dialog; a strong pointer here would make the dialog
  // keep itself alive.
  std::weak_ptr<rt::Container> weak = dialog;
  struct Button {
    const char* name;
    const std::string& label;
    rt::ext::RatingChoice choice;
  } buttons[] = {{"rateBtn", texts.rateLabel, rt::ext::RatingChoice::Rate},
                 {"laterBtn", texts.laterLabel, rt::ext::RatingChoice::Later},
                 {"neverBtn", texts.neverLabel, rt::ext::RatingChoice::Never}};
  for (const auto& b : buttons) {
    auto button = std::dynamic_pointer_cast<rt::Container>(dialog->getChildByName(b.name));
    if (!button) continue;
    fit(button.get(), "label", b.label, 2);
    button->buttonMode = true;
    button->useHandCursor = true;
    button->mouseChildren = false;
    // Copied because the buttons array ends with this call, while the listener runs later.
    rt::ext::RatingChoice choice = b.choice;
    button->on(rt::events::CLICK, [weak, choose, choice](rt::Event&) {
      if (auto d = weak.lock()) d->removeFromParent();
      if (!*choose) return;
      // Moved out and emptied before the call, so a second press finds nothing to run even if it
      // comes while the choice is being handled. A moved-from std::function is not certain to be
      // empty, hence the explicit null.
      auto once = std::move(*choose);
      *choose = nullptr;
      rt::guard("rating choice", [&] { once(choice); });
    });
  }
  stage->addChild(dialog);
  current_ = dialog;
  rt::log("[RateBox] rating dialog on screen");
}

}  // namespace ovrilla
