/*
 * Filters an address, notes it and starts xdg-open for it without waiting. openUrl first asks
 * addressToOpen for the address that may go out, where an empty answer means refusal, then adds it
 * to a process-wide list and to the request log. A headless run stops there with success;
 * otherwise a child is spawned and a timer on the current loop collects it later.
 */
#include "runtime/platform/OpenUrl.h"

#include <spawn.h>
#include <sys/wait.h>

#include <memory>

#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/net/RequestLog.h"
#include "runtime/net/Url.h"

extern char** environ;

namespace rt::platform {

namespace {

std::vector<std::string>& opened() {
  static std::vector<std::string> list;
  return list;
}

bool hasControlCharacters(const std::string& s) {
  // Read as unsigned, so UTF-8 bytes from 0x80 up are not negative and do not count as below 0x20.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// xdg-open exits once the browser has the address; collect it then so that
// no zombie stays behind.
void reapLater(pid_t pid) {
  // The callback needs the timer's id, which is known only once setInterval returns, so both share
  // it through this pointer.
  auto id = std::make_shared<Scheduler::Id>(0);
  *id = Loop::current().setInterval(500, [pid, id] {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // waitpid gives 0 while the child still runs; an error also ends the polling, as there is
    // nothing left to collect.
    if (r == pid || r < 0) Loop::current().clearTimer(*id);
  });
}

}  // namespace

std::string addressToOpen(const std::string& url) {
  if (url.empty() || hasControlCharacters(url)) return {};
  std::string scheme = net::schemeOf(url);
  if (scheme == "http" || scheme == "https") return url;
  const std::string market = "market://details?";
  if (scheme == "market" && url.compare(0, market.size(), market) == 0)
    return "https://play.google.com/store/apps/details?" + url.substr(market.size());
  if (scheme == "itms-apps") return "https" + url.substr(9);
  return {};
}

bool openUrl(const std::string& url) {
  std::string address = addressToOpen(url);
  if (address.empty()) {
    rt::log("[Platform] refusing to open '" + net::forLog(url) + "'");
    return false;
  }
  opened().push_back(address);
  // Leaving the game is a request like any other: "open:" and the address.
  net::RequestLog::instance().record("OPEN", "open:" + address, {});
  if (Loop::current().headless()) {
    rt::log("[Platform] open " + net::forLog(address) + " (headless: not opened)");
    return true;
  }
  const char* argv[] = {"xdg-open", address.c_str(), nullptr};
  pid_t pid = 0;
  int err = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
  // posix_spawnp returns the error number itself instead of setting errno.
  if (err != 0) {
    rt::log("[Platform] cannot start xdg-open for " + net::forLog(address) + ": error " + std::to_string(err));
    return false;
  }
  rt::log("[Platform] open " + net::forLog(address));
  reapLater(pid);
  return true;
}

const std::vector<std::string>& openedUrls() { return opened(); }
void clearOpenedUrls() { opened().clear(); }

}  // namespace rt::platform
