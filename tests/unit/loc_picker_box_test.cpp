// The language box with the game's own art: the grid of buttons and where
// each one sits, the flags with their "gg" fallback, the fade of the grid
// over two frames, choosing a language (which re-places the game's texts and
// closes the grid at once), the box's title holder and a box whose table
// offers fewer than two languages.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "localization/LocStore.h"
#include "localization/Localization.h"
#include "localization/picker/McComboBox.h"
#include "localization/picker/Symbol5_78.h"
#include "runtime/app/ArtSetup.h"
#include "runtime/core/Log.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/TextField.h"

namespace ovrilla {
namespace {

struct LogCapture {
  LogCapture() : id(rt::addLogSink([this](std::string_view l) { lines.emplace_back(l); })) {}
  ~LogCapture() { rt::removeLogSink(id); }
  int count(const std::string& part) const {
    int n = 0;
    // Adds one for each line that contains the part, however often it occurs within that line.
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;
  int id;
};

rt::Point centre(const rt::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

struct Row {
  std::string iconLabel, shortCode, longName;
};

// The first rows of the game's language table, in its order.
std::vector<Row> tableRows(size_t count) {
  std::vector<Row> rows;
  // Stops at the end of the table, so asking for too many rows gives a shorter list rather than
  // reading past it.
  for (size_t i = 0; i < count && i < LanguageEngine::LANGUAGE_ROWS.size(); ++i) {
    const LanguageRow& r = LanguageEngine::LANGUAGE_ROWS[i];
    rows.push_back({std::string(r.iconLabel), std::string(r.shortCode), std::string(r.longName)});
  }
  return rows;
}

// A table whose every language says its icon label for IDS_TR_PLAY.
class PickerTable : public Localization {
 public:
  PickerTable(const std::vector<Row>& rows, int columns = 2, std::string_view alignment = MENU_ALIGNMENT_LEFT)
      : Localization(columns, alignment) {
    for (const Row& r : rows) {
      // A complete file with mark and end marker, so that reading it logs no faults that would
      // disturb the log counts. For the row "de" the text of IDS_TR_PLAY is "play de", which lets
      // a test read the active language from any placed field.
      const std::string file = "\xEF\xBB\xBFIDS_TR_PLAY=play " + r.iconLabel +
                               "\r\n// end of document DO NOT REMOVE THAT LINE\r\n";
      addLanguage(file, r.iconLabel, r.shortCode, r.longName);
    }
    // Makes the first row the current language, as the tests expect at their start. An empty table
    // has no front() to pass on.
    if (!languages().empty()) changeFunction()(languages().front());
  }
  // Dereferences the box without a check, so it may only be used on a table that has one.
  McComboBox& box() { return *pickerBox(); }
};

// Loads the art once per suite and sets up the shared factory and store around each test. Both
// must be in place before a test builds its PickerTable, since the box takes its art from the
// factory.
class LocPicker : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    art_ = rt::loadArt(std::string(OVRILLA_SOURCE_DIR) + "/assets/art/library.sym");
  }
  static void TearDownTestSuite() { art_.reset(); }

  void SetUp() override {
    rt::SymbolFactory::instance().setLibrary(art_);
    setSharedLocStore(store);
  }
  void TearDown() override {
    // The tables are locals of the test body and already gone here, while a box may still be on
    // the stage. The box source is cleared too because the tests store lambdas in it that refer to
    // such a table.
    stage->removeChildren();
    Symbol5_78::boxSource() = nullptr;
    rt::SymbolFactory::instance().reset();
    setSharedLocStore(nullptr);
  }

  // The box on the stage where the title's holder sits.
  void show(McComboBox& box) {
    box.setPosition(565, 700);
    stage->addChild(box.self());
  }
  // Stands for one frame of the running game; the fade moves on by one step with each call.
  void frame() { stage->broadcast(rt::events::ENTER_FRAME); }
  // Over the box's flag; far from it.
  void pointerOnBox(McComboBox& box) {
    stage->pointerMoveTo(centre(box.getChildByName("flag")->getBounds()));
  }
  void pointerAway() { stage->pointerMoveTo({100, 100}); }
  // The stage is given only a point, never the target, so the target must be on the stage and
  // reachable at its centre. For a grid button this means opening the grid first.
  void click(rt::DisplayObject& target) {
    const rt::Point p = centre(target.getBounds());
    stage->pointerMoveTo(p);
    stage->pointerDownAt(p);
    stage->pointerUpAt(p);
  }

