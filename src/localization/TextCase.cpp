/*
 * Rewrites a text one code point at a time: decode, map by mode, append as UTF-8. Two flags in the
 * loop carry the word state, which only the first-letter modes use.
 */
#include "localization/TextCase.h"

#include <glib.h>

namespace ovrilla {

namespace {

void append(std::string& out, gunichar c) {
  // g_unichar_to_utf8 writes up to six bytes and no terminating zero, so the length it returns is
  // needed.
  char buf[6];
  out.append(buf, static_cast<size_t>(g_unichar_to_utf8(c, buf)));
}

}  // namespace

std::string applyCaseMode(std::string_view text, std::string_view mode) {
  const bool up = mode == CASE_UP, low = mode == CASE_LOW;
  const bool firstAll = mode == CASE_UP_FIRST_ALL, firstOnly = mode == CASE_UP_FIRST;
  if (!up && !low && !firstAll && !firstOnly) return std::string(text);
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);

  std::string out;
  out.reserve(text.size());
  bool afterSpace = true;  // the start of the text counts as a space
  bool capitalised = false;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    gunichar c = g_utf8_get_char(p);
    p = g_utf8_next_char(p);
    if (up) {
      c = g_unichar_toupper(c);
    } else if (low) {
      c = g_unichar_tolower(c);
    } else if (c == ' ') {
      afterSpace = true;
    } else {
      // Under caseUpFirst a digit uses up the turn too: "1st day" stays as it is.
      if (afterSpace && !(firstOnly && capitalised)) {
        c = g_unichar_toupper(c);
        capitalised = true;
      }
      afterSpace = false;
    }
    append(out, c);
  }
  return out;
}

}  // namespace ovrilla
