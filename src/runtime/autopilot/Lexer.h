#pragma once
// Splits one script line into words. Words are separated by blanks; "double
// quoted text" is one word (\" and \\ escape); a word starting with # begins a
// comment that runs to the end of the line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::autopilot {

struct Token {
  std::string text;
  bool quoted = false;
  size_t offset = 0;  // where the word starts in LexedLine::text
  // True for an unquoted word equal to w ("to" but not "\"to\"").
  bool is(std::string_view w) const { return !quoted && text == w; }
};

struct LexedLine {
  std::vector<Token> tokens;
  std::string text;  // the line without its comment and outer blanks
  std::optional<std::string> error;
};

LexedLine lexLine(std::string_view line);

// A finite decimal number ("12", "-3.5", "1e3"); nullopt otherwise.
std::optional<double> parseNumber(std::string_view s);
// A whole decimal number; nullopt for anything else.
std::optional<long long> parseWhole(std::string_view s);
// Dotted names such as "root.levelNum" or "arrMc1.hitAc11": segments of
// letters, digits, _ and $, the first starting with a letter, _ or $.
bool isPath(std::string_view s);
// Text in double quotes with \ and " escaped, for messages.
std::string quoted(std::string_view s);

}  // namespace rt::autopilot
