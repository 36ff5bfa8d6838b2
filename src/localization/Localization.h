#pragma once
// The game's text-table engine: the language table and its choice (shared
// with the promotion library's engine) plus what only the game has, the
// language picker's settings. Text placement builds on this class.
#include <memory>
#include <string>
#include <string_view>

#include "localization/LanguageEngine.h"

namespace ovrilla {

class McComboBox;

class Localization : public LanguageEngine {
 public:
  static constexpr std::string_view LOG_LINE = "[Localization v1.73]";
  static constexpr std::string_view MENU_ALIGNMENT_LEFT = "menuAlignmentLeft";
  static constexpr std::string_view MENU_ALIGNMENT_CENTER = "menuAlignmentCenter";

  // Picker settings: buttons per row and their alignment.
  // Makes the table's language box with them.
  explicit Localization(int columns = 3, std::string_view alignment = MENU_ALIGNMENT_CENTER);
  ~Localization() override;
  Localization(const Localization&) = delete;
  Localization& operator=(const Localization&) = delete;

  int pickerColumns() const { return columns_; }
  const std::string& pickerAlignment() const { return alignment_; }

  // Re-places every text and hands out the language box: nothing while the
  // table offers fewer than two languages.
  std::shared_ptr<McComboBox> mcComboBox();
  // The box itself, however many languages it holds.
  const std::shared_ptr<McComboBox>& pickerBox() const { return box_; }

 protected:
  void languageAdded(const LocLanguage& language) override;
  void showChosenLanguage(const LocLanguage& language) override;

 private:
  int columns_;
  std::string alignment_;
  std::shared_ptr<McComboBox> box_;
};

}  // namespace ovrilla
