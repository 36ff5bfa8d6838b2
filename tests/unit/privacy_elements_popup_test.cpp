// Popups built by the consent interpreter with the real elements from a small
// definitions document that uses every kind: the parameters reach the
// elements, presses and per-tick commands read their results, and the art
// has what the elements look for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "privacy/elements/ElementArt.h"
#include "privacy/elements/PubAgeKeys.h"
#include "privacy/elements/PubButton.h"
#include "privacy/elements/PubElementFactory.h"
#include "privacy/elements/PubParentsTask.h"
#include "privacy/elements/PubPicBase.h"
#include "privacy/elements/PubScroll.h"
#include "privacy/elements/PubVector.h"
#include "privacy/script/CtrlEU.h"
#include "privacy/script/MemoryConsentHost.h"
#include "privacy/ConsentConversions.h"
#include "runtime/app/ArtSetup.h"
#include "runtime/art/Contract.h"
#include "runtime/art/LibraryReader.h"
#include "runtime/core/Log.h"
#include "runtime/display/Event.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/render/Compositor.h"

namespace ovrilla {
namespace {

const std::string ART = std::string(OVRILLA_SOURCE_DIR) + "/assets/art/consent.sym";

// The popups form a chain: btn_next leads to popup_parents once a real age is keyed, prtask_gate
// leads to popup_pick when its state is 1, and btn_done stores int_pick and ends the forms with
// goto=game. The tests look up these element and value names as plain strings, so a rename here
// must be made there too.
const char* const DOC = R"(curPopUp.x:'160', curPopUp.y:'84',
popup_group{
 popup_age:{
  vec_bg:{ defPic:'VecBgHoney', width:'960', height:'600' }
  pic_flag:{ defPic:'BmpFlagUp', x:'850', y:'20', color:'#FF9715' }
  txt_title:{ x:'60', y:'24', width:'840', height:'100', textSize:'30', align:'center', color:'0x4a3426', text:'How old are you? <a color=0x2b93c4 underline=1 onPress=[goto=privacy;]>Privacy</a>' }
  scroll_year:{ x:'60', y:'110', ageAdult:'16' }
  agebtns9_age:{ x:'420', y:'110', scaleX:'0.7', scaleY:'0.7' }
  btn_next:{ x:'620', y:'480', text:'Next', textSize:'40', textColor:'0xFFFFFF', onPress:' if ( agebtns9_age.correctValue == 1 ) [ int_age=agebtns9_age.userAge; goto=popup_parents; ]; ' }
  ctrl_watch:{ onEf:' if ( scroll_year.yearMoved == true ) [ int_year=scroll_year.yearUser; ]; ' }
 }
 popup_parents:{
  pic_bg:{ defPic:'BmpBgDark', width:'960', height:'600' }
  prtask_gate:{ x:'120', y:'80', version:'2', onEf:' if ( prtask_gate.state == 1 ) [ goto=popup_pick; ]; ' }
 }
 popup_pick:{
  vec_bg:{ defPic:'VecBgBlue' }
  agebtns20_pick:{ x:'100', y:'40', scaleX:'0.95', scaleY:'0.95' }
  btn_done:{ x:'620', y:'470', onPress:' int_pick=agebtns20_pick.userAge; goto=game; ' }
 }
})";

// What the elements find in their art by name.
const char* const CONTRACT = R"(
expect McBgCover kind=clip
expect VecBgHoney kind=clip
expect VecBgBlue kind=clip
expect ArtBgDark kind=shape
expect ArtBgHoney kind=shape
expect ArtBtnHoney kind=shape
expect ArtFlagUp kind=shape
expect ArtFlagDown kind=shape
expect McScroll child txt
expect McScroll child btnUp
expect McScroll child btnDown
expect McAge9 child txt_age
expect McAge9 child bb.txt
expect McAge20 child txt_age
expect McAge20 child bb.txt
expect McParentsTask child txt_task
expect McParentsTask child txt_X
expect McParentsTask child txt_wrong
expect McPolicy child txt
expect McPolicy child btnScroll
expect McPolicy child btnClose
)";

