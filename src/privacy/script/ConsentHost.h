#pragma once
// What the popup interpreter needs of the consent controller that owns it:
// the global values (typed by their name prefix, stored in the "pubEU"
// record) and the few actions a document can ask for.
#include <optional>
#include <string>

#include "runtime/core/Value.h"

namespace rt {
class Container;
}

namespace ovrilla {

class ConsentHost {
 public:
  virtual ~ConsentHost() = default;

  // Global values. hasValue is true for a name that holds a value or none.
  virtual bool hasValue(const std::string& name) const = 0;
  // Converted to the name's type; none for an absent name.
  virtual rt::Value getValue(const std::string& name) const = 0;
  // Converted to the name's type; nothing is stored under an untyped name.
  virtual void setValue(const std::string& name, const rt::Value& v) = 0;
  // Stored as given (the consent button's scale).
  virtual void setValueRaw(const std::string& name, const rt::Value& v) = 0;
  // The values as a log line, for tracing.
  virtual std::string describeValues() const = 0;

  // Writes the values to "pubEU" under `level`.
  virtual void saveValues() = 0;
  // Replaces the values by the stored `level` map, when there is one.
  virtual void loadStoredValues() = 0;
  // The stored `defaultSettingsData`, and writing it.
  virtual std::optional<std::string> storedDocument() const = 0;
  virtual void storeDocument(const std::string& document) = 0;

  // Reports the values to the consent endpoint.
  virtual void reportValues(bool check) = 0;
  // Shows the privacy panel on top of the stage that holds `over`.
  virtual void showPrivacy(rt::Container& over) = 0;
  // The popups ended with goto=game.
  virtual void formsClosed() = 0;
  // Factor on the popup container's vertical scale.
  virtual double popupScale() const = 0;
};

}  // namespace ovrilla
