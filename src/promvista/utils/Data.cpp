/*
 * Keeps texts by key in one stored record; save reads the whole record, changes one entry and
 * writes it back, so the other keys survive.
 */
#include "promvista/utils/Data.h"

#include "runtime/storage/LocalStore.h"

namespace ovrilla {

void Data::save(const std::string& key, const std::optional<std::string>& value) {
  auto& store = rt::LocalStore::shared();
  rt::Record r = store.get(RECORD);
  if (value)
    r[key] = *value;
  else
    r[key] = rt::StoredValue();
  store.set(RECORD, r);
  store.flush(RECORD);
}

std::optional<std::string> Data::load(const std::string& key) {
  rt::Record r = rt::LocalStore::shared().get(RECORD);
  auto it = r.find(key);
  if (it == r.end()) return std::nullopt;
  // An entry of another type gives a null pointer here and so reads as none.
  if (auto* text = it->second.get<std::string>()) return *text;
  return std::nullopt;
}

void Data::clear() {
  auto& store = rt::LocalStore::shared();
  store.set(RECORD, {});
  store.flush(RECORD);
}

}  // namespace ovrilla
