/*
 * Keeps named answers in a sorted map and converts them by name prefix on the way in and again on
 * the way out. setVal passes through forStoring, getVal through forReading, and both take the
 * target type from kindOf. setRaw, toStored and fromStored leave plain values as they are, so a
 * raw value survives a save and load and is converted when read.
 */
#include "privacy/GlobalValues.h"

#include "privacy/ConsentConversions.h"
#include "runtime/core/Log.h"

namespace ovrilla {

// The whole part before the first underscore has to match, case included: "int_age" is Int, while
// "Int_age", "integer_age" and "_age" are None.
GlobalValues::Kind GlobalValues::kindOf(const std::string& name) {
  size_t cut = name.find('_');
  if (cut == std::string::npos) return Kind::None;
  std::string prefix = name.substr(0, cut);
  if (prefix == "bol") return Kind::Bool;
  if (prefix == "str") return Kind::Text;
  if (prefix == "num") return Kind::Real;
  if (prefix == "int") return Kind::Int;
  return Kind::None;
}

rt::Value GlobalValues::convert(const rt::Value& v, Kind kind) {
  // Checked first, because the conversions would make a real value out of none, such as the text
  // "null".
  if (v.isNone()) return {};
  switch (kind) {
    case Kind::Bool: return consent::toBool(v);
    case Kind::Text: return consent::toText(v);
    case Kind::Real: return consent::toReal(v);
    case Kind::Int: return consent::toInt(v);
    case Kind::None: break;
  }
  return v;
}

std::optional<rt::Value> GlobalValues::forStoring(const std::string& name, const rt::Value& value) {
  Kind kind = kindOf(name);
  if (kind == Kind::None) return std::nullopt;
  // Tested before converting: the text "null" is not empty, so under a bol_ name it would
  // otherwise be kept as true.
  if (consent::toText(value) == "null") return rt::Value();
  return convert(value, kind);
}

rt::Value GlobalValues::forReading(const std::string& name, const rt::Value& kept) {
  if (kept.isNone()) return {};
  Kind kind = kindOf(name);
  if (kind == Kind::None) return consent::toText(kept) == "null" ? rt::Value() : kept;
  return convert(kept, kind);
}

bool GlobalValues::setVal(const std::string& name, const rt::Value& value) {
  auto kept = forStoring(name, value);
  // A refused name leaves the map untouched, including a value setRaw put there earlier.
  if (!kept) return false;
  values_[name] = *kept;
  return true;
}

void GlobalValues::setRaw(const std::string& name, const rt::Value& value) { values_[name] = value; }

rt::Value GlobalValues::getVal(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? rt::Value() : forReading(name, it->second);
}

std::vector<std::string> GlobalValues::names() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [name, v] : values_) out.push_back(name);
  return out;
}

rt::StoredMap GlobalValues::toStored() const {
  rt::StoredMap out;
  for (const auto& [name, v] : values_) {
    const auto& s = v.storage();
    if (v.isNone()) out[name] = rt::StoredValue();
    else if (v.isBool()) out[name] = std::get<bool>(s);
    else if (v.isInt()) out[name] = std::get<int64_t>(s);
    else if (v.isReal()) out[name] = std::get<double>(s);
    else if (v.isText()) out[name] = std::get<std::string>(s);
    // Objects are never consent answers; they are not kept.
  }
  return out;
}

void GlobalValues::fromStored(const rt::StoredMap& stored) {
  values_.clear();
  for (const auto& [name, s] : stored) {
    using T = rt::StoredValue::Type;
    switch (s.type()) {
      case T::None: values_[name] = rt::Value(); break;
      case T::Bool: values_[name] = *s.get<bool>(); break;
      case T::Int: values_[name] = *s.get<int64_t>(); break;
      case T::Real: values_[name] = *s.get<double>(); break;
      case T::Text: values_[name] = *s.get<std::string>(); break;
      // A skipped name stays absent, as the map was cleared above, and so reads as none.
      default: rt::log("[PrivacyPolicy] stored consent value '" + name + "' is not a plain value; skipped");
    }
  }
}

}  // namespace ovrilla
