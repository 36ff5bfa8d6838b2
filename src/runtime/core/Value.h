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

// Objects whose properties can be read and written by name.
class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  // Returns None for an unknown property.
  virtual Value getProperty(const std::string& name) const { return {}; }
  // Returns false for an unknown or read-only property.
  virtual bool setProperty(const std::string& name, const Value& v) { return false; }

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
  std::unique_ptr<std::map<std::string, Method>> methods_;  // made on first use
};

using Args = Object::Args;

}  // namespace rt
