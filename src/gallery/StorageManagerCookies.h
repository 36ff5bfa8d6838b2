#pragma once
// The local-store store: every name is one key in the local store's record
// named after the game (set with setGameTitle first). The key is the name
// with its first "." and then its first "/" dropped ("screenNum.svf" is
// screenNumsvf); a picture of a list adds its index and "Bhs". Integers are
// kept as numbers, lists as lists, pictures as their PNG bytes, and the
// record is written out after every save in one transaction.
//
// Reads of a missing record or key give the fallback. A write that cannot be
// kept (no title, no store, a failed write-out) throws StorageError, for the
// caller to answer; what was stored before stays on disk.
#include "gallery/IStorageManager.h"
#include "runtime/storage/LocalStore.h"

namespace ovrilla {

class StorageManagerCookies final : public IStorageManager {
 public:
  // store: the local store to use (null: the shared one, looked up on each call).
  explicit StorageManagerCookies(rt::LocalStore* store = nullptr) : store_(store) {}

  void saveInt(int32_t value, const std::string& name) override;
  int32_t loadInt(int32_t def, const std::string& name) override;
  void saveArr(const std::vector<int32_t>& list, const std::string& name) override;
  void loadArr(std::vector<int32_t>& list, const std::string& name) override;
  std::optional<std::string> saveBmd(const rt::Image& picture, const std::string& name) override;
  bool loadBmd(const std::string& name, PictureLoaded onLoaded) override;
  void saveBmdArr(int index, const std::string& name, const std::vector<rt::ImagePtr>& pictures) override;
  void loadBmdArr(int index, const std::string& name, PictureLoaded onLoaded) override;
  // Always true: the local store keeps no files to look for.
  bool fileExist(const std::string&) override { return true; }
  void setGameTitle(const std::string& title) override { title_ = title; }

  static std::string keyOf(const std::string& name);
  static std::string indexedKeyOf(int index, const std::string& name) {
    return keyOf(name) + std::to_string(index) + "Bhs";
  }
  static constexpr const char* kLogPrefix = "[StorageManagerCookies] ";

 private:
  rt::LocalStore& store() const { return store_ ? *store_ : rt::LocalStore::shared(); }
  // The stored value of key (read afresh from the store), or null.
  const rt::StoredValue* find(const std::string& key);
  void put(const std::string& key, rt::StoredValue value);

  rt::LocalStore* store_;
  std::string title_;
  rt::Record read_;  // the record as last read by find()
};

}  // namespace ovrilla
