/*
 * Converts a dynamically typed Value between its kinds, and lets an Object expose fields and
 * methods by name. The conversions visit the variant and give a fallback where a kind has no
 * sensible result. PropertyBindings passes named reads and writes to stored getters and setters,
 * and its assign() overloads convert a Value to the type of the field. An Object creates its
 * property and method tables on first definition, so lookups check for a missing table first.
 */
#include "runtime/core/Value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace rt {

bool Value::toBool() const {
  return std::visit(
      [](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        // Text is true unless empty, so "false" and "0" are both true; an object is true unless
        // its pointer is null.
        if constexpr (std::is_same_v<T, None>) return false;
        else if constexpr (std::is_same_v<T, bool>) return x;
        else if constexpr (std::is_same_v<T, int64_t>) return x != 0;
        else if constexpr (std::is_same_v<T, double>) return x != 0 && !std::isnan(x);
        else if constexpr (std::is_same_v<T, std::string>) return !x.empty();
        else return x != nullptr;
      },
      v_);
}

int64_t Value::toInt() const {
  if (isInt()) return std::get<int64_t>(v_);
  double d = toReal();
  // Text that is not a number arrives here as NaN and becomes 0. Other reals lose their fraction
  // toward zero: 3.9 gives 3 and -3.9 gives -3.
  if (std::isnan(d) || std::isinf(d)) return 0;
  return static_cast<int64_t>(d);
}

double Value::toReal() const {
  return std::visit(
      [](const auto& x) -> double {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, None>) return 0;
        else if constexpr (std::is_same_v<T, bool>) return x ? 1 : 0;
        else if constexpr (std::is_same_v<T, int64_t>) return static_cast<double>(x);
        else if constexpr (std::is_same_v<T, double>) return x;
        else if constexpr (std::is_same_v<T, std::string>) {
          char* end = nullptr;
          double d = std::strtod(x.c_str(), &end);
          // A leading number is enough: "12px" gives 12, while "px" and "" consume nothing and
          // give NaN.
          return (end && end != x.c_str()) ? d : NAN;
        } else return NAN;
      },
      v_);
}

std::string Value::toText() const {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, None>) return "null";
        else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
        else if constexpr (std::is_same_v<T, int64_t>) return std::to_string(x);
        else if constexpr (std::is_same_v<T, double>) {
          if (std::isnan(x)) return "NaN";
          // Whole reals print without a point, so 3.0 gives "3". The 1e15 limit keeps the cast
          // within int64_t and sends infinities to the stream below.
          if (x == std::floor(x) && std::fabs(x) < 1e15) return std::to_string(static_cast<int64_t>(x));
          std::ostringstream os;
          os.precision(15);
          os << x;
          return os.str();
        } else if constexpr (std::is_same_v<T, std::string>) return x;
        else return x ? "[object]" : "null";
      },
      v_);
}

std::shared_ptr<Object> Value::toObject() const {
  if (isObject()) return std::get<std::shared_ptr<Object>>(v_);
  return nullptr;
}

bool Value::operator==(const Value& o) const {
  // Numbers compare as reals, so 2 equals 2.0 and NaN does not equal itself. Otherwise the kinds
  // must match: the text "2" is not equal to 2.
  if (isNumber() && o.isNumber()) return toReal() == o.toReal();
  if (v_.index() != o.v_.index()) return false;
  return v_ == o.v_;
}

Value Value::parseLiteral(const std::string& t) {
  if (t == "true") return true;
  if (t == "false") return false;
  if (t == "none" || t == "null") return {};
  // Quotes force text: "7" in quotes stays text, where a bare 7 becomes an integer. Escapes are
  // not interpreted.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return t.substr(1, t.size() - 2);
  int64_t i = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
  // The whole text must be used up. 7.0 stops at the point and an integer too large for int64_t
  // reports an error; both go on to strtod and become reals. 12px fails there too and stays text.
  if (ec == std::errc() && p == t.data() + t.size() && !t.empty()) return i;
  char* end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  if (!t.empty() && end == t.c_str() + t.size()) return d;
  return t;
}

}  // namespace rt

namespace rt {

std::optional<Value> PropertyBindings::get(const std::string& name) const {
  auto it = props_.find(name);
  if (it == props_.end()) return std::nullopt;
  return it->second.get();
}

bool PropertyBindings::set(const std::string& name, const Value& v) const {
  auto it = props_.find(name);
  // False covers both an unknown name and a property without a setter.
  if (it == props_.end() || !it->second.set) return false;
  it->second.set(v);
  return true;
}

void PropertyBindings::assign(int& f, const Value& v) { f = int(v.toInt()); }
void PropertyBindings::assign(int64_t& f, const Value& v) { f = v.toInt(); }
void PropertyBindings::assign(bool& f, const Value& v) { f = v.toBool(); }
void PropertyBindings::assign(double& f, const Value& v) { f = v.toReal(); }
void PropertyBindings::assign(std::string& f, const Value& v) { f = v.toText(); }
void PropertyBindings::assign(Value& f, const Value& v) { f = v; }

Value Object::getProperty(const std::string& name) const {
  if (!bindings_) return {};
  // An unknown name reads as an empty Value, the same as a property that holds one;
  // bindings_->get() keeps the two apart.
  return bindings_->get(name).value_or(Value());
}

bool Object::setProperty(const std::string& name, const Value& v) { return bindings_ && bindings_->set(name, v); }

PropertyBindings& Object::bindings() {
  if (!bindings_) bindings_ = std::make_unique<PropertyBindings>();
  return *bindings_;
}

void Object::defineMethod(const std::string& name, Method m) {
  if (!methods_) methods_ = std::make_unique<std::map<std::string, Method>>();
  (*methods_)[name] = std::move(m);
}

bool Object::hasMethod(const std::string& name) const { return methods_ && methods_->count(name) > 0; }

std::optional<Value> Object::call(const std::string& name, const Args& args) {
  if (!methods_) return std::nullopt;
  auto it = methods_->find(name);
  // No result means there is no such method, which differs from a method that returns an empty
  // Value.
  if (it == methods_->end()) return std::nullopt;
  Method m = it->second;  // the method may replace itself while it runs
  return m(args);
}

}  // namespace rt
