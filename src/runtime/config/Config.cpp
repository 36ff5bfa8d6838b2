/*
 * Builds the one Config the process shares and keeps it in slot(). load() takes defaults(), lets
 * overlayJson() and then overlayEnvironment() replace single values, and calls settle() last, so
 * that base addresses get the same check whichever source they came from. kEntries drives both
 * overlays by pairing the JSON path and the variable of a text value with the field it fills. A
 * JSON member of the wrong kind costs only that value: it is logged and the value already there
 * stays.
 */
#include "runtime/config/Config.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "runtime/config/AssetText.h"
#include "runtime/core/Log.h"
#include "runtime/json/Reader.h"
#include "runtime/net/Url.h"

namespace rt::config {

namespace {

constexpr const char* kFile = "config/ovrilla.json";
constexpr const char* kLog = "[Config]";

// A function-local static is built on first use, so the slot exists even if a global in another
// file asks for it during start-up.
std::optional<Config>& slot() {
  static std::optional<Config> c;
  return c;
}

// One configuration value: its JSON member (dotted path) and its variable.
struct Entry {
  const char* member;
  const char* variable;
  std::string Config::*field;
  std::string AdMobIds::*admobField;
  // Each row of kEntries sets exactly one of the two member pointers, and this choice relies on
  // it.
  std::string& in(Config& c) const { return field ? c.*field : c.admob.*admobField; }
};

// A new text value needs a row here to be seen by both the file and the environment.
const Entry kEntries[] = {
    {"publisherBase", "OVRILLA_PUBLISHER_BASE", &Config::publisherBase, nullptr},
    {"promvistaBase", "OVRILLA_PROMVISTA_BASE", &Config::promvistaBase, nullptr},
    {"promvistaKey", "OVRILLA_PROMVISTA_GAME_KEY", &Config::promvistaKey, nullptr},
    {"applicationId", "OVRILLA_APP_ID", &Config::applicationId, nullptr},
    {"admob.androidBanner", "OVRILLA_ADMOB_ANDROID_BANNER", nullptr, &AdMobIds::androidBanner},
    {"admob.androidInterstitial", "OVRILLA_ADMOB_ANDROID_INTERSTITIAL", nullptr, &AdMobIds::androidInterstitial},
    {"admob.androidRewarded", "OVRILLA_ADMOB_ANDROID_REWARDED", nullptr, &AdMobIds::androidRewarded},
    {"admob.iosBanner", "OVRILLA_ADMOB_IOS_BANNER", nullptr, &AdMobIds::iosBanner},
    {"admob.iosInterstitial", "OVRILLA_ADMOB_IOS_INTERSTITIAL", nullptr, &AdMobIds::iosInterstitial},
    {"admob.iosRewarded", "OVRILLA_ADMOB_IOS_REWARDED", nullptr, &AdMobIds::iosRewarded},
    {"admob.iosAppId", "OVRILLA_ADMOB_APP_ID", nullptr, &AdMobIds::iosAppId},
    {"admob.contentRating", "OVRILLA_ADMOB_CONTENT_RATING", nullptr, &AdMobIds::contentRating},
};
// The device list and the gate are not text fields, so they have no row in kEntries and both
// overlays handle them separately.
constexpr const char* kTestDevicesVar = "OVRILLA_ADMOB_TEST_DEVICES";
constexpr const char* kParentsGateVar = "OVRILLA_PARENTS_GATE";

// Trims spaces (not tabs) and drops empty items: "a, b,,c" gives {"a", "b", "c"}.
std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  // For "a," the second round starts at 2, equal to the size, and yields an empty item that is
  // dropped; start then becomes 3 and ends the loop.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string item = text.substr(start, comma - start);
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    while (!item.empty() && item.back() == ' ') item.pop_back();
    if (!item.empty()) out.push_back(item);
    start = comma + 1;
  }
  return out;
}

Config load() {
  Config c = Config::defaults();
  if (auto text = readAssetText(kFile))
    c.overlayJson(*text, kFile);
  else
    rt::log(std::string(kLog) + " " + kFile + " not found under " + assetRoot() + "; using built-in values");
  c.overlayEnvironment([](const char* name) { return std::getenv(name); });
  c.settle();
  return c;
}

}  // namespace

bool Config::acceptableBase(const std::string& url) {
  // Paths and queries are appended to a base, so it may carry neither a query,
  // a fragment nor credentials of its own.
  auto parsed = net::parseUrl(url);
  if (!parsed || !parsed->query.empty() || !parsed->fragment.empty() || parsed->credentials) return false;
  if (url.find_first_of("?#") != std::string::npos) return false;
  return net::refusalFor(url, false).empty();
}

void Config::settle() {
  const Config d = defaults();
  struct Base {
    const char* name;
    std::string Config::*field;
    bool trailingSlash;
  };
  for (const Base& b : {Base{"publisherBase", &Config::publisherBase, false},
                        Base{"promvistaBase", &Config::promvistaBase, true}}) {
    std::string& v = this->*b.field;
    if (!acceptableBase(v)) {
      rt::log(std::string(kLog) + " " + b.name + " '" + v +
              "' is not an HTTPS address without a query (plain HTTP only on this machine); using the built-in value");
      v = d.*b.field;
    }
    // The consent paths start with "/"; the promotion routes follow a "/".
    if (b.trailingSlash && v.back() != '/') v += '/';
    while (!b.trailingSlash && v.back() == '/') v.pop_back();
  }
}

