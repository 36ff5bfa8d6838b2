#pragma once
// The user's language as a tag ("de-DE", "pt-BR", "fr") from a POSIX locale
// name such as "de_DE.UTF-8@euro".
#include <functional>
#include <string>
#include <string_view>

namespace rt::device {

// Two or three lower-case letters, then "-" and the region in upper case when
// the name has one. "C", "POSIX", empty or malformed names give "en".
std::string languageTag(std::string_view localeName);

// The tag of the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty, the order in which the C library itself looks.
std::string languageFromEnvironment(const std::function<const char*(const char*)>& getenv);

}  // namespace rt::device
