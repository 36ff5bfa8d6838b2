/*
 * Maps relative asset names to files below one root folder, which is held in a function-local
 * static. The root is worked out the first time it is asked for and then kept until setRoot or
 * resetRoot changes it. Reading, path building and existence checks all test the relative path
 * before joining it to that root.
 */
#include "runtime/assets/Assets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "runtime/core/Log.h"
#include "runtime/files/Files.h"

namespace rt::assets {
namespace {

std::string& rootSetting() {
  static std::string r;
  return r;
}

bool isFolder(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string exeFolder() {
  char buf[PATH_MAX];
  // readlink adds no terminator, so the string is built from the returned length. A failure gives
  // an empty folder, and defaultRoot then skips both lookups beside the executable.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string p(buf, static_cast<size_t>(n));
  auto slash = p.find_last_of('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

std::string defaultRoot() {
  if (const char* env = std::getenv("OVRILLA_ASSETS"); env && *env) return env;
  const std::string exe = exeFolder();
  if (!exe.empty()) {
    const std::string installed = exe + "/../share/ovrilla";
    if (isFolder(installed + "/assets")) return installed;
    if (isFolder(exe + "/assets")) return exe;
  }
#ifdef OVRILLA_SOURCE_DIR
  return OVRILLA_SOURCE_DIR;
#else
  return ".";
#endif
}

}  // namespace

void setRoot(const std::string& folder) { rootSetting() = folder; }

void resetRoot() { rootSetting().clear(); }

std::string root() {
  auto& r = rootSetting();
  // Empty means not chosen yet, so setRoot("") has the same effect as resetRoot.
  if (r.empty()) r = defaultRoot();
  return r;
}

bool isSafeRelativePath(const std::string& p) {
  if (p.empty() || p[0] == '/' || p.find('\0') != std::string::npos) return false;
  size_t start = 0;
  // The <= lets the loop see the empty part after a trailing slash: for "a/" start becomes 2,
  // equal to the size, and the empty part is refused. For "a" start becomes 2, past the size of 1,
  // and the loop ends.
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    std::string part = p.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::vector<uint8_t>> read(const std::string& relativePath) {
  if (!isSafeRelativePath(relativePath)) {
    log("[Assets] refused path \"" + relativePath + "\"");
    return std::nullopt;
  }
  const std::string path = files::join(root(), relativePath);
  if (!files::fileExists(path)) {
    log("[Assets] missing " + relativePath + " (in " + root() + ")");
    return std::nullopt;
  }
  return files::readFile(path);
}

std::string path(const std::string& relativePath) {
  return isSafeRelativePath(relativePath) ? files::join(root(), relativePath) : std::string();
}

bool exists(const std::string& relativePath) {
  return isSafeRelativePath(relativePath) && files::fileExists(files::join(root(), relativePath));
}

}  // namespace rt::assets
