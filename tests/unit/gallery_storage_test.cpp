// The two picture-and-number stores: the same behaviour through both, the
// file store's byte layout, the local store's keys and value kinds, damaged
// items, a full disk, and a kill in the middle of a picture write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "gallery/StorageManagerCookies.h"
#include "gallery/StorageManagerFile.h"
#include "runtime/codec/Picture.h"
#include "runtime/core/Log.h"
#include "temp_files.h"
#include "runtime/core/Loop.h"
#include "runtime/files/Files.h"
#include "runtime/storage/LocalStore.h"

namespace fs = std::filesystem;
using ovrilla::IStorageManager;
using ovrilla::StorageError;
using ovrilla::StorageManagerCookies;
using ovrilla::StorageManagerFile;

namespace {

using test_files::LogCapture;
using test_files::slurp;
struct TempFolder : test_files::TempFolder {
  TempFolder() : test_files::TempFolder("ovrilla-gallery") {}
};

void put(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// An opaque picture of noise that depends on the seed, so a mixed-up or cut
// picture does not compare equal and PNG cannot squeeze it small.
rt::Image pattern(int w, int h, uint32_t seed) {
  rt::Image img(w, h);
  uint32_t state = seed * 2654435761u + 1;
  for (auto& p : img.pixels) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    p = 0xff000000u | (state & 0xffffffu);
  }
  return img;
}

// Runs the loop until the decoding started by a load has answered.
rt::ImagePtr loadedPicture(const std::function<bool(ovrilla::PictureLoaded)>& start, bool* nothing = nullptr) {
  rt::ImagePtr got;
  bool none = start([&](rt::ImagePtr img) { got = std::move(img); });
  if (nothing) *nothing = none;
  for (int i = 0; i < 5 && !got; ++i) rt::Loop::current().runPending();
  return got;
}

// Both stores, each over its own temporary place.
struct Stores {
  TempFolder dir;
  rt::LocalStore local;
  std::unique_ptr<IStorageManager> make(bool file) {
    if (file) return std::make_unique<StorageManagerFile>(dir.path());
    if (!local.isOpen()) local.open(dir.path());
    auto s = std::make_unique<StorageManagerCookies>(&local);
    s->setGameTitle("Ovrilla");
    return s;
  }
};

class BothStores : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { rt::setLogToStderr(false); }
  void TearDown() override { rt::setLogToStderr(true); }
  Stores stores;
};

INSTANTIATE_TEST_SUITE_P(Kinds, BothStores, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "File" : "LocalStore"; });

TEST_P(BothStores, IntegersComeBackOrGiveTheDefault) {
  auto s = stores.make(GetParam());
  EXPECT_EQ(s->loadInt(42, "screenNum.svf"), 42);
  for (int32_t v : {7, 0, -12, INT32_MIN, INT32_MAX}) {
    s->saveInt(v, "screenNum.svf");
    EXPECT_EQ(s->loadInt(0, "screenNum.svf"), v);
  }
  // A second store over the same place reads what the first one kept.
  s->saveInt(7, "screenNum.svf");
  EXPECT_EQ(stores.make(GetParam())->loadInt(0, "screenNum.svf"), 7);
}

TEST_P(BothStores, ListsReplaceTheCallersListExceptWhenEmpty) {
  auto s = stores.make(GetParam());
  std::vector<int32_t> list{5, 5, 5, 5};
  s->loadArr(list, "saveFile.svf");  // nothing saved yet
  EXPECT_EQ(list, (std::vector<int32_t>{5, 5, 5, 5}));

  s->saveArr({3, 0, 17}, "saveFile.svf");
  s->loadArr(list, "saveFile.svf");
  EXPECT_EQ(list, (std::vector<int32_t>{3, 0, 17}));

  s->saveArr({INT32_MIN, -1, INT32_MAX}, "saveFile.svf");
  s->loadArr(list, "saveFile.svf");
  EXPECT_EQ(list, (std::vector<int32_t>{INT32_MIN, -1, INT32_MAX}));

  s->saveArr({}, "saveFile.svf");
  list = {9, 8};
  s->loadArr(list, "saveFile.svf");
  EXPECT_EQ(list, (std::vector<int32_t>{9, 8}));
}

