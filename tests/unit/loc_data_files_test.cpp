// The data files shipped in data/: every one is well formed and carries a
// real text for every key the game and the more-games screen read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "localization/DeviceLanguage.h"
#include "localization/LanguageEngine.h"
#include "localization/LocStore.h"
#include "localization/LocData.h"
#include "localization/LocalizationDictionary.h"
#include "localization/LocalizationGAMETITLE.h"
#include "promvista/localization/LocPROMVISTA.h"
#include "runtime/core/Log.h"

namespace ovrilla {
namespace {

struct Dictionary : LocalizationDictionary {
  using LocalizationDictionary::parse;
};

using G = LocalizationGAMETITLE;

// Keys the game places on screen: preloader and loading overlay, title and
// buttons, scene labels, leave and resume panels, rating prompt.
const std::vector<std::string_view> kGameReads = {
    G::IDS_TR_LOADING,   G::IDS_TR_PLEASE_WAIT,   G::IDS_TR_MORE_GAMES,      G::IDS_TR_MENU,
    G::IDS_TR_WELL_DONE, G::IDS_TR_PLAY,          G::IDS_TR_REPLAY,          G::IDS_TR_NEXT,
    G::IDS_TR_TAP,       G::IDS_TR_ON,            G::IDS_TR_OFF,             G::IDS_TR_THANK_YOU,
    G::IDS_TR_EXIT_THE_GAME, G::IDS_TR_YES,       G::IDS_TR_NO,              G::IDS_TR_OK,
    G::IDS_TR_RESUME_THE_GAME, G::IDS_TR_RATE_US, G::IDS_TR_RATE_AND_COMMENT, G::IDS_TR_RATE_NOW,
    G::IDS_TR_NOT_NOW,   G::IDS_TR_DO_NOT_ASK_AGAIN,
};

struct FileCheck {
  std::string name;
  std::string bytes;
};

struct Table {
  std::string_view prefix;
  std::vector<std::string_view> reads;
};

const Table kTables[] = {
    {G::FILE_PREFIX, kGameReads},
    {LocPROMVISTA::FILE_PREFIX, {LocPROMVISTA::KEYS.begin(), LocPROMVISTA::KEYS.end()}},
};

const LocDataReader kShipped = folderLocDataReader(std::string(OVRILLA_SOURCE_DIR) + "/data");

Dictionary parsedShipped(std::string_view prefix, std::string_view suffix) {
  Dictionary d;
  const std::string name = locDataFileName(prefix, suffix);
  d.parse(decodeLocData(kShipped(name).value_or(""), name));
  return d;
}

TEST(LocDataFiles, EveryFileIsWellFormedAndCarriesEveryReadKey) {
  for (const Table& table : kTables) {
    const Dictionary english = parsedShipped(table.prefix, "EN");
    for (const LanguageRow& row : LanguageEngine::LANGUAGE_ROWS) {
      const std::string name = locDataFileName(table.prefix, row.suffix);
      SCOPED_TRACE(name);
      const std::optional<std::string> bytes = kShipped(name);
      ASSERT_TRUE(bytes.has_value());
      ASSERT_EQ(bytes->substr(0, 3), "\xEF\xBB\xBF");
      // Every line ends in CR LF; the last one is the end marker.
      ASSERT_EQ(bytes->back(), '\n');
      for (size_t lf = bytes->find('\n'); lf != std::string::npos; lf = bytes->find('\n', lf + 1)) {
        ASSERT_TRUE(lf > 0 && (*bytes)[lf - 1] == '\r') << "bare LF at byte " << lf;
      }
      const std::string tail = std::string(LocalizationDictionary::END_MARKER) + "\r\n";
      EXPECT_EQ(bytes->substr(bytes->size() - tail.size()), tail);

      std::vector<std::string> log;
      const int sink = rt::addLogSink([&](std::string_view l) { log.emplace_back(l); });
      const Dictionary d = parsedShipped(table.prefix, row.suffix);
      rt::removeLogSink(sink);
      EXPECT_THAT(log, ::testing::IsEmpty());

      size_t sameAsEnglish = 0;
      for (std::string_view key : table.reads) {
        const auto it = d.texts().find(std::string(key));
        ASSERT_NE(it, d.texts().end()) << key;
        EXPECT_FALSE(it->second.empty()) << key;
        EXPECT_EQ(it->second.find("IDS_TR_"), std::string::npos) << key;
        if (it->second == english.texts().at(std::string(key))) ++sameAsEnglish;
      }
      // A translated file shares a few short words with English ("Menu",
      // "OK") but is never a copy of it.
      if (row.shortCode != "EN") EXPECT_LT(sameAsEnglish * 4, table.reads.size()) << sameAsEnglish;
    }
  }
}

TEST(LocDataFiles, EnglishCarriesTheWholeKeySet) {
  for (std::string_view suffix : {"EN", "UK"}) {
    const Dictionary d = parsedShipped(G::FILE_PREFIX, suffix);
    for (std::string_view key : G::KEYS) {
      const auto it = d.texts().find(std::string(key));
      EXPECT_TRUE(it != d.texts().end() && !it->second.empty()) << suffix << " " << key;
    }
  }
}

TEST(LocDataFiles, TablesStartFromTheShippedFiles) {
  setSharedLocStore(nullptr);
  setDeviceLanguageSource([] { return std::string("es-AR"); });
  G game;
  LocPROMVISTA promo;
  setDeviceLanguageSource({});
  EXPECT_EQ(game.currentLanguage()->iconLabel, "es");
  EXPECT_EQ(game.getTxt(G::IDS_TR_PLAY), "Jugar");
  EXPECT_EQ(promo.getTxt(LocPROMVISTA::IDS_TR_INSTALL), "Instalar");
  EXPECT_EQ(game.getTxt(G::IDS_TR_LEADERBOARD), "Leaderboard");  // from the English reserve
}

}  // namespace
}  // namespace ovrilla
