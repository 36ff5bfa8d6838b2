#pragma once
// Case modes of placed texts. Upper and lower case follow the plain
// one-to-one Unicode mapping of each character, the same in every language
// (no Turkish dotted i, no German sharp s turning into two letters). Only a
// space starts a word.
#include <string>
#include <string_view>

namespace ovrilla {

inline constexpr std::string_view CASE_UP = "caseUp";                    // every letter upper case
inline constexpr std::string_view CASE_LOW = "caseLow";                  // every letter lower case
inline constexpr std::string_view CASE_NO = "caseNo";                    // unchanged
inline constexpr std::string_view CASE_UP_FIRST_ALL = "caseUpFirstAll";  // each word's first character up
inline constexpr std::string_view CASE_UP_FIRST = "caseUpFirst";         // the first word's first character up

// The text in the given mode; an unknown mode (or text that is not UTF-8)
// leaves it as it is. "caseUpFirstAll" upper-cases every character that
// follows a space and is not a space (the start counts as a space) and
// lowers nothing; "caseUpFirst" does that for the first such character only.
std::string applyCaseMode(std::string_view text, std::string_view mode);

}  // namespace ovrilla
