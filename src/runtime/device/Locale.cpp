/*
 * Turns a POSIX locale name into a language tag by cutting it into language and region and
 * checking each part.
 */
#include "runtime/device/Locale.h"

#include <cctype>

namespace rt::device {

namespace {
bool allLetters(std::string_view s) {
  // The unsigned type matters, because isalpha is undefined for negative character values.
  for (unsigned char c : s)
    if (!std::isalpha(c)) return false;
  return !s.empty();
}
}  // namespace

std::string languageTag(std::string_view name) {
  // Drop the modifier and the code set: language[_territory][.codeset][@modifier].
  name = name.substr(0, name.find_first_of(".@"));
  auto sep = name.find_first_of("_-");
  std::string_view lang = name.substr(0, sep);
  std::string_view region = sep == std::string_view::npos ? std::string_view{} : name.substr(sep + 1);
  // "C" is too short and "POSIX" too long, so both end here.
  if (lang.size() < 2 || lang.size() > 3 || !allLetters(lang)) return "en";
  std::string tag;
  for (unsigned char c : lang) tag += char(std::tolower(c));
  // A region that is not two letters is dropped and the language kept: es_419 gives "es".
  if (region.size() == 2 && allLetters(region)) {
    tag += '-';
    for (unsigned char c : region) tag += char(std::toupper(c));
  }
  return tag;
}

std::string languageFromEnvironment(const std::function<const char*(const char*)>& getenv) {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = getenv(var); v && *v) return languageTag(v);
  return "en";
}

}  // namespace rt::device
