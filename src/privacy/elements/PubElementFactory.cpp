/*
 * Turns an element kind into a new element in its constructor's default state. The name plays no
 * part in the choice.
 */
#include "privacy/elements/PubElementFactory.h"

#include "privacy/elements/PubAgeKeys.h"
#include "privacy/elements/PubButton.h"
#include "privacy/elements/PubParentsTask.h"
#include "privacy/elements/PubScroll.h"
#include "privacy/elements/PubVector.h"

namespace ovrilla {

std::shared_ptr<PopupElement> PubElementFactory::create(ElementKind kind, const std::string&) {
  switch (kind) {
    case ElementKind::Ef: return std::make_shared<PubEf>();
    case ElementKind::Picture: return std::make_shared<PubPicture>();
    case ElementKind::Vector: return std::make_shared<PubVector>();
    case ElementKind::Text: return std::make_shared<PubText>();
    case ElementKind::Button: return std::make_shared<PubButton>();
    case ElementKind::Scroll: return std::make_shared<PubScroll>();
    case ElementKind::ParentsTask: return std::make_shared<PubParentsTask>();
    case ElementKind::Age9Btn: return std::make_shared<PubAge9Btn>();
    case ElementKind::Age20Btn: return std::make_shared<PubAge20Btn>();
  }
  // Reached only by a value that matches no case. Without a default label, compilers can warn when
  // a kind is added to the enum but not handled here.
  return nullptr;
}

}  // namespace ovrilla
