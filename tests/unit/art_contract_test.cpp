/*
 * Builds a small symbol library in memory and runs checkContract on it with contract texts held in
 * the tests. Expectations the library misses come back as a list of messages, so one call reports
 * them together, while a line that cannot be understood throws ArtError. The three tests take
 * these outcomes in turn: an empty list, a full list compared word for word and in order, and an
 * exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art_test_files.h"
#include "runtime/art/Contract.h"
#include "runtime/art/LibraryReader.h"

namespace {

using namespace rt::art;

// A fish whose body clip has a tail only on its second frame, and a panel
// whose okBtn is a different clip on each of its frames.
Library fixture() {
  // The library text is parsed as art/lib.sym, so its file=dot.svg is looked up beside it and has
  // to be stored here as art/dot.svg.
  arttest::MemoryFiles f;
  f.files["art/dot.svg"] = "<svg/>";
  return parseLibrary(R"(
shape Dot file=dot.svg
text Label "hi"
symbol Body clip frames=2
  child Dot name=finMc
  child Dot name=tailMc frames=2
symbol Fish clip frames=20
  label 1 idle
  label 5 swim
  child Body name=bodyMc frames=1-10
  child Label name=nameTx
  action 1 stop
  action swim sound splash
  action swim call fishSwims fast
symbol BtnA clip
  child Dot name=iconMc
symbol BtnB clip
  child Dot name=glowMc
symbol Panel clip frames=2
  child BtnA name=okBtn frames=1 depth=1
  child BtnB name=okBtn frames=2 depth=1
)",
                      "art/lib.sym", f.reader());
}

TEST(ArtContract, MetExpectationsGiveNoFailures) {
  // A path without frame= is met by any frame: tailMc exists only on Body's second frame, and
  // glowMc only in the okBtn of Panel's frame 2. The label swim is frame 5, so both ways of naming
  // that frame must find the same actions, and call fishSwims is met although the art also passes
  // fast.
  const auto failures = checkContract(fixture(), R"(
# every form, met
expect Fish
expect Fish frames=20 kind=clip
expect Dot kind=shape
expect Label kind=text
expect Fish label swim
expect Fish label swim frame=5
expect Fish child bodyMc
expect Fish child bodyMc frame=10
expect Fish child bodyMc.tailMc
expect Fish child nameTx frame=20
expect Fish action 1 stop
expect Fish action 5 sound splash
expect Fish action swim call fishSwims
expect Fish action swim call fishSwims fast
expect Panel child okBtn.iconMc
expect Panel child okBtn.glowMc
expect Panel child okBtn.glowMc frame=2
)",
                                      "contract.txt");
  EXPECT_TRUE(failures.empty()) << joinLines(failures);
}

TEST(ArtContract, ListsEverythingTheArtLacks) {
  const auto failures = checkContract(fixture(), R"(expect Shark frames=3
expect Fish frames=24
expect Dot frames=1
expect Label kind=clip
expect Fish label jump
expect Fish label swim frame=6
expect Fish child tailMc
expect Fish child bodyMc frame=11
expect Fish child bodyMc.tailMc.tipMc
expect Fish child nameTx.shadowMc
expect Fish action 2 stop
expect Fish action 5 call fishJumps
expect Fish action swim call fishSwims slow
expect Fish action dive stop
expect Dot child x
expect Panel child okBtn.starMc
)",
                                      "contract.txt");
  // Sixteen lines give sixteen messages in contract order. bodyMc lives on frames 1-10, so frame
  // 11 misses it by one. A frame written as a label is reported as that label, hence "on frame
  // swim" beside "on frame 5".
  const std::vector<std::string> expected = {
      "contract.txt:1: Shark: no such symbol",
      "contract.txt:2: Fish: has 20 frames, expected 24",
      "contract.txt:3: Dot: is a shape, not a clip",
      "contract.txt:4: Label: is a text field, expected a clip",
      "contract.txt:5: Fish: no label jump",
      "contract.txt:6: Fish: label swim is on frame 5, expected frame 6",
      "contract.txt:7: Fish: no child tailMc on any frame",
      "contract.txt:8: Fish: no child bodyMc on frame 11",
      "contract.txt:9: Fish: no child bodyMc.tailMc.tipMc on any frame (bodyMc.tailMc is the shape Dot, which has no child tipMc)",
      "contract.txt:10: Fish: no child nameTx.shadowMc on any frame (nameTx is the text field Label, which has no child shadowMc)",
      "contract.txt:11: Fish: no action 'stop' on frame 2 (none there)",
      "contract.txt:12: Fish: no action 'call fishJumps' on frame 5 (there: sound splash; call fishSwims fast)",
      "contract.txt:13: Fish: no action 'call fishSwims slow' on frame swim (there: sound splash; call fishSwims fast)",
      "contract.txt:14: Fish: no action 'stop' on frame dive (no label dive)",
      "contract.txt:15: Dot: is a shape, not a clip",
      "contract.txt:16: Panel: no child okBtn.starMc on any frame (okBtn is a BtnA or a BtnB, which has no child starMc)",
  };
  EXPECT_EQ(failures, expected) << joinLines(failures);
}

TEST(ArtContract, MalformedLinesAreArtErrors) {
  struct Case {
    std::string line, message;
  };
  const Case cases[] = {
      {"want Fish frames=2", "contract.txt:1: a contract line starts with expect"},
      {"expect", "write: expect SYMBOL"},
      {"expect Fish frames=many", "bad whole number 'many' for frames"},
      {"expect Fish kind=movie", "unknown kind 'movie'"},
      {"expect Fish count=3", "unknown attribute count"},
      {"expect Fish label", "write: expect SYMBOL label NAME [frame=N]"},
      {"expect Fish child a b", "write: expect SYMBOL child PATH [frame=N]"},
      {"expect Fish child bodyMc frame=0", "frame=0 is below 1"},
      {"expect Fish child bodyMc..finMc", "bad child path 'bodyMc..finMc'"},
      {"expect Fish action 5", "write: expect SYMBOL action FRAME VERB"},
      {"expect Fish colour red", "unknown expectation 'colour'"},
      {"expect Fish label \"open", "quoted text is not closed"},
  };
  const Library lib = fixture();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      checkContract(lib, c.line, "contract.txt");
      // Reached only when the bad line was accepted. The failure is recorded without ending the
      // test, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const ArtError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << "got: " << e.what();
    }
  }
}

}  // namespace
