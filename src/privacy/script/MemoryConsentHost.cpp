#include "privacy/script/MemoryConsentHost.h"

#include "privacy/script/ScriptValues.h"

namespace ovrilla {

bool MemoryConsentHost::hasValue(const std::string& name) const { return values.count(name) > 0; }

rt::Value MemoryConsentHost::getValue(const std::string& name) const {
  auto it = values.find(name);
  if (it == values.end() || it->second.isNone()) return {};
  ValueType t = typeOfName(name);
  if (t == ValueType::Untyped && scriptText(it->second) == "null") return {};
  return convertTo(t, it->second);
}

void MemoryConsentHost::setValue(const std::string& name, const rt::Value& v) {
  ValueType t = typeOfName(name);
  if (t == ValueType::Untyped) return;
  values[name] = scriptText(v) == "null" ? rt::Value() : convertTo(t, v);
}

void MemoryConsentHost::setValueRaw(const std::string& name, const rt::Value& v) { values[name] = v; }

std::string MemoryConsentHost::describeValues() const {
  std::string out;
  for (const auto& [k, v] : values) {
    if (!out.empty()) out += ", ";
    out += k + "=" + scriptText(v);
  }
  return out;
}

void MemoryConsentHost::saveValues() {
  storedLevel = values;
  ++saves;
}

void MemoryConsentHost::loadStoredValues() {
  if (storedLevel) values = *storedLevel;
}

}  // namespace ovrilla
