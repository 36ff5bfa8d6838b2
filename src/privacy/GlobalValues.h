#pragma once
// The consent answers by name. The part of a name before its first "_"
// fixes the type of the value stored under it:
//
//   bol_  truth value     str_  text     num_  real     int_  32-bit integer
//
// Writing converts to that type (a value whose text form is "null" becomes
// none) and stores nothing under a name without one of the four prefixes.
// Reading converts again, so a value stored raw (setRaw) still reads as its
// name's type. An absent name reads as none.
//
//   GlobalValues v;
//   v.setVal("int_age", "7.9");   // stored as the integer 7
//   v.setVal("str_country", "null");  // stored as none
//   v.getVal("int_age");          // 7
//
// The map is kept in local storage as a record of stored values
// (toStored/fromStored).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/Value.h"
#include "runtime/storage/StoredValue.h"

namespace ovrilla {

class GlobalValues {
 public:
  enum class Kind { None, Bool, Text, Real, Int };
  // The kind a name's prefix selects (Kind::None without a known prefix).
  static Kind kindOf(const std::string& name);
  // The value converted to a kind; none stays none.
  static rt::Value convert(const rt::Value& v, Kind kind);
  // The value as it is kept under a name: converted to the name's kind, none
  // for a value whose text form is "null"; nullopt where the name has no
  // known prefix and nothing is kept.
  static std::optional<rt::Value> forStoring(const std::string& name, const rt::Value& value);
  // A kept value as it reads under its name (converted again, so raw values
  // read as their name's kind; "null" under an untyped name reads as none).
  static rt::Value forReading(const std::string& name, const rt::Value& kept);

  // Returns whether something was stored.
  bool setVal(const std::string& name, const rt::Value& value);
  // Stores the value as given, without conversion.
  void setRaw(const std::string& name, const rt::Value& value);
  rt::Value getVal(const std::string& name) const;
  bool has(const std::string& name) const { return values_.count(name) > 0; }

  // Names in sorted order.
  std::vector<std::string> names() const;
  bool empty() const { return values_.empty(); }
  void clear() { values_.clear(); }

  rt::StoredMap toStored() const;
  // Replaces the values by a stored map. Entries that hold no plain value
  // (lists, maps, bytes) are skipped and logged.
  void fromStored(const rt::StoredMap& stored);

 private:
  std::map<std::string, rt::Value> values_;
};

}  // namespace ovrilla
