#pragma once
// The device's language as a tag ("en", "zh-TW"), or empty when the device
// names none. On a desktop it comes from the locale variables LC_ALL,
// LC_MESSAGES and LANG (the first that is set and not empty), then from the
// system's preferred locales. Tests inject their own source.
#include <functional>
#include <string>
#include <string_view>

namespace ovrilla {

// "en_US.UTF-8@euro" -> "en-US"; "de" -> "de"; "C", "POSIX" and anything
// that does not start with a two-letter language -> "". Norwegian "no" and
// "nn" are read as "nb", the Norwegian we ship.
std::string localeToLanguageTag(std::string_view locale);

using EnvLookup = std::function<const char*(const char*)>;
// The tag from LC_ALL, LC_MESSAGES, LANG in that order.
std::string languageFromEnvironment(const EnvLookup& getenv);
// The first usable tag of LANG and then of the colon-separated LANGUAGE
// list: the preferred locales of a Linux desktop, as SDL reads them.
std::string languageFromLocaleList(const EnvLookup& getenv);
// The first usable tag of the system's preferred locales (SDL's; on Linux
// languageFromLocaleList of the process's environment).
std::string languageFromPreferredLocales();

using DeviceLanguageSource = std::function<std::string()>;
// The source the text tables ask; an empty function brings back the default
// (environment, then preferred locales).
void setDeviceLanguageSource(DeviceLanguageSource source);
std::string deviceLanguage();

}  // namespace ovrilla
