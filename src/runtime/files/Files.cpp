/*
 * Reads, writes and cleans up files through POSIX calls, reporting failure by return value and, in
 * most cases, the log. A write fills a temporary file beside the target and renames it over the
 * target, so a reader of the path finds the old content or the new, not a mixture. Text records
 * are a layer of encoding over the same byte routines. removeLeftoverTemps recognises the names
 * that writeFileAtomic builds, so the two must change together.
 */
#include "runtime/files/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/files/TextRecord.h"
#include "runtime/platform/Folders.h"

namespace rt::files {
namespace {

std::string errorText(int err) { return std::strerror(err); }

std::string parentOf(const std::string& path) {
  // "a.txt" gives ".", "/a" gives "/" and "/a/b" gives "/a".
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes all of data to fd, retrying short writes and interruptions.
bool writeAll(int fd, const uint8_t* data, size_t size, int& err) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    // If 4 of 10 bytes were taken, the next round writes the remaining 6 from data + 4.
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A rename is a change to the folder, so the folder needs its own sync to keep the new name
// through a power loss. Failure is ignored, as the file is already in place.
void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string privateFolder() { return platform::privateFolder(); }
std::string documentsFolder() { return platform::documentsFolder(); }
std::string homeFolder() { return platform::homeFolder(); }

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool ensureFolder(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = parentOf(path);
  // The parent's result is not checked: if it could not be made, the mkdir below fails and reports
  // it.
  if (parent != path && parent != "/" && parent != ".") ensureFolder(parent);
  // EEXIST counts as success because another thread or process may have made the folder since the
  // stat. A trailing slash leads here too: for "/a/b/" the parent step already creates "/a/b".
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    log("[Files] cannot create folder " + path + ": " + errorText(errno));
    return false;
  }
  return true;
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<Bytes> readFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is an ordinary answer and is not logged.
    if (errno != ENOENT) log("[Files] cannot open " + path + ": " + errorText(errno));
    return std::nullopt;
  }
  Bytes out;
  uint8_t buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      log("[Files] cannot read " + path + ": " + errorText(errno));
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return out;
}

bool writeFileAtomic(const std::string& path, const Bytes& bytes, Durability durability) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = parentOf(path);
  if (!ensureFolder(folder)) {
    log("[Files] write of " + path + " failed: no folder; the old file is kept");
    return false;
  }
  // The process id and counter keep simultaneous writers apart: process 812 first writes
  // "save.dat" as "save.dat.tmp-812-0". Staying in the target's folder keeps the rename within one
  // file system, where it is atomic.
  const std::string temp =
      path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    log("[Files] write of " + path + " failed: " + errorText(errno) + "; the old file is kept");
    return false;
  }
  int err = 0;
  bool ok = writeAll(fd, bytes.data(), bytes.size(), err);
  const bool stored = durability == Durability::Stored;
  // The data must reach storage before the rename; otherwise a crash could leave the new name on
  // incomplete content.
  if (ok && stored && ::fsync(fd) != 0) {
    err = errno;
    ok = false;
  }
  // close can report a delayed write error, so it also decides whether the rename happens. An
  // earlier error keeps its own code.
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    log("[Files] write of " + path + " failed: " + errorText(err) + "; the old file is kept");
    return false;
  }
  if (stored) syncFolder(folder);
  return true;
}

namespace {

// "NAME.tmp-PID-N" with PID another process's: ours may be writing now.
bool isLeftoverTemp(const std::string& name) {
  auto at = name.rfind(".tmp-");
  if (at == std::string::npos || at == 0) return false;
  std::string_view rest(name);
  // Skips the five characters of ".tmp-". From "a.txt.tmp-812-3" this leaves "812-3", which
  // matches unless 812 is our own process id; "a.txt.tmp-812" has no second number and is
  // rejected.
  rest.remove_prefix(at + 5);
  auto dash = rest.find('-');
  auto digits = [](std::string_view d) {
    return !d.empty() && d.size() <= 20 && d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return false;
  return rest.substr(0, dash) != std::to_string(::getpid());
}

}  // namespace

int removeLeftoverTemps(const std::string& folder, int depth) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  std::vector<std::string> subfolders;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = join(folder, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;  // symlinks are never followed
    if (S_ISDIR(st.st_mode)) {
      // A depth of 0 cleans only the folder itself.
      if (depth > 0) subfolders.push_back(path);
    } else if (S_ISREG(st.st_mode) && isLeftoverTemp(name)) {
      if (::unlink(path.c_str()) == 0) {
        ++removed;
        log("[Files] removed " + path + ", left by an interrupted write");
      }
    }
  }
  ::closedir(dir);
  // Subfolders wait until the handle is closed, so the recursion holds one open folder at a time.
  for (const auto& sub : subfolders) removed += removeLeftoverTemps(sub, depth - 1);
  return removed;
}

bool writeFileAtomic(const std::string& path, std::string_view bytes, Durability durability) {
  return writeFileAtomic(path, Bytes(bytes.begin(), bytes.end()), durability);
}

std::optional<std::string> readTextRecord(const std::string& path) {
  struct stat st {};
  // No file yet reads as empty text, while an unreadable or undecodable one gives nullopt, so
  // callers can tell the two apart.
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return std::string();
  auto bytes = readFile(path);
  if (!bytes) return std::nullopt;
  auto text = decodeTextRecord(bytes->data(), bytes->size());
  if (!text) log("[Files] " + path + " is not a text record (" + std::to_string(bytes->size()) + " bytes)");
  return text;
}

bool writeTextRecord(const std::string& path, std::string_view text, Durability durability) {
  auto bytes = encodeTextRecord(text);
  if (!bytes) {
    log("[Files] write of " + path + " refused: the text has " + std::to_string(text.size()) +
        " bytes, more than a record holds; the old file is kept");
    return false;
  }
  return writeFileAtomic(path, *bytes, durability);
}

}  // namespace rt::files
