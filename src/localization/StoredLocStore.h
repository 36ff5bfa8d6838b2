/*
 * Adapts a local store to the LocStore interface by tying its reads, writes and flushes to one
 * fixed record name.
 */
#pragma once
// The chosen language in the local store's "localization" record.
//
//   ovrilla::setSharedLocStore(std::make_shared<ovrilla::StoredLocStore>(rt::LocalStore::shared()));
#include "localization/LocStore.h"
#include "runtime/storage/LocalStore.h"

namespace ovrilla {

class StoredLocStore : public LocStore {
 public:
  explicit StoredLocStore(rt::LocalStore& store) : store_(store) {}
  std::optional<std::string> get(const std::string& key) const override;
  void set(const std::string& key, const std::string& value) override;
  void flush() override;

  static constexpr const char* kRecord = "localization";

 private:
  // Borrowed, not owned: the store must outlive this object.
  rt::LocalStore& store_;
};

}  // namespace ovrilla