Config Config::defaults() {
  Config c;
  c.publisherBase = "https://consent.ovrilla-games.com";
  c.promvistaBase = "https://api.promvista.com/";
  c.promvistaKey = "5f3a9c2e7b1d4f6a8c0e2b4d6f8a1c3e";
  c.applicationId = "com.ovrilla.camping";
  // AdMob's published sample units: safe until the account's own ids are set.
  c.admob.androidBanner = "ca-app-pub-3940256099942544/6300978111";
  c.admob.androidInterstitial = "ca-app-pub-3940256099942544/1033173712";
  c.admob.androidRewarded = "ca-app-pub-3940256099942544/5224354917";
  c.admob.iosBanner = "ca-app-pub-3940256099942544/2934735716";
  c.admob.iosInterstitial = "ca-app-pub-3940256099942544/4411468910";
  c.admob.iosRewarded = "ca-app-pub-3940256099942544/1712485313";
  c.admob.iosAppId = "ca-app-pub-3940256099942544~1458002511";
  c.admob.testDevices = {"B3EEABB8EE11C2BE770B684D95219ECB", "203DCCE0298B7D5570DEFEF522900168"};
  c.admob.contentRating = "G";
  c.parentsGate = true;
  return c;
}

const Config& Config::current() {
  if (!slot()) slot() = load();
  return *slot();
}

// Once a Config is loaded this assigns into the same object, so references from current() stay
// valid and show the new values; pointers taken into its old strings may not survive.
void Config::reload() { slot() = load(); }

bool Config::overlayJson(const std::string& text, const std::string& source) {
  auto doc = json::parseObject(text, std::string(kLog) + " " + source + ":");
  if (!doc) {
    rt::log(std::string(kLog) + " " + source + " is broken; using built-in values");
    return false;
  }
  for (const Entry& e : kEntries) {
    // Follows the dotted path one name at a time. For "admob.iosBanner" the first round looks up
    // "admob" and moves start to 6, the second looks up "iosBanner" and sets start to 15, the
    // path's size, which ends the loop.
    const json::Json* at = &*doc;
    std::string path = e.member;
    for (size_t start = 0; at && start < path.size();) {
      size_t dot = path.find('.', start);
      std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      auto it = at->is_object() ? at->find(part) : at->end();
      // Stepping into something that is not an object counts as absent, so "admob": 5 leaves the
      // admob members as they were without a message for each.
      at = (at->is_object() && it != at->end()) ? &*it : nullptr;
      start = dot == std::string::npos ? path.size() : dot + 1;
    }
    if (!at) continue;  // absent: keep the default quietly
    if (at->is_string())
      e.in(*this) = at->get<std::string>();
    else
      rt::log(std::string(kLog) + " " + source + ": '" + e.member + "' should be text; keeping the built-in value");
  }
  if (auto admob = doc->find("admob"); admob != doc->end() && admob->is_object()) {
    if (auto list = admob->find("testDevices"); list != admob->end()) {
      // Collected aside so the list is replaced whole or not at all: one entry that is not text
      // keeps the earlier list, while an empty array clears it.
      std::vector<std::string> ids;
      bool ok = list->is_array();
      if (ok)
        for (auto& id : *list) {
          if (!id.is_string()) ok = false;
          else ids.push_back(id.get<std::string>());
        }
      if (ok)
        this->admob.testDevices = ids;
      else
        rt::log(std::string(kLog) + " " + source + ": 'admob.testDevices' should be a list of texts; keeping the built-in value");
    }
  }
  if (auto gate = doc->find("parentsGate"); gate != doc->end()) {
    if (gate->is_boolean())
      parentsGate = gate->get<bool>();
    else
      rt::log(std::string(kLog) + " " + source + ": 'parentsGate' should be true or false; keeping the built-in value");
  }
  // True means the text parsed, even if single members were rejected above.
  return true;
}

void Config::overlayEnvironment(const std::function<const char*(const char*)>& getenv) {
  // An empty variable counts as unset, so the environment cannot blank a text value.
  for (const Entry& e : kEntries)
    if (const char* v = getenv(e.variable); v && *v) e.in(*this) = v;
  // A value of only commas and spaces still gets here and leaves the list empty.
  if (const char* v = getenv(kTestDevicesVar); v && *v) admob.testDevices = splitList(v);
  if (const char* v = getenv(kParentsGateVar); v && *v) {
    std::string t = v;
    // The match is exact and in lower case, so "TRUE" is logged and changes nothing.
    if (t == "0" || t == "false" || t == "off") parentsGate = false;
    else if (t == "1" || t == "true" || t == "on") parentsGate = true;
    else rt::log(std::string(kLog) + " " + kParentsGateVar + " should be 0 or 1; keeping " + (parentsGate ? "1" : "0"));
  }
}

}  // namespace rt::config