class PrivacyElementsPopup : public ::testing::Test {
 protected:
  // The symbol factory and the picture store are shared by the whole process, so both are emptied
  // before use. The art is loaded after the factory's reset, which would otherwise drop it again,
  // and before CtrlEU builds elements from it.
  void SetUp() override {
    rt::SymbolFactory::instance().reset();
    rt::loadArt(ART);
    PubPicBase::INS().reset();
    sink_ = rt::addLogSink([this](std::string_view l) { logs.emplace_back(l); });
    stage = std::make_shared<rt::Stage>();
    ctrl = std::make_shared<CtrlEU>(host, factory, false);
    stage->addChild(ctrl);
  }
  void TearDown() override {
    rt::removeLogSink(sink_);
    rt::SymbolFactory::instance().reset();
    PubPicBase::INS().reset();
  }
  // Gives null for a missing name as well as for an element of another type. The pointer owns
  // nothing, so after a goto to another popup the elements must be looked up again.
  template <class T>
  T* el(const std::string& name) {
    return dynamic_cast<T*>(ctrl->element(name).get());
  }
  // Presses and releases at the centre of the object's bounds, through the stage, so the press
  // takes the path of a real pointer and an object lying on top could catch it.
  void tap(const rt::DisplayObject& o) {
    rt::Rect b = o.getBounds();
    rt::Point p{b.x + b.width / 2, b.y + b.height / 2};
    stage->pointerDownAt(p);
    stage->pointerUpAt(p);
  }
  void tapKey(const rt::Container* art, const std::string& name) {
    auto k = keyOf(art, name);
    // A failed ASSERT ends just this helper; the test that called it runs on.
    ASSERT_TRUE(k) << name;
    tap(*k);
  }
  void tick() { stage->broadcast(rt::events::ENTER_FRAME); }
  // Pixels of the drawn stage that differ from the background.
  int drawnPixels() {
    // Drawn on opaque white, so a pixel counts when it differs from that; white parts of the art
    // are not counted.
    auto img = rt::renderToImage(*stage, 1280, 768, {}, 0xFFFFFFFF);
    // With OVRILLA_SHOT_DIR set, the drawing is also kept as a picture named after the test and a
    // running number, such as EveryKindIsBuiltAndConfigured_0.png.
    if (const char* dir = std::getenv("OVRILLA_SHOT_DIR"))
      rt::writePng(*img, std::string(dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             "_" + std::to_string(shots_++) + ".png");
    int n = 0;
    for (uint32_t p : img->pixels) n += p != 0xFFFFFFFF;
    return n;
  }
  std::string value(const std::string& name) {
    auto it = host.values.find(name);
    return it == host.values.end() ? "<absent>" : consent::toText(it->second);
  }

  // Declared before ctrl, which works on this host and factory: members are destroyed in reverse
  // order, so the controller goes first.
  MemoryConsentHost host;
  PubElementFactory factory;
  std::shared_ptr<rt::Stage> stage;
  std::shared_ptr<CtrlEU> ctrl;
  std::vector<std::string> logs;

 private:
  int sink_ = 0;
  int shots_ = 0;
};

TEST_F(PrivacyElementsPopup, ArtHasWhatTheElementsFind) {
  auto lib = rt::art::readLibrary(ART);
  std::string contract = CONTRACT;
  // Adds the numbered keys to the fixed lines of CONTRACT: 10 for McAge9, 20 for McAge20 and 6 for
  // McParentsTask.
  for (int k = 0; k <= 9; ++k) contract += "expect McAge9 child b" + std::to_string(k) + ".txt\n";
  for (int k = 0; k <= 19; ++k) contract += "expect McAge20 child b" + std::to_string(k) + ".txt\n";
  for (int k = 0; k <= 5; ++k) contract += "expect McParentsTask child b" + std::to_string(k) + ".txt\n";
  auto unmet = rt::art::checkContract(lib, contract, "consent contract");
  for (const auto& line : unmet) ADD_FAILURE() << line;

  // It sits beside the rest of the game's art without a clash of names.
  std::string dir = std::string(OVRILLA_SOURCE_DIR) + "/assets/art/";
  EXPECT_NO_THROW(rt::art::parseLibrary("include library.sym\ninclude consent.sym\n", dir + "all.sym"));
}

TEST_F(PrivacyElementsPopup, EveryKindIsBuiltAndConfigured) {
  ctrl->parse(DOC);
  for (const auto& l : logs) EXPECT_EQ(l.find("no parameter"), std::string::npos) << l;
  ASSERT_TRUE(el<PubVector>("vec_bg"));
  EXPECT_NEAR(el<PubVector>("vec_bg")->mc->width(), 960, 1e-6);
  ASSERT_TRUE(el<PubPicture>("pic_flag"));
  EXPECT_EQ(el<PubPicture>("pic_flag")->bmp->bitmapData(), PubPicBase::INS().getPic("BmpFlagUp"));
  auto* title = el<PubText>("txt_title");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->tf->text(), "How old are you? Privacy");
  ASSERT_TRUE(title->btn);
  auto* wheel = el<PubScroll>("scroll_year");
  ASSERT_TRUE(wheel && wheel->mc);
  // ageAdult is 16 in DOC, so the wheel starts at the year 16 years back.
  EXPECT_EQ(wheel->yearUser, PubScroll::currentYear() - 16);
  ASSERT_TRUE(el<PubAge9Btn>("agebtns9_age"));
  auto* next = el<PubButton>("btn_next");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->txt->tf->text(), "Next");
  EXPECT_EQ(next->txt->tf->getTextFormat().color, 0xFFFFFFu);
  ASSERT_TRUE(ctrl->element("ctrl_watch"));
  // Half the stage is 491520 pixels and the 960 by 600 background covers 576000, so a drawn
  // background is enough to pass.
  EXPECT_GT(drawnPixels(), 1280 * 768 / 2);

  // The link opens the privacy panel.
  tap(*title->btn);
  EXPECT_EQ(host.privacyShown, 1);
}

