/*
 * Tests a record store kept in SQLite, and the codec that turns records into bytes, against real
 * files in a temporary folder. Most tests take one path: open a store, change records in memory,
 * flush them by name, then open a second store on the same folder to see what reached the disk.
 * The rest look at the file from outside the store, through raw connections, a file layer that
 * notes syncs, or a child process killed while it writes.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/storage/LocalStore.h"
#include "runtime/storage/ValueCodec.h"

namespace fs = std::filesystem;
using rt::LocalStore;
using rt::Record;
using rt::StoredBytes;
using rt::StoredList;
using rt::StoredMap;
using rt::StoredValue;

namespace {

// Gives a test its own folder and a copy of the log lines written while it runs. GoogleTest builds
// a new fixture for each test, so neither carries over. Tests that loop over cases empty the
// folder and make it again under the same name.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's in place, so it needs a writable string rather
    // than a literal.
    std::string tmpl = (fs::temp_directory_path() / "ovrilla-store-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    sink_ = rt::addLogSink([this](std::string_view l) { log_.emplace_back(l); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture and has to go before the fixture does.
    rt::removeLogSink(sink_);
    fs::remove_all(dir_);
  }
  // Searches the lines gathered since the test began, or since log_ was last cleared.
  bool logged(const std::string& part) const {
    for (const auto& l : log_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::string dbPath() const { return dir_ + "/" + LocalStore::kFileName; }

  std::string dir_;
  std::vector<std::string> log_;
  int sink_ = 0;
};

// One value of every kind, nested kinds included, with the edge values that a
// careless encoding loses (sign of zero, extremes, embedded zero bytes).
Record everyKind() {
  // Both the reopen test and the codec test use this record, so a kind added here is covered by
  // both.
  Record r;
  r["none"] = StoredValue();
  r["false"] = false;
  r["true"] = true;
  r["zero"] = 0;
  r["minInt"] = std::numeric_limits<int64_t>::min();
  r["maxInt"] = std::numeric_limits<int64_t>::max();
  r["negZero"] = -0.0;
  r["real"] = 0.1;
  r["huge"] = 1e308;
  r["inf"] = std::numeric_limits<double>::infinity();
  r["emptyText"] = "";
  r["text"] = "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A / \xE4\xB8\xAD\xE6\x96\x87";
  // The explicit length keeps what follows the zero byte; built from the bare literal, the string
  // would end after "a".
  r["textWithZero"] = std::string("a\0b", 3);
  r["emptyList"] = StoredList{};
  r["list"] = StoredList{1, "two", 3.5, StoredValue(), StoredList{false}};
  r["emptyMap"] = StoredMap{};
  r["map"] = StoredMap{{"int_agree", 1}, {"str_country", StoredValue()}, {"inner", StoredMap{{"k", "v"}}}};
  r["bytes"] = StoredBytes{0x89, 'P', 'N', 'G', 0x00, 0xFF};
  r["emptyBytes"] = StoredBytes{};
  r[""] = "empty key";
  return r;
}

TEST_F(StorageTest, EveryValueKindSurvivesAReopen) {
  const Record written = everyKind();
  for (auto durability : {rt::files::Durability::Stored, rt::files::Durability::Cache}) {
    SCOPED_TRACE(durability == rt::files::Durability::Stored ? "stored" : "cache");
    // Starts from an empty folder, so the second durability cannot pass on the file the first one
    // left.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    {
      // Lives only in this block, so the store below has to read the values from the file.
      LocalStore store;
      ASSERT_TRUE(store.open(dir_));
      store.set("pubEU", written);
      ASSERT_TRUE(store.flush("pubEU", durability));
    }
    LocalStore store;
    ASSERT_TRUE(store.open(dir_));
    Record back = store.get("pubEU");
    // With equal sizes and every written key found below, no extra key can have come back.
    ASSERT_EQ(back.size(), written.size());
    for (const auto& [key, value] : written) {
      SCOPED_TRACE(key);
      ASSERT_TRUE(back.count(key));
      EXPECT_EQ(back[key].type(), value.type());
      EXPECT_EQ(back[key], value);
    }
    // Comparing doubles with == treats -0.0 and 0.0 as equal, so the sign is checked by itself.
    EXPECT_TRUE(std::signbit(*back["negZero"].get<double>()));
  }
}

// Follows three records: one changed again after its flush, one never flushed, one flushed and
// then removed. Destroying the store must not write pending changes, so "loc" comes back as "EN"
// and not "DE".
TEST_F(StorageTest, OnlyFlushedRecordsReachTheDisk) {
  {
    LocalStore store;
    ASSERT_TRUE(store.open(dir_));
    store.setValue("localization", "loc", "EN");
    store.setValue("PromVista_data", "UDID", "abc");
    ASSERT_TRUE(store.flush("localization"));
    store.setValue("localization", "loc", "DE");  // changed after the flush, never written
    store.set("gone", Record{{"x", 1}});
    ASSERT_TRUE(store.flush("gone"));
    // No flush follows, so the removal has to reach the database by itself.
    ASSERT_TRUE(store.remove("gone"));
  }
  LocalStore store;
  ASSERT_TRUE(store.open(dir_));
  EXPECT_EQ(store.get("localization"), (Record{{"loc", "EN"}}));
  EXPECT_FALSE(store.has("PromVista_data"));
  EXPECT_FALSE(store.has("gone"));
  EXPECT_TRUE(store.get("never").empty());
}

// Another connection's view of the file: the count SQLite moves on with every
// transaction another connection commits.
struct Watcher {
  sqlite3* db = nullptr;
  explicit Watcher(const std::string& path) { sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr); }
  ~Watcher() { sqlite3_close(db); }
  // Two values can be compared only if they come from the same connection, so one Watcher has to
  // stay open across the flush being measured.
  int64_t version() const {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &s, nullptr);
    int64_t v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    return v;
  }
};

// A flush whose bytes the database holds already (written by this store or
// read when it opened) leaves the database alone; any other is written.
TEST_F(StorageTest, AFlushOfTheBytesOnDiskWritesNothing) {
  {
    // A record the codec cannot read, as an older or damaged build left it.
    LocalStore store;
    ASSERT_TRUE(store.open(dir_));
    // Nothing was set under this name, so the flush stores an empty record. The step "a record
    // read at opening" below relies on it.
    ASSERT_TRUE(store.flush("other"));
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &raw), SQLITE_OK);
    // The insert names no columns, so it depends on the records table having exactly two, with the
    // name first.
    EXPECT_EQ(sqlite3_exec(raw, "INSERT INTO records VALUES ('broken', x'FFFF')", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  // Opened once both rows are in the file, because two of the steps concern records read at
  // opening.
  LocalStore store;
  ASSERT_TRUE(store.open(dir_));
  Watcher watcher(dbPath());
  // One round: change alters the store, then the record called name is flushed, and writes says
  // whether that flush must commit a transaction.
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* name;
    bool writes;
  };
  // The order matters, as a step starts from what the earlier ones left. Going from 2 back to 1
  // must write, because the comparison is with the bytes now on disk and not with any written
  // before. After a removal the row is gone, so even identical bytes must be written again.
  const Step steps[] = {
      {"a new record", [&] { store.set("r", Record{{"k", 1}}); }, "r", true},
      {"the same again", [] {}, "r", false},
      {"set to the same value", [&] { store.set("r", Record{{"k", 1}}); }, "r", false},
      {"a changed value", [&] { store.setValue("r", "k", 2); }, "r", true},
      {"back to the first value", [&] { store.setValue("r", "k", 1); }, "r", true},
      {"a record read at opening", [] {}, "other", false},
      {"an unreadable record, flushed empty", [] {}, "broken", true},
      {"removed, then the same bytes", [&] { store.remove("r"); store.set("r", Record{{"k", 1}}); }, "r", true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    // Read after the change, because remove reaches the database without a flush and would
    // otherwise pass for the flush's own write.
    const int64_t before = watcher.version();
    ASSERT_TRUE(store.flush(step.name));
    EXPECT_EQ(watcher.version() != before, step.writes);
  }
  store.close();
  LocalStore again;
  ASSERT_TRUE(again.open(dir_));
  EXPECT_EQ(again.get("r"), (Record{{"k", 1}}));
  // The flush replaced the unreadable bytes with an empty record, which still counts as present.
  EXPECT_TRUE(again.has("broken"));
}

// A new database is whole in its own file before the first record is
// written: a record committed later never rests on pages that sit only in
// the journal beside it.
TEST_F(StorageTest, ANewDatabaseFileStandsAloneBeforeAnyRecord) {
  LocalStore store;
  ASSERT_TRUE(store.open(dir_));
  const std::string alone = dir_ + "/alone.sqlite";
  // Copies the main file alone, without the journal, while the store is still open, so closing has
  // had no chance to fold anything back into it.
  fs::copy_file(dbPath(), alone);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(alone.c_str(), &raw), SQLITE_OK);
  std::string mode;
  // WAL mode is recorded in the database file itself, so the copy reports it without being told.
  // The callback has no captures, as a C function pointer requires, and reaches the string through
  // the void pointer.
  sqlite3_exec(
      raw, "PRAGMA journal_mode",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0] ? values[0] : "";
        // Any other value would make sqlite3_exec stop with an error.
        return 0;
      },
      &mode, nullptr);
  EXPECT_EQ(mode, "wal");
  // Fails if the table's definition was still only in the journal when the copy was made.
  EXPECT_EQ(sqlite3_exec(raw, "SELECT count(*) FROM records", nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(raw);
  sqlite3_close(raw);

  store.setValue("localization", "loc", "EN");
  ASSERT_TRUE(store.flush("localization"));
  store.close();
  LocalStore again;
  ASSERT_TRUE(again.open(dir_));
  EXPECT_EQ(again.get("localization"), (Record{{"loc", "EN"}}));
}

// The files SQLite asks the disk to wait for, in order ("main", "wal",
// "journal"), seen through a file layer of its own put in front of the
// default one while it lives.
class SyncLog {
 public:
  // Copies the default layer's function table and replaces xOpen, so calls such as delete or
  // access still go straight to the original functions. Registering it as the default makes stores
  // opened from here on use it unawares. It must therefore be created before the store it observes
  // and outlive it.
  SyncLog() {
    base_ = sqlite3_vfs_find(nullptr);
    vfs_ = *base_;
    vfs_.zName = "sync-log";
    // SQLite allocates this many bytes per open file: room for our File, followed by the real
    // layer's own file object.
    vfs_.szOsFile = int(sizeof(File)) + base_->szOsFile;
    vfs_.xOpen = &open;
    methods_ = {};
    // The callbacks are plain functions and find the instance through this pointer, so only one
    // SyncLog may exist at a time.
    current_ = this;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SyncLog() {
    // The original becomes the default again first; removing the default layer would leave SQLite
    // to pick another one.
    sqlite3_vfs_register(base_, 1);
    sqlite3_vfs_unregister(&vfs_);
    current_ = nullptr;
  }
  // Hands over the noted syncs and leaves the list empty, so the next call reports only what came
  // after this one.
  std::vector<std::string> take() { return std::exchange(syncs_, {}); }

 private:
  // Our part of an open file. The header has to come first, because SQLite passes a pointer to it
  // and of() casts that pointer back to the whole struct.
  struct File {
    sqlite3_file header;
    const char* kind;
    // The real file object starts right behind this one, in the extra space asked for through
    // szOsFile.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

  // Opens the file with the real layer, then puts our method table in front of it. Files that are
  // neither the main database nor the WAL are labelled "journal", temporary ones included.
  static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* out, int flags, int* outFlags) {
    File* f = of(out);
    f->kind = flags & SQLITE_OPEN_MAIN_DB ? "main" : flags & SQLITE_OPEN_WAL ? "wal" : "journal";
    int rc = current_->base_->xOpen(current_->base_, name, f->real(), flags, outFlags);
    // SQLite calls xClose on a file whose pMethods is set, even after a failed open. A null from
    // the real layer is passed on, so that no close is forwarded to a file that was never opened.
    if (!f->real()->pMethods) {
      f->header.pMethods = nullptr;
      return rc;
    }
    auto& m = current_->methods_;
    // Filled once, from the first file opened; a zero iVersion means still empty. Copying the real
    // table keeps its version number, which tells SQLite which of the later methods it may call.
    if (!m.iVersion) {
      m = *f->real()->pMethods;  // every call passed on, the sync noted first
      m.xClose = [](sqlite3_file* p) { return of(p)->real()->pMethods->xClose(of(p)->real()); };
      m.xRead = [](sqlite3_file* p, void* b, int n, sqlite3_int64 at) { return of(p)->real()->pMethods->xRead(of(p)->real(), b, n, at); };
      m.xWrite = [](sqlite3_file* p, const void* b, int n, sqlite3_int64 at) { return of(p)->real()->pMethods->xWrite(of(p)->real(), b, n, at); };
      m.xTruncate = [](sqlite3_file* p, sqlite3_int64 n) { return of(p)->real()->pMethods->xTruncate(of(p)->real(), n); };
      // The kind is noted before the real sync runs, so an attempt counts whatever its result.
      m.xSync = [](sqlite3_file* p, int flags) {
        current_->syncs_.push_back(of(p)->kind);
        return of(p)->real()->pMethods->xSync(of(p)->real(), flags);
      };
      m.xFileSize = [](sqlite3_file* p, sqlite3_int64* n) { return of(p)->real()->pMethods->xFileSize(of(p)->real(), n); };
      m.xLock = [](sqlite3_file* p, int l) { return of(p)->real()->pMethods->xLock(of(p)->real(), l); };
      m.xUnlock = [](sqlite3_file* p, int l) { return of(p)->real()->pMethods->xUnlock(of(p)->real(), l); };
      m.xCheckReservedLock = [](sqlite3_file* p, int* r) { return of(p)->real()->pMethods->xCheckReservedLock(of(p)->real(), r); };
      m.xFileControl = [](sqlite3_file* p, int op, void* a) { return of(p)->real()->pMethods->xFileControl(of(p)->real(), op, a); };
      m.xSectorSize = [](sqlite3_file* p) { return of(p)->real()->pMethods->xSectorSize(of(p)->real()); };
      m.xDeviceCharacteristics = [](sqlite3_file* p) { return of(p)->real()->pMethods->xDeviceCharacteristics(of(p)->real()); };
      m.xShmMap = [](sqlite3_file* p, int i, int n, int e, void volatile** out) { return of(p)->real()->pMethods->xShmMap(of(p)->real(), i, n, e, out); };
      m.xShmLock = [](sqlite3_file* p, int o, int n, int f) { return of(p)->real()->pMethods->xShmLock(of(p)->real(), o, n, f); };
      m.xShmBarrier = [](sqlite3_file* p) { of(p)->real()->pMethods->xShmBarrier(of(p)->real()); };
      m.xShmUnmap = [](sqlite3_file* p, int d) { return of(p)->real()->pMethods->xShmUnmap(of(p)->real(), d); };
      m.xFetch = [](sqlite3_file* p, sqlite3_int64 at, int n, void** out) { return of(p)->real()->pMethods->xFetch(of(p)->real(), at, n, out); };
      m.xUnfetch = [](sqlite3_file* p, sqlite3_int64 at, void* b) { return of(p)->real()->pMethods->xUnfetch(of(p)->real(), at, b); };
    }
    // This points into the SyncLog itself, so files opened through it must be closed before it is
    // destroyed.
    f->header.pMethods = &m;
    return rc;
  }

  static inline SyncLog* current_ = nullptr;
  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  std::vector<std::string> syncs_;
};

// A record written as stored is on the disk when flush returns; one written
// as a cache is not waited for, and the next stored write waits again.
TEST_F(StorageTest, AFlushWaitsForTheDiskUnlessItIsACacheWrite) {
  using rt::files::Durability;
  // Declared before the store, so it is in place when the store opens and is destroyed after it.
  SyncLog syncs;
  LocalStore store;
  ASSERT_TRUE(store.open(dir_));
  // Drops the syncs made by opening, which the test after this one checks.
  syncs.take();
  struct Step {
    const char* what;
    Durability durability;
    int value;
    bool waits;
  };
  // The last step sets 4 again, the value the cache write just stored, so the bytes match and even
  // a stored flush has nothing to wait for.
  const Step steps[] = {
      {"stored", Durability::Stored, 1, true},     {"cache", Durability::Cache, 2, false},
      {"stored after a cache write", Durability::Stored, 3, true}, {"cache again", Durability::Cache, 4, false},
      {"unchanged, stored", Durability::Stored, 4, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    store.setValue("pubEU", "level", step.value);
    ASSERT_TRUE(store.flush("pubEU", step.durability));
    const auto seen = syncs.take();
    EXPECT_EQ(!seen.empty(), step.waits);
    // In WAL mode a commit goes to the log; a "main" here would mean pages were being copied back
    // into the database file.
    for (const auto& kind : seen) EXPECT_EQ(kind, "wal");
  }
}

// Opening a new store puts its file on the disk before any record can rest
// on it; opening one that exists and closing either wait for nothing.
TEST_F(StorageTest, OnlyANewStoreWaitsForTheDiskWhenItOpens) {
  SyncLog syncs;
  {
    LocalStore store;
    ASSERT_TRUE(store.open(dir_));
    const auto seen = syncs.take();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "main"), seen.end()) << "the new file itself is on the disk";
    store.setValue("localization", "loc", "EN");
    ASSERT_TRUE(store.flush("localization"));
    // Clears the syncs of the flush, so the check below sees those of closing alone.
    syncs.take();
    store.close();
    EXPECT_TRUE(syncs.take().empty()) << "closing";
  }
  LocalStore again;
  ASSERT_TRUE(again.open(dir_));
  EXPECT_TRUE(syncs.take().empty()) << "opening a store that exists";
  EXPECT_EQ(again.get("localization"), (Record{{"loc", "EN"}}));
}

// Replaces the database with a readable one whose records table has other columns.
void foreignTable(const std::string& path, const std::string& columns) {
  fs::remove(path);
  sqlite3* db = nullptr;
  // A failed ASSERT only returns from this helper; the calling test runs on.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string sql = "CREATE TABLE records (" + columns + "); CREATE TABLE other (v); INSERT INTO other VALUES (1);";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST_F(StorageTest, DamagedDatabaseIsMovedAsideAndReplaced) {
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so the path comes in as an
    // argument.
    void (*damage)(const std::string& path);
  };
  const Case cases[] = {
      {"not a database",
       [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(8192, 'Z'); }},
      {"pages overwritten",
       [](const std::string& path) {
         // Opening for both reading and writing keeps the contents; a plain output stream would
         // empty the file first.
         std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
         f.seekp(4096 + 8);  // inside the first table page, past the file header
         f << std::string(3000, '\xA5');
       }},
      {"another program's records table", [](const std::string& path) { foreignTable(path, "id INTEGER, x TEXT"); }},
      {"records without a key", [](const std::string& path) { foreignTable(path, "name TEXT, data BLOB"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    {
      LocalStore store;
      ASSERT_TRUE(store.open(dir_));
      StoredList many;
      for (int i = 0; i < 2000; ++i) many.push_back(i);
      store.set("big", Record{{"list", many}});
      ASSERT_TRUE(store.flush("big"));
    }
    // Fold the journal into the main file so the damage hits the real pages.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    // A log left behind would hold sound pages, which SQLite could read in place of the damaged
    // ones.
    fs::remove(dbPath() + "-wal");
    fs::remove(dbPath() + "-shm");
    c.damage(dbPath());
    // Taken after the damage, to compare with the file moved aside: 8192 bytes in the first case.
    const auto damagedSize = fs::file_size(dbPath());
    // Otherwise a line logged in an earlier case could satisfy the check below.
    log_.clear();

    LocalStore store;
    EXPECT_TRUE(store.open(dir_));
    EXPECT_TRUE(logged("[Storage]"));
    // The damaged database may be moved together with its side files, so names ending in -wal or
    // -shm are not counted.
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir_))
      if (auto name = e.path().filename().string(); name.find(".corrupt-") != std::string::npos &&
                                                     !name.ends_with("-wal") && !name.ends_with("-shm"))
        aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u) << "the damaged file is kept for inspection";
    EXPECT_EQ(fs::file_size(aside[0]), damagedSize);

    // The fresh store works and keeps what is written to it.
    store.setValue("localization", "loc", "FR");
    ASSERT_TRUE(store.flush("localization"));
    store.close();
    LocalStore again;
    ASSERT_TRUE(again.open(dir_));
    EXPECT_EQ(again.get("localization"), (Record{{"loc", "FR"}}));
  }
}

TEST_F(StorageTest, UnusableFolderKeepsRecordsInMemory) {
  // A regular file stands where a parent folder is needed, so creating the path fails whatever the
  // user's permissions.
  std::ofstream(dir_ + "/file") << "x";
  LocalStore store;
  EXPECT_FALSE(store.open(dir_ + "/file/sub"));
  EXPECT_TRUE(logged("[Storage]"));
  store.setValue("r", "k", 5);
  // With no database behind it the flush reports failure, yet the value stays readable from
  // memory.
  EXPECT_FALSE(store.flush("r"));
  EXPECT_EQ(store.get("r"), (Record{{"k", 5}}));
}

TEST(StorageCodec, RefusesEveryCutOrDamagedBlob) {
  const StoredBytes blob = rt::storage::encodeRecord(everyKind());
  // The whole blob has to decode first, or the refusals below would prove nothing.
  ASSERT_EQ(rt::storage::decodeRecord(blob.data(), blob.size()), everyKind());
  // Tries every shorter length, from 0 to size - 1, so no beginning of a record may pass as a
  // complete one.
  for (size_t n = 0; n < blob.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(rt::storage::decodeRecord(blob.data(), n).has_value());
  }
  // One byte too many is refused as well: a record has to use up its input exactly.
  StoredBytes longer = blob;
  longer.push_back(0);
  EXPECT_FALSE(rt::storage::decodeRecord(longer.data(), longer.size()).has_value());

  // A count claiming four billion entries must not be believed.
  const StoredBytes hugeCount = {1, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(rt::storage::decodeRecord(hugeCount.data(), hugeCount.size()).has_value());
  // Nesting deeper than any record of ours is refused, not followed to a crash.
  StoredBytes deep = {1, 1, 0, 0, 0, 1, 0, 0, 0, 'k'};
  // Each round adds five bytes and one more level, 500,010 bytes in all. A decoder calling itself
  // for every level without a limit would run out of stack.
  for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {5, 1, 0, 0, 0});
  EXPECT_FALSE(rt::storage::decodeRecord(deep.data(), deep.size()).has_value());
}

// Every field of a record written by the child carries its generation, so a
// record read back is whole only if all of them agree.
Record generation(int64_t gen) {
  // The byte repeats every 256 generations and the letter every 26, while "gen" holds the full
  // number. Generation 300 gives byte 44 and the letter 'o'. The large fields spread one write
  // over many database pages, which gives a kill a chance to land in the middle.
  Record r;
  r["gen"] = gen;
  r["blob"] = StoredBytes(300000, static_cast<uint8_t>(gen & 0xFF));
  r["text"] = std::string(20000, static_cast<char>('a' + gen % 26));
  r["list"] = StoredList(500, StoredValue(gen));
  r["genAgain"] = gen;
  return r;
}

TEST_F(StorageTest, KillDuringFlushLeavesTheRecordWhole) {
  // A fixed seed gives the same pauses, 20 to 139 ms, on every run; where the kill lands in the
  // writing still varies.
  std::mt19937 rng(12345);
  int64_t lastSeen = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rt::setLogToStderr(false);
      LocalStore store;
      // _exit skips the destructors and test reporting inherited from the parent. A normal exit
      // also makes the WIFSIGNALED check below fail.
      if (!store.open(dir_)) ::_exit(2);
      const Record current = store.get("game");
      // Carries on from the count on disk, so generations keep rising from one round to the next.
      int64_t gen = current.count("gen") ? *current.at("gen").get<int64_t>() : 0;
      // Writes waited for and cache writes in turn: either kind is whole.
      for (;;) {
        store.set("game", generation(++gen));
        store.flush("game", gen % 2 ? rt::files::Durability::Stored : rt::files::Durability::Cache);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 120));
    ::kill(child, SIGKILL);
    // Waiting for the child also ensures that it has ended and its file locks are released before
    // this process opens the store.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";

    LocalStore store;
    ASSERT_TRUE(store.open(dir_));
    EXPECT_FALSE(logged("damaged"));
    // The kill may come before the very first flush is done, which is acceptable only while no
    // earlier round has read a record.
    if (!store.has("game")) {
      EXPECT_EQ(lastSeen, 0) << "a record once written never vanishes";
      continue;
    }
    const Record back = store.get("game");
    ASSERT_TRUE(back.count("gen"));
    const int64_t gen = *back.at("gen").get<int64_t>();
    // Rebuilds the expected record from the number just read, so a mix of two generations cannot
    // match.
    EXPECT_EQ(back, generation(gen));
    // Equal is allowed, because a child can be killed before it finishes a single flush in its
    // round.
    EXPECT_GE(gen, lastSeen) << "a committed write is never lost";
    lastSeen = gen;
  }
  // Without this the test would pass even if every round had taken the early continue above.
  EXPECT_GT(lastSeen, 0) << "the writer never finished a single flush";
}

}  // namespace
