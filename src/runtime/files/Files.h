#pragma once
// File access for the game: the three folders it may use and whole-file reads
// and writes. Every write goes to a temporary file beside the target and is
// renamed into place, so a failed write (refused text, full disk, killed
// process) leaves the old file as it was. A stored write also waits until the
// file is on the disk; a cache write does not (Durability). Nothing here
// throws; failures are logged with the "[Files]" prefix.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::files {

using Bytes = std::vector<uint8_t>;

// The application's private storage, the user's documents and home folders.
std::string privateFolder();
std::string documentsFolder();
std::string homeFolder();

// folder + "/" + name, without doubling the slash.
std::string join(const std::string& folder, const std::string& name);

// Creates the folder and its parents; true when it exists afterwards.
bool ensureFolder(const std::string& path);
bool fileExists(const std::string& path);

// The whole file; none when it is missing or cannot be read.
std::optional<Bytes> readFile(const std::string& path);

// How long a write waits for the disk.
enum class Durability {
  // The file and its folder are flushed to the disk before the write returns,
  // so a power cut afterwards keeps the new file: for what only this device
  // holds (answers, progress, settings).
  Stored,
  // Not waited for: a killed process still leaves the old file or the new
  // one, but after a power cut the file may also be missing, empty or cut
  // short. For copies of what can be fetched again, whose reader drops a file
  // it cannot read.
  Cache,
};

// Replaces the file with bytes, creating its folder when needed.
bool writeFileAtomic(const std::string& path, const Bytes& bytes, Durability durability = Durability::Stored);
bool writeFileAtomic(const std::string& path, std::string_view bytes, Durability durability = Durability::Stored);

// Removes what killed writes left behind: files named like this module's
// temporary files ("NAME.tmp-PID-N") of other processes, in the folder and,
// to `depth` levels, its subfolders. Returns how many were removed.
int removeLeftoverTemps(const std::string& folder, int depth = 3);

// A text record file: a missing file reads as the empty text, one that cannot
// be read or is not a whole record as none.
std::optional<std::string> readTextRecord(const std::string& path);
// Refuses a text over 65 535 bytes (logged; the old file stays).
bool writeTextRecord(const std::string& path, std::string_view text, Durability durability = Durability::Stored);

}  // namespace rt::files
