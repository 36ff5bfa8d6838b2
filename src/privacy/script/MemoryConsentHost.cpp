/*
 * Keeps the consent values in a map and applies the type rules of GlobalValues on the way in and
 * out. Saving and loading copy the whole map to and from storedLevel.
 */
#include "privacy/script/MemoryConsentHost.h"

#include "privacy/ConsentConversions.h"
#include "privacy/GlobalValues.h"

namespace ovrilla {

bool MemoryConsentHost::hasValue(const std::string& name) const { return values.count(name) > 0; }

// Converts on reading too, since setValueRaw() may have stored a value of another type.
rt::Value MemoryConsentHost::getValue(const std::string& name) const {
  auto it = values.find(name);
  return it == values.end() ? rt::Value() : GlobalValues::forReading(name, it->second);
}

void MemoryConsentHost::setValue(const std::string& name, const rt::Value& v) {
  // When forStoring() yields nothing, the old value stays untouched.
  if (auto kept = GlobalValues::forStoring(name, v)) values[name] = *kept;
}

void MemoryConsentHost::setValueRaw(const std::string& name, const rt::Value& v) { values[name] = v; }

std::string MemoryConsentHost::describeValues() const {
  std::string out;
  for (const auto& [k, v] : values) {
    if (!out.empty()) out += ", ";
    out += k + "=" + consent::toText(v);
  }
  return out;
}

void MemoryConsentHost::saveValues() {
  storedLevel = values;
  ++saves;
}

void MemoryConsentHost::loadStoredValues() {
  // Replaces the whole map, so values set since the last save are dropped; before any save nothing
  // changes.
  if (storedLevel) values = *storedLevel;
}

}  // namespace ovrilla
