// Dotted name paths: the one split every caller uses, and the child found
// along one.
#include <gtest/gtest.h>

#include "runtime/core/NamePath.h"
#include "runtime/display/ChildPath.h"
#include "runtime/display/Container.h"
#include "runtime/display/Shape.h"

namespace {

using Names = std::vector<std::string>;

TEST(NamePath, SplitsAtEveryDotKeepingEmptyNames) {
  // A path with n dots gives n + 1 names, so "a..b" gives three with an empty one in the middle,
  // and an empty path gives one empty name rather than an empty list.
  const std::pair<const char*, Names> cases[] = {
      {"levelNum", {"levelNum"}},
      {"bg.mc.frameS", {"bg", "mc", "frameS"}},
      {"a..b", {"a", "", "b"}},
      {".a", {"", "a"}},
      {"a.", {"a", ""}},
      {"", {""}},
  };
  for (const auto& [path, names] : cases) EXPECT_EQ(rt::splitPath(path), names) << path;
}

TEST(NamePath, ChildAtFollowsInstanceNames) {
  auto root = std::make_shared<rt::Container>();
  auto bag = std::make_shared<rt::Container>();
  bag->name = "bagMc";
  auto item = std::make_shared<rt::Shape>();
  item->name = "itemMc2";
  bag->addChild(item);
  root->addChild(bag);
  EXPECT_EQ(rt::childAt(*root, "bagMc.itemMc2"), item);
  EXPECT_EQ(rt::childAt(*root, "bagMc"), bag);
  // One name without a match fails the whole path: "bagMc.itemMc2.more" looks below a Shape, and
  // "bagMc." ends in an empty name that the child of bagMc does not carry.
  for (const char* missing : {"", "bagMc.none", "none.itemMc2", "bagMc.itemMc2.more", "bagMc..itemMc2", "bagMc."})
    EXPECT_EQ(rt::childAt(*root, missing), nullptr) << missing;
}

}  // namespace
