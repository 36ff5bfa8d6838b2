/*
 * Keeps numbers, lists and PNG pictures as values of one record in the local store, under keys
 * derived from file-like names. Saves turn their input into a stored value and hand it to put(),
 * which rewrites the record and rolls memory back when the write-out fails. Loads go through
 * find(), which refreshes the record copy held by the object, and then check the kind of the
 * value. The title picks the record, so it has to be set first: without it reads find nothing and
 * saves throw.
 */
#include "gallery/StorageManagerCookies.h"

#include "runtime/codec/Picture.h"
#include "runtime/core/Log.h"

namespace ovrilla {
namespace {

// The value as a 32-bit integer, when it is a kind that reads as one.
std::optional<int32_t> asInt32(const rt::StoredValue& v) {
  // Wide integers wrap: 5000000000 reads as 705032704. Text that is no number gives 0 here, not
  // nullopt, so loadInt returns 0 for it rather than its default.
  if (auto* i = v.get<int64_t>()) return numberToInt32(double(*i));
  if (auto* d = v.get<double>()) return numberToInt32(*d);
  if (auto* b = v.get<bool>()) return *b ? 1 : 0;
  if (auto* t = v.get<std::string>()) return textToInt32(*t);
  return std::nullopt;
}

}  // namespace

std::string StorageManagerCookies::keyOf(const std::string& name) {
  std::string key = name;
  // Just the first of each goes: "a/b/c.png" becomes "ab/cpng". With another rule, values saved
  // under the present keys would no longer be found.
  if (auto dot = key.find('.'); dot != std::string::npos) key.erase(dot, 1);
  if (auto slash = key.find('/'); slash != std::string::npos) key.erase(slash, 1);
  return key;
}

const rt::StoredValue* StorageManagerCookies::find(const std::string& key) {
  if (title_.empty()) return nullptr;
  // Kept in a member because the returned pointer points into it; the next find() ends that
  // pointer's life.
  read_ = store().get(title_);
  auto it = read_.find(key);
  return it == read_.end() ? nullptr : &it->second;
}

void StorageManagerCookies::put(const std::string& key, rt::StoredValue value) {
  if (title_.empty()) throw StorageError("the local store has no name yet; " + key + " not kept");
  auto& s = store();
  if (!s.isOpen()) throw StorageError("no local store could be opened; " + key + " not kept");
  // Copied before the change, since set() replaces the record in memory and a failed flush needs
  // the old one back.
  rt::Record before = s.get(title_);
  rt::Record after = before;
  after[key] = std::move(value);
  s.set(title_, std::move(after));
  if (!s.flush(title_)) {
    // What is on disk is still the old record; keep memory the same.
    s.set(title_, std::move(before));
    throw StorageError("the local store refused to write " + key);
  }
}

void StorageManagerCookies::saveInt(int32_t value, const std::string& name) { put(keyOf(name), value); }

int32_t StorageManagerCookies::loadInt(int32_t def, const std::string& name) {
  const rt::StoredValue* v = find(keyOf(name));
  if (!v) return def;
  auto n = asInt32(*v);
  if (!n) {
    rt::log(std::string(kLogPrefix) + name + " holds no number; it reads as " + std::to_string(def));
    return def;
  }
  return *n;
}

void StorageManagerCookies::saveArr(const std::vector<int32_t>& list, const std::string& name) {
  rt::StoredList out;
  out.reserve(list.size());
  for (int32_t n : list) out.emplace_back(n);
  put(keyOf(name), std::move(out));
}

void StorageManagerCookies::loadArr(std::vector<int32_t>& list, const std::string& name) {
  const rt::StoredValue* v = find(keyOf(name));
  if (!v) return;
  auto* stored = v->get<rt::StoredList>();
  if (!stored) {
    rt::log(std::string(kLogPrefix) + name + " holds no list; the list is left as it was");
    return;
  }
  // A stored empty list counts as nothing to read, so the caller's list keeps its contents.
  if (stored->empty()) return;
  std::vector<int32_t> out;
  out.reserve(stored->size());
  // An element of another kind becomes 0 instead of being dropped, so later ones keep their
  // positions.
  for (const auto& e : *stored) out.push_back(asInt32(e).value_or(0));
  list = std::move(out);
}

std::optional<std::string> StorageManagerCookies::saveBmd(const rt::Image& picture, const std::string& name) {
  std::string why;
  auto png = rt::codec::encodePng(picture, &why);
  if (!png) throw StorageError(name + " cannot be encoded: " + why);
  put(keyOf(name), std::move(*png));
  return std::nullopt;
}

bool StorageManagerCookies::loadBmd(const std::string& name, PictureLoaded onLoaded) {
  const rt::StoredValue* v = find(keyOf(name));
  auto* bytes = v ? v->get<rt::StoredBytes>() : nullptr;
  if (!bytes || bytes->empty()) return true;
  // The bytes are copied, not moved, because they still belong to read_.
  decodeLater(*bytes, std::move(onLoaded), std::string(kLogPrefix) + name);
  return false;
}

void StorageManagerCookies::saveBmdArr(int index, const std::string& name, const std::vector<rt::ImagePtr>& pictures) {
  // The sign is tested before the cast, as -1 would become a huge size_t.
  if (index < 0 || size_t(index) >= pictures.size() || !pictures[size_t(index)]) {
    rt::log(std::string(kLogPrefix) + name + ": no picture at index " + std::to_string(index));
    return;
  }
  std::string why;
  auto png = rt::codec::encodePng(*pictures[size_t(index)], &why);
  if (!png) throw StorageError(name + " cannot be encoded: " + why);
  put(indexedKeyOf(index, name), std::move(*png));
}

void StorageManagerCookies::loadBmdArr(int index, const std::string& name, PictureLoaded onLoaded) {
  const rt::StoredValue* v = find(indexedKeyOf(index, name));
  auto* bytes = v ? v->get<rt::StoredBytes>() : nullptr;
  if (!bytes || bytes->empty()) return;
  decodeLater(*bytes, std::move(onLoaded), std::string(kLogPrefix) + name);
}

}  // namespace ovrilla
