/*
 * Turns a data file's text into key and text pairs and answers lookups from them. Parsing replaces
 * the whole dictionary but leaves the reserve alone, so the reserve survives a change of language.
 * A lookup tries the dictionary's own entry first and then hands the key to the reserve.
 */
#include "localization/LocalizationDictionary.h"

#include <cstdint>

#include "runtime/core/Log.h"

namespace ovrilla {

namespace {

bool isContinuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// Characters are code points; the text is UTF-8 (decodeLocData makes it so).
size_t countChars(std::string_view s, size_t stopAt) {
  // Counting stops one past the limit, so a long line costs no more than a short one: with stopAt
  // 4 the result is at most 5.
  size_t n = 0;
  for (char c : s) {
    if (!isContinuation(c) && ++n > stopAt) break;
  }
  return n;
}

// s without its last code point.
std::string_view dropLastChar(std::string_view s) {
  if (s.empty()) return s;
  size_t end = s.size() - 1;
  while (end > 0 && isContinuation(s[end])) --end;
  // end now stands on the lead byte, so a two-byte character such as U+00E9 goes as a whole.
  return s.substr(0, end);
}

std::string_view withoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void logError(std::string_view what) {
  rt::log(std::string(LocalizationDictionary::ERROR_PREFIX) + std::string(what));
}

}  // namespace

void LocalizationDictionary::parse(std::string_view text) {
  dict_.clear();
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.substr(0, 3) == kBom) text.remove_prefix(3);

  std::string_view lastFilled;
  size_t lineNo = 0;
  size_t pos = 0;
  // A last line without LF is still read: lf becomes the text's size, pos one more, and the loop
  // ends.
  while (pos <= text.size()) {
    size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) lf = text.size();
    const std::string_view line = text.substr(pos, lf - pos);
    pos = lf + 1;
    ++lineNo;
    if (!withoutCr(line).empty()) lastFilled = line;

    // The CR counts as a character, so "A=b" with its CR has 4 and is skipped. The length test
    // comes first because front() needs a non-empty line.
    if (countChars(line, 4) <= 4 || line.front() == '/' || line.front() == ' ') continue;
    // The first "=" splits the line; later ones stay in the text.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      logError("sign '=' not exist in line:" + std::to_string(lineNo));
      continue;
    }
    if (line.back() != '\r') {
      logError("line " + std::to_string(lineNo) +
               " does not end with CR LF; its last character is taken for the CR and dropped");
    }
    std::string value(dropLastChar(line.substr(eq + 1)));
    for (char& c : value) {
      if (c == '\\') c = '\n';
    }
    dict_.insert_or_assign(std::string(line.substr(0, eq)), std::move(value));
  }
  if (withoutCr(lastFilled) != END_MARKER) {
    logError("end-marker line \"" + std::string(END_MARKER) +
             "\" missing; the last entry may have lost its last character");
  }
}

void LocalizationDictionary::reserveDictionary(std::string_view text) {
  if (!reserve_) reserve_ = std::make_unique<LocalizationDictionary>();
  reserve_->parse(text);
}

std::optional<std::string> LocalizationDictionary::getTxt(std::string_view key) const {
  const auto it = dict_.find(std::string(key));
  if (it != dict_.end() && !it->second.empty()) return it->second;
  logError("::getTxt text is absent: " + std::string(key));
  if (reserve_) return reserve_->getTxt(key);
  // Without a reserve, an entry that exists but is empty comes back as an empty string, while an
  // unknown key gives nothing.
  if (it != dict_.end()) return it->second;
  return std::nullopt;
}

}  // namespace ovrilla
