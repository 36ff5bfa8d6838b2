/*
 * Maps request-supplied names to paths under a root in two stages, and escapes such text for
 * messages. resolveInside first rejects names by their text alone, then resolves root and target
 * on disk and requires the target's path to begin with the root's, which catches symbolic links
 * leading out.
 */
#include "SafePath.h"

#include <system_error>

namespace stub {

bool isPlainRelativeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\0') != std::string_view::npos) return false;
  if (name.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
  // With <=, a trailing slash yields a last empty segment: for "a/" start reaches 2, the size, and
  // the name is refused.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view segment = name.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& root,
                                                   std::string_view name) {
  if (!isPlainRelativeName(name)) return std::nullopt;
  std::error_code ec;
  // The root is resolved too, since a link in its own path could otherwise make the comparison
  // fail.
  auto base = std::filesystem::weakly_canonical(root, ec);
  if (ec) return std::nullopt;
  auto target = std::filesystem::weakly_canonical(base / std::filesystem::path(name), ec);
  if (ec) return std::nullopt;
  // Compare segment by segment so that "uploads2" is not taken for "uploads".
  auto b = base.begin();
  auto t = target.begin();
  for (; b != base.end(); ++b, ++t) {
    if (b->empty() && std::next(b) == base.end()) break;  // trailing separator
    if (t == target.end() || *b != *t) return std::nullopt;
  }
  if (t == target.end()) return std::nullopt;  // the folder itself is no file
  return target;
}

std::string printable(std::string_view text) {
  std::string out;
  // As unsigned char, bytes from 0x80 up cannot turn negative and count as below 0x20; they pass
  // unchanged.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

}  // namespace stub
