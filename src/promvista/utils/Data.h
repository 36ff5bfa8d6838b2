#pragma once
// The client's own record "PromVista_data" in local storage: the device
// identifier last used (key "UDID"). A save is written at once; a failed
// write is ignored (the value holds for the run).
#include <optional>
#include <string>

namespace ovrilla {

class Data {
 public:
  static constexpr const char* RECORD = "PromVista_data";
  static constexpr const char* UDID = "UDID";

  // Stores the text, or none (which clears the key), and writes the record.
  static void save(const std::string& key, const std::optional<std::string>& value);
  // The text stored under key; none when there is none (or it is no text).
  static std::optional<std::string> load(const std::string& key);
  static void clear();
};

}  // namespace ovrilla
