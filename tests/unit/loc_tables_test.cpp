// The language table of the game's and the promotion library's text tables:
// the start language from the stored choice or the device, the stored row
// that keeps the player's exact choice, the change of language and the
// English reserve. Each row's data file here holds its own suffix, so the
// text of IDS_TR_PLAY tells which file is current.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "localization/DeviceLanguage.h"
#include "localization/LocData.h"
#include "localization/LocStore.h"
#include "localization/LocalizationGAMETITLE.h"
#include "promvista/localization/LocPROMVISTA.h"
#include "runtime/core/Log.h"

namespace ovrilla {
namespace {

const std::string kBom = "\xEF\xBB\xBF";
// Together with the mark above, this frames a well-formed data file.
// BrokenAndMissingFilesAreLoggedAndTheTableStands leaves both out and expects a log line for each.
const std::string kEnd = "// end of document DO NOT REMOVE THAT LINE\r\n";

// The sink receives a string_view, so each line is copied into a string of its own before it is
// kept.
struct LogCapture {
  LogCapture() : id(rt::addLogSink([this](std::string_view l) { lines.emplace_back(l); })) {}
  ~LogCapture() { rt::removeLogSink(id); }
  std::vector<std::string> lines;
  int id;
};

// Replaces the three outside inputs of a table, namely data files, device language and stored
// choice, with members that a test can change before it builds the table.
class LocTables : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const LanguageRow& row : LanguageEngine::LANGUAGE_ROWS) {
      const std::string suffix(row.suffix);
      std::string body = "IDS_TR_PLAY=" + suffix + "\r\n";
      // This key exists in one file only, so its text in another language proves that the English
      // reserve was used.
      if (suffix == "EN") body += "IDS_TR_ONLY_ENGLISH=english text\r\n";
      files["LocalizationGAMETITLE_" + suffix + ".txt"] = kBom + body + kEnd;
      files["LocPROMVISTA_" + suffix + ".txt"] = kBom + "IDS_TR_NEW=" + suffix + "\r\n" + kEnd;
    }
    // An empty optional stands for a file that does not exist, which lets a test remove a file by
    // erasing its map entry.
    setLocDataReader([this](const std::string& name) -> std::optional<std::string> {
      auto it = files.find(name);
      if (it == files.end()) return std::nullopt;
      return it->second;
    });
    // The member is read at the time of the call, so a test may set device after SetUp, as long as
    // it does so before the table is built.
    setDeviceLanguageSource([this] { return device; });
    setSharedLocStore(store);
  }
  void TearDown() override {
    // The reader and the device source hold this fixture's address and have to be replaced before
    // it is destroyed.
    setLocDataReader({});
    setDeviceLanguageSource({});
    setSharedLocStore(nullptr);
  }
  // The suffix of the file a new game table starts with.
  std::string startFile() { return LocalizationGAMETITLE().getTxt("IDS_TR_PLAY").value_or("(none)"); }

  std::map<std::string, std::string> files;
  std::string device;
  // Shared with the tables under test, so it outlives them and carries a choice from one start to
  // the next.
  std::shared_ptr<MemoryLocStore> store = std::make_shared<MemoryLocStore>();
};

struct StartCase {
  const char* name;
  // Not set and empty are different cases: {} leaves the entry out of the store, while "" stores
  // an empty code, which sends the table to the device language.
  std::optional<std::string> loc;     // stored "loc"
  std::optional<std::string> locRow;  // stored row entry
  std::string device;
  std::string file;       // expected start file suffix
  std::string storedRow;  // row entry written back
};

class LocStartLanguage : public LocTables, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LocStartLanguage, ChoosesTheRowAndStoresIt) {
  const StartCase& c = GetParam();
  if (c.loc) store->values["loc"] = *c.loc;
  if (c.locRow) store->values["locRow"] = *c.locRow;
  device = c.device;
  EXPECT_EQ(startFile(), c.file);
  std::string code;
  // The suffix identifies a row but the short code does not: AR and ARA both have the code AR. The
  // expected code is therefore looked up from the file suffix.
  for (const LanguageRow& row : LanguageEngine::LANGUAGE_ROWS) {
    if (row.suffix == c.file) code = row.shortCode;
  }
  EXPECT_EQ(store->values["loc"], code);
  EXPECT_EQ(store->values["locRow"], c.storedRow);
  // The start itself writes the choice back, even when the player has changed nothing.
  EXPECT_GE(store->flushes, 1);
}

