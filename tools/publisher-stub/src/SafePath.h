#pragma once
// Turning names that arrive in requests into files under one folder, without
// ever leaving it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace stub {

// A relative name made of plain segments: not empty, no NUL or backslash, not
// absolute, no empty, "." or ".." segment.
bool isPlainRelativeName(std::string_view name);

// The file root/name when name is plain and the result, with every symbolic
// link followed, still lies inside root. Nothing is created.
std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& root,
                                                   std::string_view name);

// Outside text for one line of stderr: control bytes, quotes and
// backslashes as \xNN, so a decoded "%0a" in a path cannot start a line.
std::string printable(std::string_view text);

}  // namespace stub
