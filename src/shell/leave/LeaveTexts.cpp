/*
 * Applies a case mode to table text one character at a time and writes the result to a field. Each
 * mode is one mapping plus a rule that picks the characters it applies to.
 */
#include "shell/leave/LeaveTexts.h"

#include <glib.h>

#include "localization/LocalizationDictionary.h"
#include "runtime/text/TextField.h"

namespace ovrilla {

namespace {

using Mapper = gunichar (*)(gunichar);

// Maps the characters for which pick() says yes; broken UTF-8 is kept as is.
template <class Pick>
std::string mapChars(std::string_view text, Mapper map, Pick pick) {
  // The copy gives the null-terminated text that the loop below relies on.
  std::string in(text);
  if (!g_utf8_validate(in.data(), static_cast<gssize>(in.size()), nullptr)) return in;
  std::string out;
  out.reserve(in.size());
  bool afterSpace = true;  // the start counts as a space
  for (const char* p = in.c_str(); *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    if (pick(c, afterSpace)) c = map(c);
    afterSpace = c == ' ';
    // Six bytes is the most g_unichar_to_utf8 writes.
    char buf[6];
    out.append(buf, static_cast<size_t>(g_unichar_to_utf8(c, buf)));
  }
  return out;
}

}  // namespace

std::string applyCaseMode(std::string_view text, std::string_view caseMode) {
  if (caseMode == "caseUp") return mapChars(text, g_unichar_toupper, [](gunichar, bool) { return true; });
  if (caseMode == "caseLow") return mapChars(text, g_unichar_tolower, [](gunichar, bool) { return true; });
  // "exit the game" becomes "Exit The Game".
  if (caseMode == "caseUpFirstAll")
    return mapChars(text, g_unichar_toupper, [](gunichar c, bool afterSpace) { return afterSpace && c != ' '; });
  if (caseMode == "caseUpFirst") {
    // The first character that is no space uses up the one mapping, letter or not: "exit the game"
    // becomes "Exit the game", but "1 game" stays as it is.
    bool done = false;
    return mapChars(text, g_unichar_toupper, [&done](gunichar c, bool afterSpace) {
      if (done || !afterSpace || c == ' ') return false;
      done = true;
      return true;
    });
  }
  return std::string(text);
}

void placeTableText(rt::TextField& field, const LocalizationDictionary& table, std::string_view key,
                    std::string_view caseMode) {
  std::string text = table.getTxt(key).value_or("!!!" + std::string(key) + "!!!");
  field.setText(applyCaseMode(text, caseMode));
}

}  // namespace ovrilla