TEST_F(PrivacyElementsPopup, AgeParentsAndPickerFlow) {
  ctrl->parse(DOC);
  auto* wheel = el<PubScroll>("scroll_year");
  ASSERT_TRUE(wheel);
  tapKey(wheel->mc.get(), "btnDown");
  // The press just moves the wheel; int_year is written by ctrl_watch, whose onEf command runs on
  // the frame event. In 2030 the wheel would go from 2014 to 2015.
  tick();
  EXPECT_EQ(value("int_year"), std::to_string(PubScroll::currentYear() - 15));

  auto* keys = el<PubAge9Btn>("agebtns9_age");
  auto* next = el<PubButton>("btn_next");
  ASSERT_TRUE(keys && next);
  tapKey(keys->mc.get(), "b0");  // 0 is no age: the button does nothing
  tap(*next);
  EXPECT_EQ(value("int_age"), "<absent>");
  EXPECT_TRUE(el<PubButton>("btn_next"));
  tapKey(keys->mc.get(), "b7");
  tap(*next);
  EXPECT_EQ(value("int_age"), "7");

  auto* task = el<PubParentsTask>("prtask_gate");
  ASSERT_TRUE(task);
  EXPECT_EQ(fieldOf(task->mc.get(), "txt_X")->text(), "X=?");
  EXPECT_GT(drawnPixels(), 1280 * 768 / 2);
  // Finds the key whose label equals the task's result, since the test does not assume where the
  // right answer stands. It stays -1 when no label matches, and the ASSERT below stops the test.
  int right = -1;
  for (int k = 0; k < PubParentsTask::ANSWERS; ++k)
    if (std::stoi(task->answerLabel(k)) == task->result) right = k;
  ASSERT_GE(right, 0);
  tapKey(task->mc.get(), "b" + std::to_string(right));
  EXPECT_EQ(task->state, 1);
  // The right key sets state to 1, but the popup changes when this frame runs the onEf command of
  // prtask_gate.
  tick();

  auto* pick = el<PubAge20Btn>("agebtns20_pick");
  ASSERT_TRUE(pick);
  EXPECT_FALSE(ctrl->element("prtask_gate"));
  // On the 20 keys b1 stands for the age 18, as int_pick shows below, while b7 of the 9 keys gave
  // 7.
  tapKey(pick->mc.get(), "b1");
  EXPECT_GT(drawnPixels(), 1280 * 768 / 2);
  tap(*el<PubButton>("btn_done"));
  EXPECT_EQ(value("int_pick"), "18");
  EXPECT_EQ(host.closed, 1);
  EXPECT_EQ(ctrl->curPopUp->numChildren(), 0);
}

}  // namespace
}  // namespace ovrilla
