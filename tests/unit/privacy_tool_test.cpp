/*
 * Drives the consent command-line tool inside the test process: inputs are written to a scratch
 * folder, the argument list goes to runConsentTool, and the exit code, the JSON on the output
 * stream and the error text are checked. Most tests share one small two-popup document, so the
 * values and elements they expect follow from its commands. The table of bad arguments and the
 * garbage inputs separate code 2, for arguments or files the tool cannot take, from code 1, for a
 * well-formed call that fails on the document itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "consent/ConsentTool.h"
#include "runtime/json/Json.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps test programs running side by side apart. Tests of one process share the
// folder name, so TearDown has to empty it before the next one starts.
struct ConsentTool : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("ovrilla-consent-tool-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  // The stream is a temporary that ends with its statement, so the text is flushed and closed
  // before the path is returned and the tool can read it at once. A name used twice in a test
  // overwrites the earlier text.
  std::string file(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  // Both strings are replaced, not appended to, so after a second call in the same test they hold
  // that call's output alone.
  int run(std::vector<std::string> args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    int code = ovrilla::runConsentTool(args, o, e);
    out = o.str();
    err = e.str();
    return code;
  }
};

// Starting shows popup_age with int_age none. Pressing btn_ok sets int_age to 7 and moves to
// popup_thanks, whose btn_done goes to "game", which closes the forms.
const char* kDoc =
    "onStart:' int_age=null; goto=popup_age; ' popup_group{ popup_age:{ txt_title:{ text:'How old are you?', "
    "x:'100' } btn_ok:{ onPress:' int_age=7; save=1; goto=popup_thanks; ' } } popup_thanks:{ btn_done:{ "
    "onPress:'goto=game;' } } }";

// The kind is the part of an element's name before the underscore, as in txt_title and btn_ok. One
// rejected name is enough to turn the exit code from 0 to 1, while the listing still names it.
TEST_F(ConsentTool, CheckListsEveryPieceAndFailsOnRejectedNames) {
  std::string out, err;
  EXPECT_EQ(run({"check", file("good.txt", kDoc)}, out, err), 0) << out;
  for (const char* part : {"popup popup_age", "element txt_title kind txt", "text = 'How old are you?'",
                           "element btn_ok kind btn", "popup popup_thanks", "0 rejected names"})
    EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;

  const std::string bad = "popup_group{ popup_a:{ bogus_thing:{ x:'1' } } }";
  EXPECT_EQ(run({"check", file("bad.txt", bad)}, out, err), 1);
  EXPECT_NE(out.find("bogus_thing: REJECTED"), std::string::npos) << out;
}

// One press leaves popup_thanks on show, so the elements are btn_done alone. With the second press
// "closed" turns true.
TEST_F(ConsentTool, RunPressesInOrderAndPrintsValuesAndTheShownPopup) {
  std::string out, err;
  const std::string doc = file("doc.txt", kDoc);
  ASSERT_EQ(run({"run", doc, "--press", "btn_ok"}, out, err), 0) << err;
  auto j = rt::json::parse(out, "[test]");
  ASSERT_TRUE(j) << out;
  EXPECT_EQ((*j)["values"]["int_age"], 7);
  EXPECT_EQ((*j)["closed"], false);
  ASSERT_EQ((*j)["elements"].size(), 1u);
  EXPECT_EQ((*j)["elements"][0]["name"], "btn_done");

  // A new run starts the document over, so btn_ok is pressed again before btn_done exists to be
  // pressed. onStart does not touch str_country, so the value from the file is still there at the
  // end.
  ASSERT_EQ(run({"run", doc, "--values", file("v.json", "{\"str_country\": \"DE\"}"), "--press", "btn_ok", "--press",
                 "btn_done", "--ticks", "3"},
                out, err),
            0)
      << err;
  j = rt::json::parse(out, "[test]");
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["values"]["str_country"], "DE");
  EXPECT_EQ((*j)["closed"], true);
}

// "--answer btn_ok right" gives 1 because the element is no task, but "--answer prtask_x maybe"
// gives 2 although the document has no prtask_x: a wrong answer word outranks a missing element.
TEST_F(ConsentTool, BadArgumentsAndMissingElements) {
  std::string out, err;
  const std::string doc = file("doc.txt", kDoc);
  struct Case {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{}, 2},
      {{"lint", doc}, 2},
      {{"check", (dir / "missing.txt").string()}, 2},
      {{"run", doc, "--ticks", "many"}, 2},
      {{"run", doc, "--values", file("broken.json", "[1, 2")}, 2},
      {{"run", doc, "--press"}, 2},
      {{"run", doc, "--press", "btn_nothing"}, 1},
      {{"run", doc, "--press", "btn_ok.nothing"}, 1},
      {{"run", doc, "--answer", "btn_ok", "right"}, 1},  // no parents' task
      {{"run", doc, "--answer", "prtask_x", "maybe"}, 2},
      {{"run", doc, "--ticks", "999999999"}, 2},
      {{"run", doc, "--wait", "-1"}, 2},
      {{"run", doc, "--screen", "0x768"}, 2},
      {{"run", doc, "--screen", "1280"}, 2},
      {{"run", doc, "--popup-size", "none"}, 2},
      {{"run", doc, "--parse", (dir / "missing.txt").string()}, 2},
      {{"run", dir.string()}, 2},  // a folder is no document
      {{"run", doc, "--art", (dir / "missing.sym").string()}, 2},
      {{"check", doc, "--press", "btn_ok"}, 2},
      {{"--help"}, 0},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    EXPECT_EQ(run(c.args, out, err), c.code) << joined;
  }
}

// int_later copies int_age when the later document starts. It would be none if --parse ran ahead
// of the press; 7 shows that steps run in the order given. An unknown property puts an error under
// its own name in "reads" and leaves the exit code at 0.
TEST_F(ConsentTool, ReadsAndStepsInOrder) {
  std::string out, err;
  const std::string later = file("later.txt", "onStart:' int_later=int_age; ' popup_group{ popup_l:{ txt_l:{ } } }");
  ASSERT_EQ(run({"run", file("doc.txt", kDoc), "--press", "btn_ok", "--parse", later, "--wait", "2", "--read",
                 "int_age", "--read", "txt_l.nothing", "--read", "txt_l.visible"},
                out, err),
            0)
      << err;
  auto j = rt::json::parse(out, "[test]");
  ASSERT_TRUE(j) << out;
  EXPECT_EQ((*j)["values"]["int_later"], 7);  // the later document ran after the press
  EXPECT_EQ((*j)["elements"][0]["name"], "txt_l");
  EXPECT_EQ((*j)["reads"]["int_age"], 7);
  EXPECT_EQ((*j)["reads"]["txt_l.visible"], true);
  EXPECT_TRUE((*j)["reads"]["txt_l.nothing"].contains("error"));
}

TEST_F(ConsentTool, HelpNamesEveryOptionAndStep) {
  std::string out, err;
  ASSERT_EQ(run({"--help"}, out, err), 0);
  for (const char* o : {"--values", "--ticks", "--popup-size", "--screen", "--read", "--art", "--press", "--answer",
                        "--parse", "--wait", "linkButton", "shownColor", "answers"})
    EXPECT_NE(out.find(o), std::string::npos) << o;
}

// A document of parameters with no separator between them sends every name
// back to the start of the text; it still runs through once.
TEST_F(ConsentTool, HugeDocumentRunsThrough) {
  // Each repeat is 5 characters, so about 629,000 parameters fill 3 MiB, below the 4 MiB limit.
  // The popup group comes last, so finding its text "end" proves the whole document was read.
  std::string doc = "onStart:'int_a=1;'";
  doc.reserve(4u << 20);
  while (doc.size() < (3u << 20)) doc += "x:'1'";
  doc += "popup_group{ p:{ txt_end:{ text:'end' } } }";
  std::string out, err;
  ASSERT_EQ(run({"run", file("huge.txt", doc)}, out, err), 0) << err;
  auto j = rt::json::parse(out, "[test]");
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["values"]["int_a"], 1);
  ASSERT_EQ((*j)["elements"].size(), 1u);
  EXPECT_EQ((*j)["elements"][0]["text"], "end");

  // Many failing header parameters: the log is cut short, the run goes on.
  std::string failing;
  while (failing.size() < (1u << 20)) failing += " bad:'1'";
  // The repeats are 8 characters each, 131,072 in all, and onStart stands after them: int_b is 2
  // only if none of the failures stopped the run.
  ASSERT_EQ(run({"run", file("failing.txt", failing + " onStart:' int_b=2; '")}, out, err), 0) << err;
  j = rt::json::parse(out, "[test]");
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["values"]["int_b"], 2);
  const auto& log = (*j)["log"];
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().get<std::string>().find("more log lines"), std::string::npos) << log.back();

  // The valid onStart in front would run by itself, so size alone is the ground for the refusal.
  std::string over(5u << 20, ' ');
  EXPECT_EQ(run({"run", file("over.txt", "onStart:' int_a=1; '" + over)}, out, err), 2);
  EXPECT_NE(err.find("over 4 MiB"), std::string::npos) << err;
}

// Bytes that are no text, and text that is no document.
TEST_F(ConsentTool, GarbageInGivesJsonOrAClearRefusal) {
  // The bytes ff and fe and a lone c3 are not valid UTF-8. The zero is added as a character
  // because a literal would end there. The output must still parse as JSON; how the bytes are
  // rendered is left open, so only the value's presence is checked.
  std::string out, err;
  const std::string bytes = std::string("onStart:' str_a=str_\xff\xfe; ' ") + '\0' +
                            " popup_group{ p:{ txt_a:{ text:'\xc3' } } }";
  ASSERT_EQ(run({"run", file("bytes.txt", bytes)}, out, err), 0) << err;
  auto j = rt::json::parse(out, "[test]");
  ASSERT_TRUE(j) << out;
  EXPECT_TRUE((*j)["values"].contains("str_a"));
  EXPECT_EQ((*j)["elements"].size(), 1u);

  // A refusal leaves the output stream empty, so a caller never gets half a JSON result.
  for (const char* text : {"", "{\"ans\": true}", "<html><body>502</body></html>"}) {
    EXPECT_EQ(run({"run", file("no.txt", text)}, out, err), 1) << text;
    EXPECT_NE(err.find("is no definitions document"), std::string::npos) << err;
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
