// The consent popup interpreter on a stage: command texts against the global
// values and the elements of the shown popup, popup building, the per-tick
// pass, closing the flow and the controller's log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "privacy/script/CtrlEU.h"
#include "privacy/script/MemoryConsentHost.h"
#include "privacy/script/RecordingElements.h"
#include "privacy/ConsentConversions.h"
#include "runtime/core/Log.h"
#include "runtime/display/Event.h"
#include "runtime/display/Stage.h"

namespace ovrilla {
namespace {

// Marks a name with no entry at all, as opposed to an entry whose text is "null". The difference
// matters: "int_a=-5;" leaves an entry holding null, while "int_a=1" without its terminator leaves
// no entry.
const char* const ABSENT = "<absent>";

// Two popups; popup_one holds an element of every shape the tests need.
const char* const DOC =
    "aspectStageWH:'1.6', onStart:' int_start=1; '\n"
    "popup_group{\n"
    " popup_one:{\n"
    "  pic_bg:{ defPic:'BmpBgDark', x:'10' }\n"
    "  junk_x:{ x:'1' }\n"
    "  btn_ok:{ x:'5', onStart:' num_a=btn_ok.x; num_b=btn_ok.y; ', y:'7', text:'OK', onPress:'goto=popup_two;' }\n"
    "  txt_title:{ text:'Hello', visible:'false', nope:'1' }\n"
    " }\n"
    " popup_two:{ txt_two:{ text:'Two' } ctrl_ef:{ onEf:'tr=int_n;' } }\n"
    "}";

// Gives each test its own host, element factory, stage and controller, so no values or popups
// carry over. The tests drive the controller through command texts or events and then look at what
// arrived in the host, the factory and the log.
class PrivacyScriptCtrl : public ::testing::Test {
 protected:
  // The sink goes in first so that log lines from building the controller are caught too. Passing
  // false makes the controller skip the stored level and document. It has to be on the stage,
  // because ticks are broadcast from there and the popup is stretched only there.
  void SetUp() override {
    sink_ = rt::addLogSink([this](std::string_view l) { logs.emplace_back(l); });
    stage = std::make_shared<rt::Stage>();
    ctrl = std::make_shared<CtrlEU>(host, factory, false);
    stage->addChild(ctrl);
  }
  // The sink captures this and writes to logs, and logs is destroyed before ctrl because members
  // go in reverse order. Removing the sink here keeps a late log line from reaching a dead vector.
  void TearDown() override { rt::removeLogSink(sink_); }

  // Looks up with find instead of operator[], which would create the entry and make a missing
  // value look like a stored one.
  std::string stored(const std::string& name) const {
    auto it = host.values.find(name);
    return it == host.values.end() ? ABSENT : consent::toText(it->second);
  }
  // Returns a pointer that owns nothing, or nullptr when the name gives no element or one that is
  // not a RecordingElement. Tests that look at elements after a popup change hold the shared
  // pointers from factory.made instead.
  RecordingElement* el(const std::string& name) const {
    return dynamic_cast<RecordingElement*>(ctrl->element(name).get());
  }
  // Stands in for the running frame clock: n broadcasts give exactly n passes, so tests can count
  // what a single tick does.
  void tick(int n = 1) {
    for (int k = 0; k < n; ++k) stage->broadcast(rt::events::ENTER_FRAME);
  }
  // Matches a whole line exactly, anywhere in the log, for tests where other lines may be present
  // as well.
  bool logged(const std::string& line) const {
    for (const auto& l : logs)
      if (l == line) return true;
    return false;
  }
  // Sends a real mouse event through the object's listeners, whereas RecordingElement::press() is
  // called directly on the element.
  static void pressOn(rt::DisplayObject& o) {
    rt::Event e(rt::events::MOUSE_DOWN);
    o.dispatchEvent(e);
  }

  MemoryConsentHost host;
  RecordingElementFactory factory;
  std::shared_ptr<rt::Stage> stage;
  std::shared_ptr<CtrlEU> ctrl;
  std::vector<std::string> logs;

