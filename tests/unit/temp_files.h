/*
 * Ties clean-up to scope: a folder or log capture is set up when constructed and undone when
 * destroyed, also when a failed assertion returns early.
 */
#pragma once
// Small helpers of the tests that write files: a temporary folder removed at
// the end, a capture of the log lines, and whole-file reads.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Log.h"

namespace test_files {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "ovrilla-files") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the unique ending over the X's in place, hence the mutable local string.
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  // A copy's destructor would delete the folder while the first object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct LogCapture {
  std::vector<std::string> lines;
  int id;
  LogCapture() : id(rt::addLogSink([this](std::string_view l) { lines.emplace_back(l); })) {}
  ~LogCapture() { rt::removeLogSink(id); }
  // The sink holds this object's address, so a copy would receive no lines, yet remove the sink.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  bool has(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

// A file that can't be opened reads as empty.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace test_files
