#pragma once
// The game's text-table engine: the language table and its choice (shared
// with the promotion library's engine) plus what only the game has, the
// language picker's settings. Text placement builds on this class.
#include <string>
#include <string_view>

#include "localization/LanguageEngine.h"

namespace ovrilla {

class Localization : public LanguageEngine {
 public:
  static constexpr std::string_view LOG_LINE = "[Localization v1.73]";
  static constexpr std::string_view MENU_ALIGNMENT_LEFT = "menuAlignmentLeft";
  static constexpr std::string_view MENU_ALIGNMENT_CENTER = "menuAlignmentCenter";

  // Picker settings: buttons per row and their alignment.
  explicit Localization(int columns = 3, std::string_view alignment = MENU_ALIGNMENT_CENTER);

  int pickerColumns() const { return columns_; }
  const std::string& pickerAlignment() const { return alignment_; }

 private:
  int columns_;
  std::string alignment_;
};

}  // namespace ovrilla
