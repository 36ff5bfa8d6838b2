#pragma once
// In-memory files for the art reader tests: a FileReader over a map.
#include <map>
#include <memory>
#include <string>

#include "runtime/art/FileReader.h"

namespace arttest {

struct MemoryFiles {
  std::map<std::string, std::string> files;
  std::shared_ptr<int> reads = std::make_shared<int>(0);

  rt::art::FileReader reader() const {
    auto copy = files;
    auto count = reads;
    return [copy, count](const std::string& path) -> std::optional<std::string> {
      ++*count;
      auto it = copy.find(path);
      if (it == copy.end()) return std::nullopt;
      return it->second;
    };
  }
};

}  // namespace arttest
