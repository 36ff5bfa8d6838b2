// The HTML subset of text fields, the run model underneath it and the
// cleaning of raw text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text/HtmlText.h"
#include "runtime/text/StyledText.h"

namespace {

using rt::TextAlign;
using rt::TextFormat;
using rt::text::parseHtml;
using rt::text::StyledText;

// Parses small pieces of HTML into StyledText and compares the text and per-character formats with
// what is expected, then goes the other way through toHtml. Every parse starts from this 12-point
// format, so a check for size 12 or black means the markup left that field alone. The round trip
// relies on the same base for writing and reading. The run tests skip HTML and apply formats to
// character ranges directly, while the last test covers the byte level: cleaned input and the
// conversion between character and byte positions.
TextFormat base() {
  TextFormat f = TextFormat::defaults();
  f.size = 12;
  return f;
}

// What one character should look like after parsing; unset fields are not checked.
struct CharCheck {
  size_t index;
  // Rows fill these by position, so the order of the fields matters: a row that checks only the
  // alignment needs seven empty braces between the index and its value.
  std::optional<bool> bold, italic, underline;
  std::optional<double> size;
  std::optional<uint32_t> color;
  std::optional<std::string> font, url;
  std::optional<TextAlign> align;
};

struct HtmlCase {
  const char* name;
  // A std::string rather than a C string, so that the row with an embedded NUL can pass its full
  // length of 3.
  std::string html;
  std::string text;
  std::vector<CharCheck> checks;
};

const std::vector<HtmlCase>& cases() {
  // Relative sizes build on the enclosing tag: +4 on 12 gives 16, and -2 inside that gives 14. In
  // the crossed tags row, closing the outer bold also ends the italic opened within it, so "y" is
  // plain and the later closing italic tag changes nothing.
  static const std::vector<HtmlCase> c = {
      {"plain", "just text", "just text", {{0, false, false, false, 12.0}}},
      {"bold and after", "<b>bold</b> x", "bold x", {{0, true}, {3, true}, {4, false}, {5, false}}},
      {"strong and em", "<strong>s</strong><em>e</em>", "se", {{0, true, false}, {1, false, true}}},
      {"italic underline", "<i>a</i><u>b</u>c", "abc", {{0, false, true, false}, {1, false, false, true}, {2, {}, false, false}}},
      {"font attributes", "<font color=\"#FF9715\" size=\"30\" face=\"Noto Sans\">x</font>y", "xy",
       {{0, {}, {}, {}, 30.0, 0xFF9715u, "Noto Sans"}, {1, {}, {}, {}, 12.0, 0x000000u, "Comfortaa"}}},
      {"relative sizes", "<font size=\"+4\">a<font size='-2'>b</font></font>", "ab", {{0, {}, {}, {}, 16.0}, {1, {}, {}, {}, 14.0}}},
      {"colour forms", "<font color='0x00ff00'>a</font><font color=#00f>b</font>", "ab",
       {{0, {}, {}, {}, {}, 0x00FF00u}, {1, {}, {}, {}, {}, 0x0000FFu}}},
      {"line breaks", "a<br>b<br/>c<BR />d", "a\nb\nc\nd", {}},
      {"paragraphs", "<p>one</p><p>two</p>three", "one\ntwo\nthree", {}},
      {"paragraph alignment", "<p align=\"center\">x</p>", "x", {{0, {}, {}, {}, {}, {}, {}, {}, TextAlign::Center}}},
      {"link", "go <a href=\"event:hndShowPrivacy\">here</a>.", "go here.",
       {{0, {}, {}, {}, {}, {}, {}, std::string("")}, {3, {}, {}, {}, {}, {}, {}, std::string("event:hndShowPrivacy")},
        {7, {}, {}, {}, {}, {}, {}, std::string("")}}},
      {"entities", "&lt;b&gt; &amp; &quot;q&quot; &apos;&#65;&#x42;&nbsp;", "<b> & \"q\" 'AB\u00A0", {}},
      {"entity in attribute", "<a href=\"a?x=1&amp;y=2\">l</a>", "l", {{0, {}, {}, {}, {}, {}, {}, std::string("a?x=1&y=2")}}},
      {"case of tags", "<B>X</B><FONT SIZE=20>Y</FONT>", "XY", {{0, true}, {1, false, {}, {}, 20.0}}},
      {"unknown tags dropped", "<span class=x>hi</span><img src=y><textformat indent='3'>!</textformat>", "hi!", {}},
      {"comments", "<!-- hidden <b> -->shown", "shown", {{0, false}}},
      {"page head and scripts dropped",
       "<html><HEAD><title>T</title><style>p{}</style></head><body>Hi<script>x(\"</b>\")</SCRIPT>!</body></html>", "Hi!",
       {}},
      {"unclosed style hides the rest", "a<style>b{}", "a", {}},
      {"source newlines kept", "a\nb\r\nc", "a\nb\nc", {}},
      // Malformed input never fails; it reads as text where it can.
      {"lone less-than", "a < b and c<d", "a < b and c<d", {}},
      {"unterminated tag", "x<b", "x<b", {}},
      {"trailing less-than", "x<", "x<", {}},
      {"unclosed tag runs to the end", "<b>unclosed", "unclosed", {{7, true}}},
      {"stray closing tag", "</i>stray</b>", "stray", {{0, false, false}}},
      {"crossed tags", "<b><i>x</b>y</i>z", "xyz", {{0, true, true}, {1, false, false}, {2, false, false}}},
      {"bad entities stay text", "&bogus; &#xZZ; & &#;", "&bogus; &#xZZ; & &#;", {}},
      {"bad attribute values ignored", "<font color=\"notacolor\" size=\"abc\">t</font>", "t",
       {{0, {}, {}, {}, 12.0, 0x000000u}}},
      {"unterminated quote", "<font face=\"Noto Sans>t</font>", "t", {}},
      {"unterminated comment", "a<!-- b", "a", {}},
      {"broken utf-8", "a\xff\xc3(b", "a\uFFFD\uFFFD(b", {}},
      {"nul dropped", std::string("a\0b", 3), "ab", {}},
  };
  return c;
}

TEST(TextHtml, ParsesTheSubset) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    StyledText st = parseHtml(c.html, base());
    EXPECT_EQ(st.text(), c.text);
    for (const auto& k : c.checks) {
      SCOPED_TRACE("char " + std::to_string(k.index));
      // A range of one character cannot be mixed, so a field does not come back unset because
      // neighbours differ.
      TextFormat f = st.formatOf(k.index, k.index + 1);
      // Tests whether the row sets the field, not its value, so an expected false is still
      // compared.
      if (k.bold) EXPECT_EQ(f.bold, k.bold);
      if (k.italic) EXPECT_EQ(f.italic, k.italic);
      if (k.underline) EXPECT_EQ(f.underline, k.underline);
      if (k.size) EXPECT_EQ(f.size, k.size);
      if (k.color) EXPECT_EQ(f.color, k.color);
      if (k.font) EXPECT_EQ(f.font, k.font);
      if (k.url) EXPECT_EQ(f.url, k.url);
      if (k.align) EXPECT_EQ(f.align, k.align);
    }
  }
}