TEST_P(BothStores, PicturesComeBackPixelForPixel) {
  auto s = stores.make(GetParam());
  bool nothing = false;
  EXPECT_FALSE(loadedPicture([&](auto cb) { return s->loadBmd("bg1.png", cb); }, &nothing));
  EXPECT_TRUE(nothing);

  rt::Image picture = pattern(64, 40, 3);
  auto path = s->saveBmd(picture, "bg1.png");
  EXPECT_EQ(path.has_value(), GetParam()) << "only the file store gives a file back";
  if (path) EXPECT_EQ(*path, stores.dir / "bg1.png");

  auto back = loadedPicture([&](auto cb) { return s->loadBmd("bg1.png", cb); }, &nothing);
  EXPECT_FALSE(nothing);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 64);
  EXPECT_EQ(back->pixels, picture.pixels);
}

TEST_P(BothStores, PictureListsAreKeptOnlyInTheLocalStore) {
  auto s = stores.make(GetParam());
  std::vector<rt::ImagePtr> pictures{std::make_shared<rt::Image>(pattern(8, 8, 1)),
                                     std::make_shared<rt::Image>(pattern(8, 8, 2))};
  s->saveBmdArr(1, "pics.png", pictures);
  auto back = loadedPicture([&](auto cb) {
    s->loadBmdArr(1, "pics.png", cb);
    return false;
  });
  if (GetParam()) {
    EXPECT_FALSE(back);
    EXPECT_TRUE(fs::is_empty(stores.dir.path())) << "the file store leaves no file for a picture list";
  } else {
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, pictures[1]->pixels);
    EXPECT_FALSE(loadedPicture([&](auto cb) {
      s->loadBmdArr(0, "pics.png", cb);
      return false;
    }));
  }
}

TEST(StorageManagerFile, FilesHoldOneLengthPrefixedTextOrThePngBytes) {
  TempFolder dir;
  StorageManagerFile s(dir.path());
  struct Case {
    std::function<void()> save;
    std::string bytes;
  };
  const Case cases[] = {
      {[&] { s.saveInt(7, "n.svf"); }, std::string("\x00\x01", 2) + "7"},
      {[&] { s.saveInt(-12, "n.svf"); }, std::string("\x00\x03", 2) + "-12"},
      {[&] { s.saveArr({3, 0, 17}, "n.svf"); }, std::string("\x00\x06", 2) + "3,0,17"},
      {[&] { s.saveArr({}, "n.svf"); }, std::string("\x00\x00", 2)},
  };
  for (const auto& c : cases) {
    c.save();
    EXPECT_EQ(slurp(dir / "n.svf"), c.bytes);
  }
  // 300 bytes of text: the count takes both bytes, high first.
  std::vector<int32_t> many(100, 10);
  s.saveArr(many, "n.svf");
  std::string file = slurp(dir / "n.svf");
  ASSERT_EQ(file.size(), 2u + 299u);
  EXPECT_EQ(uint8_t(file[0]), 0x01);
  EXPECT_EQ(uint8_t(file[1]), 0x2B);

  s.saveBmd(pattern(5, 4, 0), "sub/bg1.png");
  std::string png = slurp(dir / "sub/bg1.png");
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(fs::directory_iterator(dir / "sub") == fs::directory_iterator(), false);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "sub"), fs::directory_iterator()), 1)
      << "no temporary file is left beside the picture";
}

