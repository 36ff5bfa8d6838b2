#pragma once
// A text and the format of each of its characters, kept as runs. Positions
// count Unicode characters (code points), not bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/TextFormat.h"

namespace rt::text {

// Number of code points in valid UTF-8.
size_t utf8Length(std::string_view s);
// Byte offset of code point `index` (the size for an index past the end).
size_t utf8Offset(std::string_view s, size_t index);
// Code point index of byte offset `byte`.
size_t utf8Index(std::string_view s, size_t byte);
// Valid UTF-8 without NULs: broken sequences become U+FFFD, CR LF and lone
// CR become LF.
std::string cleanText(std::string_view s);
// Appends code point `cp` as UTF-8 (invalid ones as U+FFFD).
void appendUtf8(std::string& out, uint32_t cp);

class StyledText {
 public:
  struct Run {
    size_t end;  // one past the run's last character
    TextFormat format;
  };

  // Replaces everything by `text` (cleaned) in one format.
  void assign(std::string_view text, const TextFormat& format);
  // Adds cleaned text at the end in `format` (joined to the last run when
  // the formats are equal).
  void append(std::string_view text, const TextFormat& format);
  // Cuts the text to its first `n` characters.
  void truncate(size_t n);

  // Sets the fields `format` sets on characters [begin, end), clamped.
  void apply(const TextFormat& format, size_t begin, size_t end);
  // The fields shared by every character of [begin, end) (of the character
  // before `begin` when the range is empty).
  TextFormat formatOf(size_t begin, size_t end) const;

  const std::string& text() const { return text_; }
  size_t length() const { return length_; }
  const std::vector<Run>& runs() const { return runs_; }

 private:
  void split(size_t at);
  void mergeNeighbours();
  std::string text_;
  size_t length_ = 0;
  std::vector<Run> runs_;
};

}  // namespace rt::text