TEST(TextHtml, HostileNestingStaysCheap) {
  std::string html;
  // Leaves 40000 tags open; unclamped, the size would reach 12 + 20000.
  for (int i = 0; i < 20000; ++i) html += "<font size=\"+1\"><b>";
  html += "deep";
  StyledText st = parseHtml(html, base());
  EXPECT_EQ(st.text(), "deep");
  EXPECT_EQ(st.formatOf(0, 1).bold, true);
  // Sizes are clamped however far they are pushed.
  EXPECT_LE(*st.formatOf(0, 1).size, 512);
}

TEST(TextHtml, WrittenHtmlReadsBackTheSame) {
  StyledText st;
  st.assign("Tap <here> & \"there\"\nsecond line ñ", base());
  TextFormat bold;
  bold.bold = true;
  bold.color = 0xFF9715;
  // Ranges count characters and exclude their end: 4 to 10 is "<here>" with its brackets, 13 to 20
  // is "there" with its quotes, and 28 to 33 stops just before the ñ. The gaps between them keep
  // the base format.
  st.apply(bold, 4, 10);
  TextFormat link;
  link.url = "event:hnd";
  link.underline = true;
  link.size = 30;
  st.apply(link, 13, 20);
  TextFormat italic;
  italic.italic = true;
  italic.font = "Noto Sans";
  st.apply(italic, 28, 33);

  // Written in full, and written against the format it is read back on.
  std::string full = rt::text::toHtml(st), compact = rt::text::toHtml(st, base());
  // The compact form leaves out what the base already says, such as its face, so it only reads
  // back correctly over that same base.
  EXPECT_LT(compact.size(), full.size());
  EXPECT_EQ(compact.find("Comfortaa"), std::string::npos);
  for (const std::string& html : {full, compact}) {
    SCOPED_TRACE(html);
    StyledText back = parseHtml(html, base());
    EXPECT_EQ(back.text(), st.text());
    // Must stop the test on a mismatch, because the loop below indexes both run lists by one
    // count.
    ASSERT_EQ(back.runs().size(), st.runs().size());
    for (size_t i = 0; i < st.runs().size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(back.runs()[i].end, st.runs()[i].end);
      EXPECT_EQ(back.runs()[i].format, st.runs()[i].format);
    }
  }
}

