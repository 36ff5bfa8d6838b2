/*
 * Works out the private, documents and home folders as path strings, without creating them. A
 * directory given to setDataDir() takes the place of all three bases; otherwise the environment
 * and xdg-user-dir decide. The settings live in one process-wide State, so a setter affects the
 * calls made after it.
 */
#include "runtime/platform/Folders.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "runtime/core/Log.h"

namespace rt::platform {
namespace {

struct State {
  std::string appId = "ovrilla";
  std::string dataDir;
  // Filled by the first documentsFolder() call made without a data directory; later changes to the
  // user's settings are not noticed.
  std::optional<std::string> xdgDocuments;  // looked up once
};

State& state() {
  static State s;
  return s;
}

// Unset and empty variables look the same to callers, who need to test only for empty.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// "/data//" becomes "/data", but "/" stays, since an empty path would no longer mean the root.
std::string stripSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string realHome() {
  std::string home = env("HOME");
  if (home.empty()) {
    rt::log("[Folders] HOME is not set; using /tmp");
    home = "/tmp";
  }
  return stripSlash(home);
}

// Asks xdg-user-dir for the documents folder. It answers $HOME when the user
// has none configured, which we treat as "none".
std::string lookUpDocuments() {
  std::string out;
  if (FILE* p = ::popen("xdg-user-dir DOCUMENTS 2>/dev/null", "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  out = stripSlash(out);
  // A failed command leaves out empty and also ends here. Both sides of the comparison are
  // stripped, so "/home/u/" still matches "/home/u".
  if (out.empty() || out[0] != '/' || out == realHome()) return realHome() + "/Documents";
  return out;
}

}  // namespace

void setAppId(const std::string& id) {
  // The id becomes one path component in privateFolder(); these values would lead to another
  // folder, so the previous id is kept.
  if (id.empty() || id.find('/') != std::string::npos || id == "." || id == "..") {
    rt::log("[Folders] application id refused: \"" + id + "\"");
    return;
  }
  state().appId = id;
}

const std::string& appId() { return state().appId; }

// An empty dir switches the override off again.
void setDataDir(const std::string& dir) { state().dataDir = dir.empty() ? dir : stripSlash(dir); }

const std::string& dataDir() { return state().dataDir; }

std::string privateFolder() {
  auto& s = state();
  if (!s.dataDir.empty()) return s.dataDir + "/private";
  std::string base = env("XDG_DATA_HOME");
  // Relative XDG paths are invalid and must be ignored.
  if (base.empty() || base[0] != '/') base = realHome() + "/.local/share";
  return stripSlash(base) + "/" + s.appId;
}

std::string documentsFolder() {
  auto& s = state();
  if (!s.dataDir.empty()) return s.dataDir + "/documents";
  if (!s.xdgDocuments) s.xdgDocuments = lookUpDocuments();
  return *s.xdgDocuments;
}

std::string homeFolder() {
  auto& s = state();
  if (!s.dataDir.empty()) return s.dataDir + "/home";
  return realHome();
}

}  // namespace rt::platform
