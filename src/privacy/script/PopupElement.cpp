/*
 * Maps element names to kinds and gives popup elements their named properties. A read or write
 * reaches the most derived class first, which handles its own names and passes the rest down to
 * PopupElement, where an unknown name ends as nullopt or false. Command texts leave here for
 * CtrlEU::INS, either when onStart is written or when press() runs, and are dropped while INS is
 * null.
 */
#include "privacy/script/PopupElement.h"

#include "privacy/script/CtrlEU.h"
#include "privacy/ConsentConversions.h"
#include "runtime/display/Event.h"

namespace ovrilla {
namespace {

struct KindEntry {
  const char* prefix;
  ElementKind kind;
};
constexpr KindEntry KINDS[] = {
    {"ctrl", ElementKind::Ef},          {"pic", ElementKind::Picture},
    {"vec", ElementKind::Vector},       {"txt", ElementKind::Text},
    {"btn", ElementKind::Button},       {"scroll", ElementKind::Scroll},
    {"prtask", ElementKind::ParentsTask}, {"agebtns9", ElementKind::Age9Btn},
    {"agebtns20", ElementKind::Age20Btn},
};

bool isStageReal(const std::string& n) {
  return n == "x" || n == "y" || n == "scaleX" || n == "scaleY" || n == "rotation" || n == "alpha" ||
         n == "width" || n == "height";
}

}  // namespace

// Without a "_" the whole name is the prefix, so "btn_ok" and "btn" both give Button, while
// "button_ok" gives nullopt.
std::optional<ElementKind> kindOfElementName(const std::string& name) {
  std::string prefix = name.substr(0, name.find('_'));
  for (const auto& k : KINDS)
    if (prefix == k.prefix) return k.kind;
  return std::nullopt;
}

const char* kindPrefix(ElementKind kind) {
  for (const auto& k : KINDS)
    if (k.kind == kind) return k.prefix;
  return "";
}

std::optional<rt::Value> PopupElement::readProperty(const std::string& n) {
  if (isStageReal(n) || n == "visible") return rt::DisplayObject::getProperty(n);
  if (!n.empty())
    if (auto c = getChildByName(n)) return rt::Value(std::static_pointer_cast<rt::Object>(c));
  return std::nullopt;
}

bool PopupElement::writeProperty(const std::string& n, const rt::Value& v) {
  if (isStageReal(n)) return rt::DisplayObject::setProperty(n, rt::Value(consent::toReal(v)));
  if (n == "visible") return rt::DisplayObject::setProperty(n, rt::Value(consent::toBool(v)));
  // Child names end here too: they can be read but not written.
  return false;
}

void PopupContainer::dispose() {
  while (numChildren() > 0) removeChildAt(numChildren() - 1);
}

PopupEfElement::PopupEfElement() {
  down_ = on(rt::events::MOUSE_DOWN, [this](rt::Event&) { press(); });
}

std::optional<rt::Value> PopupEfElement::readProperty(const std::string& n) {
  if (n == "clicked") return rt::Value(clicked);
  if (n == "onEf") return rt::Value(onEf);
  return PopupElement::readProperty(n);
}

bool PopupEfElement::writeProperty(const std::string& n, const rt::Value& v) {
  if (n == "clicked") {
    clicked = consent::toBool(v);
  } else if (n == "onStart") {
    // Nothing is stored, so readProperty has no onStart to give back, and the write counts as done
    // even when no interpreter is there to run the text.
    if (CtrlEU::INS) CtrlEU::INS->parseCmdList(consent::toText(v));
  } else if (n == "onPress") {
    onPress = consent::toText(v);
  } else if (n == "onEf") {
    onEf = consent::toText(v);
  } else {
    return PopupElement::writeProperty(n, v);
  }
  return true;
}

void PopupEfElement::dispose() {
  if (down_) removeEventListener(rt::events::MOUSE_DOWN, down_);
  // With the listener gone, a second dispose() skips the removal.
  down_.reset();
}

void PopupEfElement::press() {
  // Set before the commands run, so that they already read clicked as true; press() never sets it
  // back, a write has to.
  clicked = true;
  if (!onPress.empty() && CtrlEU::INS) CtrlEU::INS->parseCmdList(onPress);
}

}  // namespace ovrilla
