#include "localization/DeviceLanguage.h"

#include <SDL_locale.h>
#include <SDL_stdinc.h>

#include <cctype>
#include <cstdlib>

namespace ovrilla {

namespace {

DeviceLanguageSource& sourceSlot() {
  static DeviceLanguageSource source;
  return source;
}

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string tagOf(std::string_view language, std::string_view region) {
  std::string tag;
  if (language.size() != 2 || !isLetter(language[0]) || !isLetter(language[1])) return tag;
  tag = {lower(language[0]), lower(language[1])};
  if (tag == "no" || tag == "nn") tag = "nb";
  bool regionOk = !region.empty() && region.size() <= 3;
  for (char c : region) regionOk = regionOk && std::isalnum(static_cast<unsigned char>(c));
  if (regionOk) {
    tag += '-';
    for (char c : region) tag += upper(c);
  }
  return tag;
}

}  // namespace

std::string localeToLanguageTag(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const size_t cut = locale.find_first_of(".@");
  if (cut != std::string_view::npos) locale = locale.substr(0, cut);
  if (locale == "C" || locale == "POSIX") return {};
  const size_t sep = locale.find_first_of("_-");
  if (sep == std::string_view::npos) return tagOf(locale, {});
  return tagOf(locale.substr(0, sep), locale.substr(sep + 1));
}

std::string languageFromEnvironment(const EnvLookup& getenv) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv ? getenv(name) : nullptr;
    // The first variable that is set decides, even when it names no language
    // ("C"), as the C library itself does.
    if (value && *value) return localeToLanguageTag(value);
  }
  return {};
}

std::string languageFromPreferredLocales() {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return {};
  std::string tag;
  for (const SDL_Locale* l = locales; l->language && tag.empty(); ++l) {
    tag = tagOf(l->language, l->country ? l->country : "");
  }
  SDL_free(locales);
  return tag;
}

void setDeviceLanguageSource(DeviceLanguageSource source) { sourceSlot() = std::move(source); }

std::string deviceLanguage() {
  if (sourceSlot()) return sourceSlot()();
  std::string tag = languageFromEnvironment([](const char* name) { return std::getenv(name); });
  if (tag.empty()) tag = languageFromPreferredLocales();
  return tag;
}

}  // namespace ovrilla
