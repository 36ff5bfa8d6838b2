#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "privacy/tool/ConsentTool.h"
#include "runtime/json/Json.h"

namespace {

namespace fs = std::filesystem;

struct ConsentTool : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("ovrilla-consent-tool-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  std::string file(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  int run(std::vector<std::string> args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    int code = ovrilla::runConsentTool(args, o, e);
    out = o.str();
    err = e.str();
    return code;
  }
};

const char* kDoc =
    "onStart:' int_age=null; goto=popup_age; ' popup_group{ popup_age:{ txt_title:{ text:'How old are you?', "
    "x:'100' } btn_ok:{ onPress:' int_age=7; save=1; goto=popup_thanks; ' } } popup_thanks:{ btn_done:{ "
    "onPress:'goto=game;' } } }";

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
  };
  for (const auto& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    EXPECT_EQ(run(c.args, out, err), c.code) << joined;
  }
}

}  // namespace
