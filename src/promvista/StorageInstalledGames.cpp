/*
 * Builds the list of game keys once, in the constructor, and then serves it joined as text. A
 * probe write first decides which files take part, load() merges those files and a local storage
 * record into one list without duplicates, and save() writes the result to the same places. Saving
 * happens only when this game's own key was not yet in the merged list.
 */
#include "promvista/StorageInstalledGames.h"

#include <algorithm>

#include "promvista/PromVista.h"
#include "promvista/utils/ServerData.h"
#include "runtime/files/Files.h"
#include "runtime/storage/LocalStore.h"

namespace ovrilla {

namespace fs = rt::files;

// probe() has to run before load(), because files() reads shared_ to decide whether the documents
// and home files are included.
StorageInstalledGames::StorageInstalledGames(std::string gameKey) : key_(std::move(gameKey)) {
  probe();
  load();
  // Only a proper key of this game is added and written back.
  if (!isGameKey(key_)) {
    PromVista::debugLog("the game key is no 32-digit hexadecimal key; the installed-games list is not saved");
    return;
  }
  if (std::find(list_.begin(), list_.end(), key_) == list_.end()) {
    list_.push_back(key_);
    save();
  }
}

std::string StorageInstalledGames::istalledGames() const {
  std::string out;
  for (const auto& e : list_) {
    if (!out.empty()) out += ",";
    out += e;
  }
  return out;
}

// The one write in the documents folder decides for the home folder too.
void StorageInstalledGames::probe() {
  const std::string folder = fs::join(fs::documentsFolder(), FOLDER);
  // An empty file that only shows whether writing there works.
  shared_ = fs::writeFileAtomic(fs::join(folder, PROBE), std::string_view(), fs::Durability::Cache);
}

std::vector<std::string> StorageInstalledGames::files() const {
  std::vector<std::string> out = {fs::join(fs::join(fs::privateFolder(), FOLDER), FILE)};
  if (shared_) {
    out.push_back(fs::join(fs::join(fs::documentsFolder(), FOLDER), FILE));
    out.push_back(fs::join(fs::join(fs::homeFolder(), FOLDER), FILE));
  }
  return out;
}

// An entry already present keeps its first position, so the order follows files(), with the
// private copy first and local storage last.
void StorageInstalledGames::add(const std::string& text, const char* source) {
  std::vector<std::string> refused;
  for (auto& entry : readInstalledGames(text, &refused))
    if (std::find(list_.begin(), list_.end(), entry) == list_.end()) list_.push_back(entry);
  if (!refused.empty())
    PromVista::debugLog("installed games: " + std::to_string(refused.size()) + " entries of " + source +
                        " are no game keys and were left out");
}

void StorageInstalledGames::load() {
  list_.clear();
  for (const auto& file : files()) {
    auto text = fs::readTextRecord(file);
    if (!text) {
      PromVista::debugLog("installed games: " + file + " is no text record; left out");
      continue;
    }
    add(*text, file.c_str());
  }
  const rt::Record r = rt::LocalStore::shared().get(RECORD);
  if (auto it = r.find(LIST_KEY); it != r.end())
    if (auto* text = it->second.get<std::string>()) add(*text, "local storage");
}

void StorageInstalledGames::save() {
  const std::string text = istalledGames();
  for (const auto& file : files())
    if (!fs::writeTextRecord(file, text)) PromVista::debugLog("installed games: cannot write " + file);
  auto& store = rt::LocalStore::shared();
  // The record is read before it is changed so that other fields in it survive the write.
  rt::Record r = store.get(RECORD);
  r[LIST_KEY] = text;
  store.set(RECORD, r);
  if (!store.flush(RECORD)) PromVista::debugLog("installed games: cannot write local storage");
}

}  // namespace ovrilla
