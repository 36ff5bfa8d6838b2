/*
 * Keeps the in-memory record and the one shared pointer through which tables reach their store.
 */
#include "localization/LocStore.h"

namespace ovrilla {

std::optional<std::string> MemoryLocStore::get(const std::string& key) const {
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

void MemoryLocStore::set(const std::string& key, const std::string& value) { values[key] = value; }

namespace {
std::shared_ptr<LocStore>& storeSlot() {
  static std::shared_ptr<LocStore> store = std::make_shared<MemoryLocStore>();
  return store;
}
}  // namespace

std::shared_ptr<LocStore> sharedLocStore() { return storeSlot(); }

void setSharedLocStore(std::shared_ptr<LocStore> store) {
  // A null store puts a fresh, empty memory record in the slot, so sharedLocStore() never hands
  // out null.
  storeSlot() = store ? std::move(store) : std::make_shared<MemoryLocStore>();
}

}  // namespace ovrilla
