/*
 * Runs the age keypads: key presses edit typed_, and changed() derives the number, the display and
 * the check from it. The base class finds the art's keys and wires them up, while the two
 * subclasses decide what a key says and how it edits the text. Each edit of typed_ must be
 * followed by changed(), or yearUser and correctValue go stale.
 */
#include "privacy/elements/PubAgeKeys.h"

#include "privacy/elements/ElementArt.h"
#include "privacy/ConsentConversions.h"
#include "runtime/display/Event.h"

namespace ovrilla {
namespace {
const char* const DELETE_LABEL = "\xE2\x86\x90";  // ←
}

PubAgeKeys::PubAgeKeys(std::string symbol, int keys) : symbol_(std::move(symbol)), keys_(keys) {
  added_ = on(rt::events::ADDED_TO_STAGE, [this](rt::Event& e) {
    // The target test ignores the same event coming from a child, and built_ keeps a second trip
    // to the stage from adding the art again. Waiting for the stage also matters because setUp
    // calls the pure virtual keyLabel, which this constructor could not do.
    if (e.target() == this && !built_) setUp();
  });
}

PubAgeKeys::~PubAgeKeys() { stopListening(); }

void PubAgeKeys::setUp() {
  built_ = true;
  mc = makeElementArt(symbol_);
  addChild(mc);
  auto arm = [this](const std::shared_ptr<rt::Container>& key, std::function<void()> press) {
    key->buttonMode = true;
    // A press on the label then counts as a press on the key.
    key->mouseChildren = false;
    auto l = key->on(rt::events::MOUSE_DOWN, [press](rt::Event&) { press(); });
    // Keys are held weakly, so this list does not keep the art alive; stopListening skips those
    // already gone.
    keyListeners_.emplace_back(key, l);
  };
  for (int k = keys_ - 1; k >= 0; --k) {
    auto key = keyOf(mc.get(), "b" + std::to_string(k));
    if (!key) continue;  // a picker may have fewer buttons
    setFieldText(key.get(), "txt", keyLabel(k));
    arm(key, [this, k] { pressKey(k); });
  }
  if (auto key = keyOf(mc.get(), "bb")) {
    setFieldText(key.get(), "txt", DELETE_LABEL);
    arm(key, [this] { pressDelete(); });
  }
  setFieldText(mc.get(), "txt_age", "");
}

void PubAgeKeys::changed() {
  yearUser = typed_.empty() ? 0 : consent::toInt(rt::Value(typed_));
  if (auto* tf = fieldOf(mc.get(), "txt_age")) {
    tf->setText(display());
    tf->setTextColor(TYPED_COLOR);
  }
  // The check starts from failure, so an empty entry leaves 0 in the normal colour, while a typed
  // "0" leaves 0 in the wrong colour.
  correctValue = 0;
  if (typed_.empty()) return;
  if (yearUser < 1 || yearUser > 99) {
    if (auto* tf = fieldOf(mc.get(), "txt_age")) tf->setTextColor(WRONG_COLOR);
  } else {
    correctValue = 1;
  }
}

std::optional<rt::Value> PubAgeKeys::readProperty(const std::string& n) {
  if (n == "correctValue" || n == "yearUser" || n == "userAge") return getProperty(n);
  if (n == "mc") return mc ? rt::Value(std::static_pointer_cast<rt::Object>(mc)) : rt::Value();
  return PubEf::readProperty(n);
}

rt::Value PubAgeKeys::getProperty(const std::string& n) const {
  if (n == "correctValue") return rt::Value(correctValue);
  if (n == "yearUser" || n == "userAge") return rt::Value(yearUser);
  return PubEf::getProperty(n);
}

bool PubAgeKeys::writeProperty(const std::string& n, const rt::Value& v) {
  if (n == "correctValue") {
    correctValue = consent::toInt(v);
  } else if (n == "yearUser") {
    yearUser = consent::toInt(v);
  } else if (n == "ageAdult") {
    ageAdult = consent::toInt(v);
    // Recomputing from typed_ overwrites values that a script wrote to yearUser or correctValue
    // earlier.
    changed();
  } else {
    return PubEf::writeProperty(n, v);
  }
  return true;
}

// Both dispose() and the destructor come here; the reset handle and emptied list leave a second
// call nothing to remove.
void PubAgeKeys::stopListening() {
  if (added_) removeEventListener(rt::events::ADDED_TO_STAGE, added_);
  added_.reset();
  for (auto& [key, l] : keyListeners_)
    if (auto k = key.lock()) k->removeEventListener(rt::events::MOUSE_DOWN, l);
  keyListeners_.clear();
}

void PubAgeKeys::dispose() {
  stopListening();
  if (mc) removeChild(mc.get());
  mc.reset();
  PubEf::dispose();
}

void PubAge9Btn::pressKey(int k) {
  if (typed_.size() >= 2) return;
  typed_ += std::to_string(k);
  changed();
}

void PubAge9Btn::pressDelete() {
  if (typed_.empty()) return;
  typed_.pop_back();
  changed();
}

std::string PubAge20Btn::keyLabel(int k) const {
  // k 0 gives 19, k 1 gives "18+" and k 19 gives 0.
  int age = 19 - k;
  return age == 18 ? "18+" : std::to_string(age);
}

void PubAge20Btn::pressKey(int k) {
  // A pick replaces the previous one. Cutting to two characters turns "18+" into "18" so that it
  // reads as a number; display() puts the plus back.
  typed_ = keyLabel(k).substr(0, 2);
  changed();
}

void PubAge20Btn::pressDelete() {
  if (typed_.empty()) return;
  typed_.clear();
  changed();
}

}  // namespace ovrilla