TEST(StorageManagerFile, DamagedOrOddFilesReadAsTheFallback) {
  rt::setLogToStderr(false);
  TempFolder dir;
  StorageManagerFile s(dir.path());
  struct Case {
    std::string bytes;
    int32_t asInt;  // loadInt with default 99
    std::vector<int32_t> asList;  // loadArr into {5}
  };
  const std::string two("\x00", 1);
  const Case cases[] = {
      {"", 99, {5}},                                   // empty file
      {two + "\x0a" + "12", 99, {5}},                  // count says 10, 2 bytes follow
      {two + "\x02" + "\xff\xfe", 99, {5}},            // not UTF-8
      {two + "\x00", 99, {5}},                         // empty text
      {two + "\x03" + "abc", 0, {0}},                  // no number
      {two + "\x05" + "12abc", 0, {0}},
      {two + "\x04" + " 42 ", 42, {42}},
      {two + "\x03" + "1e3", 1000, {1000}},
      {two + "\x04" + "0x1F", 31, {31}},
      {two + "\x04" + "-3.7", -3, {-3}},
      {two + "\x0a" + "4294967301", 5, {5}},           // past 32 bits: wraps
      {two + "\x08" + "Infinity", 0, {0}},
      {two + "\x05" + "1,,-2", 0, {1, 0, -2}},         // an empty piece reads as 0
      {two + "\x03" + "7xx" + "trailing", 0, {0}},     // bytes after the record are not read
  };
  for (const auto& c : cases) {
    put(dir / "item.svf", c.bytes);
    EXPECT_EQ(s.loadInt(99, "item.svf"), c.asInt) << "file of " << c.bytes.size() << " bytes";
    std::vector<int32_t> list{5};
    s.loadArr(list, "item.svf");
    EXPECT_EQ(list, c.asList) << "file of " << c.bytes.size() << " bytes";
  }
  LogCapture log;
  put(dir / "item.svf", two + "\x0a" + "12");
  s.loadInt(0, "item.svf");
  EXPECT_TRUE(log.has("item.svf is damaged"));

  // A picture file that does not decode: the load starts, but no picture comes.
  put(dir / "bg1.png", "\x89PNG garbage");
  bool nothing = true;
  EXPECT_FALSE(loadedPicture([&](auto cb) { return s.loadBmd("bg1.png", cb); }, &nothing));
  EXPECT_FALSE(nothing);
  EXPECT_TRUE(log.has("bg1.png does not decode"));
  rt::setLogToStderr(true);
}

TEST(StorageManagerFile, FileExistWantsAtLeastOneByte) {
  TempFolder dir;
  StorageManagerFile s(dir.path());
  EXPECT_FALSE(s.fileExist("bg1.png"));
  put(dir / "bg1.png", "");
  EXPECT_FALSE(s.fileExist("bg1.png"));
  s.saveBmd(pattern(2, 2, 0), "bg1.png");
  EXPECT_TRUE(s.fileExist("bg1.png"));
  fs::create_directory(dir / "folder.png");
  EXPECT_FALSE(s.fileExist("folder.png"));
}

TEST(StorageManagerFile, AFailedWriteKeepsWhatWasStored) {
  rt::setLogToStderr(false);
  TempFolder dir;
  bool full = false;
  StorageManagerFile s(dir.path(), [&](const std::string& path, const rt::files::Bytes& bytes) {
    return !full && rt::files::writeFileAtomic(path, bytes);
  });
  s.saveInt(4, "screenNum.svf");
  ASSERT_TRUE(s.saveBmd(pattern(6, 6, 1), "bg1.png"));
  const std::string picture = slurp(dir / "bg1.png");

  full = true;  // the disk is full from here on
  LogCapture log;
  s.saveInt(5, "screenNum.svf");
  EXPECT_EQ(s.loadInt(0, "screenNum.svf"), 4);
  EXPECT_FALSE(s.saveBmd(pattern(6, 6, 2), "bg1.png")) << "no file is given back for a failed write";
  EXPECT_EQ(slurp(dir / "bg1.png"), picture);
  EXPECT_TRUE(log.has("[StorageManagerFile] bg1.png not written"));

  // A text longer than a record holds is refused the same way, on a disk with room.
  full = false;
  s.saveArr(std::vector<int32_t>(20000, 1000), "screenNum.svf");
  EXPECT_EQ(s.loadInt(0, "screenNum.svf"), 4);
  EXPECT_TRUE(log.has("more than a record holds"));
  rt::setLogToStderr(true);
}

