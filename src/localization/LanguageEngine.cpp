/*
 * Holds the table of languages, picks one at start and switches between them. addLanguageFiles()
 * has to fill the list before loadCookiesOrUseOSlangOrSetDefault() can choose from it; the choice
 * comes from the stored language, then the device, then row 0. Both that start and a later pick
 * through changeFunction() end in changeLanguage(), which records the row, stores it, parses its
 * texts and refreshes the display. Errors from reading files or using the store are logged, and
 * the engine carries on.
 */
#include "localization/LanguageEngine.h"

#include <cctype>
#include <exception>

#include "localization/DeviceLanguage.h"
#include "localization/LocData.h"
#include "runtime/core/Log.h"

namespace ovrilla {

// The order matters: row 0 is the fallback, and a search by short code alone runs from the end, so
// "EN" finds UK and "AR" finds ARA. Icon labels are unique, which is why one is stored beside the
// code.
const std::array<LanguageRow, 27> LanguageEngine::LANGUAGE_ROWS = {{
    {"EN", "en_us", "EN", "english"},
    {"UK", "en_uk", "EN", "english"},
    {"RU", "ru", "RU", "русский"},
    {"FR", "fr", "FR", "français"},
    {"AR", "es_ar", "AR", "español"},
    {"MX", "es_mx", "MX", "español"},
    {"BR", "br", "BR", "português"},
    {"PT", "pt", "PT", "português"},
    {"NL", "nl", "NL", "nederlands"},
    {"ZH", "zh", "ZH", "中文"},
    {"DE", "de", "DE", "deutsch"},
    {"ES", "es", "ES", "español"},
    {"IT", "it", "IT", "italiano"},
    {"JA", "ja", "JA", "日本語"},
    {"PL", "pl", "PL", "język polsk"},
    {"SV", "sv", "SV", "svenska"},
    {"TR", "tr", "TR", "türkçe"},
    {"KO", "ko", "KO", "한국어"},
    {"ARA", "ar", "AR", "العربية"},
    {"MS", "ms", "MS", "bahasa Melayu"},
    {"TH", "th", "TH", "ไทย"},
    {"DA", "da", "DA", "dansk"},
    {"FI", "fi", "FI", "suomi"},
    {"HU", "hu", "HU", "magyar"},
    {"NB", "nb", "NB", "norsk bokmål"},
    {"HI", "hi", "HI", "हिन्दी, हिंदी"},
    {"CS", "cs", "CS", "čeština"},
}};

namespace {

void logError(const std::string& what) { rt::log(std::string(LocalizationDictionary::ERROR_PREFIX) + what); }

// A stored code or device tag as the table compares it: at most two
// characters, upper case.
std::string normalizedCode(std::string code) {
  // Cuts a tag to its language, so "zh-TW" compares as "ZH" and the region plays no part in the
  // choice.
  if (code.size() > 2) code.resize(2);
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

}  // namespace

LanguageEngine::LanguageEngine() : store_(sharedLocStore()) {}

// Null until the first changeLanguage(), so callers have to check.
const LocLanguage* LanguageEngine::currentLanguage() const {
  return current_ ? &languages_[*current_] : nullptr;
}

std::optional<std::string> LanguageEngine::placementLanguage() const {
  const LocLanguage* language = currentLanguage();
  if (!language) return std::nullopt;
  return language->short_;
}

const LocLanguage& LanguageEngine::addLanguage(std::string_view data, std::string_view iconLabel,
                                               std::string_view shortCode, std::string_view longName,
                                               std::string_view fileName) {
  LocLanguage& language = languages_.emplace_back();
  language.strFile = decodeLocData(data, fileName);
  language.iconLabel = iconLabel;
  language.short_ = shortCode;
  language.long_ = longName;
  languageAdded(language);
  return language;
}

void LanguageEngine::addLanguageFiles(std::string_view filePrefix) {
  for (const LanguageRow& row : LANGUAGE_ROWS) {
    const std::string name = locDataFileName(filePrefix, row.suffix);
    std::optional<std::string> bytes;
    try {
      bytes = readLocData(name);
    } catch (const std::exception& e) {
      logError("cannot read " + name + ": " + e.what());
    }
    if (!bytes) {
      logError("data file missing: " + name);
      // The row is added even without data, so the rows stay in the table's order and the language
      // can still be listed.
      bytes.emplace();
    }
    addLanguage(*bytes, row.iconLabel, row.shortCode, row.longName, name);
  }
}

std::optional<std::string> LanguageEngine::stored(std::string_view key) const {
  try {
    return store_->get(std::string(key));
  } catch (const std::exception& e) {
    logError("cannot read the stored language (" + std::string(key) + "): " + e.what());
    // A failed read looks the same as a missing value, so the start goes on to the device
    // language.
    return std::nullopt;
  }
}

void LanguageEngine::loadCookiesOrUseOSlangOrSetDefault() {
  if (languages_.empty()) {
    logError("no languages to choose from");
    return;
  }
  const std::string storedCode = stored(STORE_KEY).value_or("");
  std::string code = storedCode;
  if (code.empty()) {
    try {
      code = deviceLanguage();
    } catch (const std::exception& e) {
      logError(std::string("cannot read the device language: ") + e.what());
    }
  }
  code = normalizedCode(code);

  std::optional<size_t> row;
  if (!storedCode.empty()) {
    // The stored row only counts when its code agrees with the stored code. It tells apart rows
    // that share one: "EN" with row "EN" gives the first row, where the code alone would give UK.
    const std::optional<std::string> storedRow = stored(STORE_ROW_KEY);
    for (size_t i = 0; storedRow && i < languages_.size() && !row; ++i) {
      if (languages_[i].iconLabel == *storedRow && languages_[i].short_ == code) row = i;
    }
  }
  for (size_t i = languages_.size(); i-- > 0 && !row;) {
    if (languages_[i].short_ == code) row = i;
  }
  // Also stores the result, so a language taken from the device is read back as a stored choice at
  // the next start.
  changeLanguage(row.value_or(0));
}

std::function<void(const LocLanguage&)> LanguageEngine::changeFunction() {
  // Captures this, so the engine has to outlive the returned function.
  return [this](const LocLanguage& chosen) {
    for (size_t i = 0; i < languages_.size(); ++i) {
      // The label is compared as well, so a copy of a row works as well as a reference into the
      // list.
      if (&languages_[i] == &chosen || languages_[i].iconLabel == chosen.iconLabel) {
        changeLanguage(i);
        return;
      }
    }
    logError("cannot change to a language that is not in the table: " + chosen.iconLabel);
  };
}

// row must be a valid index; it is not checked here.
void LanguageEngine::changeLanguage(size_t row) {
  current_ = row;
  const LocLanguage& language = languages_[row];
  try {
    store_->set(std::string(STORE_KEY), language.short_);
    store_->set(std::string(STORE_ROW_KEY), language.iconLabel);
    // A failed store is logged and the switch still goes on, so the language then holds for this
    // run.
    store_->flush();
  } catch (const std::exception& e) {
    logError("cannot store the language " + language.iconLabel + ": " + e.what());
  }
  // The texts are parsed before the redraw, which would otherwise run ahead of the new language;
  // the event comes last, so its listeners find the switch done.
  parse(language.strFile);
  redrawTextFieldsText();
  showChosenLanguage(language);
  if (changeLangEvent) changeLangEvent();
}

}  // namespace ovrilla
