#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "extensions/StoredKeyValueStore.h"
#include "localization/StoredLocStore.h"
#include "runtime/storage/LocalStore.h"

namespace {

namespace fs = std::filesystem;

struct StoredStores : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("ovrilla-stored-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

// What the extensions and the language choice write is on disk at once and
// reads back after a restart, in records of their own.
TEST_F(StoredStores, ValuesSurviveAReopen) {
  {
    rt::LocalStore store;
    ASSERT_TRUE(store.open(dir.string()));
    rt::ext::StoredKeyValueStore kv(store);
    EXPECT_TRUE(kv.setInt("rating.launches", 3));
    EXPECT_TRUE(kv.setText("promvista.deviceId", "d-42"));
    EXPECT_TRUE(kv.setMany({{"rating.events", 7}, {"rating.version", "1.2"}}));
    ovrilla::StoredLocStore loc(store);
    loc.set("loc", "es");
    loc.set("locRow", "AR");
    loc.flush();
  }
  rt::LocalStore store;
  ASSERT_TRUE(store.open(dir.string()));
  rt::ext::StoredKeyValueStore kv(store);
  EXPECT_EQ(kv.getInt("rating.launches"), 3);
  EXPECT_EQ(kv.getText("promvista.deviceId"), "d-42");
  EXPECT_EQ(kv.getInt("rating.events"), 7);
  EXPECT_EQ(kv.getText("rating.version"), "1.2");
  EXPECT_EQ(kv.getText("rating.launches"), std::nullopt);  // the other kind reads as unset
  EXPECT_EQ(kv.getInt("nothing"), std::nullopt);
  ovrilla::StoredLocStore loc(store);
  EXPECT_EQ(loc.get("loc"), "es");
  EXPECT_EQ(loc.get("locRow"), "AR");
  EXPECT_FALSE(store.get("extensions").count("loc"));
}

// A write the disk refuses leaves the values that are on disk, in memory too;
// of several written at once, none is kept.
TEST_F(StoredStores, RefusedWriteKeepsTheEarlierValue) {
  fs::path blocked = dir / "blocked";
  std::ofstream(blocked.string()) << "a file where the folder should be";
  rt::LocalStore store;
  EXPECT_FALSE(store.open(blocked.string()));
  rt::ext::StoredKeyValueStore kv(store);
  EXPECT_FALSE(kv.setInt("rating.launches", 4));
  EXPECT_EQ(kv.getInt("rating.launches"), std::nullopt);

  rt::LocalStore lost;
  ASSERT_TRUE(lost.open(dir.string()));
  rt::ext::StoredKeyValueStore counts(lost);
  ASSERT_TRUE(counts.setMany({{"rating.launches", 3}, {"rating.version", "1.0"}}));
  lost.close();  // from here on every write fails
  EXPECT_FALSE(counts.setMany({{"rating.launches", 0}, {"rating.events", 0}, {"rating.version", "1.1"}}));
  EXPECT_EQ(counts.getInt("rating.launches"), 3);
  EXPECT_EQ(counts.getInt("rating.events"), std::nullopt);
  EXPECT_EQ(counts.getText("rating.version"), "1.0");
}

}  // namespace
