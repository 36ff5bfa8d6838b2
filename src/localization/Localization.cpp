#include "localization/Localization.h"

#include "localization/picker/McComboBox.h"
#include "runtime/core/Log.h"

namespace ovrilla {

Localization::Localization(int columns, std::string_view alignment)
    : columns_(columns), alignment_(alignment) {
  rt::log(LOG_LINE);
  box_ = McComboBox::create(*this, changeFunction(), columns_, alignment_);
}

Localization::~Localization() {
  // The box may stay on the stage a moment longer than its table.
  if (box_) box_->detach();
}

std::shared_ptr<McComboBox> Localization::mcComboBox() {
  redrawTextFieldsText();
  return box_ ? box_->INS() : nullptr;
}

void Localization::languageAdded(const LocLanguage& language) {
  if (box_) box_->addLang(language);
}

void Localization::showChosenLanguage(const LocLanguage& language) {
  if (box_) box_->redrawChosenLang(language);
}

}  // namespace ovrilla
