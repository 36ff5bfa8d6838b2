// The save-picture controller on a small screen of flat colours: the size
// and proportions of the picture, the print list's modifiers, what is hidden
// while drawing, and stores that fail under a wallpaper or a desktop save.
// The flows on the real end screen are the gallery_* autopilot scripts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "extensions/album/PhotoAlbum.h"
#include "extensions/savedialog/SaveFileDialog.h"
#include "extensions/wallpaper/WallpaperSetter.h"
#include "gallery/GalleryWallpaper.h"
#include "gallery/StorageManagerCookies.h"
#include "gallery/StorageManagerFile.h"
#include "runtime/app/ArtSetup.h"
#include "runtime/codec/Picture.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/storage/LocalStore.h"

namespace fs = std::filesystem;
using ovrilla::GalleryWallpaper;
using ovrilla::PrintEntry;

namespace {

constexpr uint32_t kSky = 0xff3050a0, kEdge = 0xffe07030, kButton = 0xff20c040, kBlack = 0xff000000;

std::shared_ptr<rt::Bitmap> block(int w, int h, uint32_t colour, double x = 0, double y = 0) {
  auto b = std::make_shared<rt::Bitmap>(std::make_shared<rt::Image>(w, h, colour), false);
  b->setPosition(x, y);
  return b;
}

class Gallery : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::setLogToStderr(false);
    sink_ = rt::addLogSink([this](std::string_view l) { log_.emplace_back(l); });
    rt::loadArt(std::string(OVRILLA_SOURCE_DIR) + "/assets/art/library.sym");
    std::string tmpl = (fs::temp_directory_path() / "ovrilla-gallery-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    // The screen: sky everywhere, an orange strip along the right edge, and
    // two buttons, the second hidden from the start.
    screen_->addChild(block(1280, 768, kSky));
    screen_->addChild(block(80, 768, kEdge, 1200, 0));
    screen_->addChild(button_);
    screen_->addChild(hiddenButton_);
    hiddenButton_->setVisible(false);
    screen_->addChild(saveButton_);
    screen_->addChild(wallButton_);
    stage_->addChild(screen_);
    registry_.add(album_);
    registry_.add(dialog_);
  }
  void TearDown() override {
    GalleryWallpaper::resetInstance();
    rt::device::DeviceInfo::reset();
    rt::SymbolFactory::instance().reset();
    rt::removeLogSink(sink_);
    rt::setLogToStderr(true);
    fs::remove_all(dir_);
  }

  // A fresh controller on a device of that system, wired as the end screen does.
  GalleryWallpaper& start(const std::string& os, std::vector<PrintEntry> print = {}) {
    rt::device::DeviceInfo d = rt::device::DeviceInfo::current();
    d.versionText = os + " 1.0";
    rt::device::DeviceInfo::set(d);
    GalleryWallpaper::resetInstance();
    auto& g = GalleryWallpaper::instance();
    g.setExtensions(&registry_);
    g.setStorageManager(std::make_unique<ovrilla::StorageManagerFile>(
        dir_, [this](const std::string& path, const rt::files::Bytes& bytes) {
          return !diskFull_ && rt::files::writeFileAtomic(path, bytes);
        }));
    g.e_gameTitle("Ovrilla");
    g.start(nullptr, screen_.get());
    if (print.empty()) print = {PrintEntry::modify({100, 0, 0, 1}), PrintEntry::draw(screen_)};
    g.e_printMcArr(std::move(print));
    g.e_hideMcArr({button_, hiddenButton_});
    g.e_btnGallary(saveButton_);
    g.e_btnWallpaper(wallButton_);
    g.start(wallpaper_);
    return g;
  }

