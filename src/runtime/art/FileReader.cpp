/*
 * Supplies the default reader, built on POSIX calls, and path functions that work on text alone
 * without touching the disk. joinPath does the tidying, and relativePath passes both its arguments
 * through it before comparing them segment by segment. Tidy paths matter where they serve as keys:
 * a/./b and a/b come out equal.
 */
#include "runtime/art/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace rt::art {

// The art is read file by file at start: one open, one read of the size the
// file says it has (and more while there is more), one close.
FileReader fileSystemReader() {
  return [](const std::string& path) -> std::optional<std::string> {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string text;
    // Only a first guess: when fstat fails or reports 0, the loop below grows the buffer.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) text.resize(size_t(st.st_size));
    size_t have = 0;
    for (;;) {
      // Keeps the length passed to read above 0; a read of 0 bytes returns 0, which would pass for
      // the end of the file.
      if (have == text.size()) text.resize(have + 4096);
      const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ::close(fd);
        return std::nullopt;
      }
      if (n == 0) break;
      have += size_t(n);
    }
    ::close(fd);
    text.resize(have);
    return text;
  };
}

std::string dirOf(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

namespace {
std::vector<std::string> segments(const std::string& tidy) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < tidy.size()) {
    size_t j = tidy.find('/', i);
    if (j == std::string::npos) j = tidy.size();
    if (j > i) out.push_back(tidy.substr(i, j - i));
    i = j + 1;
  }
  return out;
}
}  // namespace

std::string relativePath(std::string_view path, std::string_view base) {
  auto p = segments(joinPath("", path));
  auto b = segments(joinPath("", base));
  size_t common = 0;
  while (common < p.size() && common < b.size() && p[common] == b[common] && b[common] != "..") ++common;
  std::string out;
  // One ".." for each base segment not shared: "a/b/c.svg" from "a/d/e" shares only a and gives
  // "../../b/c.svg".
  for (size_t i = common; i < b.size(); ++i) out += (out.empty() ? "" : "/") + std::string("..");
  for (size_t i = common; i < p.size(); ++i) out += (out.empty() ? "" : "/") + p[i];
  return out;
}

std::string joinPath(std::string_view dir, std::string_view rel) {
  std::string whole;
  if (!rel.empty() && rel[0] == '/')
    whole = rel;
  else if (dir.empty())
    whole = rel;
  else
    whole = std::string(dir) + "/" + std::string(rel);
  const bool absolute = !whole.empty() && whole[0] == '/';
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= whole.size()) {
    size_t j = whole.find('/', i);
    if (j == std::string::npos) j = whole.size();
    std::string seg = whole.substr(i, j - i);
    // Takes back the segment before it. With none left, a relative path keeps the ".." and an
    // absolute one drops it: "a/../../b" gives "../b", "/../b" gives "/b".
    if (seg == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!absolute)
        parts.push_back(seg);
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    i = j + 1;
  }
  std::string out = absolute ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) out += (k ? "/" : "") + parts[k];
  return out;
}

}  // namespace rt::art