// The real file system running out of room: a file-size limit makes every
// write past it fail as a full disk does.
TEST(StorageManagerFile, FullDiskLeavesTheOldPicture) {
  TempFolder dir;
  StorageManagerFile s(dir.path());
  ASSERT_TRUE(s.saveBmd(pattern(4, 4, 1), "bg1.png"));
  const std::string before = slurp(dir / "bg1.png");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{2048, 2048};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    rt::setLogToStderr(false);
    StorageManagerFile inChild(dir.path());
    ::_exit(inChild.saveBmd(pattern(400, 300, 2), "bg1.png") ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have reported failure";
  EXPECT_EQ(slurp(dir / "bg1.png"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Killed in the middle of a picture write, the file is the old picture or
// the new one, whole. The kill comes as soon as a write is seen under way (a
// new file beside the picture, or the picture of another size than a whole
// one), and otherwise after a random moment.
TEST(StorageManagerFile, AKillDuringAPictureWriteLeavesOldOrNew) {
  TempFolder dir;
  const rt::Image pictures[2] = {pattern(640, 384, 11), pattern(640, 384, 12)};
  const uintmax_t wholeSizes[2] = {rt::codec::encodePng(pictures[0])->size(),
                                   rt::codec::encodePng(pictures[1])->size()};
  const std::string path = dir / "bg1.png";
  {
    StorageManagerFile s(dir.path());
    ASSERT_TRUE(s.saveBmd(pictures[0], "bg1.png"));
  }
  auto writeUnderWay = [&] {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir.path(), ec))
      if (e.path().filename() != "bg1.png") return true;
    uintmax_t size = fs::file_size(path, ec);
    return !ec && size != wholeSizes[0] && size != wholeSizes[1];
  };
  std::mt19937 random(5);
  int caughtWriting = 0;
  for (int round = 0; round < 16; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rt::setLogToStderr(false);
      StorageManagerFile s(dir.path());
      for (int i = 1;; ++i) s.saveBmd(pictures[i % 2], "bg1.png");
    }
    bool targeted = round % 4 != 3;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(targeted ? 3000 : 5 + random() % 60);
    while (std::chrono::steady_clock::now() < until)
      if (targeted && writeUnderWay()) {
        ++caughtWriting;
        break;
      }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto bytes = rt::files::readFile(path);
    ASSERT_TRUE(bytes) << "round " << round << ": no picture at all";
    auto image = rt::codec::decodePicture(*bytes);
    ASSERT_TRUE(image) << "round " << round << ": a broken picture of " << bytes->size() << " bytes";
    EXPECT_TRUE(image->pixels == pictures[0].pixels || image->pixels == pictures[1].pixels) << "round " << round;
    // What a killed write leaves beside the picture is not the picture.
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename() != "bg1.png") fs::remove(e.path());
  }
  EXPECT_GT(caughtWriting, 0) << "no kill came during a write";
}

