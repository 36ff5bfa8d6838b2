/*
 * Integers and texts sit in two maps, and each successful set erases the key from the other map,
 * so a key holds one kind at a time. Nothing reaches a disk; the contents end with the object.
 */
#include "extensions/KeyValueStore.h"

namespace rt::ext {

std::optional<int64_t> MemoryKeyValueStore::getInt(const std::string& key) const {
  auto it = ints_.find(key);
  if (it == ints_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> MemoryKeyValueStore::getText(const std::string& key) const {
  auto it = texts_.find(key);
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}

bool MemoryKeyValueStore::setInt(const std::string& key, int64_t value) {
  if (failWrites_) return false;
  texts_.erase(key);
  ints_[key] = value;
  return true;
}

bool MemoryKeyValueStore::setText(const std::string& key, const std::string& value) {
  if (failWrites_) return false;
  ints_.erase(key);
  texts_[key] = value;
  return true;
}

bool MemoryKeyValueStore::setMany(const std::vector<std::pair<std::string, Value>>& values) {
  // Tested once for the whole batch: the sets in the loop then cannot fail halfway, which is why
  // their results go unread. A key listed twice keeps its last value.
  if (failWrites_) return false;
  for (const auto& [key, value] : values) {
    if (const auto* i = std::get_if<int64_t>(&value))
      setInt(key, *i);
    else
      setText(key, std::get<std::string>(value));
  }
  return true;
}

void MemoryKeyValueStore::erase(const std::string& key) {
  ints_.erase(key);
  texts_.erase(key);
}

}  // namespace rt::ext
