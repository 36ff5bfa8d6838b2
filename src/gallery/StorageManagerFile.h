#pragma once
// The file store: each name is a file at that relative path in a folder (the
// application's private folder unless told otherwise). Integers and lists are
// one text record (a 2-byte big-endian byte count, then the UTF-8 decimal
// text, lists joined with ","); a picture file is its PNG bytes. Every write
// goes through a temporary file, a sync and a rename, so a failure or a kill
// leaves the old file or the new one, never part of one. Nothing throws:
// failures are logged and the operation gives its fallback.
//
//   StorageManagerFile files;                 // the private folder
//   auto path = files.saveBmd(picture, "bg1.png");
#include <functional>
#include <string>

#include "gallery/IStorageManager.h"
#include "runtime/files/Files.h"

namespace ovrilla {

class StorageManagerFile final : public IStorageManager {
 public:
  // Writes a whole file in place of the old one; false when it could not.
  using Writer = std::function<bool(const std::string& path, const rt::files::Bytes& bytes)>;

  // folder: where the names live (empty: the private folder). writer: how
  // files are replaced (empty: rt::files::writeFileAtomic); tests hand in a
  // failing one to play a full disk.
  explicit StorageManagerFile(std::string folder = {}, Writer writer = {});

  void saveInt(int32_t value, const std::string& name) override;
  int32_t loadInt(int32_t def, const std::string& name) override;
  void saveArr(const std::vector<int32_t>& list, const std::string& name) override;
  void loadArr(std::vector<int32_t>& list, const std::string& name) override;
  std::optional<std::string> saveBmd(const rt::Image& picture, const std::string& name) override;
  bool loadBmd(const std::string& name, PictureLoaded onLoaded) override;
  // Pictures of a list are not kept in files: these do nothing.
  void saveBmdArr(int, const std::string&, const std::vector<rt::ImagePtr>&) override {}
  void loadBmdArr(int, const std::string&, PictureLoaded) override {}
  bool fileExist(const std::string& name) override;
  void setGameTitle(const std::string&) override {}

  std::string pathOf(const std::string& name) const;
  static constexpr const char* kLogPrefix = "[StorageManagerFile] ";

 private:
  bool writeText(const std::string& text, const std::string& name);
  // The record's text: none when missing, empty or unreadable.
  std::optional<std::string> readText(const std::string& name);

  std::string folder_;
  Writer write_;
};

}  // namespace ovrilla