  void ticks(int n) {
    for (int i = 0; i < n; ++i) {
      loop_.runPending();
      stage_->broadcast(rt::events::ENTER_FRAME);
      loop_.virtualClock()->advance(1000.0 / 30);
    }
    loop_.runPending();
  }
  void click(const std::shared_ptr<rt::DisplayObject>& button) {
    rt::Event e(rt::events::CLICK);
    button->dispatchEvent(e);
  }
  bool logged(const std::string& part) const {
    for (const auto& l : log_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::string slurp(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool messagePlaying(GalleryWallpaper& g, const std::string& symbol) {
    auto clip = g.messageClip(symbol);
    return clip && clip->numChildren() > 0;
  }

  rt::Loop loop_{true};
  std::shared_ptr<rt::Stage> stage_ = std::make_shared<rt::Stage>();
  std::shared_ptr<rt::Container> screen_ = std::make_shared<rt::Container>();
  std::shared_ptr<rt::Bitmap> button_ = block(100, 100, kButton, 100, 300);
  std::shared_ptr<rt::Bitmap> hiddenButton_ = block(100, 100, kButton, 100, 500);
  std::shared_ptr<rt::Container> saveButton_ = std::make_shared<rt::Container>();
  std::shared_ptr<rt::Container> wallButton_ = std::make_shared<rt::Container>();
  rt::ext::Registry registry_;
  std::shared_ptr<rt::ext::FakePhotoAlbum> album_ = std::make_shared<rt::ext::FakePhotoAlbum>();
  std::shared_ptr<rt::ext::FakeWallpaperSetter> wallpaper_ = std::make_shared<rt::ext::FakeWallpaperSetter>();
  std::shared_ptr<rt::ext::FakeSaveFileDialog> dialog_ = std::make_shared<rt::ext::FakeSaveFileDialog>();
  std::string dir_;
  bool diskFull_ = false;
  std::vector<std::string> log_;
  int sink_ = 0;
};

// Both axes take the vertical factor: a wider screen leaves a black strip on
// the right, a narrower one cuts the right edge, the stage's own proportions
// fill the picture exactly. A desktop picture is the stage's size.
TEST_F(Gallery, PictureKeepsTheScreensProportions) {
  struct Case {
    const char* os;
    int screenW, screenH;
    int pictureW, pictureH;
    int probeX;       // a column near the right edge of the picture
    uint32_t colour;  // what it shows
  };
  const Case cases[] = {
      {"AND", 1280, 768, 1280, 768, 1270, kEdge},  // the stage's proportions
      {"AND", 1600, 768, 1600, 768, 1590, kBlack}, // wider: black on the right
      {"AND", 1600, 768, 1600, 768, 1270, kEdge},  // and the screen ends where it should
      {"IOS", 1024, 768, 1024, 768, 1020, kSky},   // narrower: the orange edge is cut off
      {"AND", 2560, 1536, 2560, 1536, 2550, kEdge},
      {"LNX", 1920, 1080, 1280, 768, 1270, kEdge}, // a desktop draws at the stage's size
  };
  for (const auto& c : cases) {
    stage_->fullScreenWidth = c.screenW;
    stage_->fullScreenHeight = c.screenH;
    auto& g = start(c.os);
    auto picture = g.e_screenShot();
    ASSERT_TRUE(picture);
    SCOPED_TRACE(std::string(c.os) + " " + std::to_string(c.screenW) + "x" + std::to_string(c.screenH));
    EXPECT_EQ(picture->width, c.pictureW);
    EXPECT_EQ(picture->height, c.pictureH);
    EXPECT_EQ(picture->at(c.probeX, c.pictureH / 2), c.colour);
    EXPECT_EQ(picture->at(2, 2), kSky);
  }
}

// Debug mode draws at 1366 x 768 whatever the screen, and shows a preview at
// 30 % on the stage.
TEST_F(Gallery, DebugModeDrawsAtItsOwnSizeWithAPreview) {
  stage_->fullScreenWidth = 2000;
  stage_->fullScreenHeight = 1200;
  auto& g = start("AND");
  g.start(nullptr, nullptr, true);
  int before = stage_->numChildren();
  auto picture = g.e_screenShot();
  EXPECT_EQ(picture->width, 1366);
  EXPECT_EQ(picture->height, 768);
  EXPECT_EQ(picture->at(1300, 10), kBlack);
  ASSERT_EQ(stage_->numChildren(), before + 1);
  auto preview = stage_->getChildAt(stage_->numChildren() - 1);
  EXPECT_EQ(preview->x(), 50);
  EXPECT_NEAR(preview->width(), 1366 * 0.3, 0.5);
  g.e_screenShot();
  EXPECT_EQ(stage_->numChildren(), before + 1) << "one preview at a time";
}

// A modifier without its flag is for the wallpaper only; with the flag the
// album picture takes it too. It applies to the next object alone.
TEST_F(Gallery, ModifiersApplyToTheWallpaperAndToTheAlbumWithTheFlag) {
  struct Case {
    std::vector<double> modifier;
    uint32_t albumFarCorner, wallpaperFarCorner;  // at (1000, 600): inside a full, outside a half picture
  };
  const Case cases[] = {
      {{50, 0, 0}, kSky, kBlack},
      {{50, 0, 0, 1}, kBlack, kBlack},
      {{50}, kSky, kBlack},
      {{100, 0, 0, 0}, kSky, kSky},
  };
  for (const auto& c : cases) {
    auto& g = start("AND", {PrintEntry::modify(c.modifier), PrintEntry::draw(screen_)});
    EXPECT_EQ(g.e_screenShot()->at(1000, 600), c.albumFarCorner);
    click(wallButton_);
    ticks(4);
    ASSERT_EQ(wallpaper_->calls().size(), size_t(&c - cases + 1));
    EXPECT_EQ(g.picture()->at(1000, 600), c.wallpaperFarCorner);
  }
  // An offset moves the object in stage points.
  auto shifted = start("AND", {PrintEntry::modify({100, 200, 0, 1}), PrintEntry::draw(screen_)}).e_screenShot();
  EXPECT_EQ(shifted->at(100, 10), kBlack);
  EXPECT_EQ(shifted->at(1270, 10), kSky);
  // A modifier is for the next object alone: the second drawing is whole.
  auto twice = start("AND", {PrintEntry::modify({50, 0, 0, 1}), PrintEntry::draw(screen_), PrintEntry::draw(screen_)})
                   .e_screenShot();
  EXPECT_EQ(twice->at(1000, 600), kSky);
}

TEST_F(Gallery, WhatIsHiddenWhileDrawingComesBackAsItWas) {
  auto& g = start("AND");
  auto picture = g.e_screenShot();
  EXPECT_EQ(picture->at(150, 350), kSky) << "the button is left out of the picture";
  EXPECT_TRUE(button_->visible());
  EXPECT_FALSE(hiddenButton_->visible());
  // An object that left the screen (a button of a screen gone) is skipped.
  std::weak_ptr<rt::Bitmap> gone;
  {
    auto temporary = block(10, 10, kButton);
    gone = temporary;
    g.e_hideMcArr({temporary, button_});
  }
  EXPECT_TRUE(g.e_screenShot());
  EXPECT_TRUE(button_->visible());
}

// The album is handed the picture as drawn, once per save.
TEST_F(Gallery, TheAlbumGetsTheDrawnPicture) {
  auto& g = start("IOS");
  click(saveButton_);
  ticks(5);
  ASSERT_EQ(album_->picturesAdded(), 1);
  EXPECT_EQ(album_->lastPicture().pixels, g.picture()->pixels);
  EXPECT_EQ(album_->lastPicture().at(150, 350), kSky);
  ticks(5);
  EXPECT_TRUE(messagePlaying(g, "mcAnimTextAlb"));
  EXPECT_FALSE(g.busy());
}

// Leaving the screen between the press and the drawing drops the save: no
// picture of the next screen goes anywhere.
TEST_F(Gallery, LeavingTheScreenBeforeTheDrawingDropsTheSave) {
  auto& g = start("AND");
  for (auto button : {saveButton_, wallButton_}) {
    click(button);
    EXPECT_TRUE(g.busy());
    screen_->removeChild(button.get());  // the menu button was pressed
    ticks(6);
    EXPECT_FALSE(g.busy());
    EXPECT_FALSE(g.loadingMc()->parent());
  }
  EXPECT_EQ(album_->picturesAdded(), 0);
  EXPECT_TRUE(wallpaper_->calls().empty());
  EXPECT_TRUE(logged("the save is dropped"));
}

// Each wallpaper request writes bg1.png anew; no older picture stays.
TEST_F(Gallery, EachWallpaperReplacesTheStoredPicture) {
  auto& g = start("AND");
  click(wallButton_);
  ticks(4);
  screen_->addChild(block(1280, 768, kButton));
  ticks(80);
  click(wallButton_);
  ticks(4);
  ASSERT_EQ(wallpaper_->calls().size(), 2u);
  auto stored = rt::files::readFile(dir_ + "/bg1.png");
  ASSERT_TRUE(stored);
  auto picture = rt::codec::decodePicture(*stored);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->at(640, 384), kButton);
  EXPECT_EQ(picture->pixels, g.picture()->pixels);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The wallpaper picture cannot be kept: the setter is never asked, the
// picture stored before stays, the error message plays and the controller
// takes the next press.
TEST_F(Gallery, AWallpaperThatCannotBeStoredEndsInTheErrorMessage) {
  auto& g = start("AND");
  click(wallButton_);
  ticks(4);
  ASSERT_EQ(wallpaper_->calls().size(), 1u);
  EXPECT_EQ(wallpaper_->lastPath(), dir_ + "/bg1.png");
  const std::string stored = slurp("bg1.png");
  ASSERT_FALSE(stored.empty());
  ticks(80);

  diskFull_ = true;
  screen_->addChild(block(1280, 768, kButton));  // a different picture this time
  click(wallButton_);
  ticks(4);
  EXPECT_EQ(wallpaper_->calls().size(), 1u);
  EXPECT_EQ(slurp("bg1.png"), stored);
  EXPECT_TRUE(logged("ERROR!!! NOT ENOUGH SPACE ON DISK: [setWallpaperStepError]"));
  EXPECT_TRUE(messagePlaying(g, "mcAnimTextErr"));
  EXPECT_FALSE(g.busy());
  EXPECT_FALSE(g.loadingMc()->parent());

  // The local store keeps no file for the setter: the same error.
  for (bool storeOpens : {true, false}) {
    ticks(80);
    rt::LocalStore local;
    if (storeOpens) ASSERT_TRUE(local.open(dir_));
    auto cookies = std::make_unique<ovrilla::StorageManagerCookies>(&local);
    cookies->setGameTitle("Ovrilla");
    g.setStorageManager(std::move(cookies));
    log_.clear();
    click(wallButton_);
    ticks(4);
    EXPECT_EQ(wallpaper_->calls().size(), 1u);
    EXPECT_TRUE(messagePlaying(g, "mcAnimTextErr"));
    EXPECT_EQ(logged("the wallpaper picture cannot be stored"), !storeOpens);
    EXPECT_FALSE(g.busy());
    g.setStorageManager(std::make_unique<ovrilla::StorageManagerFile>(dir_));
  }
}

// A desktop save offers the JPEG whatever happens to the counter; a counter
// that cannot be kept is logged and the game goes on counting.
TEST_F(Gallery, ADesktopSaveGoesOnWhenTheCounterCannotBeKept) {
  auto& g = start("LNX");
  EXPECT_FALSE(wallButton_->visible()) << "no wallpaper on a desktop";
  rt::LocalStore closed;
  fs::path blocker = fs::path(dir_) / "file";
  std::ofstream(blocker) << "x";
  closed.open(blocker.string());
  auto cookies = std::make_unique<ovrilla::StorageManagerCookies>(&closed);
  cookies->setGameTitle("Ovrilla");
  g.setStorageManager(std::move(cookies));

  click(saveButton_);
  EXPECT_TRUE(g.busy());
  ticks(5);
  EXPECT_FALSE(g.busy());
  click(saveButton_);
  ticks(5);
  ASSERT_EQ(dialog_->offers().size(), 2u);
  EXPECT_EQ(dialog_->offers()[0].name, "Ovrilla_1.jpg");
  EXPECT_EQ(dialog_->offers()[1].name, "Ovrilla_2.jpg");
  EXPECT_TRUE(logged("the picture counter cannot be kept"));
  auto jpeg = rt::codec::decodePicture(dialog_->offers()[1].bytes);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->width, 1280);
}

TEST_F(Gallery, ListsAreStoredWithTheSavedMessage) {
  auto& g = start("AND");
  g.e_saveArr({3, 0, 17});
  EXPECT_TRUE(messagePlaying(g, "mcAnimTextSvd"));
  EXPECT_EQ(g.e_loadArr(), (std::vector<int32_t>{3, 0, 17}));
  EXPECT_EQ(g.e_loadArr("other.svf"), std::vector<int32_t>{});
  diskFull_ = true;
  g.e_saveArr({1});
  EXPECT_EQ(g.e_loadArr(), (std::vector<int32_t>{3, 0, 17}));

  // The local store says when it could not keep the list: the error message.
  ticks(80);
  rt::LocalStore closed;
  g.setStorageManager(std::make_unique<ovrilla::StorageManagerCookies>(&closed));
  g.e_saveArr({1});
  EXPECT_TRUE(messagePlaying(g, "mcAnimTextErr"));
  EXPECT_FALSE(messagePlaying(g, "mcAnimTextSvd"));
}

}  // namespace
