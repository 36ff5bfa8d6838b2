#include "promvista/PromVista.h"

#include "extensions/promotion/PromotionPlugin.h"
#include "promvista/ClientState.h"
#include "promvista/extension/Promvista.h"
#include "promvista/utils/Data.h"
#include "promvista/utils/Path.h"
#include "runtime/app/NativeApp.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/net/WebClient.h"

namespace ovrilla {

using rt::json::Json;

namespace {
// Lives as long as the application: it is never destroyed, so nothing of it
// runs after the services it uses are gone at exit.
ClientState*& statePointer() {
  static ClientState* s = new ClientState();
  return s;
}
}  // namespace

ClientState& clientState() { return *statePointer(); }

namespace {

ClientState& S() { return clientState(); }

std::string orNull(const std::optional<std::string>& v) { return v ? *v : std::string("null"); }

// The answers of reports are not used; a failure is only logged.
void report(const std::string& route, rt::net::Fields fields, bool logAnswer = false) {
  rt::net::WebClient::instance().get(
      Path::url(route, fields),
      [route, logAnswer](const rt::net::Answer& a) {
        if (logAnswer) PromVista::debugLog(route + ": " + a.body.substr(0, 200));
      },
      [route](const rt::net::Failure& f) { PromVista::debugLog(route + " failed: " + f.reason); });
}

std::optional<Json> parseAnswer(const std::string& body, const std::string& what) {
  auto doc = rt::json::parseObject(body, "[PROMVISTA]");
  if (!doc) PromVista::debugLog(what + ": the answer is no JSON object");
  return doc;
}

void logRefused(const std::string& what, const std::vector<std::string>& refused) {
  for (const auto& why : refused) PromVista::debugLog(what + ": refused " + why);
}

}  // namespace

void PromVista::setHost(Host host) { S().host = std::move(host); }

void PromVista::init(const std::string& key, int bannerVersion, int bannerAlign) {
  S().initKey = key;
  S().initBannerVersion = bannerVersion;
  S().initBannerAlign = bannerAlign;
  S().initAsked = true;
}

void PromVista::initByEvent() {
  if (S().inited || !S().initAsked) return;
  initWithData(S().initKey, S().initBannerVersion, S().initBannerAlign);
}

void PromVista::initWithData(const std::string& key, int bannerVersion, int bannerAlign) {
  auto& s = S();
  s.bannerVersion = bannerVersion;
  s.bannerAlign = bannerAlign;
  s.key = key;
  s.params.reset();
  if (s.inited) return;
  s.inited = true;
  debugLog("started");
  s.moreGames = std::make_unique<MoreGamesApp>(key, [](const GameInfo& g) { moreAppsClick(g); });
  requestAuth();
  startExtension();
  s.listState = -1;
  s.listTimer = rt::Loop::current().setTimeout(LIST_WAIT_MS, [] {
    S().listTimer = 0;
    if (S().listState != 1) S().listState = 0;
  });
  listen();
}

void PromVista::listen() {
  auto& s = S();
  auto& app = rt::NativeApp::instance();
  s.onDeactivate = app.on(rt::events::DEACTIVATE, [](rt::Event&) { S().appDeactivatedNow = true; }, false,
                          KEY_PRIORITY);
  s.onActivate = app.on(rt::events::ACTIVATE, [](rt::Event&) { S().appDeactivatedNow = false; }, false,
                        KEY_PRIORITY);
  s.onNetwork = app.on(rt::events::NETWORK_CHANGE, [](rt::Event&) { networkChanged(); }, false, KEY_PRIORITY);
  s.onKey = app.on(
      rt::events::KEY_DOWN,
      [](rt::Event& e) {
        auto* key = dynamic_cast<rt::KeyboardEvent*>(&e);
        if (!key) return;
        if (key->key == "back") e.preventDefault();
        if (key->key != "back" && key->key != "menu") return;
        if (S().moreGames && S().moreGames->hide()) e.stopImmediatePropagation();
      },
      false, KEY_PRIORITY);
}

void PromVista::startExtension() {
  rt::guard("PROMVISTA extension", [] {
    try {
      extension::Promvista::setContext(S().host.plugin);
      extension::Promvista::service().init();
    } catch (const std::exception& e) {
      debugLog(std::string("the promotion extension did not start: ") + e.what());
    }
  });
}

void PromVista::networkChanged() {
  if (!S().key.empty()) requestAuth();
}

// --- device identifier and authentication ---

void PromVista::chooseIdentifier(bool& install) {
  auto& s = S();
  auto stored = Data::load(Data::UDID);
  if (stored && !stored->empty()) {
    s.udid = stored;
    install = false;
  } else {
    install = true;
    if (s.host.consentGate) {
      s.udid = s.host.consentGate();
    } else {
      s.udid.reset();
      rt::guard("PROMVISTA vendor id", [&] {
        if (!extension::Promvista::hasService()) return;
        std::string id = extension::Promvista::service().uniqueId();
        if (!id.empty()) s.udid = id;
      });
    }
    Data::save(Data::UDID, s.udid);
  }
  if (s.host.consentGate) {
    auto chosen = s.host.consentGate();
    if (chosen != s.udid) {
      s.udid = chosen;
      Data::save(Data::UDID, s.udid);
    }
  }
}

void PromVista::requestAuth() {
  auto& s = S();
  if (s.authState != 0) return;
  s.authState = -1;
  if (s.authTimer) rt::Loop::current().clearTimer(s.authTimer);
  s.authTimer = rt::Loop::current().setTimeout(AUTH_WAIT_MS, [] {
    S().authTimer = 0;
    S().authState = 0;
  });
  bool install = true;
  chooseIdentifier(install);
  const std::string address = Path::url("getAuth/index", {{"key", s.key},
                                                          {"install", install ? "true" : "false"},
                                                          {"udid", orNull(s.udid)},
                                                          {"instantiate", "true"},
                                                          {"installed_games", installedGamesParam()}});
  rt::net::WebClient::instance().get(
      address,
      [](const rt::net::Answer& a) {
        rt::guard("PROMVISTA authentication", [&] {
          try {
            authAnswered(a.body);
          } catch (const std::exception& e) {
            debugLog(e.what());
          }
        });
      },
      [](const rt::net::Failure& f) { debugLog("authentication failed: " + f.reason); });
  if (s.udid && !s.installed) s.installed = std::make_unique<StorageInstalledGames>(s.key);
}

void PromVista::authAnswered(const std::string& body) {
  auto& s = S();
  if (s.authState == 1) return;
  s.authState = 1;
  auto doc = parseAnswer(body, "authentication");
  if (!doc) throw std::runtime_error("Cant't load the PromVista API. Put a correct game key.");
  s.answer = *doc;
  if (auto m = doc->find("master_id"); m != doc->end() && m->is_number_integer()) s.masterId = m->get<int64_t>();
  auto success = doc->find("success");
  if (success == doc->end() || !success->is_boolean() || !success->get<bool>())
    throw std::runtime_error("Cant't load the PromVista API. Put a correct game key.");

  makeBackgrounds();
  if (auto b = doc->find("banners"); b != doc->end()) {
    std::vector<std::string> refused;
    auto set = readBannerSet(*b, &refused);
    logRefused("banners", refused);
    if (set) takeNextSet(std::move(*set));
  }
  s.listState = 1;
  std::optional<MoreAppsList> list;
  if (auto m = doc->find("moreapps"); m != doc->end()) {
    std::vector<std::string> refused;
    list = readMoreApps(*m, &refused);
    logRefused("moreapps", refused);
  }
  if (list && s.moreGames) s.moreGames->newGamesListFromServer(*list);
  if (!list || list->total() <= 0) {
    moreGamesEnable = false;
    if (s.moreGames) s.moreGames->hide();
  } else {
    moreGamesEnable = true;
    rebuildImpressionList(list->games);
  }
  auto number = [&](const char* name) -> int {
    auto it = doc->find(name);
    return it != doc->end() && it->is_number_integer() ? int(it->get<int64_t>()) : 0;
  };
  if (int v = number("banner_version"); v == 1 || v == 2) s.bannerVersion = v;
  if (int a = number("banner_align"); a >= -1 && a <= 1 && a != 0) s.bannerAlign = a;
}

// --- the more-games list ---

void PromVista::showMoreGamesApp(const std::shared_ptr<rt::DisplayObject>& host) {
  auto& s = S();
  if (!s.inited) {
    debugLog("the more-games screen was asked for before the client started");
    return;
  }
  if (s.listState == 0) {
    s.listState = -1;
    if (s.listTimer) rt::Loop::current().clearTimer(s.listTimer);
    s.listTimer = rt::Loop::current().setTimeout(LIST_WAIT_MS, [] {
      S().listTimer = 0;
      if (S().listState != 1) S().listState = 0;
    });
    rt::net::WebClient::instance().get(
        Path::url("campaign/viewMoreapps", {{"key", s.key}, {"installed_games", installedGamesParam()}}),
        [](const rt::net::Answer& a) {
          rt::guard("PROMVISTA list", [&] {
            try {
              listAnswered(a.body);
            } catch (const std::exception& e) {
              debugLog(e.what());
            }
          });
        },
        [](const rt::net::Failure& f) { debugLog("the more-games list failed: " + f.reason); });
  }
  if (moreGamesEnable && s.moreGames && host) {
    s.moreGames->show(host);
    report("sendData/moreappsImpression",
           {{"id_campaigns", s.impressionList}, {"master_id", std::to_string(s.masterId)}, {"device_id", orNull(s.udid)}});
  }
}

void PromVista::listAnswered(const std::string& body) {
  auto& s = S();
  s.listState = 1;
  auto doc = parseAnswer(body, "more-games list");
  std::vector<std::string> refused;
  auto list = doc ? readMoreApps(*doc, &refused) : std::nullopt;
  if (!list) throw std::runtime_error("PromVista.getMoreApps: " + body.substr(0, 200));
  logRefused("more-games list", refused);
  rebuildImpressionList(list->games);
  if (s.moreGames) s.moreGames->newGamesListFromServer(*list);
}

void PromVista::rebuildImpressionList(const std::vector<GameInfo>& games) {
  std::string out;
  for (const auto& g : games) {
    if (!out.empty()) out += ",";
    out += g.key();
  }
  S().impressionList = out;
}

// --- banner sets ---

void PromVista::requestCampaign() {
  auto& s = S();
  if (!s.inited) return;
  rt::net::WebClient::instance().get(
      Path::url("campaign/view", {{"key", s.key}, {"installed_games", installedGamesParam()}}),
      [](const rt::net::Answer& a) {
        rt::guard("PROMVISTA campaign", [&] {
          try {
            campaignAnswered(a.body);
          } catch (const std::exception& e) {
            debugLog(e.what());
          }
        });
      },
      [](const rt::net::Failure& f) { debugLog("the banner set failed: " + f.reason); });
}

void PromVista::campaignAnswered(const std::string& body) {
  auto doc = parseAnswer(body, "banner set");
  std::vector<std::string> refused;
  auto set = doc ? readBannerSet(*doc, &refused) : std::nullopt;
  if (!set) throw std::runtime_error("PromVista.getCampaign: " + body.substr(0, 200));
  logRefused("banner set", refused);
  takeNextSet(std::move(*set));
}

// --- clicks and impressions ---

void PromVista::openStorePage(const std::string& url, std::function<void()> then) {
  auto& s = S();
  if (!isStorePage(url)) {
    debugLog("refused to open " + rt::net::forLog(url) + ": no store page");
    return;
  }
  if (!s.host.parentsGate) {
    debugLog("no parents' gate on this host; the store page stays closed");
    return;
  }
  s.host.parentsGate([url, then = std::move(then)] {
    if (then) then();
    auto& open = S().host.openUrl;
    if (!open || !open(url)) debugLog("the store page did not open: " + rt::net::forLog(url));
  });
}

void PromVista::moreAppsClick(const GameInfo& game) {
  const GameInfo g = game;
  openStorePage(g.market_url, [g] {
    S().dispatcher.dispatchEvent(MOREAPPS_CLICKED);
    report("sendData/moreappsClick", {{"id_campaign", std::to_string(g.campaign_id)},
                                      {"game_id", std::to_string(g.id_game)},
                                      {"master_id", std::to_string(S().masterId)},
                                      {"device_id", orNull(S().udid)}});
  });
}

void PromVista::bannerClick(const BannerGame& game) {
  const BannerGame g = game;
  openStorePage(g.market_url, [g] {
    S().dispatcher.dispatchEvent(BANNER_CLICKED);
    rt::net::WebClient::instance().post(
        Path::url("sendData/click"),
        {{"id_game", std::to_string(g.game_id)},
         {"device_id", orNull(S().udid)},
         {"creative_id", std::to_string(g.campaign_id)},
         {"master_id", std::to_string(S().masterId)}},
        [](const rt::net::Answer&) {}, [](const rt::net::Failure& f) { debugLog("banner click failed: " + f.reason); });
  });
}

void PromVista::reportStaticImpression() {
  auto& s = S();
  if (!s.currentSet) return;
  std::string pairs;
  for (const auto& g : s.currentSet->games) {
    if (!pairs.empty()) pairs += ",";
    pairs += std::to_string(g.campaign_id) + "_" + std::to_string(g.game_id);
  }
  report("sendData/impression",
         {{"id_campaigns", pairs}, {"master_id", std::to_string(s.masterId)}, {"device_id", orNull(s.udid)}}, true);
}

void PromVista::reportCarouselImpression(size_t index) {
  auto& s = S();
  if (!s.currentSet || index >= s.currentSet->games.size()) return;
  const auto& g = s.currentSet->games[index];
  const std::string pair = std::to_string(g.campaign_id) + "_" + std::to_string(g.game_id);
  if (!s.reportedPairs.insert(pair).second) return;
  report("sendData/impression", {{"id_campaign", std::to_string(g.campaign_id)},
                                 {"master_id", std::to_string(s.masterId)},
                                 {"device_id", orNull(s.udid)},
                                 {"game_id", std::to_string(g.game_id)}});
}

void PromVista::packageRemoved(const std::string& packageName) {
  report("sendData/packageRemove", {{"package_id", packageName}});
}

// --- the rest ---

void PromVista::debugLog(const std::string& text) {
  rt::log(std::string(LOG_PREFIX) + text);
  testEventText = text;
  S().dispatcher.dispatchEvent(EXTERNAL_LOG);
}

rt::EventDispatcher& PromVista::DISPACHER() { return S().dispatcher; }
bool PromVista::inited() { return S().inited; }
const std::string& PromVista::gameKey() { return S().inited ? S().key : S().initKey; }
int PromVista::authState() { return S().authState; }
int PromVista::listState() { return S().listState; }
const std::optional<std::string>& PromVista::udid() { return S().udid; }
int64_t PromVista::masterId() { return S().masterId; }
int PromVista::bannerVersion() { return S().bannerVersion; }
int PromVista::bannerAlign() { return S().bannerAlign; }
bool PromVista::appDeactivatedNow() { return S().appDeactivatedNow; }
const std::string& PromVista::impressionList() { return S().impressionList; }
const Json& PromVista::answerRecord() { return S().answer; }
MoreGamesApp* PromVista::moreGamesApp() { return S().moreGames.get(); }
StorageInstalledGames* PromVista::installedGames() { return S().installed.get(); }

std::string PromVista::installedGamesParam() {
  auto& s = S();
  if (!s.udid || !s.installed) return "null";
  return s.installed->istalledGames();
}

void PromVista::resetForTests() {
  auto& s = S();
  hide();
  auto& app = rt::NativeApp::instance();
  if (s.onKey) app.removeEventListener(rt::events::KEY_DOWN, s.onKey);
  if (s.onDeactivate) app.removeEventListener(rt::events::DEACTIVATE, s.onDeactivate);
  if (s.onActivate) app.removeEventListener(rt::events::ACTIVATE, s.onActivate);
  if (s.onNetwork) app.removeEventListener(rt::events::NETWORK_CHANGE, s.onNetwork);
  if (rt::Loop::exists()) {
    if (s.authTimer) rt::Loop::current().clearTimer(s.authTimer);
    if (s.listTimer) rt::Loop::current().clearTimer(s.listTimer);
  }
  if (s.bannerClip) s.bannerClip->removeFromParent();
  s.moreGames.reset();
  s.installed.reset();
  s.dispatcher.removeAllListeners();
  extension::Promvista::dispose();
  delete statePointer();
  statePointer() = new ClientState();
  moreGamesEnable = false;
  testEventText.clear();
}

}  // namespace ovrilla