TEST(TextRuns, FormatsOnRanges) {
  StyledText st;
  st.assign("añbcdefgh", base());  // positions count characters, "ñ" is one
  TextFormat bold;
  bold.bold = true;
  st.apply(bold, 1, 4);
  EXPECT_EQ(st.formatOf(0, 1).bold, false);
  EXPECT_EQ(st.formatOf(1, 2).bold, true);  // the ñ, two bytes in UTF-8
  EXPECT_EQ(st.formatOf(1, 4).bold, true);
  EXPECT_EQ(st.formatOf(0, 2).bold, std::nullopt);  // mixed
  EXPECT_EQ(st.formatOf(0, 2).size, 12.0);         // shared fields stay
  EXPECT_EQ(st.formatOf(4, 4).bold, true);          // empty range: the character before
  // Position 0 has no character before it, so the answer matches the first character.
  EXPECT_EQ(st.formatOf(0, 0).bold, false);

  // Applying the same format again merges the runs back.
  TextFormat plain;
  // False is a set value and overwrites bold; an unset field would leave it as it was.
  plain.bold = false;
  // The end lies past the 9 characters and is cut back to them.
  st.apply(plain, 0, 100);
  EXPECT_EQ(st.runs().size(), 1u);
  EXPECT_EQ(st.runs()[0].end, 9u);

  st.apply(bold, 5, 9);
  // Cuts inside the bold run over 5 to 9, which shrinks to end at 6 and keeps its format.
  st.truncate(6);
  EXPECT_EQ(st.text(), "añbcde");
  EXPECT_EQ(st.runs().back().end, 6u);
  EXPECT_EQ(st.formatOf(5, 6).bold, true);
  // Now the bold run lies wholly past the cut and must disappear, not stay behind empty.
  st.truncate(3);
  EXPECT_EQ(st.runs().size(), 1u);
}

TEST(TextRuns, CleaningAndPositions) {
  struct Case {
    std::string in, out;
  };
  // In the malformed rows each rejected byte becomes its own U+FFFD, so three bad bytes give three
  // marks.
  const Case cases[] = {
      {"plain", "plain"},
      {"cr lf\r\nand cr\rend", "cr lf\nand cr\nend"},
      {"\xe0\x80\xaf", "\uFFFD\uFFFD\uFFFD"},       // overlong
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},       // surrogate
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"cut \xe4\xbd", "cut \uFFFD\uFFFD"},
      {"ok 你好 😀", "ok 你好 😀"},
  };
  for (auto& c : cases) EXPECT_EQ(rt::text::cleanText(c.in), c.out) << c.in;

  std::string s = "a你😀b";
  // The characters take 1, 3, 4 and 1 bytes, so character 2 starts at byte 4 and byte 8 is
  // character 3. An index past the end gives the size in bytes.
  EXPECT_EQ(rt::text::utf8Length(s), 4u);
  EXPECT_EQ(rt::text::utf8Offset(s, 2), 4u);
  EXPECT_EQ(rt::text::utf8Offset(s, 9), s.size());
  EXPECT_EQ(rt::text::utf8Index(s, 8), 3u);
}

}  // namespace
