#pragma once
// The promotion library's text table: three keys, one shared instance.
#include <array>
#include <string_view>

#include "promvista/localization/LocalizationPub.h"

namespace ovrilla {

class LocPROMVISTA : public LocalizationPub {
 public:
  static constexpr std::string_view FILE_PREFIX = "LocPROMVISTA_";

  // Reads the 27 data files, chooses the start language and takes the US
  // English file as the reserve.
  LocPROMVISTA();

  // The shared table, created on first use.
  static LocPROMVISTA& INS();
  static LocPROMVISTA& instance() { return INS(); }

  static constexpr std::string_view IDS_TR_MORE_GAMES = "IDS_TR_MORE_GAMES";
  static constexpr std::string_view IDS_TR_NEW = "IDS_TR_NEW";
  static constexpr std::string_view IDS_TR_INSTALL = "IDS_TR_INSTALL";
  static constexpr std::array<std::string_view, 3> KEYS = {IDS_TR_MORE_GAMES, IDS_TR_NEW, IDS_TR_INSTALL};
};

}  // namespace ovrilla
