/*
 * Builds the language box and runs its grid of buttons. Roll-over and roll-out only set
 * popupWanted_; the enter-frame step reads it and fades the popup, while choosing a language or
 * leaving the stage closes the grid at once. A click goes through choose() to the change function,
 * and the box's own flag and name change only when redrawChosenLang() is called. Buttons stay in
 * buttons_ in the order they were added, and that index ties a click to its language.
 */
#include "localization/picker/McComboBox.h"

#include <algorithm>
#include <cmath>

#include "localization/Localization.h"
#include "localization/LocalizationDictionary.h"
#include "localization/TextCase.h"
#include "runtime/core/Log.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/TextField.h"

namespace ovrilla {
namespace {

void logError(const std::string& what) { rt::log(std::string(LocalizationDictionary::ERROR_PREFIX) + what); }

rt::TextFieldPtr textChild(const rt::Container& clip) { return clip.child<rt::TextField>("txt"); }
rt::MovieClipPtr flagChild(const rt::Container& clip) { return clip.child<rt::MovieClip>("flag"); }

// The art's symbol in the factory's library, or nothing.
const rt::art::Symbol* artSymbol(const char* name) {
  const auto& lib = rt::SymbolFactory::instance().library();
  return lib ? lib->find(name) : nullptr;
}

}  // namespace

McComboBox::McComboBox() : rt::MovieClip(2) {}

McComboBox::~McComboBox() = default;

std::shared_ptr<McComboBox> McComboBox::create(TextPlacement& table, ChangeFunction change, int columns,
                                               std::string_view alignment) {
  auto box = std::make_shared<McComboBox>();
  box->name = "mcComboBox";
  box->table_ = &table;
  box->change_ = std::move(change);
  box->columns_ = std::max(1, columns);
  box->alignment_ = alignment;
  if (const rt::art::Symbol* sym = artSymbol(SYMBOL)) {
    box->setSymbol(rt::SymbolFactory::instance().library(), sym);
  } else {
    logError(std::string("no art for the language box ") + SYMBOL + "; it shows no flags or names");
    box->className = SYMBOL;
  }
  box->build();
  // The popup has to exist before the first addLang(), which puts its button into it. It starts
  // hidden at alpha 0, so the first opening fades in from nothing.
  box->popup_ = std::make_shared<rt::Container>();
  box->popup_->name = "popup";
  box->popup_->setAlpha(0);
  box->popup_->setVisible(false);
  box->addChild(box->popup_);
  box->wire();
  return box;
}

void McComboBox::wire() {
  on(rt::events::ROLL_OVER, [this](rt::Event&) { popupWanted_ = true; });
  on(rt::events::ROLL_OUT, [this](rt::Event&) { popupWanted_ = false; });
  onFrame_ = rt::listen([this](rt::Event&) { updatePopup(); });
  on(rt::events::ADDED_TO_STAGE, [this](rt::Event& e) {
    // Only the box's own arrival counts; an event with another target would add the frame listener
    // for the wrong object.
    if (e.target() != this) return;
    addEventListener(rt::events::ENTER_FRAME, onFrame_);
    // The table's texts (the names too, once fitted) were fitted off the
    // stage; fit them again now they show.
    if (table_) table_->redrawAreas();
  });
  on(rt::events::REMOVED_FROM_STAGE, [this](rt::Event& e) {
    if (e.target() != this) return;
    removeEventListener(rt::events::ENTER_FRAME, onFrame_);
    // The pointer's roll-out never comes once the box is off the stage: it
    // comes back closed.
    popupWanted_ = false;
    popup_->setAlpha(0);
    popup_->setVisible(false);
    gotoAndStop(1);
  });
}

// Afterwards the box still switches flags, but it no longer writes names, and choose() only logs
// and closes the grid.
void McComboBox::detach() {
  table_ = nullptr;
  change_ = nullptr;
}

// Fills rows from the left, the first row lowest. With 3 centred columns and buttons 40 wide,
// index 4 is row 1, column 1: x = (150 - 120) / 2 + 40 = 55 and y = -26 - 23 = -49. Any alignment
// other than left is centred.
void McComboBox::placeButton(rt::MovieClip& button, size_t index) const {
  const int i = static_cast<int>(index);
  const int row = i / columns_;
  const int column = i - columns_ * row;
  const double w = std::trunc(button.width());
  double x = column * w;
  if (alignment_ != Localization::MENU_ALIGNMENT_LEFT) x = (CENTRE_WIDTH - columns_ * w) / 2 + column * w;
  button.setPosition(x, FIRST_ROW_Y - row * ROW_PITCH);
}

void McComboBox::addLang(const LocLanguage& language) {
  rt::MovieClipPtr button;
  if (artSymbol(BUTTON_SYMBOL)) button = rt::SymbolFactory::instance().createClip(BUTTON_SYMBOL);
  if (!button) {
    button = std::make_shared<rt::MovieClip>(2);
    button->className = BUTTON_SYMBOL;
  }
  button->name = "btn_" + language.iconLabel;
  // The click handler keeps this index, not a reference into buttons_, because a later push_back
  // may move the elements.
  const size_t index = buttons_.size();
  buttons_.push_back({button, language});

  // The name shows only with the grid: it is fitted when the grid first
  // opens (fitNames), in the format the art gives it until then.
  if (auto txt = textChild(*button)) {
    // The format is read before the text is replaced and put back after it, so the name keeps the
    // art's look.
    const rt::TextFormat format = txt->getTextFormat();
    txt->setText(language.long_);
    txt->setTextFormat(format);
  }

  // With a `msk` child the pointer events are taken there; without one the whole button takes
  // them.
  auto msk = button->child<rt::Container>("msk");
  rt::Container& target = msk ? *msk : *button;
  target.buttonMode = true;
  target.on(rt::events::CLICK, [this, index](rt::Event&) { choose(index); });
  // A raw pointer is enough, since the handlers sit on the button or its child; a shared one would
  // make the button own itself.
  rt::MovieClip* clip = button.get();
  target.on(rt::events::ROLL_OVER, [clip](rt::Event&) { clip->gotoAndStop(2); });
  target.on(rt::events::ROLL_OUT, [clip](rt::Event&) { clip->gotoAndStop(1); });

  if (auto flag = flagChild(*button)) {
    if (flag->frameOfLabel(language.iconLabel) >= 1) {
      flag->gotoAndStop(language.iconLabel);
    } else {
      logError("no flag for the language " + language.iconLabel + " (" + language.long_ + "); showing \"" +
               FALLBACK_FLAG + "\"");
      flag->gotoAndStop(FALLBACK_FLAG);
    }
  }

  placeButton(*button, index);
  // Each new button goes in at the bottom, so earlier buttons are drawn over later ones.
  popup_->addChildAt(button, 0);
}

// A language without a flag label leaves the flag on its present frame, unlike addLang(), which
// shows the fallback. The field goes back to y 0 first because fitting may have moved it for the
// previous name.
void McComboBox::redrawChosenLang(const LocLanguage& language) {
  if (auto flag = flagChild(*this); flag && flag->frameOfLabel(language.iconLabel) >= 1)
    flag->gotoAndStop(language.iconLabel);
  if (auto txt = textChild(*this)) {
    txt->setY(0);
    if (table_) table_->writeInArea(txt, applyCaseMode(language.long_, CASE_UP), 1, 20);
  }
}

std::shared_ptr<McComboBox> McComboBox::INS() {
  if (buttons_.size() < 2) return nullptr;
  return std::static_pointer_cast<McComboBox>(self());
}

// Without a table the names stay unmarked as fitted. The pass runs once, so buttons have to be
// added before the grid first opens to be part of it.
void McComboBox::fitNames() {
  if (namesFitted_ || !table_) return;
  namesFitted_ = true;
  for (const LanguageButton& b : buttons_)
    if (auto txt = textChild(*b.clip)) table_->writeInArea(txt, b.language.long_, 1, 12);
}

// With a step of 0.5 the alpha goes 0, 0.5, 1 on opening and back the same way, and the popup is
// hidden in the step that reaches 0. The box's frame follows the popup's visibility, so frame 2
// lasts through the fade-out.
void McComboBox::updatePopup() {
  if (!visible() || !parent()) return;
  if (popupWanted_) {
    fitNames();
    popup_->setVisible(true);
    if (popup_->alpha() < 1) popup_->setAlpha(std::min(1.0, popup_->alpha() + FADE_STEP));
  } else {
    if (popup_->alpha() > 0) popup_->setAlpha(std::max(0.0, popup_->alpha() - FADE_STEP));
    if (popup_->alpha() <= 0) popup_->setVisible(false);
  }
  const int frame = popup_->visible() ? 2 : 1;
  if (currentFrame() != frame) gotoAndStop(frame);
}

void McComboBox::choose(size_t index) {
  if (index >= buttons_.size()) return;
  // Copied, so the language stays valid whatever the change function does to the box.
  const LocLanguage chosen = buttons_[index].language;
  if (change_) {
    change_(chosen);
  } else {
    logError("the language box has no table to change; " + chosen.iconLabel + " not chosen");
  }
  popup_->setAlpha(0);
  popup_->setVisible(false);
  // Without this the next frame step would fade the grid in again under the resting pointer; now
  // it takes a new roll-over.
  popupWanted_ = false;
}

}  // namespace ovrilla
