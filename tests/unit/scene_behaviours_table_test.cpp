// The behaviour classes of the game's art, read from assets/art, against the
// game's tables of frame actions: each class has exactly the actions listed,
// frame by frame and in order; the clips that the actions reach are of the
// classes the scenes expect; and every step the art calls is one the game
// provides.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/art/LibraryReader.h"
#include "scenes/behaviours/ClipBehaviours.h"

namespace {

using Act = std::pair<int, std::string>;
using Acts = std::vector<Act>;

// The library is read on the first call and then shared by the tests in this process. The path
// starts at the source directory, so the working directory does not matter. Returning a reference
// to the static keeps what a test finds in it valid to the end of the run.
const rt::art::Library& gameArt() {
  static const rt::art::Library lib = rt::art::readLibrary(std::string(OVRILLA_SOURCE_DIR) + "/assets/art/library.sym");
  return lib;
}

// Builders for the table below.
Acts at(int frame, std::initializer_list<std::string> actions) {
  // The actions share one frame number and keep the order they are written in. That order is part
  // of the expectation, because the lists are later compared element by element.
  Acts a;
  for (const auto& s : actions) a.emplace_back(frame, s);
  return a;
}
// One action repeated on separate frames: each({1, 35}, "stop") gives (1, "stop") and (35,
// "stop").
Acts each(std::initializer_list<int> frames, const std::string& action) {
  Acts a;
  for (int f : frames) a.emplace_back(f, action);
  return a;
}
// Both ends are included: span(3, 8, bubble) gives six entries, for frames 3 to 8. A start above
// the end gives an empty list.
Acts span(int from, int to, const std::string& action) {
  Acts a;
  for (int f = from; f <= to; ++f) a.emplace_back(f, action);
  return a;
}
// The same action for the children prefix1..prefixN.
Acts forChildren(int frame, const std::string& prefix, int from, int to, std::initializer_list<std::string> verbs) {
  // The star in a verb marks where the child's name goes. With prefix "st" and number 3,
  // "childFrame * 2" becomes "childFrame st3 2".
  Acts a;
  // The children form the outer loop, so one child gets its whole list of verbs before the next
  // child starts. With kArmed and the prefix "EE" the list begins with three entries for EE1 and
  // then goes on to EE2. Swapping the loops would give the same entries in an order that no longer
  // matches the art.
  for (int i = from; i <= to; ++i)
    for (const auto& v : verbs) {
      // Only the first star counts. Without one, find gives npos, so substr takes the whole verb
      // and the child's name is joined straight to its end.
      const auto star = v.find('*');
      // The test for npos guards the tail: npos + 1 wraps round to 0, and substr(0) would append
      // the whole verb a second time.
      a.emplace_back(frame, v.substr(0, star) + prefix + std::to_string(i) + (star == std::string::npos ? "" : v.substr(star + 1)));
    }
  return a;
}
// The parts may be written in whatever order reads best, since they are sorted by frame
// afterwards. The sort has to be stable. In Group3_96 the "stop" of frame 35 comes from the first
// part and the call to funB7 from the last, and they must stay in that order; a plain sort could
// swap them.
Acts join(std::initializer_list<Acts> parts) {
  Acts all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  // The art keeps a frame's actions in order, frames ascending.
  std::stable_sort(all.begin(), all.end(), [](const Act& x, const Act& y) { return x.first < y.first; });
  return all;
}
// Gives for example "call placeText txt IDS_TR_NEXT 2". The words are parted by single spaces,
// exactly as loaded() writes them, because the comparison is on the text.
std::string text(const char* key, int lines) { return std::string("call placeText txt ") + key + " " + std::to_string(lines); }
// Puts a label in front of another action: under("page1", "funB7") gives "call under page1 funB7".
// What follows the label may itself have several words, as in "sound eggsound".
std::string under(const char* label, const std::string& what) { return std::string("call under ") + label + " " + what; }
// The three steps that go together for each numbered child of a row, in the order the art has
// them. The list has static storage, so handing it by value to forChildren copies no strings and
// leaves nothing dangling.
const std::initializer_list<std::string> kArmed = {"call noChildPresses *", "button *", "call hover *"};

// One row of the table. The actions must be in ascending frame order and must not be empty,
// because the first test takes the last entry as the highest frame.
struct Class {
  const char* name;
  Acts actions;
};

// Each row is a complete list, not a selection: an action added to one of these symbols in the art
// needs an entry here too, at the right place within its frame. The order of the rows themselves
// has no effect on the result.
std::vector<Class> expectedClasses() {
  // A plain sound action, unlike the next one, which is a sound wrapped in a call with a label.
  // The two forms are different texts and do not match each other.
  const std::string bubble = "sound bubblesound";
  const std::string egg1 = under("page1", "sound eggsound");
  // Where several parts touch the same frame, the order of the parts decides. In Mccsscopy_643 the
  // sound of frame 11 comes from span(9, 18) and so stands before the hover and the text of that
  // frame. The gap between span(2, 7) and span(9, 18) states that frame 8 has no action at all.
  return {
      // Texts and buttons.
      {"ghjhkbk_429", at(1, {text("IDS_TR_NEXT", 2), "call arm"})},
      {"fscre_470", at(1, {text("IDS_TR_WELL_DONE", 2)})},
      {"fscrecopy_428", at(1, {text("IDS_TR_WELL_DONE", 3)})},
      {"Jjf_856", at(1, {text("IDS_TR_WELL_DONE", 2)})},
      {"Symbol2copy6_413", at(1, {text("IDS_TR_MENU", 2), "call arm"})},
      {"Symbol9_23", at(1, {text("IDS_TR_MORE_GAMES", 3), "call arm"})},
      {"copieSymbol9_855", at(1, {text("IDS_TR_REPLAY", 2), "call arm"})},
      {"fgbvbhvgcopy2_421", at(1, {"call arm", text("IDS_TR_PLAY", 2)})},
      {"cvbcxbvcbvc_434", at(1, {text("IDS_TR_PLAY", 2)})},
      {"hg_449", at(1, {text("IDS_TR_TAP", 2)})},
      {"onMc_340", at(1, {"stop", text("IDS_TR_ON", 2)})},
      {"kll_341", at(1, {text("IDS_TR_OFF", 2)})},
      {"ghjhkbkcopy_644", at(1, {"call arm"})},
      {"Symbol12_74", at(1, {"call noChildPresses"})},

      // Set-up behaviours.
      {"CampFireMc_780", join({at(1, {"stop"}), forChildren(2, "st", 1, 7, {"childFrame * 2"})})},
      {"Chic_331", join({at(1, {"stop"}), forChildren(2, "itemMc", 1, 4, {"hide *"}),
                         at(2, {"call setX itemMc2 -247", "call setY itemMc2 -49"}),
                         forChildren(3, "thing", 1, 5, {"hide *"}), at(4, {"hide thing6", "hide thing7"})})},
      {"MH_349", join({at(1, {"childFrame drMc1 9"}), forChildren(1, "GG", 1, 8, {"childFrame * 3"})})},
      {"fish1_82", join({at(1, {"stop"}), forChildren(2, "round", 1, 35, {"hide *"})})},
      {"Symbol34copy4_399", join({at(1, {"stop"}), forChildren(1, "EE", 1, 8, kArmed)})},
      {"Symbol34copy2_649", join({at(1, {"stop", "childFrame obj1 2", "childFrame obj2 3"}),
                                  forChildren(1, "obj", 3, 7, {"childFrame * 2"}), forChildren(2, "AA", 1, 7, kArmed)})},
      {"ModelMc2_638", join({at(1, {"stop"}),
                             at(2, {"hide ModelS.capMc1", "hide ModelS.capMc2", "hide ModelS.jacket", "hide ModelS.gloves1",
                                    "hide ModelS.gloves2", "hide needleMc", "hide bucket", "hide worm", "hide bagMc"})})},
      {"Mc1_556", join({at(1, {"stop"}), at(4, {"call setX a2 1500"}), at(5, {"call setY sm1 1000", "call setY sm2 1000"}),
                        forChildren(6, "wood", 1, 4, {"hide *"})})},
      {"Symbolss_793", join({at(1, {"stop"}), forChildren(1, "itemS", 2, 4, {"childFrame * 2"})})},
      {"Group1copy3_778", at(1, {"hide nightMc"})},
      {"Group1copy_808", at(1, {"hide nightMc"})},
      {"pajk_811", at(1, {"childFrame downbtn 2", "call noChildPresses downbtn", "childFrame upbtn 2",
                          "call noChildPresses upbtn"})},
      {"Mc1ssdd_813", forChildren(1, "VV", 1, 9, kArmed)},
      {"things1_827", join({forChildren(1, "WW", 1, 9, {"childFrame * 3"}), at(1, {"hide Modq1", "hide Modq2"})})},
      {"ggdr_457", join({at(1, {"stop"}), at(2, {"childFrame object1 end"})})},
      {"dragMc_80", join({at(1, {"stop", "call stopChannel watersoundChannel"}), at(13, {"stop"})})},
      {"Symbol5_78", at(1, {"stop", "call holdPicker"})},
      {"privacyTxtMc_6", at(1, {"call addConfigBtn"})},

      // Request bubbles.
      {"drM4_806", join({at(1, {"stop", bubble}), span(3, 8, bubble)})},
      {"drM4copy2_845", at(1, {"stop", bubble})},
      {"drM4copy_844", join({at(1, {"stop", bubble}), at(2, {bubble, text("IDS_TR_THANK_YOU", 2)})})},
      {"Mccsscopy_643", join({at(1, {"stop", bubble}), span(2, 7, bubble), span(9, 18, bubble),
                              at(11, {"call hover nextBtn03", text("IDS_TR_THANK_YOU", 2)})})},
      {"Mccsscopy3_353", join({at(1, {"stop", bubble}), span(2, 8, bubble)})},
      {"Mccss_472", join({at(1, {"stop", bubble}), span(2, 7, bubble), each({9, 10}, bubble)})},

      // Animations with sounds and call-backs.
      {"Group3_96", join({each({1, 35}, "stop"), each({2, 6, 10, 13, 17, 22, 27, 31}, "sound cutsound"),
                          at(35, {under("page1", "funB7")})})},
      {"cut2_104", join({each({1, 30}, "stop"), each({2, 9, 16, 21, 26}, "sound cutsound"), at(30, {under("page1", "funB9")})})},
      {"Group3copy_102", join({each({1, 35}, "stop"), each({2, 6, 9, 13, 18, 22, 26, 31}, "sound cutsound"),
                               at(35, {under("page1", "funB11")})})},
      {"ghdsjcopy4_454", join({each({1, 35, 70}, "stop"), each({4, 10, 18}, egg1), at(35, {"call funB14"}),
                               at(70, {"call funB15"})})},
      {"lockscopy_423", join({at(2, {"sound beepsound"}), at(70, {under("page1", "funB28")}),
                              at(97, {"call stopChannel watersoundChannel"}), at(106, {"stop", under("page1", "funB29")})})},
      {"lockscopy2_427", join({at(2, {"sound beepsound"}), at(97, {"call stopChannel watersoundChannel"}),
                               at(106, {"stop", under("page1", "funB33")})})},
      {"Mcdj_547", join({at(4, {"sound eatsound"}), at(16, {"stop", under("page2", "funC23")})})},
      {"hitstmr_562", join({at(1, {"stop"}), each({3, 10}, "sound clicksound"), at(16, {"stop", under("page3", "funS14")})})},
      {"stics_558", join({at(1, {"stop"}), at(34, {"stop", under("page3", "funS5")})})},
      {"sticscopy_559", join({at(1, {"stop"}), at(35, {"stop", under("page3", "funS7")})})},
      {"sticscopy2_560", join({at(1, {"stop"}), at(5, {"sound eatsound"}), at(25, {"stop", under("page3", "funS11")})})},
      {"sticscopy3_561", join({at(1, {"stop"}), at(6, {"sound eatsound"}), at(25, {"stop", under("page3", "funS12")})})},
      {"takfulcopy_553", join({at(1, {"stop"}), at(35, {"stop", under("page3", "funS19")})})},
      {"tryt_647", join({at(1, {"stop"}), at(10, {"stop", under("page3", "funS33")})})},
      {"firess_802", join({each({1, 77, 78}, "stop"), each({3, 15, 25, 37, 52, 66}, "sound eatsound"),
                           at(77, {under("page5", "funM10")})})},
      {"ghdsjcopy2_847", join({each({3, 10, 19, 27, 35, 45, 55, 64}, "sound doorsound"), at(70, {"stop", under("page6", "funK5")})})},
      {"ghdsjcopy10_848", join({each({4, 11, 18, 25, 33, 41, 50, 60}, "sound eatsound"), at(70, {"stop", under("page6", "funK7")})})},
      {"Mccg_461", join({at(2, {"sound eatsound"}), at(10, {"stop"})})},
      {"lu_465", join({at(3, {"sound eatsound"}), at(10, {"stop"})})},
      {"noodles_399copy2_79", join({at(1, {"stop"}), at(3, {"sound levelupsound"}), at(35, {"stop"})})},
      {"Symbol146_575", each({1, 62}, "stop")},

      // The seasoning of the fish.
      {"Group1copy2_108",
       join({at(1, {"stop"}), at(2, {"stop", "call fun_01"}), at(15, {under("page1", "sound teapoursound")}),
             at(57, {under("page1", "stopChannel timesoundChannel")}), at(58, {"stop", under("page1", "funB23")}),
             at(59, {"stop", "call fun_02"}), each({71, 85, 102, 119}, egg1), at(133, {"stop", under("page1", "funB24")}),
             at(134, {"stop", "call fun_02"}), each({142, 156, 172, 186, 201, 213}, egg1),
             at(228, {"stop", under("page1", "funB25")}), at(234, {"sound eatsound"}),
             at(263, {"stop", under("page1", "funB26")}), at(265, {"sound eatsound"}),
             at(275, {"stop", under("page1", "funB27")})})},

      // Replay on press.
      {"Mc1copy2_570", at(31, {"stop", "call replayOnPress play1"})},
      {"Mc1copy3_776", at(24, {"stop", "call replayOnPress play1"})},
      {"Mc1copy_444", at(23, {"stop", "call replayOnPress play1"})},
      {"_43y34y4y_436", at(23, {"stop", "call replayOnPress play1"})},
      {"_3232335copy4_431",
       at(19, {"stop", "call noChildPresses play1", "button play1", "call hover play1", "call replayOnPress play1"})},
  };
}

// Turns the art's actions into the form of the table: the verb, then each argument after one
// space. Nothing is sorted here, so the art's own order is what gets compared. An argument with a
// space inside would look the same as two arguments.
Acts loaded(const rt::art::Symbol& s) {
  Acts a;
  for (const auto& fa : s.actions) {
    std::string line = fa.verb;
    for (const auto& arg : fa.args) line += " " + arg;
    a.emplace_back(fa.frame, line);
  }
  return a;
}

// Looks up each row's symbol in the art and compares the whole list, so a missing, extra, altered
// or swapped action fails.
TEST(SceneBehaviourTable, EveryClassHasExactlyItsFrameActions) {
  for (const Class& c : expectedClasses()) {
    // The checks below carry no name of their own, so the trace adds the class to their failure
    // messages.
    SCOPED_TRACE(c.name);
    const auto* s = gameArt().find(c.name);
    // The pointer is used right after this, so a missing symbol has to end the test here. The rows
    // after it are then not checked in that run.
    ASSERT_TRUE(s) << "no symbol " << c.name;
    EXPECT_EQ(s->kind, rt::art::SymbolKind::Clip);
    EXPECT_EQ(loaded(*s), c.actions);
    // An animation that halts on its last frame has no frames beyond it.
    const int last = c.actions.back().first;
    // This is a lower bound, since a clip may run on past its last action: dragMc_80 has its last
    // one on frame 13 but is 61 frames long. The next test pins exact lengths for some clips.
    EXPECT_GE(s->frameCount, last);
  }
}

// Checks exact lengths, then the class of named children, then two placements in the cursor clip.
TEST(SceneBehaviourTable, ClipsHaveTheFramesAndChildrenTheirActionsNeed) {
  struct Frames {
    const char* symbol;
    int frames;
  };
  // For most of these the length equals the last frame in the action table, as with 275 for
  // Group1copy2_108. Two are longer: Mccsscopy3_353 has 9 frames with its last action on 8, and
  // dragMc_80 has 61 with its last on 13.
  const Frames frames[] = {{"Mccss_472", 10},       {"Mccsscopy_643", 18},  {"Mccsscopy3_353", 9}, {"drM4_806", 8},
                           {"Group1copy2_108", 275}, {"lockscopy_423", 106}, {"firess_802", 78},    {"hitstmr_562", 16},
                           {"Mc1copy2_570", 31},     {"Mc1copy3_776", 24},   {"Mc1copy_444", 23},   {"_43y34y4y_436", 23},
                           {"_3232335copy4_431", 19}, {"dragMc_80", 61}};
  for (const auto& f : frames) {
    const auto* s = gameArt().find(f.symbol);
    ASSERT_TRUE(s) << f.symbol;
    EXPECT_EQ(s->frameCount, f.frames) << f.symbol;
  }
  // The loop above has already ended the test if this symbol is missing, so the result of find can
  // be used directly. Frame 16 is also where the action table has its stop and its call to funS14.
  EXPECT_EQ(gameArt().find("hitstmr_562")->labels.at("end"), 16);

  // The children that the tables name by class.
  struct Nested {
    const char* symbol;
    const char* child;
    // A null pointer here means that the child must exist, whatever its class.
    const char* cls;
  };
  // Some rows follow one another down the tree: bagMc in ModelMc2_638 is a ModelMc2Bag, whose
  // thingM is a tryt_647, which in turn must have a child AA7.
  const Nested nested[] = {
      {"GameRoot", "dragMc", "dragMc_80"},       {"GameRoot", "langMc", "Symbol5_78"},
      {"GameRoot", "playbut", "fgbvbhvgcopy2_421"}, {"GameRoot", "replayBut", "copieSymbol9_855"},
      {"MH_349", "drMc1", "Mccsscopy3_353"},     {"ModelMc2_638", "drMc2", "Mccsscopy_643"},
      {"ModelMc2_638", "bagMc", "ModelMc2Bag"},  {"ModelMc2Bag", "thingM", "tryt_647"},
      {"Mccsscopy_643", "nextBtn03", "ghjhkbk_429"}, {"Mc1_556", "a1", "stics_558"},
      {"Mc1_556", "a2", "sticscopy_559"},        {"Mc1_556", "sm1", "sticscopy2_560"},
      {"Mc1_556", "sm2", "sticscopy3_561"},      {"Mc1_556", "wood1", "hitstmr_562"},
      {"Mc1_556", "wood4", "hitstmr_562"},       {"pajk_811", "Mcc", "Mc1ssdd_813"},
      {"tryt_647", "AA7", nullptr},              {"Group1copy2_108", "shade", nullptr},
      {"Group1copy3_778", "CampMc", nullptr},
  };
  for (const auto& n : nested) {
    const auto* s = gameArt().find(n.symbol);
    ASSERT_TRUE(s) << n.symbol;
    // Takes the first child with the name. If a name is placed more than once, the class of the
    // later placements is not compared.
    auto it = std::find_if(s->children.begin(), s->children.end(), [&](const auto& p) { return p.name == n.child; });
    // The iterator is dereferenced below, so a child that is not found has to stop the test.
    ASSERT_NE(it, s->children.end()) << n.symbol << " has no " << n.child;
    if (n.cls) {
      EXPECT_EQ(it->symbol, n.cls) << n.symbol << "." << n.child;
    }
  }
  // The hot spot is on every frame of the cursor, the stroke hand on frame 13.
  const auto* cursor = gameArt().find("dragMc_80");
  // Each flag is gathered over all children, so their order does not matter and one fitting
  // placement is enough.
  bool hotSpot = false, hand = false;
  for (const auto& p : cursor->children) {
    // A single placement has to cover the full range, here frames 1 to 61. Two placements that
    // share the range between them would not count.
    hotSpot |= p.name == "hitMc" && p.firstFrame == 1 && p.lastFrame == cursor->frameCount;
    // Matched by symbol and not by instance name; a range that merely includes frame 13 is
    // accepted.
    hand |= p.symbol == "StrokeHandArt" && p.firstFrame <= 13 && p.lastFrame >= 13;
  }
  EXPECT_TRUE(hotSpot);
  EXPECT_TRUE(hand);
}

TEST(SceneBehaviourTable, EveryStepTheArtCallsIsOneTheGameProvides) {
  // This object is shared by the whole process. It is emptied first, so that the check sees the
  // game's steps alone, and emptied again at the end so that they do not reach other tests.
  auto& b = ovrilla::ClipBehaviours::instance();
  b.reset();
  b.registerSteps(ovrilla::gameSteps());
  // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
  // the strings that came back. A failed EXPECT also lets the test go on to the reset.
  EXPECT_EQ(b.check(gameArt()), std::vector<std::string>{});
  b.reset();
}

}  // namespace
