/*
 * Keeps all keys in a single named record of the local store. Reads fetch the record and look the
 * key up; the setters go through write(), which changes a copy, puts it back and flushes it. The
 * store is held by reference and must outlive this object.
 */
#include "extensions/StoredKeyValueStore.h"

namespace rt::ext {

std::optional<int64_t> StoredKeyValueStore::getInt(const std::string& key) const {
  Record r = store_.get(record_);
  auto it = r.find(key);
  if (it == r.end()) return std::nullopt;
  // A key holding the other kind yields a null pointer here and reads as unset.
  if (const auto* v = it->second.get<int64_t>()) return *v;
  return std::nullopt;
}

std::optional<std::string> StoredKeyValueStore::getText(const std::string& key) const {
  Record r = store_.get(record_);
  auto it = r.find(key);
  if (it == r.end()) return std::nullopt;
  if (const auto* v = it->second.get<std::string>()) return *v;
  return std::nullopt;
}

bool StoredKeyValueStore::write(const std::vector<std::pair<std::string, StoredValue>>& values) {
  // The untouched copy is what a failed flush restores. Since the whole batch goes into one record
  // and one flush, setMany keeps all its values or none. Keys not in the batch are carried over,
  // and a repeated key takes its last value.
  Record before = store_.get(record_);
  Record after = before;
  for (const auto& [key, value] : values) after[key] = value;
  store_.set(record_, after);
  if (store_.flush(record_)) return true;
  // Not on disk: the value in memory goes back to what the disk holds.
  store_.set(record_, before);
  return false;
}

bool StoredKeyValueStore::setInt(const std::string& key, int64_t value) { return write({{key, value}}); }
bool StoredKeyValueStore::setText(const std::string& key, const std::string& value) { return write({{key, value}}); }

bool StoredKeyValueStore::setMany(const std::vector<std::pair<std::string, Value>>& values) {
  std::vector<std::pair<std::string, StoredValue>> stored;
  for (const auto& [key, value] : values)
    stored.emplace_back(key, std::visit([](const auto& v) { return StoredValue(v); }, value));
  return write(stored);
}

void StoredKeyValueStore::erase(const std::string& key) {
  Record r = store_.get(record_);
  // An absent key ends here, sparing a flush that would change nothing.
  if (r.erase(key) == 0) return;
  store_.set(record_, r);
  store_.flush(record_);
}

}  // namespace rt::ext
