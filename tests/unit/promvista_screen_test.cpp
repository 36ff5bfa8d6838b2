// The more-games list, its cache and icons, the scrolling view, and the
// installed-games store, each on a small fixture of their own.
#include "promvista_fixture.h"
#include "temp_files.h"

#include "promvista/MoreGamesApp.h"
#include "promvista/StorageInstalledGames.h"
#include "promvista/view/View.h"
#include "runtime/codec/Picture.h"
#include "runtime/files/Files.h"

#include <span>

namespace {

using ovrilla::GameInfo;
using ovrilla::MoreAppsList;
using ovrilla::MoreGamesApp;
using ovrilla::View;
namespace files = rt::files;

// The campaign comes before the game number, and together they form the key, so info(11, 101, ...)
// is the game 11_101. The default stamp is the same for all games, so a list built twice from the
// same arguments holds nothing newer the second time.
GameInfo info(int64_t campaign, int64_t id, std::string iconUrl, std::string stamp = "2018-05-01", int featured = 0) {
  GameInfo g;
  g.campaign_id = campaign;
  g.id_game = id;
  g.title = "Game " + std::to_string(id);
  g.icon_url = std::move(iconUrl);
  g.icon_last_update = std::move(stamp);
  g.market_url = "market://details?id=com.ovrilla.example.G" + std::to_string(id);
  g.featured = featured;
  return g;
}

MoreAppsList listOf(std::vector<GameInfo> games) {
  MoreAppsList l;
  l.games = std::move(games);
  return l;
}

struct MoreGamesCache : PromotionRun {
  std::string icon(int id) { return server->baseUrl() + "/images/uploads/game_" + std::to_string(id) + ".png"; }
  size_t downloads(const std::string& file) { return requests("images/" + file).size(); }
};

TEST_F(MoreGamesCache, ASecondListLikeTheFirstWritesAndFetchesNothing) {
  // This local hides the fixture's app inside the test; frames() still ticks the application.
  auto app = std::make_unique<MoreGamesApp>(KEY, nullptr);
  app->newGamesListFromServer(listOf({info(11, 101, icon(101)), info(12, 102, icon(102))}));
  frames(90);
  ASSERT_EQ(downloads("game_101.png"), 1u);
  ASSERT_TRUE(app->getGameInfo(0)->icon_bmp);
  const auto listFile = app->listFile();
  const auto written = std::filesystem::last_write_time(listFile);
  // The file time is set back by an hour, so a rewrite would be noticed even if it came within the
  // resolution of the file system's clock.
  std::filesystem::last_write_time(listFile, written - std::chrono::hours(1));

  app->newGamesListFromServer(listOf({info(11, 101, icon(101)), info(12, 102, icon(102))}));
  frames(90);
  EXPECT_EQ(std::filesystem::last_write_time(listFile), written - std::chrono::hours(1));
  EXPECT_EQ(downloads("game_101.png"), 1u);

  // A newer stamp fetches the icon again; an older one does not.
  app->newGamesListFromServer(listOf({info(11, 101, icon(101), "2018-06-01"), info(12, 102, icon(102), "2018-04-01")}));
  frames(90);
  EXPECT_EQ(downloads("game_101.png"), 2u);
  EXPECT_EQ(downloads("game_102.png"), 1u);
}

TEST_F(MoreGamesCache, TheNextStartShowsTheCachedListAndRefusesKeysThatAreNoNumbers) {
  {
    auto app = std::make_unique<MoreGamesApp>(KEY, nullptr);
    // The first game is marked featured so that the test can tell that the record was restored
    // from the cache as well as the key. The instance goes out of scope before the next start is
    // imitated.
    app->newGamesListFromServer(listOf({info(11, 101, icon(101), "x", 1), info(12, 102, icon(102))}));
    frames(90);
  }
  // Another application put a path into the list file.
  MoreGamesApp probe(KEY, nullptr);
  // The probe serves to find the path of the list file. Of the four entries written, two have the
  // form of a key; the others contain path parts and must neither be listed nor lead to a file
  // outside the cache.
  ASSERT_TRUE(files::writeTextRecord(probe.listFile(), "../../outside_1,11_101,12_102,11_101/../x"));
  // Earlier instances may have raised this static flag, so it is cleared to make the expectation
  // below mean something.
  ovrilla::PromVista::moreGamesEnable = false;
  MoreGamesApp app(KEY, nullptr);
  frames(2);
  EXPECT_TRUE(ovrilla::PromVista::moreGamesEnable);
  ASSERT_EQ(app.viewList(), (std::vector<std::string>{"11_101", "12_102"}));
  EXPECT_EQ(app.getGameInfo(0)->featured, 1);
  EXPECT_TRUE(app.getGameInfo(0)->icon_bmp);  // from the cache, not fetched again
  EXPECT_EQ(downloads("game_101.png"), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / "app" / "outside_1"));
}

