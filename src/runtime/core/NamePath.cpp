/*
 * Cuts a path at each dot and keeps empty names: "" gives {""} and "a." gives {"a", ""}.
 */
#include "runtime/core/NamePath.h"

namespace rt {

std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> out;
  size_t from = 0;
  while (true) {
    const size_t dot = path.find('.', from);
    out.push_back(path.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
    if (dot == std::string::npos) return out;
    from = dot + 1;
  }
}

}  // namespace rt