// A stored row counts only if its code agrees with the stored code: AR with es_ar gives Argentine
// Spanish, AR with en_us falls back to Arabic. A code alone picks UK English for EN and Arabic for
// AR. An unknown stored code goes to the first row and does not ask the device, so QQ on a German
// device gives EN.
INSTANTIATE_TEST_SUITE_P(
    LocTables, LocStartLanguage,
    ::testing::Values(
        // From the device, when nothing is stored.
        StartCase{"DeviceEnglishGetsUk", {}, {}, "en-US", "UK", "en_uk"},
        StartCase{"DeviceArabicGetsArabic", {}, {}, "ar", "ARA", "ar"},
        StartCase{"DeviceChineseAnyRegion", {}, {}, "zh-TW", "ZH", "zh"},
        StartCase{"DeviceRegionIsCutAway", {}, {}, "pt-BR", "PT", "pt"},
        StartCase{"DeviceLowerCaseTwoLetters", {}, {}, "de", "DE", "de"},
        StartCase{"DeviceUnknownGetsFirstRow", {}, {}, "xx-YY", "EN", "en_us"},
        StartCase{"NoDeviceLanguageGetsFirstRow", {}, {}, "", "EN", "en_us"},
        StartCase{"EmptyStoredCodeAsksTheDevice", "", "es_ar", "fr", "FR", "fr"},
        // A stored code alone, as older versions wrote it.
        StartCase{"StoredCodeBeatsDevice", "RU", {}, "de", "RU", "ru"},
        StartCase{"StoredArWithoutRowIsArabic", "AR", {}, "de", "ARA", "ar"},
        StartCase{"StoredEnWithoutRowIsUk", "EN", {}, "", "UK", "en_uk"},
        StartCase{"StoredCodeIsCutAndUpperCased", "svx", {}, "", "SV", "sv"},
        StartCase{"StoredUnknownCodeGetsFirstRow", "QQ", {}, "de", "EN", "en_us"},
        // With the row entry that keeps the exact choice.
        StartCase{"StoredArgentineSpanish", "AR", "es_ar", "", "AR", "es_ar"},
        StartCase{"StoredUsEnglish", "EN", "en_us", "", "EN", "en_us"},
        StartCase{"StoredRowMatchesNormalisedCode", "en", "en_us", "", "EN", "en_us"},
        StartCase{"RowDisagreeingWithCodeIsIgnored", "AR", "en_us", "", "ARA", "ar"},
        StartCase{"UnknownRowIsIgnored", "EN", "en_xx", "", "UK", "en_uk"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocTables, PlayersChoiceSurvivesTheNextStartInBothTables) {
  // Rows whose code is shared with another row are the ones the code alone loses.
  for (const std::string label : {"es_ar", "en_us", "ar", "es_mx"}) {
    store->values.clear();
    // None of the labels is German, so a lost choice would show up as DE.
    device = "de";
    std::string suffix;
    {
      // The table is gone before the next start, which leaves the store as the only link between
      // the two.
      LocalizationGAMETITLE table;
      for (const LocLanguage& l : table.languages()) {
        if (l.iconLabel == label) table.changeFunction()(l);
      }
      suffix = table.getTxt("IDS_TR_PLAY").value_or("(none)");
    }
    // Also proves that a row with this label was found. Without it a label that matches nothing
    // would pass, as both starts would give DE.
    EXPECT_NE(suffix, "DE") << label;
    EXPECT_EQ(startFile(), suffix) << label;
    EXPECT_EQ(LocPROMVISTA().getTxt("IDS_TR_NEW"), suffix) << label;
  }
}

TEST_F(LocTables, ChangeOfLanguageFillsStoresAndTellsTheListener) {
  device = "fr";
  LocalizationGAMETITLE table;
  int calls = 0;
  // Set after the table has made its start choice, so that the single call counted comes from the
  // change below. The flush count is taken at the same point for the same reason.
  table.changeLangEvent = [&] { ++calls; };
  const int flushesBefore = store->flushes;
  table.changeFunction()(table.languages()[13]);  // Japanese
  EXPECT_EQ(calls, 1);
  // Compares addresses: the current language is an entry of the table's own list and not a copy.
  EXPECT_EQ(table.currentLanguage(), &table.languages()[13]);
  EXPECT_EQ(table.getTxt("IDS_TR_PLAY"), "JA");
  EXPECT_EQ(store->values["loc"], "JA");
  EXPECT_EQ(store->values["locRow"], "ja");
  EXPECT_GT(store->flushes, flushesBefore);
}

TEST_F(LocTables, MissingTextComesFromUsEnglishInEveryLanguage) {
  device = "ko";
  LocalizationGAMETITLE table;
  // Started after construction, so the lookup's message has to be the only line captured.
  LogCapture log;
  EXPECT_EQ(table.getTxt("IDS_TR_ONLY_ENGLISH"), "english text");
  EXPECT_THAT(log.lines, ::testing::ElementsAre("[!!!LOCALISATION ERROR!!!] ::getTxt text is absent: IDS_TR_ONLY_ENGLISH"));
  table.changeFunction()(table.languages()[1]);  // UK English is no reserve of its own
  EXPECT_EQ(table.getTxt("IDS_TR_ONLY_ENGLISH"), "english text");
  EXPECT_EQ(table.getTxt("IDS_TR_NOWHERE"), std::nullopt);
}

TEST_F(LocTables, BrokenAndMissingFilesAreLoggedAndTheTableStands) {
  // Files are changed before the table is built, and the capture starts before that too, because
  // the messages come from loading.
  files.erase("LocalizationGAMETITLE_DE.txt");
  // This file has no mark and no end marker, a lead byte C3 without its second byte, and a second
  // line without '='. The good line after them must still be loaded.
  files["LocalizationGAMETITLE_FR.txt"] = "IDS_TR_PLAY=Jou\xC3\r\nbroken line\r\nIDS_TR_NEXT=Suivant\r\n";
  LogCapture log;
  device = "fr";
  LocalizationGAMETITLE table;
  // A missing file must not remove its row, or the positions used with languages() would shift.
  EXPECT_EQ(table.languages().size(), LanguageEngine::LANGUAGE_ROWS.size());
  EXPECT_EQ(table.getTxt("IDS_TR_NEXT"), "Suivant");
  // EF BF BD is U+FFFD, the replacement character, standing in for the lone C3 byte.
  EXPECT_EQ(table.getTxt("IDS_TR_PLAY"), "Jou\xEF\xBF\xBD");
  const auto logged = [&](const std::string& part) {
    for (const auto& l : log.lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(logged("data file missing: LocalizationGAMETITLE_DE.txt"));
  EXPECT_TRUE(logged("LocalizationGAMETITLE_FR.txt: no byte-order mark"));
  EXPECT_TRUE(logged("LocalizationGAMETITLE_FR.txt: broken UTF-8"));
  EXPECT_TRUE(logged("sign '=' not exist in line:2"));
  EXPECT_TRUE(logged("end-marker line"));
  table.changeFunction()(table.languages()[10]);  // German, whose file is missing: English texts
  EXPECT_EQ(table.getTxt("IDS_TR_PLAY"), "EN");
}

TEST_F(LocTables, EachTableLogsItsVersionLine) {
  LogCapture log;
  LocalizationGAMETITLE game;
  LocPROMVISTA promo;
  EXPECT_THAT(log.lines, ::testing::Contains("[Localization v1.73]"));
  EXPECT_THAT(log.lines, ::testing::Contains("[LocalizationPub v1.73]"));
}

TEST_F(LocTables, SharedTablesAreCreatedOnceAndApartFromOwnTables) {
  LocalizationGAMETITLE own;
  // Equal addresses show that both accessors return the same object.
  EXPECT_EQ(&LocalizationGAMETITLE::INS(), &LocalizationGAMETITLE::instance());
  EXPECT_NE(&LocalizationGAMETITLE::INS(), &own);
  EXPECT_EQ(&LocPROMVISTA::INS(), &LocPROMVISTA::instance());
  EXPECT_NE(LocPROMVISTA::INS().currentLanguage(), nullptr);
}

struct LocaleCase {
  const char* locale;
  const char* tag;
};

TEST(LocDeviceLanguage, LocaleNamesBecomeTags) {
  // Encoding and modifier are cut off and the region is put in upper case. C and POSIX name no
  // language, nn and no both become nb, and a language part that is not two letters gives an empty
  // tag, as with fil, e and 12.
  const LocaleCase cases[] = {
      {"en_US.UTF-8", "en-US"}, {"de_DE@euro", "de-DE"}, {"fr", "fr"},          {"zh_TW.Big5", "zh-TW"},
      {"pt-BR", "pt-BR"},       {"C", ""},               {"C.UTF-8", ""},       {"POSIX", ""},
      {"", ""},                 {"fil_PH", ""},          {"nn_NO.UTF-8", "nb-NO"}, {"no", "nb"},
      {"es_419", "es-419"},     {"EN_gb", "en-GB"},      {"e", ""},             {"12_AB", ""},
  };
  for (const LocaleCase& c : cases) EXPECT_EQ(localeToLanguageTag(c.locale), c.tag) << c.locale;
}

TEST(LocDeviceLanguage, FirstSetVariableDecides) {
  struct EnvCase {
    std::map<std::string, std::string> env;
    const char* tag;
  };
  // An empty variable counts as not set and passes the decision on, but C is a value: LC_ALL=C
  // ends the search with no language although LANG names French.
  const EnvCase cases[] = {
      {{{"LC_ALL", "sv_SE.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "fr_FR"}}, "sv-SE"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "de_DE"}, {"LANG", "fr_FR"}}, "de-DE"},
      {{{"LANG", "ja_JP.UTF-8"}}, "ja-JP"},
      {{{"LC_ALL", "C"}, {"LANG", "fr_FR"}}, ""},
      {{}, ""},
  };
  for (const EnvCase& c : cases) {
    // The returned pointer refers to the string inside the case's map, which outlives the call.
    // Null means not set, as with getenv.
    const auto lookup = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(languageFromEnvironment(lookup), c.tag);
  }
}

// The preferred locales of a Linux desktop: LANG first, then the LANGUAGE
// list, the first entry that names a language.
TEST(LocDeviceLanguage, PreferredLocalesAreLangThenTheLanguageList) {
  struct EnvCase {
    std::map<std::string, std::string> env;
    const char* tag;
  };
  // Entries that name no language are skipped, so C:sr_RS@latin:en gives sr-RS and ::pt_BR gives
  // pt-BR. LC_ALL is not looked at here, unlike in languageFromEnvironment.
  const EnvCase cases[] = {
      {{{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "de_DE:en"}}, "fr-FR"},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de_DE:en"}}, "de-DE"},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "C:sr_RS@latin:en"}}, "sr-RS"},
      {{{"LANGUAGE", "::pt_BR"}}, "pt-BR"},
      {{{"LANG", ""}, {"LANGUAGE", "ja"}}, "ja"},
      {{{"LANG", "C.UTF-8"}}, ""},
      {{{"LC_ALL", "sv_SE"}}, ""},
      {{}, ""},
  };
  for (const EnvCase& c : cases) {
    const auto lookup = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    // The message shows the first variable's value. The check for an empty map is needed because
    // begin() of an empty map must not be dereferenced.
    EXPECT_EQ(languageFromLocaleList(lookup), c.tag) << (c.env.empty() ? "" : c.env.begin()->second);
  }
}

}  // namespace
}  // namespace ovrilla
