/*
 * Finds the device's language by trying sources in turn and reducing each locale name to a short
 * tag. An injected source replaces the whole search; otherwise the environment variables are asked
 * first and the preferred locales only when those give no tag. Locale strings are taken apart by
 * localeToLanguageTag(), and both they and SDL's ready-split pairs end in tagOf(), which decides
 * what counts as a language.
 */
#include "localization/DeviceLanguage.h"

#include <cctype>
#include <cstdlib>

#include "runtime/sdl/SdlLibrary.h"

namespace ovrilla {

namespace {

DeviceLanguageSource& sourceSlot() {
  // A function-local static is built on first use, so a source can be set even during static
  // initialization.
  static DeviceLanguageSource source;
  return source;
}

// The cast matters: the ctype functions are undefined for negative char values, which non-ASCII
// bytes can be.
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string tagOf(std::string_view language, std::string_view region) {
  std::string tag;
  if (language.size() != 2 || !isLetter(language[0]) || !isLetter(language[1])) return tag;
  tag = {lower(language[0]), lower(language[1])};
  if (tag == "no" || tag == "nn") tag = "nb";
  // An unfit region is dropped and the language kept: "zh-Hant-TW" splits at its first "-",
  // "Hant-TW" is too long, and the tag is "zh". Digits are allowed, so "es-419" survives.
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

std::string languageFromLocaleList(const EnvLookup& getenv) {
  std::string list;
  for (const char* name : {"LANG", "LANGUAGE"}) {
    const char* value = getenv ? getenv(name) : nullptr;
    if (!value || !*value) continue;
    if (!list.empty()) list += ':';
    list += value;
  }
  size_t start = 0;
  // An entry that gives no tag is passed over, unlike in languageFromEnvironment: LANG "C" with
  // LANGUAGE "sv:en" makes "C:sv:en" and yields "sv". After the last entry start is size + 1,
  // which ends the loop.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string tag = localeToLanguageTag(std::string_view(list).substr(start, end - start));
    if (!tag.empty()) return tag;
    start = end + 1;
  }
  return {};
}

std::string languageFromPreferredLocales() {
#if defined(__linux__) && !defined(__ANDROID__)
  // What SDL reads on Linux, read without loading SDL.
  return languageFromLocaleList([](const char* name) { return std::getenv(name); });
#else
  const rt::SdlApi* sdl = rt::sdlApi();
  SDL_Locale* locales = sdl ? sdl->GetPreferredLocales() : nullptr;
  if (!locales) return {};
  std::string tag;
  // The array ends with an entry whose language is null.
  for (const SDL_Locale* l = locales; l->language && tag.empty(); ++l) {
    tag = tagOf(l->language, l->country ? l->country : "");
  }
  // The tag is a copy of its own, so the locales can be freed before it is returned.
  sdl->free(locales);
  return tag;
#endif
}

void setDeviceLanguageSource(DeviceLanguageSource source) { sourceSlot() = std::move(source); }

std::string deviceLanguage() {
  // The injected answer is final: an empty tag from it does not fall back to the environment.
  if (sourceSlot()) return sourceSlot()();
  std::string tag = languageFromEnvironment([](const char* name) { return std::getenv(name); });
  if (tag.empty()) tag = languageFromPreferredLocales();
  return tag;
}

}  // namespace ovrilla