 private:
  int sink_ = 0;
};

// The prefix of the target decides the stored type, so 3.9 becomes 3 under int_ and 12 becomes
// text under str_. Only terminated commands run, and only the words next to the "=" count, as in
// "x int_a = 7 y;". An unclosed bracket stops even the assignment before it, and a target such as
// age, without a known prefix, stores nothing.
TEST_F(PrivacyScriptCtrl, AssignmentsWriteTypedGlobalValues) {
  struct Case {
    const char* text;
    std::map<std::string, std::string> want;  // text form, or ABSENT
  } cases[] = {
      {"int_a=1", {{"int_a", ABSENT}}},
      {"int_a=1; int_b=2", {{"int_a", "1"}, {"int_b", ABSENT}}},
      {"int_a=1; int_b=2;", {{"int_a", "1"}, {"int_b", "2"}}},
      {"int_a=1;;int_b=2;", {{"int_a", "1"}, {"int_b", "2"}}},
      // The line break after a terminator becomes part of the next target.
      {"int_a=1;\nint_b=2;", {{"int_a", "1"}, {"int_b", ABSENT}}},
      {"int_a=1 int_b=2;", {{"int_a", "1"}, {"int_b", ABSENT}}},
      {"x int_a = 7 y;", {{"int_a", "7"}}},
      {"str_country=str_DE;", {{"str_country", "DE"}}},
      {"int_a=-5;", {{"int_a", "null"}}},
      {"num_x=.5;", {{"num_x", "0.5"}}},
      {"int_a=3.9;", {{"int_a", "3"}}},
      {"int_a=1x;", {{"int_a", "0"}}},
      {"int_a=0x1F;", {{"int_a", "31"}}},
      {"int_a=true;", {{"int_a", "1"}}},
      {"bol_f=str_false;", {{"bol_f", "true"}}},
      {"str_s=12;", {{"str_s", "12"}}},
      {"age=5; str_=x;", {{"age", ABSENT}}},
      {"int_a=4; int_b=int_a;", {{"int_b", "4"}}},
      // An element name that is not registered leaves the rest as a value name.
      {"ghost.int_a=4;", {{"int_a", "4"}}},
      {"int_b=9; int_a=ghost.int_b;", {{"int_a", "9"}}},
      {"int_a=5; int_a=null;", {{"int_a", "null"}}},
      {"int_a=5; int_a=str_null;", {{"int_a", "null"}}},
      {"int_a 1;", {{"int_a", ABSENT}}},
      {"[ int_a=1; int_b=2; ];", {{"int_a", "1"}, {"int_b", ABSENT}}},
      {"int_a=1; if (x) [ int_b=2;", {{"int_a", ABSENT}, {"int_b", ABSENT}}},
  };
  for (const auto& c : cases) {
    // Without clearing, a value from the case before would hide a missing write where ABSENT is
    // expected.
    host.values.clear();
    ctrl->parseCmdList(c.text);
    for (const auto& [name, want] : c.want) EXPECT_EQ(stored(name), want) << c.text << " / " << name;
  }
}

// parseCmd takes its text as a single command, while parseCmdList splits at terminators and drops
// an unterminated rest.
TEST_F(PrivacyScriptCtrl, OneCommandNeedsNoTerminator) {
  ctrl->parseCmd("int_a=1");
  EXPECT_EQ(stored("int_a"), "1");
  ctrl->parseCmd("int_b=2; int_c=3;");  // a single command: only its first assignment
  EXPECT_EQ(stored("int_b"), "2");
  EXPECT_EQ(stored("int_c"), ABSENT);
  // The block counts as one command, but its body is run as a list of its own, so both assignments
  // inside take effect.
  ctrl->parseCmd("if ( int_a == 1 ) [ int_d=4; int_e=5; ]");
  EXPECT_EQ(stored("int_d"), "4");
  EXPECT_EQ(stored("int_e"), "5");
}

// Equality compares text forms and the ordering operators compare numbers. So "true == 1" is
// false, as "true" differs from "1", yet "true >= 1" holds because true counts as 1. Both 7.0 and
// 0x10 are read as numbers first, giving the texts 7 and 16. Null and plain text have no place in
// the number order: int_none is neither below 13 nor at least 0, and str_abc is not even >=
// itself.
TEST_F(PrivacyScriptCtrl, ConditionsCompareTextOrRealForms) {
  host.values = {{"int_age", rt::Value(7)}, {"num_x", rt::Value(1.0)}, {"str_country", rt::Value("DE")},
                 {"str_t", rt::Value("abc")}};
  struct Case {
    const char* condition;
    bool want;
  } cases[] = {
      {"int_none < 13", false},
      {"int_none >= 0", false},
      {"int_none == null", true},
      {"int_none != null", false},
      {"int_age == 7", true},
      {"int_age == 7.0", true},
      {"num_x == 1", true},
      {"int_age != 7", false},
      {"int_age >= 7", true},
      {"int_age <= 6", false},
      {"int_age > 6", true},
      {"int_age < 7", false},
      {"int_age<8", true},
      {"str_country == str_DE", false},  // the left word is the literal text "country"
      {"str_t == str_abc", false},
      {"str_abc == str_abc", true},
      {"str_abc < 1", false},
      {"str_abc >= str_abc", false},
      {"0x10 == 16", true},
      {"true == 1", false},
      {"true >= 1", true},
      {"a b int_age == 7 c", true},
      {"int_age 7", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ctrl->checkCondition(c.condition), c.want) << c.condition;
}

// Brackets are matched by depth, so a terminator inside a block does not end the outer command. In
// the fourth case int_a is 1: the inner condition fails and skips only int_b=3, then int_b=2 runs
// in the outer body. In the "str_gift" case the letters "if" inside the word turn the group into a
// block without a condition, which counts as false.
TEST_F(PrivacyScriptCtrl, ConditionalBlocks) {
  struct Case {
    const char* text;
    const char* intB;  // what int_b holds afterwards
  } cases[] = {
      {"int_a=1; if ( int_a == 1 ) [ int_b=2; ];", "2"},
      {"int_a=1; if(int_a==1)[int_b=2;];", "2"},
      {"if ( int_a == 1 ) [ int_b=2; ];", ABSENT},
      {"int_a=1; if ( int_a == 1 ) [ if ( int_a != 1 ) [ int_b=3; ]; int_b=2; ];", "2"},
      {"int_a=1; if ( int_a == 1 ) [ if ( int_a == 1 ) [ int_b=3; ]; ];", "3"},
      {"int_a=1; if int_a == 1 [ int_b=2; ];", ABSENT},  // no parentheses: false
      {"int_a=1; if ( int_a ) [ int_b=2; ];", ABSENT},   // no operator: false
      // Any "if" in the command makes it a conditional block.
      {"[ int_b=2; str_gift=x; ];", ABSENT},
      {"[ int_b=2; ];", "2"},
  };
  for (const auto& c : cases) {
    host.values.clear();
    ctrl->parseCmdList(c.text);
    EXPECT_EQ(stored("int_b"), c.intB) << c.text;
  }
}

// The start of a word decides how it is read. A leading digit or dot makes it a number, even a bad
// one such as 1a, while -5 is looked up as a value name and gives null. The str_ prefix yields the
// rest as text, and cmd_ yields a command with its terminator added, so cmd_goto=p becomes
// "goto=p;". Anything left is a path on an element or a global name.
TEST_F(PrivacyScriptCtrl, WordsEvaluate) {
  // The dotted words need a shown popup, since btn_ok and this are looked up among the registered
  // names.
  ctrl->parse(DOC);
  host.values["int_a"] = rt::Value(3);
  struct Case {
    const char* word;
    const char* text;  // text form of the value
  } cases[] = {
      {"true", "true"},  {"false", "false"},    {"12", "12"},         {".5", "0.5"},
      {"1a", "NaN"},     {"-5", "null"},        {"str_x", "x"},       {"str_", ""},
      {"cmd_goto=p", "goto=p;"},                {"int_a", "3"},       {"null", "null"},
      {"btn_ok.x", "5"}, {"ghost.int_a", "3"},  {"btn_ok.mc.nothing", "null"},
      {"this.visible", "true"},
  };
  for (const auto& c : cases) EXPECT_EQ(consent::toText(ctrl->toValue(c.word)), c.text) << c.word;
  // The text form cannot tell a real 12 from an integer 12, so the kind is checked separately.
  EXPECT_TRUE(ctrl->toValue("12").isReal());
  EXPECT_TRUE(ctrl->toValue("btn_ok.mc").isObject());
}

// A failure does not undo earlier commands: int_a keeps its 1, while int_c, which comes after the
// failing command, is never written. A failing read inside a condition ends the whole text in the
// same way, not just its block.
TEST_F(PrivacyScriptCtrl, FailingReadOrWriteEndsTheCommandText) {
  ctrl->parse(DOC);
  const char* texts[] = {
      "int_a=1; int_b=btn_ok.nothing; int_c=1;",  // elements have no such property
      "int_a=1; int_b=this.numChildren; int_c=1;",  // nor does the popup container
      "int_a=1; btn_ok.nothing=1; int_c=1;",
      "int_a=1; btn_ok.x.y=1; int_c=1;",  // a real is no clip
      "int_a=1; btn_ok.mc.x.y=1; int_c=1;",
      "int_a=1; if ( btn_ok. == 1 ) [ int_d=1; ]; int_c=1;",
  };
  for (const char* t : texts) {
    host.values.clear();
    logs.clear();
    ctrl->parseCmdList(t);
    EXPECT_EQ(stored("int_a"), "1") << t;
    EXPECT_EQ(stored("int_c"), ABSENT) << t;
    ASSERT_FALSE(logs.empty()) << t;
    // rfind with position 0 can match only at the very start, so this is a prefix test that leaves
    // the reason at the end of the line open.
    EXPECT_EQ(logs.back().rfind("\t!!!\t[CtrlEU]:command text ended: ", 0), 0u) << logs.back();
  }
  // A press goes on after a failing press command; the next press runs again.
  el("btn_ok")->onPress = "int_p=1; btn_ok.nothing=2; int_q=1;";
  el("btn_ok")->press();
  EXPECT_EQ(stored("int_p"), "1");
  EXPECT_EQ(stored("int_q"), ABSENT);
}

TEST_F(PrivacyScriptCtrl, PropertyPathsOnElements) {
  ctrl->parse(DOC);
  auto* ok = el("btn_ok");
  ASSERT_NE(ok, nullptr);
  // In the onPress assignment the first "=" splits target from value, so the second one stays in
  // the command that cmd_ builds. The name this stands for the popup container, and frameS moves
  // the art clip to a frame and stops it there.
  ctrl->parseCmdList(
      "btn_ok.x=12; btn_ok.alpha=.5; btn_ok.visible=false; btn_ok.onPress=cmd_goto=popup_two; "
      "btn_ok.text=str_Go; this.x=33; btn_ok.mc.frameS=3; ");
  EXPECT_EQ(ok->x(), 12);
  EXPECT_EQ(ok->alpha(), 0.5);
  EXPECT_FALSE(ok->visible());
  EXPECT_EQ(ok->onPress, "goto=popup_two;");
  EXPECT_EQ(consent::toText(*ok->readProperty("text")), "Go");
  EXPECT_EQ(ctrl->curPopUp->x(), 33);
  EXPECT_EQ(ok->art->currentFrame(), 3);
  EXPECT_FALSE(ok->art->isPlaying());
  // frameP moves to a frame and plays on from it. The frame may be given by label: off is at frame
  // 4 of this art clip.
  ctrl->parseCmdList("btn_ok.mc.frameP=str_off; ");
  EXPECT_EQ(ok->art->currentFrame(), 4);
  EXPECT_TRUE(ok->art->isPlaying());
  // A truth-valued parameter set from any non-empty text is true.
  EXPECT_TRUE(el("txt_title")->visible());
  // Art clips are written through their own properties, converted.
  ctrl->parseCmdList("btn_ok.mc.visible=0; btn_ok.mc.rotation=str_0x10; ");
  EXPECT_FALSE(ok->art->visible());
  EXPECT_EQ(ok->art->rotation(), 16);
}

// Covers the targets that act on the controller or the host instead of storing a value under their
// own name: btnMainConsent, save, goto and tr.
TEST_F(PrivacyScriptCtrl, StaticCommands) {
  host.values["int_a"] = rt::Value(5);
  ctrl->parseCmdList("btnMainConsent=1; ");
  EXPECT_EQ(ctrl->btnMainConsent->scaleX(), 1);
  // Writes through the int_ prefix would convert to an integer, so a real here shows that this
  // command goes past that conversion.
  ASSERT_TRUE(host.values["int_btn_consent"].isReal());  // stored raw
  EXPECT_EQ(stored("int_btn_consent"), "1");

  ctrl->parseCmdList("save=1; ");
  EXPECT_EQ(host.saves, 1);
  ASSERT_TRUE(host.storedLevel);
  // Saving hands over the global values as they stand, so int_a is in the stored level although
  // the command does not mention it.
  EXPECT_EQ(consent::toText(host.storedLevel->at("int_a")), "5");

  ctrl->parseCmdList("goto=privacy; ");
  EXPECT_EQ(host.privacyShown, 1);

  logs.clear();
  // tr prints the word as written and then its value, so literals can be traced too. A name
  // without an entry prints null and adds no other log line.
  ctrl->parseCmdList("tr=int_a; tr=str_hi; tr=int_none; ");
  EXPECT_EQ(logs, (std::vector<std::string>{"\tint_a = 5", "\tstr_hi = hi", "\tint_none = null"}));

  // The four names are never targets.
  host.values.clear();
  ctrl->parseCmdList("goto=int_x; save=int_y; ");
  EXPECT_EQ(host.values.count("goto"), 0u);
  EXPECT_EQ(stored("int_x"), ABSENT);
}

// The word is turned into a number directly and not looked up, so int_one gives no number even
// though the host holds 1 under that name.
TEST_F(PrivacyScriptCtrl, ConsentButtonScaleIsTheWordReadAsANumber) {
  host.values["int_one"] = rt::Value(1);
  struct Case {
    const char* text;
    double scale;  // NaN: no number, which stays stored but leaves the button as it was
  } cases[] = {
      {"btnMainConsent=0.5; ", 0.5},
      {"btnMainConsent=-1; ", -1},      // a number here, though -1 names a value elsewhere
      {"btnMainConsent=0x1; ", 1},
      {"btnMainConsent=int_one; ", NAN},  // the word names no value
      {"btnMainConsent=str_1; ", NAN},
  };
  for (const auto& c : cases) {
    // The scale carries over from case to case, so it is read anew each time. After 0x1 the button
    // stands at 1, and the two cases without a number must leave it at 1.
    const double before = ctrl->btnMainConsent->scaleX();
    ctrl->parseCmdList(c.text);
    const double got = ctrl->btnMainConsent->scaleX();
    ASSERT_TRUE(host.values["int_btn_consent"].isReal()) << c.text;
    const double kept = host.values["int_btn_consent"].toReal();
    // NaN is unequal to itself, so these cases cannot go through EXPECT_EQ and need their own
    // branch.
    if (std::isnan(c.scale)) {
      EXPECT_EQ(got, before) << c.text;
      EXPECT_TRUE(std::isnan(kept)) << c.text;
    } else {
      EXPECT_EQ(got, c.scale) << c.text;
      EXPECT_EQ(kept, c.scale) << c.text;
    }
  }
}

// The group is well over 5000 characters long, and the message keeps the first 2000, then dots and
// the parameter name. Only the message is cut: the popup is still built from the full text.
TEST_F(PrivacyScriptCtrl, HeaderFailureQuotesALongGroupInPart) {
  const std::string group = "popup_group{ p:{ txt_a:{ text:'" + std::string(5000, 'x') + "' } } }";
  ctrl->parse(" nothing:'1' " + group);
  ASSERT_FALSE(logs.empty());
  const std::string& line = logs.front();
  EXPECT_EQ(line, "\t!!!\t[CtrlEU]:mainParse: no parameter in element ''->" + group.substr(0, 2000) + "... nothing");
  EXPECT_NE(ctrl->element("txt_a"), nullptr);  // the document still runs
}

// The part before the first underscore must match a known prefix as a whole and in the same case.
// So txt_a_b is a text and plain btn is a button, while button_x and Btn_x select nothing.
TEST_F(PrivacyScriptCtrl, ElementKindsByPrefix) {
  struct Case {
    const char* name;
    std::optional<ElementKind> kind;
  } cases[] = {
      {"ctrl_a", ElementKind::Ef},           {"pic_bg", ElementKind::Picture},
      {"vec_a", ElementKind::Vector},        {"txt_a_b", ElementKind::Text},
      {"btn_ok", ElementKind::Button},       {"scroll_year", ElementKind::Scroll},
      {"prtask_x", ElementKind::ParentsTask}, {"agebtns9_a", ElementKind::Age9Btn},
      {"agebtns20_a", ElementKind::Age20Btn}, {"btn", ElementKind::Button},
      {"button_x", std::nullopt},            {"Btn_x", std::nullopt},
      {"agebtns_x", std::nullopt},           {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(kindOfElementName(c.name), c.kind) << c.name;
}

// Parameters are applied one by one in document order, and onStart runs the moment it is reached.
// Moving a parameter across onStart in a document therefore changes what its command can see.
TEST_F(PrivacyScriptCtrl, BuildingAPopupWritesParametersInOrder) {
  ctrl->parse(DOC);
  ASSERT_EQ(factory.made.size(), 3u);  // junk_x selects no kind
  EXPECT_EQ(factory.made[0]->elementName, "pic_bg");
  EXPECT_EQ(factory.made[0]->kind, ElementKind::Picture);
  EXPECT_EQ(factory.made[1]->elementName, "btn_ok");
  EXPECT_EQ(factory.made[2]->kind, ElementKind::Text);
  // The popup container is registered first, as this, followed by the elements in document order.
  // The per-tick pass runs in the same order.
  EXPECT_EQ(ctrl->registeredNames(), (std::vector<std::string>{"this", "pic_bg", "btn_ok", "txt_title"}));
  ASSERT_EQ(ctrl->curPopUp->numChildren(), 3);
  EXPECT_EQ(ctrl->curPopUp->getChildAt(2).get(), factory.made[2].get());
  // The start command saw x but not yet y.
  EXPECT_EQ(stored("num_a"), "5");
  EXPECT_EQ(stored("num_b"), "0");
  EXPECT_EQ(el("btn_ok")->y(), 7);
  EXPECT_EQ(el("btn_ok")->writes,
            (std::vector<std::pair<std::string, std::string>>{
                {"x", "5"}, {"onStart", " num_a=btn_ok.x; num_b=btn_ok.y; "}, {"y", "7"}, {"text", "OK"},
                {"onPress", "goto=popup_two;"}}));
  EXPECT_TRUE(logged("\t!!!\t[CtrlEU]:no parameter in element 'txt_title'->nope"));
  // Header: the start command ran and the controller's property was written.
  EXPECT_EQ(stored("int_start"), "1");
  EXPECT_DOUBLE_EQ(ctrl->aspectStageWH, 1.6);
  // Stacking: controller on top of its parent, cover then popup on top of it.
  stage->addChild(std::make_shared<rt::Container>());
  // The container added just above lies over the controller, so this call has to raise the
  // controller again for the checks below to hold.
  ctrl->gotoPopup("popup_one");
  EXPECT_EQ(stage->getChildIndex(ctrl.get()), stage->numChildren() - 1);
  EXPECT_EQ(ctrl->getChildIndex(ctrl->curPopUp.get()), ctrl->numChildren() - 1);
  EXPECT_EQ(ctrl->getChildIndex(ctrl->cover.get()), ctrl->numChildren() - 2);
}

// The later element takes over the name in the registry, so commands reach only that one, while
// the earlier one stays a child of the popup. The two registered names are this and txt_a.
TEST_F(PrivacyScriptCtrl, SameNameTwiceKeepsBothOnShow) {
  ctrl->parse("popup_group{ p:{ txt_a:{ text:'1' } txt_a:{ text:'2' } } }");
  EXPECT_EQ(ctrl->curPopUp->numChildren(), 2);
  EXPECT_EQ(ctrl->element("txt_a").get(), factory.made[1].get());
  EXPECT_EQ(ctrl->registeredNames().size(), 2u);
}

TEST_F(PrivacyScriptCtrl, GotoReplacesEveryElement) {
  ctrl->parse(DOC);
  // A copy is needed because factory.made grows when the next popup is built. It also keeps the
  // removed elements alive so that they can be examined.
  auto first = factory.made;
  // The popup is replaced while the pressed button is still handling its event, so the button is
  // disposed during its own press.
  pressOn(*el("btn_ok"));  // its press command goes to popup_two
  for (auto& e : first) {
    EXPECT_TRUE(e->disposed);
    EXPECT_EQ(e->parent(), nullptr);
  }
  EXPECT_TRUE(first[1]->clicked);
  EXPECT_EQ(ctrl->registeredNames(), (std::vector<std::string>{"this", "txt_two", "ctrl_ef"}));
  EXPECT_EQ(ctrl->curPopUp->numChildren(), 2);

  logs.clear();
  // The old popup is cleared before the new name is found to be unknown. What remains is an empty
  // popup with the cover still in place, not a closed flow.
  ctrl->parseCmdList("goto=popup_missing; ");
  EXPECT_EQ(logs, (std::vector<std::string>{"\t!!!\t[CtrlEU]:findBody >> no key in arr "}));
  EXPECT_EQ(ctrl->registeredNames(), (std::vector<std::string>{"this"}));
  EXPECT_EQ(ctrl->curPopUp->numChildren(), 0);
  EXPECT_EQ(ctrl->cover->parent(), ctrl.get());
}

// An age that was never entered does not count as below 13, so the first condition changes
// nothing. Documents have to ask for a missing answer with "== null".
TEST_F(PrivacyScriptCtrl, ConditionOnNoneLeavesThePopup) {
  ctrl->parse(DOC);
  ctrl->parseCmdList("if ( int_age < 13 ) [ goto=popup_two; ]; ");
  EXPECT_NE(ctrl->element("btn_ok"), nullptr);
  ctrl->parseCmdList("if ( int_agree == null ) [ goto=popup_two; ]; ");
  EXPECT_EQ(ctrl->element("btn_ok"), nullptr);
  EXPECT_NE(ctrl->element("txt_two"), nullptr);
}

TEST_F(PrivacyScriptCtrl, PerTickPassRunsTickCommandsInRegistryOrder) {
  ctrl->parse(
      "popup_group{ p:{ ctrl_a:{ onEf:'tr=str_a;' } txt_b:{ onEf:'tr=str_b;' } pic_c:{ x:'1' } } "
      "q:{ ctrl_q:{ onEf:'tr=str_q;' } } }");
  EXPECT_TRUE(ctrl->ticking());
  logs.clear();
  // Two ticks give the same pair of lines twice, in registry order. The picture has no onEf and
  // adds nothing.
  tick(2);
  EXPECT_EQ(logs, (std::vector<std::string>{"\tstr_a = a", "\tstr_b = b", "\tstr_a = a", "\tstr_b = b"}));

  // An element that changes the popup: the removed ones are not run, the new
  // ones wait for the next tick.
  el("ctrl_a")->onEf = "goto=q;";
  logs.clear();
  // An empty log settles both points: a run of txt_b would have traced str_b, and a run of ctrl_q
  // would have traced str_q.
  tick();
  EXPECT_TRUE(logs.empty());
  tick();
  EXPECT_EQ(logs, (std::vector<std::string>{"\tstr_q = q"}));
}

// The button has no press command here, so pressing it only sets clicked. The popup changes when
// ctrl_w reads that flag on the next tick.
TEST_F(PrivacyScriptCtrl, PressAndTickDriveAFlow) {
  ctrl->parse(
      "popup_group{ p:{ btn_ok:{ x:'1' } ctrl_w:{ onEf:'if ( btn_ok.clicked == true ) [ goto=q; ];' } } "
      "q:{ txt_q:{} } }");
  tick(3);
  EXPECT_NE(ctrl->element("btn_ok"), nullptr);
  pressOn(*el("btn_ok"));
  tick();
  EXPECT_EQ(ctrl->element("btn_ok"), nullptr);
  EXPECT_NE(ctrl->element("txt_q"), nullptr);
}

// The name game closes the flow instead of looking up a popup. It stops the ticks, disposes the
// elements and takes the cover away, but leaves the controller on the stage so the flow can be
// opened again.
TEST_F(PrivacyScriptCtrl, ClosingTheFlow) {
  ctrl->parse(DOC);
  host.values["int_a"] = rt::Value(1);
  auto shown = factory.made;
  ctrl->parseCmdList("goto=game; ");
  EXPECT_EQ(stored("int_callback"), "1");
  EXPECT_EQ(host.saves, 1);
  ASSERT_TRUE(host.storedLevel);
  // The saved level already contains int_callback, which shows that it is set before the save and
  // not after.
  EXPECT_EQ(consent::toText(host.storedLevel->at("int_callback")), "1");
  EXPECT_EQ(host.closed, 1);
  EXPECT_FALSE(ctrl->ticking());
  for (auto& e : shown) EXPECT_TRUE(e->disposed);
  EXPECT_EQ(ctrl->registeredNames(), (std::vector<std::string>{"this"}));
  EXPECT_EQ(ctrl->curPopUp->numChildren(), 0);
  EXPECT_EQ(ctrl->cover->parent(), nullptr);
  EXPECT_EQ(ctrl->parent(), stage.get());

  // A value already there is kept.
  host.values["int_callback"] = rt::Value(0);
  ctrl->gotoPopup("game");
  EXPECT_EQ(stored("int_callback"), "0");
  EXPECT_EQ(host.closed, 2);

  // The consent button opens the flow again at the parents' popup.
  host.values["int_agree"] = rt::Value(1);
  // With int_agree set, parsing reads the popups but shows none. The button press below opens one
  // all the same.
  ctrl->parse("popup_group{ popup_parents_flag:{ txt_p:{ onEf:'tr=int_from_menu;' } } }");
  EXPECT_EQ(ctrl->element("txt_p"), nullptr);
  pressOn(*ctrl->btnMainConsent);
  EXPECT_EQ(stored("int_from_menu"), "1");
  EXPECT_NE(ctrl->element("txt_p"), nullptr);
  EXPECT_TRUE(ctrl->ticking());
  EXPECT_EQ(ctrl->cover->parent(), ctrl.get());
  pressOn(*ctrl->btnMainPrivacy);
  EXPECT_EQ(host.privacyShown, 1);
}

// Before the first parse there is no group to search, so a goto neither builds elements nor starts
// the ticks.
TEST_F(PrivacyScriptCtrl, NoPopupsBeforeAParseOrOnceAgreed) {
  ctrl->gotoPopup("popup_one");
  EXPECT_FALSE(ctrl->ticking());
  EXPECT_TRUE(factory.made.empty());

  host.values["int_agree"] = rt::Value(1);
  ctrl->parse(DOC);
  EXPECT_TRUE(ctrl->parsed());
  EXPECT_EQ(stored("int_start"), "1");  // the header still runs
  EXPECT_TRUE(factory.made.empty());
  EXPECT_FALSE(ctrl->ticking());
  // Agreement only keeps popups from being shown. The group is still read in full and stays ready
  // for a later goto.
  ASSERT_EQ(ctrl->popupGroup().size(), 2u);
  EXPECT_EQ(ctrl->popupGroup()[1].first, "popup_two");
  EXPECT_FALSE(host.storedDefaultSettings);  // only stored while not agreed
  EXPECT_EQ(ctrl->defaultSettingsData, INITIAL_SETTINGS_DATA);

  host.values.erase("int_agree");
  // This document has no popup group, and the two popups of the earlier one must not survive it.
  ctrl->parse("onStart:' int_x=1; '");
  EXPECT_EQ(host.storedDefaultSettings, std::optional<std::string>("onStart:' int_x=1; '"));
  EXPECT_EQ(ctrl->defaultSettingsData, "onStart:' int_x=1; '");
  EXPECT_TRUE(ctrl->popupGroup().empty());
  EXPECT_TRUE(factory.made.empty());
}

// A comma or a space may separate header parameters, but a line break becomes part of the next
// name. The second parameter is therefore looked up as a line break plus "btnMainPrivacy.visible",
// is not found and is logged, and the ones after it are still applied.
TEST_F(PrivacyScriptCtrl, HeaderParameters) {
  const std::string group = "popup_group{ p:{ } }";
  ctrl->parse("btnMainConsent.scaleX:'1',\nbtnMainPrivacy.visible:'false' curPopUp.y:'9' nothing:'1' " + group);
  EXPECT_EQ(ctrl->btnMainConsent->scaleX(), 1);
  EXPECT_TRUE(ctrl->btnMainPrivacy->visible());  // its name took the line break
  EXPECT_EQ(ctrl->curPopUp->y(), 9);
  EXPECT_EQ(logs, (std::vector<std::string>{
                      "\t!!!\t[CtrlEU]:mainParse: no parameter in element ''->" + group + " \nbtnMainPrivacy.visible",
                      "\t!!!\t[CtrlEU]:mainParse: no parameter in element ''->" + group + " nothing",
                  }));
}

// Writing null logs a line and keeps the entry. Reading logs one only when the entry exists and
// holds null: int_missing has no entry, so just the write shows up, whereas int_b=int_a after
// int_a=null logs a read and a write.
TEST_F(PrivacyScriptCtrl, NullReadsAndWritesAreLogged) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"int_a=null; ", {"\t[SET NULL]: 2222222"}},
      {"int_a=int_missing; ", {"\t[SET NULL]: 2222222"}},
      {"int_a=null; int_b=int_a; ", {"\t[SET NULL]: 2222222", "\t[GET NULL]: 1111111", "\t[SET NULL]: 2222222"}},
      {"int_a=5; int_b=int_a; ", {}},
  };
  for (const auto& c : cases) {
    host.values.clear();
    logs.clear();
    ctrl->parseCmdList(c.text);
    EXPECT_EQ(logs, c.lines) << c.text;
  }
}

// The stage ratio is 2560/1440, about 1.778, and the design ratio 1280/768, about 1.667. The width
// is thus scaled by 1.19 * 0.9375 = 1.115625 and x moves from 100 to 111.5625, while y stays at
// 50. The documents here carry no aspectStageWH, which would replace the ratio set by the test.
TEST_F(PrivacyScriptCtrl, PopupContainerIsStretchedOnEveryParse) {
  stage->fullScreenWidth = 2560;
  stage->fullScreenHeight = 1440;
  host.popupFactor = 1.19;
  ctrl->aspectStageWH = 1280.0 / 768.0;
  ctrl->popupXY(100, 50);
  ctrl->parse("onStart:' '");
  const double r = 2560.0 / 1440.0;
  EXPECT_DOUBLE_EQ(ctrl->curPopUp->scaleY(), 1.19);
  EXPECT_DOUBLE_EQ(ctrl->curPopUp->scaleX(), 1.19 * (1280.0 / 768.0) / r);
  EXPECT_DOUBLE_EQ(ctrl->curPopUp->x(), 100 * ctrl->curPopUp->scaleX());
  EXPECT_EQ(ctrl->curPopUp->y(), 50);
  // The factor multiplies the scale already there instead of replacing it, so the second parse
  // gives 1.19 * 1.19 = 1.4161.
  ctrl->parse("onStart:' '");
  EXPECT_DOUBLE_EQ(ctrl->curPopUp->scaleY(), 1.19 * 1.19);

  // Off the stage nothing is stretched.
  ctrl->removeFromParent();
  ctrl->parse("onStart:' '");
  EXPECT_DOUBLE_EQ(ctrl->curPopUp->scaleY(), 1.19 * 1.19);
}

// Uses hosts of its own, because the fixture's controller was built without loading. Leaving out
// the third argument loads the stored values and document, and INS moves on to the newest
// controller.
TEST_F(PrivacyScriptCtrl, ConstructionLoadsStoredValuesAndDocument) {
  MemoryConsentHost saved;
  saved.storedLevel = std::map<std::string, rt::Value>{{"int_agree", rt::Value(1)}};
  saved.storedDefaultSettings = "onStart:' int_x=1; '";
  auto loaded = std::make_shared<CtrlEU>(saved, factory);
  EXPECT_EQ(CtrlEU::INS, loaded.get());
  EXPECT_EQ(consent::toText(saved.getValue("int_agree")), "1");
  EXPECT_EQ(loaded->defaultSettingsData, "onStart:' int_x=1; '");
  EXPECT_EQ(loaded->btnMainConsent->scaleX(), 0);

  MemoryConsentHost fresh;
  fresh.storedLevel = saved.storedLevel;
  // The host does hold a stored level, so the empty values show that false really skips the load.
  auto skipped = std::make_shared<CtrlEU>(fresh, factory, false);
  EXPECT_TRUE(fresh.values.empty());
  EXPECT_EQ(skipped->defaultSettingsData, INITIAL_SETTINGS_DATA);
}

// The agreement and the button scale are set to 1 beforehand so that the document's changes to
// them can be seen. Closing alone would leave int_callback at 1, so the 0 must come from the
// document itself.
TEST_F(PrivacyScriptCtrl, InitialSettingsEndTheFlowAtOnce) {
  host.values["int_agree"] = rt::Value(1);
  ctrl->btnMainConsent->setScaleX(1);
  ctrl->parse(ctrl->defaultSettingsData);
  EXPECT_EQ(ctrl->btnMainConsent->scaleX(), 0);
  EXPECT_EQ(host.closed, 1);
  EXPECT_EQ(stored("int_iba"), "1");
  EXPECT_EQ(stored("int_agree"), "null");
  EXPECT_EQ(stored("int_callback"), "0");
  EXPECT_EQ(stored("str_country"), "null");
  EXPECT_EQ(stored("int_coppa_eu"), ABSENT);
}

// Building p runs its start command, which goes to p again, without end unless a depth limit steps
// in. The second goto matters: if only the innermost call were cut off, each level would go on to
// its own second goto and the builds would double with every level.
TEST_F(PrivacyScriptCtrl, SelfCallingDocumentsStop) {
  ctrl->parse("popup_group{ p:{ ctrl_a:{ onStart:'goto=p; goto=p;' } } }");
  bool nested = false;
  for (const auto& l : logs)
    if (l.find("nested too deeply") != std::string::npos) nested = true;
  EXPECT_TRUE(nested);
  // The controller still works afterwards.
  ctrl->parseCmdList("int_after=1; ");
  EXPECT_EQ(stored("int_after"), "1");
}

}  // namespace
}  // namespace ovrilla