TEST(StorageManagerCookies, KeysDropOnlyTheFirstDotAndTheFirstSlash) {
  struct Case {
    const char* name;
    const char* key;
  };
  const Case cases[] = {
      {"screenNum.svf", "screenNumsvf"}, {"bg1.png", "bg1png"},   {"saveFile.svf", "saveFilesvf"},
      {"a.b.c", "ab.c"},                 {"dir/x.png", "dirxpng"}, {"a/b/c.d", "ab/cd"},
      {"plain", "plain"},                {".x", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(StorageManagerCookies::keyOf(c.name), c.key) << c.name;
  EXPECT_EQ(StorageManagerCookies::indexedKeyOf(3, "pics.png"), "picspng3Bhs");
}

TEST(StorageManagerCookies, ValuesAreKeptInTheStoresOwnKindsUnderTheGamesRecord) {
  TempFolder dir;
  rt::LocalStore local;
  ASSERT_TRUE(local.open(dir.path()));
  StorageManagerCookies s(&local);
  s.setGameTitle("Ovrilla");
  s.saveInt(7, "screenNum.svf");
  s.saveArr({3, 0, 17}, "saveFile.svf");
  s.saveBmd(pattern(3, 3, 0), "bg1.png");

  // What is on disk, read by a fresh store.
  local.close();
  rt::LocalStore again;
  ASSERT_TRUE(again.open(dir.path()));
  rt::Record r = again.get("Ovrilla");
  EXPECT_EQ(r["screenNumsvf"], rt::StoredValue(7));
  EXPECT_EQ(r["saveFilesvf"], rt::StoredValue(rt::StoredList{3, 0, 17}));
  auto* png = r["bg1png"].get<rt::StoredBytes>();
  ASSERT_TRUE(png);
  EXPECT_TRUE(rt::codec::decodePng(*png).has_value());

  // Two names that differ only in where their first dot stands share a key.
  StorageManagerCookies t(&again);
  t.setGameTitle("Ovrilla");
  t.saveInt(1, "a.bc");
  t.saveInt(2, "ab.c");
  EXPECT_EQ(t.loadInt(0, "a.bc"), 2);
  // Another title is another record.
  StorageManagerCookies other(&again);
  other.setGameTitle("Other");
  EXPECT_EQ(other.loadInt(-1, "screenNum.svf"), -1);
}

TEST(StorageManagerCookies, ValuesOfOtherKindsReadAsTheFallback) {
  rt::setLogToStderr(false);
  TempFolder dir;
  rt::LocalStore local;
  ASSERT_TRUE(local.open(dir.path()));
  local.set("Ovrilla", rt::Record{{"nsvf", rt::StoredMap{{"k", 1}}},
                                  {"tsvf", "12"},
                                  {"rsvf", 3.9},
                                  {"lsvf", rt::StoredList{1, "x", 2.5, rt::StoredMap{}}},
                                  {"bgpng", "not bytes"}});
  StorageManagerCookies s(&local);
  s.setGameTitle("Ovrilla");
  EXPECT_EQ(s.loadInt(5, "n.svf"), 5);
  EXPECT_EQ(s.loadInt(5, "t.svf"), 12);
  EXPECT_EQ(s.loadInt(5, "r.svf"), 3);
  std::vector<int32_t> list{9};
  s.loadArr(list, "n.svf");
  EXPECT_EQ(list, (std::vector<int32_t>{9}));
  s.loadArr(list, "l.svf");
  EXPECT_EQ(list, (std::vector<int32_t>{1, 0, 2, 0}));
  EXPECT_TRUE(s.loadBmd("bg.png", [](rt::ImagePtr) {}));
  rt::setLogToStderr(true);
}

TEST(StorageManagerCookies, WritesThatCannotBeKeptReachTheCaller) {
  rt::setLogToStderr(false);
  TempFolder dir;
  put(dir / "file", "x");
  rt::LocalStore closed;
  EXPECT_FALSE(closed.open(dir / "file"));  // a file where the folder should be
  StorageManagerCookies s(&closed);
  s.setGameTitle("Ovrilla");
  EXPECT_THROW(s.saveInt(1, "screenNum.svf"), StorageError);
  EXPECT_THROW(s.saveBmd(pattern(2, 2, 0), "bg1.png"), StorageError);
  EXPECT_EQ(s.loadInt(3, "screenNum.svf"), 3);

  rt::LocalStore open;
  ASSERT_TRUE(open.open(dir.path()));
  StorageManagerCookies untitled(&open);
  EXPECT_THROW(untitled.saveInt(1, "screenNum.svf"), StorageError);
  rt::setLogToStderr(true);
}

// A full disk under the local store: the write-out fails, the caller hears
// of it, and the record on disk is the one kept before.
TEST(StorageManagerCookies, FullDiskKeepsTheStoredRecord) {
  TempFolder dir;
  {
    rt::LocalStore local;
    ASSERT_TRUE(local.open(dir.path()));
    StorageManagerCookies s(&local);
    s.setGameTitle("Ovrilla");
    s.saveInt(4, "screenNum.svf");
  }
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rt::setLogToStderr(false);
    rt::LocalStore local;
    if (!local.open(dir.path())) ::_exit(3);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    StorageManagerCookies s(&local);
    s.setGameTitle("Ovrilla");
    try {
      s.saveBmd(pattern(600, 400, 9), "bg1.png");  // far more than the limit, as PNG too
    } catch (const StorageError&) {
      ::_exit(s.loadInt(0, "screenNum.svf") == 4 ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write was reported kept; 2: the integer was lost";
  rt::LocalStore after;
  ASSERT_TRUE(after.open(dir.path()));
  StorageManagerCookies s(&after);
  s.setGameTitle("Ovrilla");
  EXPECT_EQ(s.loadInt(0, "screenNum.svf"), 4);
  EXPECT_TRUE(s.loadBmd("bg1.png", [](rt::ImagePtr) {}));
}

}  // namespace