// A game's record is kept once its icon is: the next start lists the games
// it can show whole, and a game whose newer icon did not arrive keeps its old
// record and icon.
TEST_F(MoreGamesCache, TheNextStartListsTheGamesWhoseIconsWereKept) {
  const std::string missing = server->baseUrl() + "/images/uploads/missing.png";
  {
    MoreGamesApp first(KEY, nullptr);
    first.newGamesListFromServer(listOf({info(11, 101, icon(101)), info(12, 102, missing), info(13, 103, icon(103))}));
    frames(90);
    // The third game now has a newer stamp but an icon address that leads nowhere, while its first
    // icon is already in the cache. The second game has never had an icon, so no record of it may
    // be written.
    first.newGamesListFromServer(listOf({info(11, 101, icon(101)), info(12, 102, missing),
                                         info(13, 103, missing, "2019-01-01")}));
    frames(90);
    EXPECT_FALSE(std::filesystem::exists(first.infoFile("12_102")));
  }
  MoreGamesApp next(KEY, nullptr);
  frames(2);
  ASSERT_EQ(next.viewList(), (std::vector<std::string>{"11_101", "13_103"}));
  // The old stamp is what allows a later list to fetch the newer icon: had the 2019 stamp been
  // saved without its picture, the same list would no longer count as newer.
  EXPECT_EQ(next.getGameInfo(1)->icon_last_update, "2018-05-01");
  EXPECT_TRUE(next.getGameInfo(1)->icon_bmp);
  // Nothing is waiting for download, since both listed games found their icons in the cache.
  EXPECT_EQ(next.queued(), 0u);
}

// The cache is written without waiting for the disk, so after a power cut
// any of its files may be missing, empty or cut short: such a file is dropped
// at the next start and what it held is fetched again and rewritten whole.
TEST_F(MoreGamesCache, ADamagedOrMissingFileIsDroppedAndFetchedAgain) {
  enum class Damage { Missing, Empty, CutShort };
  enum class File { List, Info, Icon };
  struct Case {
    const char* name;
    File file;
    Damage damage;
  };
  const Case cases[] = {
      {"list missing", File::List, Damage::Missing},   {"list cut short", File::List, Damage::CutShort},
      {"record missing", File::Info, Damage::Missing}, {"record empty", File::Info, Damage::Empty},
      {"record cut short", File::Info, Damage::CutShort}, {"icon missing", File::Icon, Damage::Missing},
      {"icon empty", File::Icon, Damage::Empty},       {"icon cut short", File::Icon, Damage::CutShort},
  };
  const auto games = [&] { return listOf({info(11, 101, icon(101)), info(12, 102, icon(102))}); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts without a cache, so damage from the previous one cannot affect it.
    std::filesystem::remove_all(dir / "app");
    const size_t before = downloads("game_102.png");
    std::string path;
    {
      MoreGamesApp first(KEY, nullptr);
      first.newGamesListFromServer(games());
      frames(90);
      ASSERT_TRUE(first.getGameInfo(1)->icon_bmp);
      // The damaged file is the list or belongs to the second game. The first game's own files
      // stay whole and show that the loss of one record does not take the other game with it.
      path = c.file == File::List ? first.listFile() : c.file == File::Info ? first.infoFile("12_102") : first.iconFile("12_102");
    }
    const std::string whole = test_files::slurp(path);
    // With more than four bytes, half the length is neither zero nor the whole, so the cut-short
    // case really differs from the empty one. A file of 5 bytes would be cut to 2.
    ASSERT_GT(whole.size(), 4u);
    if (c.damage == Damage::Missing) std::filesystem::remove(path);
    else std::filesystem::resize_file(path, c.damage == Damage::Empty ? 0 : whole.size() / 2);

    // The cache is read at the start, so this instance is made only after the damage is done.
    MoreGamesApp next(KEY, nullptr);
    frames(2);
    // What the damaged file held is not shown: no list at all, the game left
    // out, or its icon not yet there.
    const std::vector<std::string> shown = next.viewList();
    if (c.file == File::List) EXPECT_TRUE(shown.empty());
    if (c.file == File::Info) EXPECT_EQ(shown, std::vector<std::string>{"11_101"});
    if (c.file == File::Icon) {
      ASSERT_EQ(shown.size(), 2u);
      EXPECT_FALSE(next.getGameInfo(1)->icon_bmp);
    }
    next.newGamesListFromServer(games());
    frames(90);
    ASSERT_EQ(next.viewList().size(), 2u);
    EXPECT_TRUE(next.getGameInfo(1)->icon_bmp) << "the icon is shown again";
    // The first instance accounts for one download in every case. A lost icon adds a second; a
    // lost list or record does not, because the icon file is still there to be used.
    EXPECT_EQ(downloads("game_102.png") - before, c.file == File::Icon ? 2u : 1u)
        << "fetched again only when the icon itself was lost";
    EXPECT_EQ(test_files::slurp(path), whole) << "the file is written whole again";
  }
}

