#pragma once
// The small HTML subset text fields understand:
//   <b> <strong> <i> <em> <u>, <font face="" size="" color="">, <a href="">,
//   <br>, <p align="">, entities (&amp; &lt; &gt; &quot; &apos; &nbsp; &#N; &#xH;).
// Other tags are dropped with their brackets, their text kept, except that
// <head>, <title>, <style> and <script> are dropped with their content.
// Nothing is ever rejected: a stray "<" without ">" is text, a closing tag
// without its opening one is ignored, and unclosed tags end with the text.
#include <string>
#include <string_view>

#include "runtime/text/StyledText.h"

namespace rt::text {

// Text and formats of `html`, starting from `base`.
StyledText parseHtml(std::string_view html, const TextFormat& base);

// HTML that parses back on top of `base` to the same text and formats. It
// names only what differs from `base` (a format set in `base` and cleared on
// a run, such as bold, has no tag to say so and is not written).
std::string toHtml(const StyledText& text, const TextFormat& base = {});

// "&", "<", ">" and quotes as entities.
std::string escapeHtml(std::string_view s);

}  // namespace rt::text
