#pragma once
// What the game's text table and the promotion library's share: the table of
// 27 languages, the choice of the start language, the stored choice and the
// change of language. The concrete tables add their data files, one per row.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "localization/LocLanguage.h"
#include "localization/LocStore.h"
#include "localization/LocalizationDictionary.h"
#include "localization/TextPlacement.h"

namespace ovrilla {

struct LanguageRow {
  std::string_view suffix;  // file suffix of the row's data files
  std::string_view iconLabel;
  std::string_view shortCode;
  std::string_view longName;
};

class LanguageEngine : public LocalizationDictionary, public TextPlacement {
 public:
  // The language table, in the order the tables search it.
  static const std::array<LanguageRow, 27> LANGUAGE_ROWS;

  // Stored choice: the record "localization" holds under "loc" the `short`
  // code of the current language (other readers rely on it) and under
  // "locRow" the `iconLabel` of its row. The code alone cannot tell Argentine
  // Spanish from Arabic or US from UK English; the row can.
  static constexpr std::string_view STORE_KEY = "loc";
  static constexpr std::string_view STORE_ROW_KEY = "locRow";

  // Chooses and applies the start language: the stored row when it agrees
  // with the stored code; else the stored code or, without one, the device's
  // language, cut to two letters and upper-cased, matched against the table
  // from its last row to its first; else the first row.
  void loadCookiesOrUseOSlangOrSetDefault();

  // Called with no arguments after each change of language.
  std::function<void()> changeLangEvent;

  const std::deque<LocLanguage>& languages() const { return languages_; }
  // The current language, nothing before the first choice.
  const LocLanguage* currentLanguage() const;
  // The change of language as the picker is given it: makes the language
  // current, stores it, fills the dictionary and re-places the texts.
  std::function<void(const LocLanguage&)> changeFunction();

 protected:
  LanguageEngine();

  // Appends a language read from a data file's bytes.
  const LocLanguage& addLanguage(std::string_view data, std::string_view iconLabel, std::string_view shortCode,
                                 std::string_view longName, std::string_view fileName = "data file");
  // Appends every row of LANGUAGE_ROWS with the file prefix + suffix + ".txt".
  void addLanguageFiles(std::string_view filePrefix);

  // Hooks of the change of language for the picker.
  virtual void languageAdded(const LocLanguage&) {}
  virtual void showChosenLanguage(const LocLanguage&) {}

  std::optional<std::string> placementLanguage() const override;
  std::optional<std::string> placementText(std::string_view key) const override { return getTxt(key); }

 private:
  void changeLanguage(size_t row);
  std::optional<std::string> stored(std::string_view key) const;

  std::shared_ptr<LocStore> store_;
  std::deque<LocLanguage> languages_;  // a deque keeps rows in place as it grows
  std::optional<size_t> current_;
};

}  // namespace ovrilla
