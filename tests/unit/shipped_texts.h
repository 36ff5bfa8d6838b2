#pragma once
// Every text of the data files shipped for one language (the game's table
// and the more-games screen's), for tests that go over all of them.
#include <string>
#include <string_view>
#include <vector>

#include "localization/LocData.h"
#include "localization/LocalizationDictionary.h"
#include "localization/LocalizationGAMETITLE.h"
#include "promvista/localization/LocPROMVISTA.h"

namespace ovrilla::testing {

inline std::vector<std::string> shippedTexts(std::string_view suffix) {
  const LocDataReader shipped = folderLocDataReader(std::string(OVRILLA_SOURCE_DIR) + "/data");
  std::vector<std::string> texts;
  for (std::string_view prefix : {LocalizationGAMETITLE::FILE_PREFIX, LocPROMVISTA::FILE_PREFIX}) {
    struct Dictionary : LocalizationDictionary {
      using LocalizationDictionary::parse;
    } d;
    const std::string name = locDataFileName(prefix, suffix);
    d.parse(decodeLocData(shipped(name).value_or(""), name));
    for (const auto& [key, text] : d.texts()) texts.push_back(text);
  }
  return texts;
}

}  // namespace ovrilla::testing
