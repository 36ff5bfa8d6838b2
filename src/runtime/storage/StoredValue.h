#pragma once
// A value kept in local storage: none, truth value, integer, real, text,
// list, map or bytes. Lists and maps nest.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace rt {

struct StoredValue;
using StoredList = std::vector<StoredValue>;
using StoredMap = std::map<std::string, StoredValue>;
using StoredBytes = std::vector<uint8_t>;

struct StoredValue {
  enum class Type : uint8_t { None = 0, Bool, Int, Real, Text, List, Map, Bytes };
  using Variant =
      std::variant<std::monostate, bool, int64_t, double, std::string, StoredList, StoredMap, StoredBytes>;

  Variant v;

  StoredValue() = default;
  StoredValue(bool b) : v(b) {}
  StoredValue(int i) : v(int64_t{i}) {}
  StoredValue(int64_t i) : v(i) {}
  StoredValue(double d) : v(d) {}
  StoredValue(const char* s) : v(std::string(s)) {}
  StoredValue(std::string s) : v(std::move(s)) {}
  StoredValue(StoredList l) : v(std::move(l)) {}
  StoredValue(StoredMap m) : v(std::move(m)) {}
  StoredValue(StoredBytes b) : v(std::move(b)) {}

  Type type() const { return static_cast<Type>(v.index()); }
  bool isNone() const { return type() == Type::None; }

  // The value when it has that type, else nullptr.
  template <class T>
  const T* get() const {
    return std::get_if<T>(&v);
  }

  bool operator==(const StoredValue& o) const { return v == o.v; }
};

// A named record of the store: its keys and their values.
using Record = StoredMap;

}  // namespace rt
