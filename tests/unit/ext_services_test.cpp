/*
 * Tests the fakes for the advertising identifier, photo album and wallpaper, the desktop
 * identifier service, and the registry that hands extensions out. Identifier and album requests
 * answer through a callback run by the loop, so tests script an answer, make the request, move the
 * virtual clock and then look. The wallpaper fake answers directly and needs no loop. The registry
 * finds an extension by its name and the requested interface type.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "extensions/Registry.h"
#include "extensions/advertising/AdvertisingId.h"
#include "extensions/album/PhotoAlbum.h"
#include "extensions/wallpaper/WallpaperSetter.h"
#include "runtime/core/Loop.h"

namespace {
using namespace rt::ext;

// Moving the clock alone is not relied on to deliver callbacks; the loop must also run, so the two
// steps are kept together.
void advance(rt::Loop& loop, double ms) {
  loop.virtualClock()->advance(ms);
  loop.runPending();
}

TEST(AdvertisingId, DesktopHasNoServiceAndNeverAnswers) {
  rt::Loop loop(true);
  DesktopAdvertisingIdService desktop;
  desktop.init("");
  EXPECT_FALSE(desktop.isSupported());
  bool answered = false;
  desktop.requestId([&](const AdvertisingIdAnswer&) { answered = true; });
  // A full minute of virtual time passes without a callback, so callers cannot count on one from
  // an unsupported service.
  advance(loop, 60000);
  EXPECT_FALSE(answered);
}

TEST(AdvertisingId, FakeAnswersLaterWithTheScriptedIdAndFlag) {
  rt::Loop loop(true);
  FakeAdvertisingIdService fake;
  fake.init("");
  EXPECT_TRUE(fake.initialized());
  fake.answerAfter(300, {"38400000-8cf0-11bd-b23e-10b96e40000d", true});
  std::optional<AdvertisingIdAnswer> got;
  fake.requestId([&](const AdvertisingIdAnswer& a) { got = a; });
  loop.runPending();
  EXPECT_FALSE(got);  // never inside the request
  // Checks both sides of the delay: nothing at 299 ms, the answer at 300 ms.
  advance(loop, 299);
  EXPECT_FALSE(got);
  advance(loop, 1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->id, "38400000-8cf0-11bd-b23e-10b96e40000d");
  EXPECT_TRUE(got->limitAdTracking);
}

TEST(AdvertisingId, FakeCanHoldItsAnswerForeverOrUntilReleased) {
  rt::Loop loop(true);
  FakeAdvertisingIdService fake;
  fake.neverAnswer();
  int answers = 0;
  std::string id;
  fake.requestId([&](const AdvertisingIdAnswer& a) { ++answers, id = a.id; });
  advance(loop, 3600 * 1000);
  EXPECT_EQ(answers, 0);
  // True means a request was waiting. The callback is still only queued, so the count stays 0
  // until the loop runs.
  EXPECT_TRUE(fake.answerPending({"late-id", false}));
  EXPECT_EQ(answers, 0);
  loop.runPending();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(id, "late-id");
  EXPECT_FALSE(fake.answerPending({"again", false}));  // each request answers once
  loop.runPending();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(fake.requests(), 1);

  fake.setSupported(false);
  EXPECT_FALSE(fake.isSupported());
  fake.requestId([&](const AdvertisingIdAnswer&) { ++answers; });
  // While the service is unsupported the request is not even held, so there is nothing to release.
  EXPECT_FALSE(fake.answerPending({"x", false}));
  advance(loop, 1000);
  EXPECT_EQ(answers, 1);
}

TEST(PhotoAlbum, FakeAnswersEachPictureOnceAsScripted) {
  rt::Loop loop(true);
  FakePhotoAlbum album;
  ASSERT_TRUE(album.canAddPictures());
  // Entries are used in the order of the pictures: picture 0 fails after 50 ms, picture 1 never
  // answers and picture 2 fails after 10 ms. Answers arrive by time, so 2 comes before 0.
  album.queue(AlbumResult::IoError, 50);
  album.answerNever();
  album.queue(AlbumResult::Error, 10);
  std::vector<std::string> answers;
  rt::Image picture(4, 3);
  for (int i = 0; i < 4; ++i)
    album.addPicture(picture, [&answers, i](AlbumResult r) { answers.push_back(std::to_string(i) + toText(r)); });
  EXPECT_TRUE(answers.empty());
  advance(loop, 1000);
  // The fourth picture finds the script empty and completes.
  EXPECT_EQ(answers, (std::vector<std::string>{"2error", "0ioError", "3complete"}));
  EXPECT_EQ(album.picturesAdded(), 4);
  EXPECT_EQ(album.lastPicture().width, 4);

  album.setSupported(false);
  EXPECT_FALSE(album.canAddPictures());
  album.addPicture(picture, [&](AlbumResult r) { answers.push_back(toText(r)); });
  advance(loop, 10);
  EXPECT_EQ(answers.back(), "error");
  // The refused picture got an error answer but is not counted, so the total stays at 4.
  EXPECT_EQ(album.picturesAdded(), 4);
}

TEST(Wallpaper, FakeRecordsThePathsItWasGiven) {
  FakeWallpaperSetter wall;
  EXPECT_EQ(wall.lastPath(), "");
  EXPECT_TRUE(wall.setWallpaper("/data/app/bg1.png"));
  EXPECT_TRUE(wall.setWallpaper("/data/app/bg1.png", false));
  ASSERT_EQ(wall.calls().size(), 2u);
  // The first call left the second argument out, so this shows that scaling is on by default.
  EXPECT_TRUE(wall.calls()[0].scaleToFit);
  EXPECT_FALSE(wall.calls()[1].scaleToFit);
  EXPECT_EQ(wall.lastPath(), "/data/app/bg1.png");
}

TEST(Registry, FindsExtensionsByNameAndKind) {
  Registry reg;
  auto wall = std::make_shared<FakeWallpaperSetter>();
  reg.add(wall);
  reg.add(std::make_shared<FakeAdvertisingIdService>());
  EXPECT_EQ(reg.get<WallpaperSetter>(WallpaperSetter::kName), wall);
  // Absent names and the wrong kind both come back empty.
  EXPECT_FALSE(reg.get<PhotoAlbum>(PhotoAlbum::kName));
  // The name is registered here, but as a wallpaper setter; the lookup checks the type and returns
  // nothing instead of a wrongly typed pointer.
  EXPECT_FALSE(reg.get<PhotoAlbum>(WallpaperSetter::kName));
  // A fake put in under the same name replaces the one before.
  auto other = std::make_shared<FakeWallpaperSetter>();
  reg.add(other);
  EXPECT_EQ(reg.get<WallpaperSetter>(WallpaperSetter::kName), other);
  reg.remove(WallpaperSetter::kName);
  EXPECT_FALSE(reg.has(WallpaperSetter::kName));
  // The identifier service is the only one left, so replacing the wallpaper setter left no second
  // entry.
  EXPECT_EQ(reg.names(), std::vector<std::string>{AdvertisingIdService::kName});
}

}  // namespace