// A downloaded PNG goes into the cache as it came; a file padded out past
// what its pixels need, or another format, is kept as a fresh PNG of the
// same picture.
TEST_F(MoreGamesCache, AnIconIsKeptAsItCameOnlyWhenItIsAPngOfItsOwnSize) {
  const auto served = std::filesystem::path(OVRILLA_STUB_DATA_DIR) / "images/uploads/game_101.png";
  const std::string png = test_files::slurp(served.string());
  auto picture = rt::codec::decodePng(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
  ASSERT_TRUE(picture);
  // An ancillary chunk of 300 000 bytes, with its check sum, just before the end chunk.
  std::string chunk = "prVt" + std::string(300000, '\0');
  // This is the CRC-32 that PNG prescribes, taken over the chunk's type and data but not its
  // length. It starts with all bits set and is inverted at the end; a wrong sum could get the file
  // refused as damaged instead of treated as padded.
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : chunk) {
    // Each step shifts one bit out to the right. If that bit was 1, the subtraction gives a mask
    // of all ones and the polynomial is applied; if it was 0, the mask is zero and only the shift
    // remains.
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  // PNG stores its numbers with the highest byte first: 300000 is 0x000493E0 and becomes the bytes
  // 00 04 93 E0.
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  std::string padded = png;
  // The end chunk has no data and takes 12 bytes: length, type and check sum of 4 each. The new
  // chunk goes in front of it, and its length field leaves out the 4 letters of the type, hence
  // 300004 - 4 = 300000.
  padded.insert(padded.size() - 12, be32(uint32_t(chunk.size() - 4)) + chunk + be32(crc));
  const auto jpeg = rt::codec::encodeJpeg(*picture, 90);
  ASSERT_TRUE(jpeg);

  test_files::TempFolder pictures;
  std::filesystem::create_directories(pictures / "images/uploads");
  std::ofstream(pictures / "images/uploads/plain.png", std::ios::binary) << png;
  std::ofstream(pictures / "images/uploads/padded.png", std::ios::binary) << padded;
  std::ofstream(pictures / "images/uploads/photo.jpg", std::ios::binary)
      << std::string(jpeg->begin(), jpeg->end());
  stub::PublisherStub other(stub::StubOptions{.port = 0, .dataDir = pictures.path(), .logPath = ""});
  ASSERT_TRUE(other.start());
  httplib::Client(other.baseUrl()).Get("/_stub/status");

  auto app = std::make_unique<MoreGamesApp>(KEY, nullptr);
  const std::string at = other.baseUrl() + "/images/uploads/";
  app->newGamesListFromServer(
      listOf({info(11, 101, at + "plain.png"), info(12, 102, at + "padded.png"), info(13, 103, at + "photo.jpg")}));
  frames(90);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(app->getGameInfo(i)->icon_bmp) << i;
  // Compared byte for byte, since a PNG encoded again could show the same picture and still be a
  // different file.
  EXPECT_EQ(test_files::slurp(app->iconFile("11_101")), png);
  for (const char* key : {"12_102", "13_103"}) {
    SCOPED_TRACE(key);
    const std::string kept = test_files::slurp(app->iconFile(key));
    EXPECT_EQ(kept.compare(0, 8, "\x89PNG\r\n\x1A\n"), 0) << "a PNG";
    // Four bytes a pixel is the size of the picture without compression.
    EXPECT_LT(kept.size(), size_t(picture->width) * size_t(picture->height) * 4) << "no more than the picture";
    auto back = rt::codec::decodePng(std::span(reinterpret_cast<const uint8_t*>(kept.data()), kept.size()));
    ASSERT_TRUE(back);
    // Only the width is compared here, because the JPEG loses detail and its pixels need not match
    // the original.
    EXPECT_EQ(back->width, picture->width);
  }
  auto back = rt::codec::decodePng(std::span(reinterpret_cast<const uint8_t*>(padded.data()), padded.size()));
  ASSERT_TRUE(back) << "the padded file is a picture";
  // The padded file decodes to the same pixels as the plain one, so its fresh copy is owed to the
  // padding and not to a damaged picture.
  EXPECT_EQ(back->pixels, picture->pixels);
  EXPECT_EQ(app->getGameInfo(1)->icon_bmp->pixels, picture->pixels);
  other.stop();
}

TEST_F(MoreGamesCache, IconRetriesGrowApartAndStop) {
  auto app = std::make_unique<MoreGamesApp>(KEY, nullptr);
  app->newGamesListFromServer(listOf({info(11, 101, server->baseUrl() + "/images/uploads/missing.png")}));
  std::vector<int> at;
  size_t seen = 0;
  // The loop covers 40 s of virtual time and notes the tick at which each new request shows up in
  // the log. It runs a fixed length instead of ending at the last expected try, so a surplus
  // request would be counted too.
  for (int tick = 0; tick < 30 * 40; ++tick) {
    frames(1);
    if (downloads("missing.png") != seen) {
      seen = downloads("missing.png");
      at.push_back(tick);
    }
  }
  ASSERT_EQ(at.size(), size_t(MoreGamesApp::ICON_LOAD_TRIES));
  // Two neighbouring gaps need three times, so the check starts at index 2. Requests at ticks 0,
  // 30 and 90 would pass, with a gap of 60 after one of 30.
  for (size_t i = 2; i < at.size(); ++i) EXPECT_GT(at[i] - at[i - 1], at[i - 1] - at[i - 2]) << i;
  EXPECT_EQ(app->queued(), 0u);
}

// Equal stamps do not count as newer, which keeps an unchanged list from fetching its icons again.
// A longer stamp with the same beginning does count. The pair x and 1 shows that a plain string
// comparison would not do, since x sorts after 1 there.
TEST(MoreGamesStamps, ComparedDigitByDigit) {
  struct Case {
    const char* fresh;
    const char* old;
    bool newer;
  } cases[] = {{"2018-06-01", "2018-05-01", true}, {"2018-05-01", "2018-06-01", false},
               {"2018-05-01", "2018-05-01", false}, {"2018-05-01 1", "2018-05-01", true},
               {"x", "1", false},                   {"", "1", false}};
  for (const auto& c : cases) EXPECT_EQ(MoreGamesApp::newer(c.fresh, c.old), c.newer) << c.fresh << " " << c.old;
}

// --- scrolling ---

struct Scrolling : PromotionRun {
  std::unique_ptr<View> view;
  void TearDown() override {
    view.reset();  // it listens on the stage, which goes with the application
    PromotionRun::TearDown();
  }
  // The games get the keys 1_0, 1_1 and so on, so the list order matches their numbers. The
  // records are kept in a map by key, and the list alone decides the order of the rows.
  void withGames(int n) {
    view = std::make_unique<View>(nullptr, nullptr);
    std::vector<std::string> list;
    std::map<std::string, View::Record> records;
    for (int i = 0; i < n; ++i) {
      auto g = std::make_shared<GameInfo>(info(1, i, ""));
      list.push_back(g->key());
      records[g->key()] = g;
    }
    view->show(app->stage());
    view->redraw(list, records);
  }
  double lowest(double by, int moves) {
    double low = view->containerY();
    for (int i = 0; i < moves; ++i) {
      view->move(by);
      low = std::min(low, view->containerY());
    }
    return view->containerY();
  }
};

// 384 is the container's resting position. Five games leave nothing to scroll to, so moves in
// either direction must end there, and each is checked separately so that drift cannot add up
// unseen.
TEST_F(Scrolling, AShortListEndsEveryMoveWhereItStarted) {
  withGames(5);
  for (double m : {5.0, 40.0, -30.0, 128.0, 3.0}) {
    view->move(m);
    EXPECT_EQ(view->containerY(), 384) << m;
  }
}

TEST_F(Scrolling, EightGamesScrollBy181AtMost) {
  withGames(8);
  lowest(20, 40);
  // A positive move takes the container up. The 40 moves of 20 ask for 800 points, but the list
  // stops after 181, at 203.
  EXPECT_EQ(view->containerY(), 384 - 181);
}

TEST_F(Scrolling, TwentyGamesRecycleTwoRowsAtATimeAndStopAtTheEnd) {
  withGames(20);
  lowest(100, 8);  // 800 points: past the two rows' worth the pool keeps spare
  EXPECT_EQ(view->top(), 2);
  lowest(100, 60);
  // For 20 games this is -128 * 11 + 75 = -1333. The moves ask for far more than that, so the
  // value is the stop at the end and not the sum of the moves.
  EXPECT_EQ(view->containerY(), -128 * (20 - 11 + 2) + 75);
  EXPECT_TRUE(view->rowFor(19));
  // The row of the first game has been recycled for a later one, so a row found earlier must not
  // be kept as belonging to the same game.
  EXPECT_FALSE(view->rowFor(0));
  // These moves ask for 8000 points back after 6800 forward, so the upper stop is tested as well.
  lowest(-100, 80);
  EXPECT_EQ(view->containerY(), 384);
  EXPECT_EQ(view->top(), 0);
}

TEST_F(Scrolling, AFourPointMoveInOneTickIsADragNotATap) {
  int taps = 0;
  // The view is made here and not through withGames(), which passes no tap handler.
  view = std::make_unique<View>([&](const View::Record&) { ++taps; }, nullptr);
  auto g = std::make_shared<GameInfo>(info(1, 1, ""));
  view->show(app->stage());
  view->redraw({g->key()}, {{g->key(), g}});
  frames(1);
  auto& st = app->stage();
  struct Case {
    double moveBy;
    int taps;
  } cases[] = {{4, 0}, {3, 1}, {0, 1}};
  for (const auto& c : cases) {
    taps = 0;
    st.pointerDownAt({640, 150});
    st.pointerMoveTo({640, 150 + c.moveBy});
    // A tick passes between the move and the release, so the view sees the move as a single step.
    // 4 points make it a drag, while 3 still count as a tap.
    frames(1);
    st.pointerUpAt({640, 150 + c.moveBy});
    frames(1);
    EXPECT_EQ(taps, c.taps) << c.moveBy;
  }
}

// --- the installed-games store ---

TEST_F(PromotionRun, InstalledGamesKeepOnlyKeysAndWriteEveryPlace) {
  const std::string other = "0123456789abcdef0123456789abcdef";
  const std::string shared = files::join(files::join(files::documentsFolder(), "promvistainstalledList"),
                                         "installedGames.str");
  // Only the documents folder is prepared, with one entry shaped like a key and two that are not.
  // The store has to pick up the good one from there, append KEY and write the result to all its
  // places.
  ASSERT_TRUE(files::writeTextRecord(shared, other + ",../../../etc/passwd,<script>"));
  ovrilla::StorageInstalledGames store(KEY);
  EXPECT_TRUE(store.sharedPlacesWritable());
  EXPECT_EQ(store.istalledGames(), other + "," + KEY);
  for (const auto& folder : {files::privateFolder(), files::documentsFolder(), files::homeFolder()}) {
    auto text = files::readTextRecord(files::join(files::join(folder, "promvistainstalledList"), "installedGames.str"));
    ASSERT_TRUE(text) << folder;
    EXPECT_EQ(*text, other + "," + KEY) << folder;
  }
  // The local store is the fourth place and holds the same text as the three files.
  auto record = rt::LocalStore::shared().get("promvistainstalledList");
  ASSERT_TRUE(record["list"].get<std::string>());
  EXPECT_EQ(*record["list"].get<std::string>(), other + "," + KEY);
}

TEST_F(PromotionRun, InstalledGamesStayPrivateWhenTheSharedPlacesCannotBeWritten) {
  // The documents folder is a file: nothing can be written below it.
  std::filesystem::create_directories(std::filesystem::path(files::documentsFolder()).parent_path());
  std::ofstream(files::documentsFolder()) << "x";
  ovrilla::StorageInstalledGames store(KEY);
  EXPECT_FALSE(store.sharedPlacesWritable());
  EXPECT_EQ(store.istalledGames(), KEY);
  // Nothing blocks the home folder itself. It is left alone because the shared places are given up
  // together once one of them fails, while the private copy is still written.
  EXPECT_FALSE(files::fileExists(files::join(files::join(files::homeFolder(), "promvistainstalledList"),
                                             "installedGames.str")));
  EXPECT_TRUE(files::fileExists(files::join(files::join(files::privateFolder(), "promvistainstalledList"),
                                            "installedGames.str")));
}

}  // namespace
