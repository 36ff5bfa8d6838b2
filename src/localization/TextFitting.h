#pragma once
// Fitting a text into a fixed text field of the art: the font shrinks one
// point at a time until the text fits the box in at most a given number of
// lines, with lines broken at spaces by the fitting itself. Text is measured
// and broken by grapheme cluster, so shaped scripts (Arabic, Thai,
// Devanagari) never get a line break inside a cluster.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/TextField.h"
#include "runtime/text/TextFormat.h"

namespace ovrilla::textfit {

inline constexpr int MIN_LINES = 1;
inline constexpr int MAX_LINES = 999;
inline constexpr int MAX_TRIALS = 100;
inline constexpr int SPARE_HEIGHT = 5;
inline constexpr int SPARE_WIDTH = 5;
inline constexpr int LINE_MARGIN = 0;
inline constexpr double RECENTRE_OFFSET = -2;
inline constexpr int FALLBACK_START_SIZE = 30;  // for a start size below 0
// A break forced inside a word (no space to break at) adds this to the line
// count, so the fit can only answer it by a smaller size.
inline constexpr int FORCED_BREAK_PENALTY = 1000;
// The smallest size the fit applies; it keeps counting trials below it.
inline constexpr int MIN_APPLIED_SIZE = 1;

int clampLines(int lines);

// Byte offsets of every grapheme-cluster boundary of a UTF-8 text, the
// text's end included (its start is not listed): where a line may end. A
// virama and the letter after it stay together.
std::vector<size_t> clusterEnds(const std::string& text);

// The field's font size in whole points (its text's, else its default's).
int fontSize(const rt::TextField& field);

// Horizontal over vertical scale of the field's full transform to the stage
// (1 when the vertical scale is 0).
double transformRatio(const rt::TextField& field);

// 1.1 for a field squeezed horizontally to 75 % or 80 % of its height's
// scale, which measures its text too narrow; else 1.
double widthFactor(const rt::TextField& field);

// Counts the lines the field's text needs at `format`, breaking it at spaces
// where a line gets wider than the field. The field is left holding the
// text as last laid out. A break with no space to use adds
// FORCED_BREAK_PENALTY and ends the count there; so does a count past
// `stopAbove` (the fit only needs to know that it has too many lines).
int countLines(rt::TextField& field, const rt::TextFormat& format, double factor, int stopAbove = FORCED_BREAK_PENALTY);

struct FitResult {
  int size = 0;    // the last size set by the fit
  int trials = 0;  // trials made (MAX_TRIALS + 1 when it gave up)
  bool fitted = false;
};

// Sets `text` into the field and shrinks `format` from startSize - 1 down
// until the text fits width × height (with SPARE_WIDTH / SPARE_HEIGHT) in at
// most `lines` lines. Broken UTF-8 in `text` is fitted as the field shows
// it, each broken sequence one replacement character. After MAX_TRIALS the field shows the text unbroken at
// the last size. `format` ends at the last size set.
FitResult fit(rt::TextField& field, const std::string& text, rt::TextFormat& format, int startSize, int lines,
              double factor, int width, int height);

// Moves the field so that its laid-out text is centred on `centre`.
void recentre(rt::TextField& field, double centre);

}  // namespace ovrilla::textfit
