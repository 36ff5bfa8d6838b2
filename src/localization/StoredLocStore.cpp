/*
 * Passes each call straight to one record of the local store and keeps no copy of it here.
 */
#include "localization/StoredLocStore.h"

namespace ovrilla {

std::optional<std::string> StoredLocStore::get(const std::string& key) const {
  rt::Record r = store_.get(kRecord);
  auto it = r.find(key);
  if (it == r.end()) return std::nullopt;
  // A value held as another type reads as if it were missing.
  if (const auto* s = it->second.get<std::string>()) return *s;
  return std::nullopt;
}

void StoredLocStore::set(const std::string& key, const std::string& value) { store_.setValue(kRecord, key, value); }

void StoredLocStore::flush() { store_.flush(kRecord); }

}  // namespace ovrilla
