#pragma once
// A small dynamic value. The consent script language, clip actions and the
// autopilot reach properties by name, so objects expose them as Values.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rt {

class Object;  // anything with named properties (display objects among them)

struct None {
  bool operator==(const None&) const = default;
};

class Value {
 public:
  using Storage = std::variant<None, bool, int64_t, double, std::string, std::shared_ptr<Object>>;

  Value() = default;
  Value(None) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(int64_t{i}) {}
  Value(int64_t i) : v_(i) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::shared_ptr<Object> o) : v_(std::move(o)) {}

  bool isNone() const { return std::holds_alternative<None>(v_); }
  bool isBool() const { return std::holds_alternative<bool>(v_); }
  bool isInt() const { return std::holds_alternative<int64_t>(v_); }
  bool isReal() const { return std::holds_alternative<double>(v_); }
  bool isNumber() const { return isInt() || isReal(); }
  bool isText() const { return std::holds_alternative<std::string>(v_); }
  bool isObject() const { return std::holds_alternative<std::shared_ptr<Object>>(v_); }

  // Lenient conversions in the spirit of a dynamic runtime.
  bool toBool() const;
  int64_t toInt() const;
  double toReal() const;
  std::string toText() const;
  std::shared_ptr<Object> toObject() const;

  const Storage& storage() const { return v_; }
  bool operator==(const Value& o) const;

  // Parses a literal as written in scripts: true/false, none/null,
  // integers, reals, "quoted text"; anything else is taken as text.
  static Value parseLiteral(const std::string& text);

 private:
  Storage v_;
};

// Properties by name bound to fields or to a getter and setter, so that an
// object exposes its fields without a chain of name tests:
//
//   PropertyBindings b;
//   b.bind("levelNum", levelNum);                      // read and written
//   b.bind("percentage", percentage, Access::ReadOnly);
//   b.bind("adMob", [this] { return Value(adMob); });  // computed, read only
//   b.get("levelNum");        // the value, or nullopt for an unbound name
//   b.set("levelNum", 3);     // false for an unbound or read-only name
//
// A bound field is converted as its type asks: int and int64_t by toInt,
// bool by toBool, double by toReal, std::string by toText, Value as given.
class PropertyBindings {
 public:
  enum class Access { ReadWrite, ReadOnly };
  using Getter = std::function<Value()>;
  using Setter = std::function<void(const Value&)>;  // empty: read only

  void bind(const std::string& name, Getter get, Setter set = {}) { props_[name] = {std::move(get), std::move(set)}; }
  template <class T>
  void bind(const std::string& name, T& field, Access access = Access::ReadWrite) {
    Setter set;
    if (access == Access::ReadWrite) set = [&field](const Value& v) { assign(field, v); };
    bind(name, [&field] { return Value(field); }, std::move(set));
  }
  void unbind(const std::string& name) { props_.erase(name); }

  bool has(const std::string& name) const { return props_.count(name) > 0; }
  std::optional<Value> get(const std::string& name) const;
  bool set(const std::string& name, const Value& v) const;

 private:
  static void assign(int& f, const Value& v);
  static void assign(int64_t& f, const Value& v);
  static void assign(bool& f, const Value& v);
  static void assign(double& f, const Value& v);
  static void assign(std::string& f, const Value& v);
  static void assign(Value& f, const Value& v);
  struct Prop {
    Getter get;
    Setter set;
  };
  std::map<std::string, Prop> props_;
};

// Objects whose properties can be read and written by name.
class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  // Returns None for an unknown property. Subclasses that add their own
  // names end with their base's getProperty, down to the bound properties.
  virtual Value getProperty(const std::string& name) const;
  // Returns false for an unknown or read-only property.
  virtual bool setProperty(const std::string& name, const Value& v);

  // Fields exposed by name (see PropertyBindings):
  //   bindProperty("levelNum", levelNum);
  //   bindProperty("visit", [this] { return Value(visit_); });
  template <class T>
  void bindProperty(const std::string& name, T& field,
                    PropertyBindings::Access access = PropertyBindings::Access::ReadWrite) {
    bindings().bind(name, field, access);
  }
  void bindProperty(const std::string& name, PropertyBindings::Getter get, PropertyBindings::Setter set = {}) {
    bindings().bind(name, std::move(get), std::move(set));
  }

  // Operations reachable by name, for callers that find them at run time
  // (optional members of a host, steps called from the art):
  //
  //   root->defineMethod("activateSound", [&](const rt::Args& a) { sounds.activate(a.at(0).toBool()); return rt::Value(); });
  //   if (auto r = host->call("activateSound", {false})) ...   // nullopt: the host has none
  using Args = std::vector<Value>;
  using Method = std::function<Value(const Args&)>;
  void defineMethod(const std::string& name, Method m);
  bool hasMethod(const std::string& name) const;
  // The method's result, or nullopt when there is no method of that name.
  std::optional<Value> call(const std::string& name, const Args& args = {});

 private:
  PropertyBindings& bindings();

  std::unique_ptr<std::map<std::string, Method>> methods_;  // made on first use
  std::unique_ptr<PropertyBindings> bindings_;              // made on first use
};

using Args = Object::Args;

}  // namespace rt
