#pragma once
// The promotion library's text-table engine: the same language table, choice
// and stored entry as the game's engine, without a language picker.
#include <string_view>

#include "localization/LanguageEngine.h"

namespace ovrilla {

class LocalizationPub : public LanguageEngine {
 public:
  static constexpr std::string_view LOG_LINE = "[LocalizationPub v1.73]";
  // The promotion screens take their fields off the re-placing list when they close.
  using TextPlacement::removeTextFieldFromRedrawList;

  // The picker settings are taken for the same shape as the game's engine and
  // ignored: this engine has no picker.
  explicit LocalizationPub(int columns = 3, std::string_view alignment = "menuAlignmentCenter");
};

}  // namespace ovrilla
