/*
 * Checks how the runtime stores files: length-prefixed text records, whole-file replacement, the
 * clearing of temporary files, the folders on a desktop and reads below the asset root. The tests
 * work on real files in temporary folders, and compare raw bytes and folder listings as well as
 * what the calls return. Writes that are killed or run out of room happen in a forked child, while
 * the parent inspects what is left on disk. The data folder, the asset root and the environment
 * are shared by the whole process, so tests that change them put the earlier values back.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/assets/Assets.h"
#include "runtime/core/Log.h"
#include "temp_files.h"
#include "runtime/files/Files.h"
#include "runtime/files/TextRecord.h"
#include "runtime/platform/Folders.h"

namespace fs = std::filesystem;
using rt::files::Bytes;

namespace {

using test_files::LogCapture;
using test_files::slurp;
using test_files::TempFolder;

// Binary mode and the string's own length let zero bytes and broken records reach the disk
// unchanged. The parent folder has to exist already, as a failed open goes unreported here.
void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Names come in no set order, so callers compare against a single name or look only at the count.
// Subfolders are listed too, but not entered.
std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  return out;
}

TEST(FilesTextRecord, SizesAtTheLimitRoundTripAndOneMoreIsRefused) {
  TempFolder dir;
  const std::string path = dir / "record.str";
  ASSERT_TRUE(rt::files::writeTextRecord(path, "old"));

  struct Case {
    size_t bytes;
    bool fits;
  };
  // The order matters: the refused size comes last, so the file it must leave alone is the full
  // 65535-byte record from the round before.
  for (Case c : {Case{0, true}, Case{65535, true}, Case{65536, false}}) {
    SCOPED_TRACE(c.bytes);
    // Multi-byte characters so that the limit counts bytes, not characters.
    std::string text;
    while (text.size() + 2 <= c.bytes) text += "\xC3\xA9";  // é
    // An odd size needs one single-byte character to end on: 65535 is 32767 pairs plus "x". The
    // refused 65536 is only 32768 characters, so a limit counted in characters would wrongly let
    // it through.
    if (text.size() < c.bytes) text += "x";
    ASSERT_EQ(text.size(), c.bytes);

    std::string before = slurp(path);
    LogCapture log;
    EXPECT_EQ(rt::files::writeTextRecord(path, text), c.fits);
    auto back = rt::files::readTextRecord(path);
    ASSERT_TRUE(back.has_value());
    if (c.fits) {
      EXPECT_EQ(*back, text);
      std::string raw = slurp(path);
      // Two bytes of count, high byte first, stand before the text: 65535 bytes of text make a
      // file of 65537 that starts FF FF.
      ASSERT_EQ(raw.size(), c.bytes + 2);
      EXPECT_EQ(static_cast<unsigned char>(raw[0]), c.bytes >> 8);
      EXPECT_EQ(static_cast<unsigned char>(raw[1]), c.bytes & 0xFF);
    } else {
      EXPECT_EQ(slurp(path), before) << "a refused write must leave the old file";
      EXPECT_TRUE(log.has("[Files]"));
    }
  }
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"record.str"}) << "no temporary files left";
}

TEST(FilesTextRecord, DecodesOnlyWholeRecordsOfValidUtf8) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // No value means the record is refused; an empty string is a valid record with a count of
    // zero.
    std::optional<std::string> text;
  };
  // The count is read high byte first, so 01 00 asks for 256 bytes and one is there; read the
  // other way round it would ask for one and pass. Bytes after the counted text are ignored, while
  // a count past the end refuses the record. The UTF-8 cases have correct counts, so only the
  // check of the text can refuse them.
  const std::vector<Case> cases = {
      {"empty file", {}, std::nullopt},
      {"half a count", {0x00}, std::nullopt},
      {"empty text", {0x00, 0x00}, std::string()},
      {"big-endian count", {0x00, 0x03, 'a', 'b', 'c'}, std::string("abc")},
      {"count past the end", {0x00, 0x04, 'a', 'b', 'c'}, std::nullopt},
      {"count read little-endian would fit", {0x01, 0x00, 'a'}, std::nullopt},
      {"bytes after the record", {0x00, 0x01, 'a', 'z', 'z'}, std::string("a")},
      {"two-byte character", {0x00, 0x02, 0xC3, 0xA9}, std::string("\xC3\xA9")},
      {"four-byte character", {0x00, 0x04, 0xF0, 0x9F, 0x8E, 0xA3}, std::string("\xF0\x9F\x8E\xA3")},
      {"cut character", {0x00, 0x01, 0xC3}, std::nullopt},
      {"stray continuation byte", {0x00, 0x01, 0x80}, std::nullopt},
      {"overlong slash", {0x00, 0x02, 0xC0, 0xAF}, std::nullopt},
      {"surrogate", {0x00, 0x03, 0xED, 0xA0, 0x80}, std::nullopt},
      {"past U+10FFFF", {0x00, 0x04, 0xF4, 0x90, 0x80, 0x80}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rt::files::decodeTextRecord(c.bytes.data(), c.bytes.size()), c.text);
  }
}

TEST(FilesTextRecord, MissingReadsEmptyAndUnreadableReadsNone) {
  TempFolder dir;
  EXPECT_EQ(rt::files::readTextRecord(dir / "missing.ptx"), std::string());
  EXPECT_EQ(rt::files::readTextRecord(dir / "no/such/folder/x.ptx"), std::string());

  // The length is given because the literal starts with a zero byte, which would otherwise end it
  // at once. The count says 9 and 5 bytes follow.
  spit(dir / "short.ptx", std::string("\x00\x09hello", 7));
  EXPECT_EQ(rt::files::readTextRecord(dir / "short.ptx"), std::nullopt);

  fs::create_directory(dir / "folder.ptx");
  EXPECT_EQ(rt::files::readTextRecord(dir / "folder.ptx"), std::nullopt);
}

constexpr rt::files::Durability kDurabilities[] = {rt::files::Durability::Stored, rt::files::Durability::Cache};

const char* nameOf(rt::files::Durability d) { return d == rt::files::Durability::Stored ? "stored" : "cache"; }

TEST(FilesAtomicWrite, CreatesFoldersAndReplacesWholeFiles) {
  for (auto durability : kDurabilities) {
    SCOPED_TRACE(nameOf(durability));
    TempFolder dir;
    const std::string path = dir / "a/b/c/data.bin";
    // The first text is the longer one, so writing over it in place without cutting the file would
    // leave its tail behind "second".
    ASSERT_TRUE(rt::files::writeFileAtomic(path, std::string_view("first version, longer"), durability));
    ASSERT_TRUE(rt::files::writeFileAtomic(path, std::string_view("second"), durability));
    EXPECT_EQ(slurp(path), "second");
    auto back = rt::files::readFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), "second");
    EXPECT_FALSE(rt::files::readFile(dir / "a/none.bin").has_value());
    EXPECT_EQ(entriesOf(dir / "a/b/c"), std::vector<std::string>{"data.bin"}) << "no temporary files left";

    // A folder standing where the file should go: refused, logged, nothing left behind.
    fs::create_directory(dir / "a/taken");
    LogCapture log;
    EXPECT_FALSE(rt::files::writeFileAtomic(dir / "a/taken", std::string_view("x"), durability));
    EXPECT_TRUE(log.has("[Files]"));
    // The two entries are "b" from the first write and "taken"; a third would be a leftover
    // temporary file.
    EXPECT_EQ(entriesOf(dir / "a").size(), 2u);
  }
}

// A process killed at any moment of a write leaves the old file or the new
// one, never a part of either; with or without waiting for the disk.
TEST(FilesAtomicWrite, KillDuringWriteLeavesAWholeFile) {
  constexpr size_t kSize = 1 << 20;
  for (auto durability : kDurabilities) {
    SCOPED_TRACE(nameOf(durability));
    TempFolder dir;
    const std::string path = dir / "ico.ibm";
    // A fixed seed gives the same waits on every run, each from 5 to 44 ms, so the kills fall at
    // different moments of the writing.
    std::mt19937 rng(99);
    int lastSeen = 0;
    for (int round = 0; round < 8; ++round) {
      SCOPED_TRACE(round);
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        rt::setLogToStderr(false);
        // The loop has no end, so the child leaves it only by the kill and never reaches the
        // parent's checks or the removal of the folder. Each file is filled with one repeated
        // byte, its generation, which makes a mix of two writes visible. Counting goes on from the
        // last generation the parent saw, which the child has from the fork.
        for (int gen = lastSeen + 1;; ++gen)
          rt::files::writeFileAtomic(path, Bytes(kSize, static_cast<uint8_t>(gen)), durability);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 40));
      ::kill(child, SIGKILL);
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status));
      // A missing file is fine only while no round has yet found one: the first write may have
      // been killed before it finished.
      if (!fs::exists(path)) {
        EXPECT_EQ(lastSeen, 0) << "a file once written never vanishes";
        continue;
      }
      const std::string bytes = slurp(path);
      ASSERT_EQ(bytes.size(), kSize);
      const auto gen = static_cast<uint8_t>(bytes[0]);
      EXPECT_EQ(bytes, std::string(kSize, static_cast<char>(gen))) << "one generation only";
      lastSeen = gen;
    }
    EXPECT_GT(lastSeen, 0) << "the writer never finished a single write";
  }
}

// What a write killed before its rename leaves is swept at the next start;
// the files themselves, look-alikes and a write of this process stay.
TEST(FilesAtomicWrite, LeftoverTemporaryFilesAreRemoved) {
  TempFolder dir;
  fs::create_directories(dir / "sub/deeper");
  // Temporary names end in ".tmp-", a process id, "-" and a number. This one carries the id of the
  // running process, so it counts as a write still under way.
  const std::string ours = ".tmp-" + std::to_string(::getpid()) + "-0";
  for (const char* name : {"agree.ptx", "agree.ptx.tmp-4242-7", "sub/list.str.tmp-1-0", "sub/deeper/x.tmp-99-3",
                           "notes.tmp-abc-1", "plain.tmp", "x.tmp-12-", ".tmp-5-5"})
    spit(dir / name, "bytes");
  spit(dir / ("mine.png" + ours), "writing now");
  fs::create_symlink(dir / "sub", dir / "link.tmp-8-8");

  LogCapture log;
  // The depth of 1 reaches into "sub" but not "sub/deeper", so two of the three leftovers from
  // other processes go. The link has a matching name and stays, as does ".tmp-5-5", which has no
  // file name before the ending.
  EXPECT_EQ(rt::files::removeLeftoverTemps(dir.path(), 1), 2);
  EXPECT_TRUE(log.has("[Files] removed"));
  for (const char* gone : {"agree.ptx.tmp-4242-7", "sub/list.str.tmp-1-0"}) EXPECT_FALSE(fs::exists(dir / gone)) << gone;
  // The status of the link itself is asked for, not that of the folder it points to.
  for (std::string kept : {std::string("agree.ptx"), std::string("sub/deeper/x.tmp-99-3"), std::string("notes.tmp-abc-1"),
                           std::string("plain.tmp"), std::string("x.tmp-12-"), std::string(".tmp-5-5"),
                           "mine.png" + ours, std::string("link.tmp-8-8")})
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir / kept))) << kept;
  EXPECT_EQ(rt::files::removeLeftoverTemps(dir / "missing"), 0);
}

// A file-size limit makes every write past it fail as a full disk would.
TEST(FilesAtomicWrite, FullDiskKeepsTheOldFile) {
  for (auto durability : kDurabilities) {
    SCOPED_TRACE(nameOf(durability));
    TempFolder dir;
    const std::string path = dir / "installedGames.str";
    ASSERT_TRUE(rt::files::writeTextRecord(path, "old,list"));
    const std::string before = slurp(path);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Going past the limit raises this signal, which would end the child; ignored, it lets the
      // write fail with an error instead. The limit holds for the whole process, hence the child.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      rt::setLogToStderr(false);
      // 60000 bytes fit in a record but not under the 4096-byte limit, so the refusal comes from
      // the disk and not from the record's size check. The child leaves through _exit so that it
      // does not remove the folder the parent still checks.
      bool wrote = rt::files::writeTextRecord(path, std::string(60000, 'n'), durability);
      ::_exit(wrote ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have reported failure";
    EXPECT_EQ(slurp(path), before);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"installedGames.str"});
  }
}

// Gives each test a home folder of its own and puts the environment and the data folder back
// afterwards.
class FilesFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_DATA_HOME"})
      if (const char* v = std::getenv(name)) saved_[name] = v;
    ::setenv("HOME", home_.path().c_str(), 1);
    savedDataDir_ = rt::platform::dataDir();
  }
  void TearDown() override {
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
      auto it = saved_.find(name);
      // A name missing from the map was not set before the test, so it is removed again rather
      // than set to an empty text.
      if (it == saved_.end())
        ::unsetenv(name);
      else
        ::setenv(name, it->second.c_str(), 1);
    }
    rt::platform::setDataDir(savedDataDir_);
  }
  TempFolder home_;
  std::map<std::string, std::string> saved_;
  std::string savedDataDir_;
};

TEST_F(FilesFolders, DesktopFoldersFollowXdgAndHome) {
  rt::platform::setDataDir("");
  const std::string id = rt::platform::appId();

  ::setenv("XDG_DATA_HOME", "/srv/data/", 1);
  // The slash at the end of the variable must not be doubled when the id is added.
  EXPECT_EQ(rt::files::privateFolder(), "/srv/data/" + id);
  ::setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
  EXPECT_EQ(rt::files::privateFolder(), home_.path() + "/.local/share/" + id);
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(rt::files::privateFolder(), home_.path() + "/.local/share/" + id);
  EXPECT_EQ(rt::files::homeFolder(), home_.path());
  EXPECT_EQ(rt::files::documentsFolder().rfind('/', 0), 0u);
}

TEST_F(FilesFolders, DataDirHoldsAllThreeFolders) {
  TempFolder data;
  rt::platform::setDataDir(data.path() + "/");
  EXPECT_EQ(rt::files::privateFolder(), data.path() + "/private");
  EXPECT_EQ(rt::files::documentsFolder(), data.path() + "/documents");
  EXPECT_EQ(rt::files::homeFolder(), data.path() + "/home");
}

TEST(FilesAssets, ReadsBelowTheRootOnly) {
  TempFolder root;
  fs::create_directories(root / "sounds");
  spit(root / "sounds/bg1.ogg", "OggS");
  // This file really exists beside the root, so a read that followed ".." would find it and fail
  // the test.
  spit(root.path() + "/../outside-" + fs::path(root.path()).filename().string(), "secret");
  const std::string saved = rt::assets::root();
  rt::assets::setRoot(root.path());

  auto bytes = rt::assets::read("sounds/bg1.ogg");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "OggS");
  EXPECT_TRUE(rt::assets::exists("sounds/bg1.ogg"));

  LogCapture log;
  // Some of these spell a way to the sound file that does exist, such as "sounds//bg1.ogg", and
  // are refused for their form alone.
  for (const std::string& bad : std::vector<std::string>{"sounds/none.ogg", "../outside-" + fs::path(root.path()).filename().string(),
                          "/etc/hostname", "sounds/../sounds/bg1.ogg", "sounds//bg1.ogg", "./sounds/bg1.ogg",
                          "sounds", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(rt::assets::read(bad).has_value());
  }
  EXPECT_TRUE(log.has("[Assets]"));
  // The file lies outside the temporary folder and is not removed along with it.
  fs::remove(root.path() + "/../outside-" + fs::path(root.path()).filename().string());
  rt::assets::setRoot(saved);
}

// One root for every file of the game, and one override of it.
TEST(FilesAssets, OneRootAndOneOverride) {
  TempFolder game;
  const std::string saved = rt::assets::root();
  ::setenv("OVRILLA_ASSETS", game.path().c_str(), 1);
  // The root is worked out anew after each change of the variable, here and after it is unset
  // below.
  rt::assets::resetRoot();
  EXPECT_EQ(rt::assets::root(), game.path());
  // The path is built without asking whether the file exists; a name that leads out of the root
  // gives an empty path.
  EXPECT_EQ(rt::assets::path("config/ovrilla.json"), game.path() + "/config/ovrilla.json");
  EXPECT_EQ(rt::assets::path("../config/ovrilla.json"), "");
  EXPECT_EQ(rt::assets::path("/etc/hostname"), "");
  ::unsetenv("OVRILLA_ASSETS");
  rt::assets::resetRoot();
  EXPECT_EQ(rt::assets::root(), OVRILLA_SOURCE_DIR) << "a test program is not installed: the source tree";
  rt::assets::setRoot(saved);
}

}  // namespace
