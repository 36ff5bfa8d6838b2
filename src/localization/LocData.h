#pragma once
// The localisation data files shipped with the game and how they are read.
// A desktop build reads them from the data folder; a phone build swaps in a
// reader that takes them from the package.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ovrilla {

// Gives the bytes of a data file by its name ("LocalizationGAMETITLE_EN.txt"),
// nothing when there is no such file.
using LocDataReader = std::function<std::optional<std::string>(const std::string& fileName)>;

// The folder the default reader uses: data/ of the game folder
// (rt::assets::root()).
std::string defaultLocDataFolder();
// A reader over the files of one folder.
LocDataReader folderLocDataReader(std::string folder);

// The reader every table uses; an empty function brings back the default.
void setLocDataReader(LocDataReader reader);
std::optional<std::string> readLocData(const std::string& fileName);

// The name of a table's data file for one language: prefix + suffix + ".txt".
std::string locDataFileName(std::string_view tablePrefix, std::string_view suffix);

// Decodes a data file's bytes as UTF-8 text, without its byte-order mark.
// A missing mark and broken UTF-8 (each bad sequence becomes U+FFFD) are
// logged with the file's name; the text is always returned.
std::string decodeLocData(std::string_view bytes, std::string_view fileName);

}  // namespace ovrilla
