#pragma once
// The extensions' counters and identifiers kept in one record of the local
// store, each change written through at once.
//
//   auto store = std::make_shared<rt::ext::StoredKeyValueStore>(rt::LocalStore::shared());
#include <string>

#include "extensions/KeyValueStore.h"
#include "runtime/storage/LocalStore.h"

namespace rt::ext {

class StoredKeyValueStore final : public KeyValueStore {
 public:
  explicit StoredKeyValueStore(LocalStore& store, std::string record = "extensions")
      : store_(store), record_(std::move(record)) {}

  std::optional<int64_t> getInt(const std::string& key) const override;
  std::optional<std::string> getText(const std::string& key) const override;
  bool setInt(const std::string& key, int64_t value) override;
  bool setText(const std::string& key, const std::string& value) override;
  bool setMany(const std::vector<std::pair<std::string, Value>>& values) override;
  void erase(const std::string& key) override;

 private:
  bool write(const std::vector<std::pair<std::string, StoredValue>>& values);
  LocalStore& store_;
  std::string record_;
};

}  // namespace rt::ext
