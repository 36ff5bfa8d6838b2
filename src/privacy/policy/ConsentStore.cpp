#include "privacy/policy/ConsentStore.h"

#include "privacy/ConsentConversions.h"
#include "runtime/core/Log.h"

namespace ovrilla {
namespace {
void say(const std::string& line) { rt::log("[PrivacyPolicy] " + line); }
}  // namespace

std::string ConsentStore::describe() const {
  std::string out;
  for (const auto& name : values_.names()) {
    if (!out.empty()) out += ", ";
    out += name + "=" + consent::toText(values_.getVal(name));
  }
  return out;
}

bool ConsentStore::save() {
  auto& s = store_();
  s.setValue(RECORD, KEY_LEVEL, values_.toStored());
  if (!s.flush(RECORD)) {
    say("could not save the consent values; they stay in memory");
    return false;
  }
  return true;
}

void ConsentStore::load() {
  rt::Record record = store_().get(RECORD);
  auto level = record.find(KEY_LEVEL);
  if (level == record.end()) return;
  if (const auto* map = level->second.get<rt::StoredMap>()) values_.fromStored(*map);
  else say("stored consent values are not a map; starting without them");
}

std::optional<std::string> ConsentStore::document() const {
  rt::Record record = store_().get(RECORD);
  auto doc = record.find(KEY_DEFAULT_SETTINGS);
  if (doc == record.end()) return std::nullopt;
  if (const auto* text = doc->second.get<std::string>()) return *text;
  say("stored consent document is not a text; using the built-in one");
  return std::nullopt;
}

void ConsentStore::storeDocument(const std::string& document) {
  auto& s = store_();
  s.setValue(RECORD, KEY_DEFAULT_SETTINGS, document);
  // Stored while there are no answers: a power cut that takes it back also
  // takes the start back to one that fetches it again, and the answers'
  // own write keeps it for good.
  if (!s.flush(RECORD, rt::files::Durability::Cache)) say("could not save the consent document");
}

}  // namespace ovrilla