  static std::shared_ptr<const rt::art::Library> art_;
  std::shared_ptr<MemoryLocStore> store = std::make_shared<MemoryLocStore>();
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>(1280, 768);
};

std::shared_ptr<const rt::art::Library> LocPicker::art_;

// The box and its grid buttons both name their children "flag" and "txt", so these two helpers
// read either kind.
rt::MovieClip& flagOf(const rt::Container& clip) { return *clip.child<rt::MovieClip>("flag"); }
std::string textOf(const rt::Container& clip) { return clip.child<rt::TextField>("txt")->text(); }

// The row and column are the expected place of the button at index, both counted from 0, with row
// 0 nearest the box.
struct GridCase {
  const char* name;
  size_t languages;
  int columns;
  std::string_view alignment;
  size_t index;
  int row, column;
};

class LocPickerGrid : public LocPicker, public ::testing::WithParamInterface<GridCase> {};

TEST_P(LocPickerGrid, ButtonSitsAtItsRowAndColumn) {
  const GridCase& c = GetParam();
  PickerTable table(tableRows(c.languages), c.columns, c.alignment);
  const auto& buttons = table.box().buttons();
  ASSERT_EQ(buttons.size(), c.languages);
  const rt::MovieClip& button = *buttons[c.index].clip;
  const double w = std::trunc(button.width());
  // With a width of 0 all columns would fall on the same x and the checks below would prove
  // nothing.
  ASSERT_GT(w, 0);
  // Centring spreads the columns evenly in a width of 150. If a button were 70 wide, two columns
  // would start at (150 - 140) / 2 = 5.
  const double left = c.alignment == Localization::MENU_ALIGNMENT_LEFT ? 0 : (150 - c.columns * w) / 2;
  EXPECT_DOUBLE_EQ(button.x(), left + c.column * w);
  // Rows grow upwards: row 0 is at -26 and row 13 at -26 - 299 = -325.
  EXPECT_DOUBLE_EQ(button.y(), -26 - c.row * 23);
}

// Buttons fill a row before starting the next, so row and column are the quotient and remainder of
// index by columns. Index 7 in three columns gives row 2, column 1; index 26 in two columns gives
// row 13, column 0.
INSTANTIATE_TEST_SUITE_P(
    Grid, LocPickerGrid,
    ::testing::Values(GridCase{"FirstLeft", 27, 2, Localization::MENU_ALIGNMENT_LEFT, 0, 0, 0},
                      GridCase{"SecondColumnLeft", 27, 2, Localization::MENU_ALIGNMENT_LEFT, 1, 0, 1},
                      GridCase{"ThirdStartsRowTwo", 27, 2, Localization::MENU_ALIGNMENT_LEFT, 2, 1, 0},
                      GridCase{"LastOfTwentySevenAtTheTop", 27, 2, Localization::MENU_ALIGNMENT_LEFT, 26, 13, 0},
                      GridCase{"CentredFirst", 27, 2, Localization::MENU_ALIGNMENT_CENTER, 0, 0, 0},
                      GridCase{"CentredThreeColumns", 27, 3, Localization::MENU_ALIGNMENT_CENTER, 7, 2, 1},
                      GridCase{"CentredLastOfThree", 27, 3, Localization::MENU_ALIGNMENT_CENTER, 26, 8, 2},
                      GridCase{"OneColumn", 5, 1, Localization::MENU_ALIGNMENT_LEFT, 4, 4, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocPicker, TwentySevenLanguagesMakeFourteenRowsWithFlagsAndNames) {
  PickerTable table(tableRows(27));
  const auto& buttons = table.box().buttons();
  ASSERT_EQ(buttons.size(), 27u);
  // The 27th button stands alone in the 14th row, at the left edge.
  EXPECT_DOUBLE_EQ(buttons.back().clip->y(), -325);
  EXPECT_DOUBLE_EQ(buttons.back().clip->x(), 0);
  double top = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(buttons[i].language.iconLabel);
    top = std::min(top, buttons[i].clip->y());
    EXPECT_EQ(flagOf(*buttons[i].clip).currentFrameLabel(), buttons[i].language.iconLabel);
    EXPECT_EQ(textOf(*buttons[i].clip), buttons[i].language.long_);
    EXPECT_EQ(buttons[i].language.long_, tableRows(27)[i].longName);
  }
  EXPECT_DOUBLE_EQ(top, -26 - 13 * 23);  // 14 rows
  // Each button goes under the ones before it.
  auto& popup = table.box().popup();
  // Child 0 lies at the bottom of the display order, so the last button comes first in the child
  // list and the first button last.
  EXPECT_EQ(popup.getChildAt(0), buttons.back().clip);
  EXPECT_EQ(popup.getChildAt(popup.numChildren() - 1), buttons.front().clip);
}

TEST_F(LocPicker, MissingFlagShowsTheGlobeAndIsLoggedOncePerButton) {
  LogCapture log;
  PickerTable table({{"de", "DE", "deutsch"}, {"xx", "XX", "nowhere"}, {"xx", "XY", "elsewhere"}});
  const auto& buttons = table.box().buttons();
  EXPECT_EQ(flagOf(*buttons[0].clip).currentFrameLabel(), "de");
  EXPECT_EQ(flagOf(*buttons[1].clip).currentFrameLabel(), McComboBox::FALLBACK_FLAG);
  EXPECT_EQ(flagOf(*buttons[2].clip).currentFrameLabel(), McComboBox::FALLBACK_FLAG);
  // Two rows share the label xx and each logs its own line. The wider count below shows that the
  // "de" row logged none.
  EXPECT_EQ(log.count("no flag for the language xx"), 2);
  EXPECT_EQ(log.count("no flag"), 2);

  // As the current language a missing flag leaves the box's flag alone.
  show(table.box());
  pointerOnBox(table.box());
  // One frame leaves the grid only half faded in, but it is visible and already takes clicks.
  frame();
  click(*buttons[1].clip->getChildByName("msk"));
  EXPECT_EQ(table.currentLanguage()->long_, "nowhere");
  // The box keeps the flag of the previous language while its text does change, to the long name
  // in capitals.
  EXPECT_EQ(flagOf(table.box()).currentFrameLabel(), "de");
  EXPECT_EQ(textOf(table.box()), "NOWHERE");
  EXPECT_EQ(log.count("no flag"), 2);
}

TEST_F(LocPicker, GridFadesInAndOutOverTwoFrames) {
  PickerTable table(tableRows(4));
  McComboBox& box = table.box();
  auto& popup = box.popup();
  EXPECT_FALSE(popup.visible());
  EXPECT_EQ(popup.alpha(), 0);

  show(box);
  // over is where the pointer is put before the frame; the other fields are the state after it.
  // The box stays on frame 2 as long as the grid is visible, fading out included.
  struct Step {
    bool over;
    double alpha;
    bool visible;
    int boxFrame;
  };
  // Alpha moves by 0.5 a frame and stops at 0 and 1. On the way out the grid stays visible at 0.5
  // and is hidden only on reaching 0. The last step leaves it half open on purpose, for the
  // removal below.
  const Step steps[] = {{false, 0, false, 1}, {true, 0.5, true, 2}, {true, 1, true, 2}, {true, 1, true, 2},
                        {false, 0.5, true, 2}, {false, 0, false, 1}, {false, 0, false, 1}, {true, 0.5, true, 2}};
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("frame " + std::to_string(++n));
    if (s.over) pointerOnBox(box);
    else pointerAway();
    // Checked before the frame: the wish follows the pointer at once, and only the fade waits for
    // the next frame.
    EXPECT_EQ(box.popupWanted(), s.over);
    frame();
    EXPECT_DOUBLE_EQ(popup.alpha(), s.alpha);
    EXPECT_EQ(popup.visible(), s.visible);
    EXPECT_EQ(box.currentFrame(), s.boxFrame);
  }

  // Taken off the stage half open (the title left), it comes back closed.
  stage->removeChild(&box);
  // No frame runs between the removal and these checks, so leaving the stage itself must reset the
  // box.
  EXPECT_FALSE(box.popupWanted());
  EXPECT_FALSE(popup.visible());
  EXPECT_EQ(box.currentFrame(), 1);
  show(box);
  pointerAway();
  frame();
  EXPECT_EQ(popup.alpha(), 0);
  EXPECT_FALSE(popup.visible());
}

TEST_F(LocPicker, ChoosingChangesTheWholeGameAndClosesTheGridAtOnce) {
  PickerTable table(tableRows(27));
  McComboBox& box = table.box();
  auto play = std::make_shared<rt::TextField>();
  // Sets the text at once and also ties the field to its key, so that a later change of language
  // rewrites it without another call.
  table.locText(play, "IDS_TR_PLAY", 1);
  EXPECT_EQ(play->text(), "play en_us");
  EXPECT_EQ(textOf(box), "ENGLISH");

  show(box);
  pointerOnBox(box);
  frame();
  // The second frame brings the grid to full alpha, so closing it below cannot be mistaken for a
  // fade that had not finished.
  frame();
  ASSERT_DOUBLE_EQ(box.popup().alpha(), 1);

  const auto& de = box.buttons()[10];
  // Stops the test here if the order of the language table changes, as index 10 would then be
  // another language.
  ASSERT_EQ(de.language.iconLabel, "de");
  auto msk = de.clip->getChildByName("msk");
  stage->pointerMoveTo(centre(msk->getBounds()));
  // The button reacts to the pointer move itself; no frame has passed since.
  EXPECT_EQ(de.clip->currentFrame(), 2);  // under the pointer
  EXPECT_TRUE(box.popupWanted());         // the grid is part of the box
  click(*msk);

  EXPECT_EQ(table.currentLanguage()->iconLabel, "de");
  // The store receives the short code under "loc", not the icon label.
  EXPECT_EQ(store->get("loc"), "DE");
  EXPECT_EQ(play->text(), "play de");
  EXPECT_EQ(textOf(box), "DEUTSCH");
  EXPECT_EQ(flagOf(box).currentFrameLabel(), "de");
  // The pointer still rests on the chosen button, yet the grid is closed without a frame in
  // between. Only the box's own picture waits for the next frame to go back to 1.
  EXPECT_FALSE(box.popupWanted());
  EXPECT_FALSE(box.popup().visible());
  EXPECT_EQ(box.popup().alpha(), 0);
  frame();
  EXPECT_EQ(box.currentFrame(), 1);

  // Rows that share a code are told apart: Arabic, not Argentine Spanish.
  box.choose(18);
  // choose takes the index of the row, which is what keeps such rows apart; the short code alone
  // could not.
  EXPECT_EQ(table.currentLanguage()->iconLabel, "ar");
  EXPECT_EQ(play->text(), "play ar");
}

// The names are fitted when the grid first opens, as the frame that shows
// them begins, and again each time the box comes onto the stage after that.
TEST_F(LocPicker, TheNamesAreFittedWhenTheGridFirstOpensAndOnTheStageAfter) {
  PickerTable table(tableRows(3));
  McComboBox& box = table.box();
  rt::TextField& name = *box.buttons()[2].clip->child<rt::TextField>("txt");
  const rt::TextFormat art = name.getTextFormat();
  rt::TextFormat big = art;
  big.size = 40;
  // A size of 40 is far above the limit checked below, so a fitting that did or did not take place
  // can be told from the size.
  name.setTextFormat(big);
  show(box);
  pointerAway();
  frame();
  EXPECT_EQ(name.text(), "русский");
  EXPECT_EQ(name.getTextFormat().size, 40);  // closed: not fitted yet
  EXPECT_EQ(name.getTextFormat().bold, art.bold);

  pointerOnBox(box);
  frame();
  ASSERT_TRUE(box.popup().visible());
  EXPECT_EQ(name.text(), "русский");
  // An unset size counts as 40 and so fails, instead of passing as small enough.
  EXPECT_LE(name.getTextFormat().size.value_or(40), 12);
  EXPECT_EQ(name.getTextFormat().bold, true);

  stage->removeChild(&box);
  // Undoes the fitting while the box is off the stage. No frame follows, so the small size checked
  // below can only come from putting the box back.
  name.setTextFormat(big);
  show(box);
  EXPECT_EQ(name.text(), "русский");
  EXPECT_LE(name.getTextFormat().size.value_or(40), 12);
}

TEST_F(LocPicker, BoxWithOneLanguageIsNotOffered) {
  PickerTable single({{"de", "DE", "deutsch"}});
  // The box is still built with its one button; only INS and mcComboBox hold it back by returning
  // null.
  EXPECT_EQ(single.box().buttons().size(), 1u);
  EXPECT_EQ(single.box().INS(), nullptr);
  EXPECT_EQ(single.mcComboBox(), nullptr);

  PickerTable two(tableRows(2));
  EXPECT_EQ(two.mcComboBox(), two.pickerBox());
}

TEST_F(LocPicker, HolderPutsTheBoxInPlaceOfItsOwnChildrenOnce) {
  // Has to come before create, which otherwise would not build a Symbol5_78 and the cast below
  // would give null.
  Symbol5_78::registerClass();
  PickerTable table(tableRows(27));
  auto play = std::make_shared<rt::TextField>();
  table.locText(play, "IDS_TR_PLAY", 1);
  // Spoils the text so that the check further down can tell whether the texts were placed again.
  play->setText("changed meanwhile");
  // Set before the holder is created, because the holder asks for its box during creation. The
  // lambda refers to table, so it must not be called once the table is gone.
  Symbol5_78::boxSource() = [&table] { return table.mcComboBox(); };

  auto holder = std::dynamic_pointer_cast<Symbol5_78>(rt::SymbolFactory::instance().create(Symbol5_78::SYMBOL));
  ASSERT_TRUE(holder);
  ASSERT_EQ(holder->numChildren(), 1);
  EXPECT_EQ(holder->getChildAt(0), table.pickerBox());
  EXPECT_FALSE(holder->isPlaying());
  EXPECT_EQ(play->text(), "play en_us");  // handing out the box re-places the texts

  // Taking the box again must not add it a second time.
  holder->takeBox();
  EXPECT_EQ(holder->numChildren(), 1);

  // A second holder (the title shown again) takes the box over.
  auto again = std::dynamic_pointer_cast<Symbol5_78>(rt::SymbolFactory::instance().create(Symbol5_78::SYMBOL));
  EXPECT_EQ(again->getChildAt(0), table.pickerBox());
  // A display object has one parent at a time, so moving the box to the new holder empties the old
  // one.
  EXPECT_EQ(holder->numChildren(), 0);

  // With nothing to offer the holder is left empty.
  PickerTable single({{"de", "DE", "deutsch"}});
  // The source now returns null, and the new holder must also drop the children it got from the
  // art.
  Symbol5_78::boxSource() = [&single] { return single.mcComboBox(); };
  auto empty = rt::SymbolFactory::instance().createClip(Symbol5_78::SYMBOL);
  EXPECT_EQ(empty->numChildren(), 0);
}

TEST_F(LocPicker, BoxOutlivingItsTableOrItsArtStaysQuiet) {
  std::shared_ptr<McComboBox> box;
  {
    // The inner scope destroys the table while the shared pointer and the stage still refer to its
    // box.
    PickerTable table(tableRows(3));
    box = table.pickerBox();
    show(*box);
  }
  LogCapture log;
  // The index would be valid for the three rows, so the only thing that stops the choice is the
  // lost table, reported once.
  box->choose(1);
  EXPECT_EQ(log.count("no table"), 1);
  EXPECT_FALSE(box->popup().visible());

  // Without the art the table still offers and changes its languages.
  rt::SymbolFactory::instance().setLibrary(nullptr);
  PickerTable bare(tableRows(3));
  // One line for the whole box, not one per language.
  EXPECT_EQ(log.count("no art for the language box"), 1);
  ASSERT_TRUE(bare.mcComboBox());
  // Choosing works by index without any buttons drawn; row 2 is "ru".
  bare.box().choose(2);
  EXPECT_EQ(bare.currentLanguage()->iconLabel, "ru");
}

}  // namespace
}  // namespace ovrilla
