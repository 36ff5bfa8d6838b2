/*
 * Exercises the symbol library's text format from the bottom up, with drawings and library files
 * kept in memory. It starts with ArtLine, which splits one line into words and attributes and
 * converts their values, then goes on to whole libraries read through parseLibrary or readLibrary,
 * and ends with the path helpers. Good input is checked field by field on the resulting symbols.
 * Bad input must throw ArtError, and the tables of broken text look for a fragment of its message,
 * often with file and line, so the line breaks inside the test texts matter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "art_test_files.h"
#include "runtime/art/ArtLine.h"
#include "runtime/art/LibraryReader.h"

namespace {

using namespace rt::art;

// Every test library sits in "art/" beside these drawings.
arttest::MemoryFiles files() {
  // Returned by value, so a test can add its own files to the result without changing what the
  // next caller gets.
  arttest::MemoryFiles f;
  // One id is in double quotes and the other in single quotes.
  // ReadsEachDrawingOnceForAllItsSymbols asks for both, so the id lookup has to accept either
  // style.
  f.files["art/shapes/fish.svg"] = R"(<svg width="10" height="10"><g id="body"/><g id='tail'/></svg>)";
  f.files["art/shapes/dot.svg"] = R"(<svg width="4" height="4"><circle r="2"/></svg>)";
  // These are just the first bytes of a PNG signature, with no image behind them. Reading the
  // Photo symbol works only as long as the library reader does not decode the bitmap.
  f.files["art/pics/photo.png"] = "\x89PNG";
  return f;
}

// The text is treated as the contents of art/lib.sym: messages carry that name, and file= and
// include paths start from art/.
Library parse(const std::string& text, const arttest::MemoryFiles& f = files()) {
  return parseLibrary(text, "art/lib.sym", f.reader());
}

const std::string kDot = "shape Dot file=shapes/dot.svg\n";

TEST(ArtLine, SplitsWordsAttributesQuotesAndComments) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> attrs;
  };
  // An unquoted key=value becomes an attribute wherever it stands, even after the words of an
  // action, and leaves no gap among the words. Quotes switch this off: "x=1 # not a comment" stays
  // one word, with neither an attribute nor a comment cut out of it. Empty quotes still count as a
  // word, which differs from giving none.
  const Case cases[] = {
      {"child Fish name=fishMc x=-3.5", {"child", "Fish"}, {{"name", "fishMc"}, {"x", "-3.5"}}},
      {"  text T \"two words\"   # a comment", {"text", "T", "two words"}, {}},
      {"text T font=\"Noto Sans\" \"say \\\"hi\\\"\\n\"", {"text", "T", "say \"hi\"\n"}, {{"font", "Noto Sans"}}},
      {"text T \"x=1 # not a comment\"", {"text", "T", "x=1 # not a comment"}, {}},
      {"action 3 call step a=b", {"action", "3", "call", "step"}, {{"a", "b"}}},
      {"\t# only a comment", {}, {}},
      {"text T \"\"", {"text", "T", ""}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ArtLine line(c.line, {"f", 1});
    EXPECT_EQ(line.words(), c.words);
    // Only the listed attributes are looked up. A missing one turns into "<missing>" and fails the
    // comparison, but an extra attribute would go unnoticed here.
    for (auto& [k, v] : c.attrs) EXPECT_EQ(line.attr(k).value_or("<missing>"), v) << k;
  }
}

TEST(ArtLine, ConvertsValuesAndRejectsBadOnes) {
  // The line's own text plays no part in the conversions below. What counts is the position, which
  // must show up as f.sym:7 in front of the error text.
  ArtLine l("x", {"f.sym", 7});
  EXPECT_EQ(l.toInt("42", "n"), 42);
  EXPECT_DOUBLE_EQ(l.toNumber("-.5", "n"), -0.5);
  EXPECT_EQ(l.toColor("#4a3426", "c"), 0x4a3426u);
  // The short form doubles each digit, so f, 0, a become ff, 00, aa.
  EXPECT_EQ(l.toColor("#f0a", "c"), 0xff00aau);
  EXPECT_EQ(l.toRange("3-20", "frames"), std::make_pair(3, 20));
  // A single number is a range of one frame, with the same first and last frame.
  EXPECT_EQ(l.toRange("5", "frames"), std::make_pair(5, 5));
  EXPECT_EQ(l.toPoint("10,-2.5", "origin"), std::make_pair(10.0, -2.5));
  EXPECT_TRUE(l.toBool("yes", "b"));

  struct Bad {
    std::function<void()> convert;
    std::string message;
  };
  // The conversions must refuse values that a plain C conversion could let through: 99999999999
  // does not fit a 32-bit int, 1e999 overflows a double, nan is no usable coordinate, and 4x has a
  // valid number in front of its junk. The last five entries fail earlier, in the ArtLine
  // constructor, before any value is converted.
  const Bad bad[] = {
      {[&] { l.toInt("4x", "frames"); }, "f.sym:7: bad whole number '4x' for frames"},
      {[&] { l.toInt("99999999999", "frames"); }, "bad whole number '99999999999'"},
      {[&] { l.toNumber("nan", "x"); }, "bad number 'nan' for x"},
      {[&] { l.toNumber("1e999", "x"); }, "bad number '1e999' for x"},
      {[&] { l.toColor("#12", "color"); }, "bad colour '#12' for color"},
      {[&] { l.toColor("#12345g", "color"); }, "bad colour '#12345g'"},
      {[&] { l.toRange("0-3", "frames"); }, "start at frame 1, not 0"},
      {[&] { l.toRange("8-3", "frames"); }, "ends before it starts"},
      {[&] { l.toRange("a-b", "frames"); }, "bad frame range 'a-b'"},
      {[&] { l.toPoint("10", "origin"); }, "bad point '10' for origin"},
      {[&] { l.toBool("maybe", "smooth"); }, "bad yes/no value 'maybe' for smooth"},
      {[] { ArtLine("text T \"open", {"f.sym", 2}); }, "f.sym:2: quoted text is not closed"},
      {[] { ArtLine("text T \"a\\q\"", {"f.sym", 2}); }, "unknown escape \\q"},
      {[] { ArtLine("child A x=1 x=2", {"f.sym", 2}); }, "attribute x given twice"},
      {[] { ArtLine("child A 1x=2", {"f.sym", 2}); }, "malformed attribute '1x=2'"},
      {[] { ArtLine("text T \"a\"b", {"f.sym", 2}); }, "text right after a closing quote"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.message);
    try {
      b.convert();
      ADD_FAILURE() << "no error";
    } catch (const ArtError& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

TEST(LibraryReader, ReadsClipsWithChildrenKeysLabelsAndActions) {
  Library lib = parse(kDot + R"(
# comments and blank lines are fine
symbol Scene clip frames=12
  label 1 start
  label 6 middle
  child Dot name=front depth=5 frames=2-8 x=10 y=20 tween=quintOut
    key 4 x=30 a=0.5 tween=linear
    key 8 r=90 hidden
  child Dot name=back frames=1
  child Dot
  action middle call step one "two words"
  action 1 stop
  action 12 gotoAndPlay start
  action 6 hide front
end
)");
  const Symbol* s = lib.find("Scene");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->kind, SymbolKind::Clip);
  EXPECT_EQ(s->frameCount, 12);
  EXPECT_EQ(s->labels, (std::map<std::string, int>{{"start", 1}, {"middle", 6}}));
  EXPECT_EQ(s->pos.str(), "art/lib.sym:4");

  // Children come sorted by depth; without depth= each line goes in front
  // of the deepest one so far.
  ASSERT_EQ(s->children.size(), 3u);
  const Placement& front = s->children[0];
  EXPECT_EQ(s->children[1].name, "back");
  // No depth= was given, so it gets one more than front's 5. The unnamed child after it then gets
  // 7.
  EXPECT_EQ(s->children[1].depth, 6);
  EXPECT_EQ(s->children[1].lastFrame, 1);
  EXPECT_EQ(s->children[2].name, "");
  EXPECT_EQ(s->children[2].depth, 7);
  // Without frames= a child lives for the whole clip, here frames 1 to 12.
  EXPECT_EQ(s->children[2].firstFrame, 1);
  EXPECT_EQ(s->children[2].lastFrame, 12);
  EXPECT_EQ(front.depth, 5);
  EXPECT_EQ(front.name, "front");
  EXPECT_EQ(front.symbol, "Dot");
  EXPECT_EQ(front.firstFrame, 2);
  EXPECT_EQ(front.lastFrame, 8);
  EXPECT_EQ(front.pos.line, 7);

  // Each key keeps what the one before set unless it says otherwise.
  ASSERT_EQ(front.keys.size(), 3u);
  // The child line itself supplies the first key, placed on the child's first frame. That is why
  // two key lines give three keys.
  EXPECT_EQ(front.keys[0].frame, 2);
  EXPECT_EQ(front.keys[0].transform, (Transform{10, 20, 1, 1, 0, 1, true}));
  EXPECT_TRUE(front.keys[0].tween);
  EXPECT_EQ(front.keys[0].ease, Ease::QuintOut);
  EXPECT_EQ(front.keys[1].transform, (Transform{30, 20, 1, 1, 0, 0.5, true}));
  EXPECT_EQ(front.keys[1].ease, Ease::Linear);
  EXPECT_EQ(front.keys[2].transform, (Transform{30, 20, 1, 1, 90, 0.5, false}));
  // Unlike position and alpha, the tween is not inherited from the key before: key 8 names none,
  // so it has none. Carrying it over would leave the last key with a tween that leads nowhere,
  // which the reader refuses.
  EXPECT_FALSE(front.keys[2].tween);

  // Actions are sorted by frame, labels resolved, arguments kept as written.
  ASSERT_EQ(s->actions.size(), 4u);
  EXPECT_EQ(s->actions[0].verb, "stop");
  // Two actions fall on frame 6, call through the label middle and hide through the number. They
  // keep the order in which they were written, although the lines for frames 1 and 12 stand
  // between them.
  EXPECT_EQ(s->actions[1].frame, 6);
  EXPECT_EQ(s->actions[1].verb, "call");
  EXPECT_EQ(s->actions[1].args, (std::vector<std::string>{"step", "one", "two words"}));
  EXPECT_EQ(s->actions[1].pos.line, 12);
  EXPECT_EQ(s->actions[2].verb, "hide");
  // Only the frame an action sits on is turned into a number. The target of gotoAndPlay remains
  // the label "start", not frame 1.
  EXPECT_EQ(s->actions[3].args, (std::vector<std::string>{"start"}));
}

TEST(LibraryReader, ReadsLeafSymbols) {
  Library lib = parse(R"(
shape Body file=shapes/fish.svg id=body origin=60,40.5
bitmap Photo file=pics/photo.png smooth=false
text Title font="Noto Sans Arabic" size=32 color=#4a3426 align=right w=300 h=50 bold wrap multiline "مرحبا"
text Empty
)");
  const Symbol* body = lib.find("Body");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->kind, SymbolKind::Shape);
  // The path stays relative to the library's folder, so it has to be joined with baseDir, checked
  // below as "art", to reach the file.
  EXPECT_EQ(body->file, "shapes/fish.svg");
  EXPECT_EQ(body->elementId, "body");
  EXPECT_DOUBLE_EQ(body->originX, 60);
  EXPECT_DOUBLE_EQ(body->originY, 40.5);
  EXPECT_EQ(lib.baseDir, "art");

  const Symbol* photo = lib.find("Photo");
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->kind, SymbolKind::Bitmap);
  EXPECT_FALSE(photo->smoothing);

  const Symbol* title = lib.find("Title");
  ASSERT_TRUE(title);
  const TextDef& t = title->text;
  EXPECT_EQ(t.text, "مرحبا");
  EXPECT_EQ(t.font, "Noto Sans Arabic");
  EXPECT_DOUBLE_EQ(t.size, 32);
  EXPECT_EQ(t.color, 0x4a3426u);
  EXPECT_EQ(t.align, "right");
  EXPECT_DOUBLE_EQ(t.width, 300);
  // Flags are bare words without a value, and wrap is the one that sets wordWrap. The quoted text
  // follows them on the same line and must not be mistaken for a flag.
  EXPECT_TRUE(t.bold && t.wordWrap && t.multiline);
  EXPECT_FALSE(t.italic || t.html);
  EXPECT_EQ(lib.find("Empty")->text.text, "");
}

TEST(LibraryReader, IncludesFilesRelativeToTheFileThatNamesThem) {
  arttest::MemoryFiles f = files();
  // The first include leads back to the file that is including this one. The reader must recognise
  // art/lib.sym behind the "../" and skip it, or the two files would include each other without
  // end.
  f.files["art/scenes/tent.sym"] =
      "include ../lib.sym\n"  // already read: not read again
      "include parts.sym\n"
      "shape Pole file=../shapes/dot.svg\n";
  f.files["art/scenes/parts.sym"] = "shape Peg file=pegs/peg.svg\n";
  f.files["art/scenes/pegs/peg.svg"] = "<svg/>";
  // The lines end in carriage return and line feed. If the carriage return were kept, it would
  // become part of the last word or value, such as the name pegMc.
  f.files["art/lib.sym"] =
      "include scenes/tent.sym\r\n"
      "symbol Tent clip frames=2\r\n"
      "  child Pole name=poleMc\r\n"
      "  child Peg name=pegMc\r\n";
  Library lib = readLibrary("art/lib.sym", f.reader());
  EXPECT_EQ(lib.files, (std::vector<std::string>{"art/lib.sym", "art/scenes/tent.sym", "art/scenes/parts.sym"}));
  // Paths are rewritten to start from the top library's folder. ../shapes/dot.svg seen from
  // art/scenes becomes shapes/dot.svg seen from art, while the peg's pegs/peg.svg gains the
  // scenes/ in front.
  EXPECT_EQ(lib.find("Pole")->file, "shapes/dot.svg");
  EXPECT_EQ(lib.find("Peg")->file, "scenes/pegs/peg.svg");
  EXPECT_EQ(lib.find("Peg")->pos.str(), "art/scenes/parts.sym:1");
  EXPECT_EQ(lib.find("Tent")->children.size(), 2u);
}

// A scene's file adds children and actions to the root's frame of that
// scene, before or after the root is defined, without touching its block.
TEST(LibraryReader, ExtendAddsToAClipDefinedInAnotherFile) {
  arttest::MemoryFiles f = files();
  f.files["art/scenes/tent.sym"] =
      "shape Pole file=../shapes/dot.svg\n"
      "extend Root tent\n"
      "  child Pole name=poleMc x=10\n"
      "    key 3 x=20\n"
      "  child Dot name=pegMc depth=7 frames=3\n"
      "  action tent call funS5\n"
      "end\n";
  // The include comes first, so the extension is read before Root, its labels and Dot exist. The
  // reader therefore has to hold it back until the whole library is known.
  f.files["art/lib.sym"] =
      "include scenes/tent.sym\n" + kDot +
      "symbol Root clip frames=5\n"
      "  label 2 tent\n"
      "  label 4 lake\n"
      "  child Dot name=sky depth=1\n"
      "  child Dot name=menuBtn depth=80 frames=2-5\n"
      "  action 1 stop\n";
  Library lib = readLibrary("art/lib.sym", f.reader());
  const Symbol* root = lib.find("Root");
  ASSERT_EQ(root->children.size(), 4u);
  const Placement* pole = nullptr;
  for (const auto& p : root->children)
    if (p.name == "poleMc") pole = &p;
  ASSERT_TRUE(pole);
  // tent starts on frame 2 and the next label, lake, on frame 4, so the extension covers frames
  // 2-3. A child without frames= takes just that span, not the whole clip.
  EXPECT_EQ(pole->firstFrame, 2) << "the children live on the label's frames";
  EXPECT_EQ(pole->lastFrame, 3);
  // The deepest of Root's own children is menuBtn at 80, so the pole gets 81. In depth order the
  // four children are sky 1, pegMc 7, menuBtn 80 and poleMc 81.
  EXPECT_EQ(pole->depth, 81) << "in front of the clip's own children";
  EXPECT_EQ(pole->keys.size(), 2u);
  EXPECT_EQ(pole->pos.str(), "art/scenes/tent.sym:3");
  EXPECT_EQ(root->children.back().name, "poleMc") << "children stay in depth order";
  ASSERT_EQ(root->actions.size(), 2u);
  EXPECT_EQ(root->actions[1].frame, 2);
  EXPECT_EQ(root->actions[1].args, (std::vector<std::string>{"funS5"}));

  // Without a label the whole clip is open to it.
  Library whole = parse(kDot + "symbol R clip frames=3\nextend R\nchild Dot name=d frames=3\n");
  EXPECT_EQ(whole.find("R")->children.at(0).firstFrame, 3);

  struct Case {
    std::string text;
    std::string message;
  };
  const std::string root2 = kDot + "symbol R clip frames=4\nlabel 2 a\nlabel 3 b\nchild Dot name=d depth=5\n";
  const Case cases[] = {
      {root2 + "extend R a\nchild Dot frames=2-3", "art/lib.sym:7: child frames 2-3 are outside the extended frames 2-2 of R"},
      {root2 + "extend R a\nchild Dot depth=5", "art/lib.sym:7: depth 5 is already taken on frame 2 by d (line 5)"},
      {root2 + "extend R a\nchild Dot name=d", "two children named d on frame 2"},
      {root2 + "extend R c\nchild Dot", "art/lib.sym:6: extend: R has no label c"},
      {root2 + "extend Q\nchild Dot", "art/lib.sym:6: extend names unknown symbol Q"},
      {root2 + "extend Dot\nchild Dot", "extend names Dot, which is not a clip"},
      {root2 + "extend R a b", "write an extension as: extend SYMBOL [LABEL]"},
      {root2 + "extend R a\naction a gotoAndStop nowhere", "gotoAndStop: R has no label nowhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse(c.text, f);
      ADD_FAILURE() << "no error for this library";
    } catch (const ArtError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << "got: " << e.what();
    }
  }
}

TEST(LibraryReader, ReadsEachDrawingOnceForAllItsSymbols) {
  arttest::MemoryFiles f = files();
  // Two symbols take different elements of the same file and the third takes the whole drawing.
  // One read must serve the three of them.
  parse("shape A file=shapes/fish.svg id=body\nshape B file=shapes/fish.svg id=tail\nshape C file=shapes/fish.svg\n", f);
  EXPECT_EQ(*f.reads, 1);
}

// Each broken library names the file, the line and what is wrong.
TEST(LibraryReader, ReportsFaultsWithFileAndLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string clip = kDot + "symbol A clip frames=5\n";  // lines 1 and 2
  const Case cases[] = {
      {"sprite X", "art/lib.sym:1: unknown line 'sprite'"},
      {"frames=3", "art/lib.sym:1: a line starts with what it is"},
      {"symbol A clip frames=ten", "art/lib.sym:1: bad whole number 'ten' for frames"},
      {"symbol A clip frames=0", "a clip has 1 to 10000 frames"},
      {"symbol A shape", "a shape is one line of its own"},
      {"symbol 3D clip", "bad symbol name '3D'"},
      {"symbol A clip\nsymbol A clip", "art/lib.sym:2: symbol A is already defined at art/lib.sym:1"},
      {kDot + "shape Dot file=shapes/dot.svg", "art/lib.sym:2: symbol Dot is already defined at art/lib.sym:1"},
      {"label 1 walk", "art/lib.sym:1: label outside a clip (start one with: symbol NAME clip frames=N)"},
      {"end", "end without a clip to close"},
      {clip + "label 2 walk\nlabel 3 walk", "art/lib.sym:4: label walk is already on frame 2 of A"},
      {clip + "label 2 walk\nlabel 2 run", "art/lib.sym:4: frame 2 of A already has label walk"},
      {clip + "label 9 walk", "art/lib.sym:3: label frame 9 is outside A's frames 1-5"},
      {clip + "label 2 12", "bad label name '12'"},
      {clip + "child Dot frames=3-8", "art/lib.sym:3: child frames 3-8 go past A's 5 frames"},
      {clip + "child Dot foo=1", "unknown attribute foo (this line takes: name, depth, frames, x, y"},
      {clip + "child Dot name=my-dot", "bad instance name 'my-dot'"},
      {clip + "child Dot name=d\nkey 4 x=1\nkey 3 x=2", "art/lib.sym:5: keyframe 3 of d comes after keyframe 4"},
      {clip + "child Dot name=d frames=1-3\nkey 5 x=1", "art/lib.sym:4: keyframe 5 is outside d's frames 1-3"},
      {clip + "child Dot frames=2-3\nkey 1 x=1", "keyframe 1 is outside the unnamed Dot's frames 2-3"},
      {clip + "key 2 x=1", "art/lib.sym:3: a key line must follow the child line it belongs to"},
      {clip + "child Dot name=d a=2", "alpha 2 is outside 0-1"},
      {clip + "child Dot name=d scale=2 sx=1", "give either scale or sx/sy, not both"},
      {clip + "child Dot name=d tween=bounce\nkey 3", "unknown tween 'bounce'"},
      {clip + "child Dot name=d\nkey 3 x=4 tween=linear", "art/lib.sym:3: the last keyframe of d has a tween that leads nowhere"},
      {clip + "child Dot name=d depth=2\nchild Dot name=e depth=2 frames=4-5",
       "art/lib.sym:4: depth 2 is already taken on frame 4 by d (line 3)"},
      {clip + "child Dot name=d frames=1-3\nchild Dot name=d frames=3-5",
       "art/lib.sym:4: two children named d on frame 3 (lines 3 and 4)"},
      {clip + "child Fish name=f", "art/lib.sym:3: A places unknown symbol Fish (as f)"},
      {clip + "action 1 dance", "art/lib.sym:3: unknown action 'dance' (known: stop, play, gotoAndStop"},
      {clip + "action 1 gotoAndStop", "gotoAndStop takes 1 argument, not 0 (write: action FRAME gotoAndStop FRAME|LABEL)"},
      {clip + "action 1 stop now", "stop takes 0 arguments, not 1"},
      {clip + "action 1 gotoAndStop walk", "art/lib.sym:3: gotoAndStop: A has no label walk"},
      {clip + "action 1 gotoAndPlay 6", "gotoAndPlay frame 6 is outside A's frames 1-5"},
      {clip + "action 3 gotoAndPlay 3", "art/lib.sym:3: the frame actions of A jump round in a circle: 3 > 3"},
      {clip + "label 4 back\naction 2 gotoAndStop back\naction back gotoAndPlay 2",
       "art/lib.sym:4: the frame actions of A jump round in a circle: 2 > 4 > 2"},
      {clip + "action run stop", "art/lib.sym:3: action: A has no label run"},
      {clip + "action 7 stop", "action frame 7 is outside A's frames 1-5"},
      {clip + "action 1 sound camp-fire", "sound: bad name 'camp-fire'"},
      {clip + "action 1 hide d..e", "hide: bad child path 'd..e'"},
      {clip + "child Dot name=d frames=1-2\naction 4 hide d", "art/lib.sym:4: hide: no child d on frame 4 of A"},
      {clip + "child Dot name=d\naction 1 text d IDS_TR_X", "text: d is not a text field"},
      {clip + "child Dot name=d\naction 1 childFrame d.x 2", "childFrame: no child d.x in A (d is the shape Dot, which has no child x)"},
      {kDot + "symbol B clip frames=2\nlabel 2 open\nsymbol A clip\nchild B name=b\naction 1 childFrame b shut",
       "art/lib.sym:6: childFrame: b (B) has no frame or label shut"},
      {"symbol A clip\nchild B name=b\nsymbol B clip\nchild C\nsymbol C clip\nchild A",
       "art/lib.sym:6: A contains itself: A > B > C > A"},
      {"symbol A clip\nchild A", "art/lib.sym:2: A contains itself: A > A"},
      {"shape S file=shapes/none.svg", "art/lib.sym:1: cannot read shape file art/shapes/none.svg"},
      {"shape S", "a shape needs file=PATH"},
      {"shape S file=shapes/fish.svg id=fin", "art/shapes/fish.svg has no element with id 'fin'"},
      {"bitmap P file=pics/none.png", "cannot read bitmap file art/pics/none.png"},
      {"text T size=0", "size=0 must be above 0"},
      {"text T align=middle", "unknown align 'middle'"},
      {"text T color=red", "bad colour 'red' for color"},
      {"text T \"a\" \"b\" \"c\"", "write a text field as"},
      {"include missing.sym", "art/lib.sym:1: cannot read included file art/missing.sym"},
      {"include bad.sym", "art/bad.sym:2: unknown line 'oops'"},
  };
  arttest::MemoryFiles f = files();
  f.files["art/bad.sym"] = "# fine\noops\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse(c.text, f);
      ADD_FAILURE() << "no error for this library";
    } catch (const ArtError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << "got: " << e.what();
    }
  }
}

TEST(LibraryReader, IncludesNestTooDeepAreRefused) {
  arttest::MemoryFiles f;
  // Each file includes the next one, so no file repeats and the rule that skips files already read
  // cannot end the chain. The last file points to 40.sym, which does not exist: the depth limit
  // has to strike before that, or the error would be about an unreadable file instead.
  for (int i = 0; i < 40; ++i) f.files["art/" + std::to_string(i) + ".sym"] = "include " + std::to_string(i + 1) + ".sym\n";
  try {
    readLibrary("art/0.sym", f.reader());
    ADD_FAILURE() << "no error";
  } catch (const ArtError& e) {
    EXPECT_NE(std::string(e.what()).find("includes nest deeper than"), std::string::npos) << e.what();
  }
}

TEST(LibraryReader, MissingTopFileIsAnArtError) {
  arttest::MemoryFiles f;
  try {
    readLibrary("nowhere/lib.sym", f.reader());
    ADD_FAILURE() << "no error";
  } catch (const ArtError& e) {
    // The whole message is compared. It has no line number, since no line was ever read.
    EXPECT_STREQ(e.what(), "nowhere/lib.sym: cannot read the symbol library");
  }
}

TEST(ArtPaths, JoinsAndRelatesFolders) {
  struct Case {
    std::string dir, rel, joined;
  };
  // Each ".." removes one folder. When a relative folder runs out, the surplus is kept, so a with
  // ../../b gives ../b; an absolute one stops at the root, so /r/a with ../../../b gives /b. An
  // absolute second path replaces the folder altogether.
  const Case joins[] = {
      {"art", "shapes/a.svg", "art/shapes/a.svg"}, {"art/scenes", "../shapes/a.svg", "art/shapes/a.svg"},
      {"", "./a.sym", "a.sym"},                    {"art", "/abs/a.svg", "/abs/a.svg"},
      {"a", "../../b", "../b"},                    {"/r/a", "../../../b", "/b"},
  };
  for (const auto& c : joins) EXPECT_EQ(joinPath(c.dir, c.rel), c.joined) << c.dir << " + " << c.rel;
  // The first path is expressed as seen from the second. From art/sub it takes two steps up to
  // reach other, and a folder seen from itself is the empty string.
  EXPECT_EQ(relativePath("art/scenes", "art"), "scenes");
  EXPECT_EQ(relativePath("art", "art"), "");
  EXPECT_EQ(relativePath("other", "art/sub"), "../../other");
  EXPECT_EQ(dirOf("a/b/c.sym"), "a/b");
  EXPECT_EQ(dirOf("c.sym"), "");
}

}  // namespace
