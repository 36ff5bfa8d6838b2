/*
 * Stores integers and lists as text records and pictures as bare PNG bytes, each in its own file
 * below one folder. Text passes through writeText() and readText(), which turn a failure into a
 * log line and an empty result; pictures skip the record but use the same writer. Folder and
 * writer are fixed at construction and nothing is cached, so each load reads the disk again.
 */
#include "gallery/StorageManagerFile.h"

#include "runtime/codec/Picture.h"
#include "runtime/core/Log.h"
#include "runtime/files/TextRecord.h"

namespace ovrilla {

StorageManagerFile::StorageManagerFile(std::string folder, Writer writer)
    : folder_(folder.empty() ? rt::files::privateFolder() : std::move(folder)), write_(std::move(writer)) {
  // An empty std::function throws when called, so the default has to be in place before the first
  // save.
  if (!write_)
    write_ = [](const std::string& path, const rt::files::Bytes& bytes) {
      return rt::files::writeFileAtomic(path, bytes);
    };
}

std::string StorageManagerFile::pathOf(const std::string& name) const { return rt::files::join(folder_, name); }

bool StorageManagerFile::writeText(const std::string& text, const std::string& name) {
  // The record's 2-byte count cannot go past 65535, so a long list can fail here, before the old
  // file is touched.
  auto record = rt::files::encodeTextRecord(text);
  if (!record) {
    rt::log(std::string(kLogPrefix) + name + " not written: " + std::to_string(text.size()) +
            " bytes of text are more than a record holds; the old file is kept");
    return false;
  }
  if (!write_(pathOf(name), *record)) {
    rt::log(std::string(kLogPrefix) + name + " not written; the old file is kept");
    return false;
  }
  return true;
}

std::optional<std::string> StorageManagerFile::readText(const std::string& name) {
  auto text = rt::files::readTextRecord(pathOf(name));
  if (!text) {
    rt::log(std::string(kLogPrefix) + name + " is damaged; it reads as nothing");
    return std::nullopt;
  }
  if (text->empty()) return std::nullopt;
  return text;
}

void StorageManagerFile::saveInt(int32_t value, const std::string& name) { writeText(std::to_string(value), name); }

int32_t StorageManagerFile::loadInt(int32_t def, const std::string& name) {
  auto text = readText(name);
  // The default covers only a file without text; text that is no number reads as 0.
  return text ? textToInt32(*text) : def;
}

void StorageManagerFile::saveArr(const std::vector<int32_t>& list, const std::string& name) {
  writeText(joinInts(list), name);
}

void StorageManagerFile::loadArr(std::vector<int32_t>& list, const std::string& name) {
  auto text = readText(name);
  if (!text) return;
  std::vector<int32_t> out;
  size_t from = 0;
  for (;;) {
    size_t comma = text->find(',', from);
    // "3,0,17" has commas at 1 and 3, giving "3", "0" and then the rest, "17". An empty piece
    // still counts: "3,,5" reads as 3, 0, 5.
    out.push_back(textToInt32(text->substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  list = std::move(out);
}

std::optional<std::string> StorageManagerFile::saveBmd(const rt::Image& picture, const std::string& name) {
  std::string why;
  auto png = rt::codec::encodePng(picture, &why);
  if (!png) {
    rt::log(std::string(kLogPrefix) + name + " not written: " + why);
    return std::nullopt;
  }
  if (!write_(pathOf(name), *png)) {
    rt::log(std::string(kLogPrefix) + name + " not written; the old file is kept");
    return std::nullopt;
  }
  return pathOf(name);
}

bool StorageManagerFile::loadBmd(const std::string& name, PictureLoaded onLoaded) {
  auto bytes = rt::files::readFile(pathOf(name));
  if (!bytes || bytes->empty()) return true;
  decodeLater(std::move(*bytes), std::move(onLoaded), std::string(kLogPrefix) + name);
  return false;
}

// Uses the same test as loadBmd, so an empty file counts as absent. The contents are not decoded,
// so true does not promise a picture.
bool StorageManagerFile::fileExist(const std::string& name) {
  auto bytes = rt::files::readFile(pathOf(name));
  return bytes && !bytes->empty();
}

}  // namespace ovrilla
