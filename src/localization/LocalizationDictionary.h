#pragma once
// A text table: key -> text in the current language, filled from one data
// file, with an optional reserve (the US English file) for missing texts.
//
// Data file format: UTF-8 after a byte-order mark, lines separated by LF and
// each ending in CR LF. A line of at most 4 characters, or one that begins
// with "/" or a space, is skipped. Any other line is KEY=text; the last
// character of the line (the CR) is dropped and every backslash in the text
// is a line break. A later entry for a key wins. The file ends with the line
// END_MARKER, which also keeps the last entry's CR LF in place.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ovrilla {

class LocalizationDictionary {
 public:
  static constexpr std::string_view ERROR_PREFIX = "[!!!LOCALISATION ERROR!!!] ";
  static constexpr std::string_view END_MARKER = "// end of document DO NOT REMOVE THAT LINE";

  LocalizationDictionary() = default;
  LocalizationDictionary(LocalizationDictionary&&) = default;
  LocalizationDictionary& operator=(LocalizationDictionary&&) = default;
  virtual ~LocalizationDictionary() = default;

  // The text of a key in the current language; the reserve's text when it is
  // missing or empty here; nothing when neither has one (a missing text is
  // logged by each dictionary asked).
  std::optional<std::string> getTxt(std::string_view key) const;

  // Everything parsed from the current file.
  const std::unordered_map<std::string, std::string>& texts() const { return dict_; }

 protected:
  // Empties the dictionary and fills it from a data file's decoded text.
  void parse(std::string_view text);
  // Creates the reserve on first use and fills it from a data file's text.
  void reserveDictionary(std::string_view text);

 private:
  std::unordered_map<std::string, std::string> dict_;
  std::unique_ptr<LocalizationDictionary> reserve_;
};

}  // namespace ovrilla
