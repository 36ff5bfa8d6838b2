#pragma once
// The list of the publisher's games on this device. Every game of the
// publisher adds its own key and shares the list through files in the
// documents and home folders (when they can be written) besides its private
// copy and local storage, so the service learns which games the device holds.
// Those shared files can be written by any application: an entry is taken
// only when it is a game key (32 hexadecimal digits).
//
//   StorageInstalledGames store(gameKey);   // loads, adds the key, saves
//   std::string list = store.istalledGames();
#include <string>
#include <vector>

namespace ovrilla {

class StorageInstalledGames {
 public:
  static constexpr const char* FOLDER = "promvistainstalledList";
  static constexpr const char* FILE = "installedGames.str";
  static constexpr const char* PROBE = "support.tss";
  static constexpr const char* RECORD = "promvistainstalledList";
  static constexpr const char* LIST_KEY = "list";

  explicit StorageInstalledGames(std::string gameKey);

  // The entries joined by ",".
  std::string istalledGames() const;
  const std::vector<std::string>& entries() const { return list_; }
  // Whether the documents and home folders take the shared files.
  bool sharedPlacesWritable() const { return shared_; }

 private:
  void probe();
  void load();
  void add(const std::string& text, const char* source);
  void save();
  std::vector<std::string> files() const;

  std::string key_;
  std::vector<std::string> list_;
  bool shared_ = false;
};

}  // namespace ovrilla
