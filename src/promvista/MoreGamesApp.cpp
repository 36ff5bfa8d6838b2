#include "promvista/MoreGamesApp.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "promvista/PromVista.h"
#include "promvista/view/View.h"
#include "runtime/codec/Picture.h"
#include "runtime/core/Guard.h"
#include "runtime/display/Stage.h"
#include "runtime/files/Files.h"
#include "runtime/net/PictureLoader.h"

namespace ovrilla {

namespace fs = rt::files;

namespace {

// A PNG is kept as it came when it holds no more than its pixels could need
// stored raw: decoding it again gives the same picture, and nothing is
// encoded. Another format, or a file padded out with chunks, is encoded
// afresh, so the cache never holds more than the picture.
bool keepsAsItCame(const std::string& bytes, const rt::Image& img) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const size_t raw = (size_t(img.width) * 4 + 1) * size_t(img.height);
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0 && bytes.size() <= raw + raw / 64 + 4096;
}

}  // namespace

MoreGamesApp::MoreGamesApp(std::string gameKey, ClickFn click) : key_(std::move(gameKey)), click_(std::move(click)) {
  view_ = std::make_unique<View>([this](const Record& r) { pressed(r); },
                                 [this] { hide(); });
  loadCache();
  if (auto* stage = rt::Stage::current()) {
    std::weak_ptr<bool> alive = alive_;
    tick_ = stage->on(rt::events::ENTER_FRAME, [this, alive](rt::Event&) {
      if (!alive.expired()) rt::guard("PROMVISTA icons", [this] { tick(); });
    });
  }
}

MoreGamesApp::~MoreGamesApp() {
  if (tick_)
    if (auto* stage = rt::Stage::current()) stage->removeEventListener(rt::events::ENTER_FRAME, tick_);
  auto& loader = rt::net::PictureLoader::instance();
  for (auto& [key, id] : loads_) loader.close(id);
}

// --- files ---

std::string MoreGamesApp::folder() const { return fs::join(fs::privateFolder(), DIRECTORY); }

std::string MoreGamesApp::listFile() const {
  return isGameKey(key_) ? fs::join(folder(), "list_" + key_ + ".jsn") : std::string();
}

std::string MoreGamesApp::infoFile(const std::string& key) const {
  if (!isCacheKey(key)) return {};
  std::string k = key;
  std::replace(k.begin(), k.end(), '_', '/');
  return fs::join(folder(), k + "/info.jsn");
}

std::string MoreGamesApp::iconFile(const std::string& key) const {
  if (!isCacheKey(key)) return {};
  std::string k = key;
  std::replace(k.begin(), k.end(), '_', '/');
  return fs::join(folder(), k + "/ico.ibm");
}

// Every file here is a copy of what the service sends, fetched again when it
// is missing or unreadable: written without waiting for the disk.
void MoreGamesApp::writeInfo(const GameInfo& g) {
  const std::string file = infoFile(g.key());
  if (file.empty() || !fs::writeTextRecord(file, rt::json::write(g.toJson()), fs::Durability::Cache))
    PromVista::debugLog("cannot write the record of " + g.key());
}

// --- the cache ---

void MoreGamesApp::loadCache() {
  const std::string file = listFile();
  if (file.empty()) {
    PromVista::debugLog("the game key is no 32-digit hexadecimal key; no cached list");
    return;
  }
  auto text = fs::readTextRecord(file);
  if (!text || text->empty()) return;
  size_t from = 0;
  while (from <= text->size()) {
    size_t comma = text->find(',', from);
    if (comma == std::string::npos) comma = text->size();
    const std::string key = text->substr(from, comma - from);
    from = comma + 1;
    if (!isCacheKey(key)) {
      if (!key.empty()) PromVista::debugLog("the cached list holds a key that is none: left out");
      continue;
    }
    if (records_.count(key)) continue;
    auto info = fs::readTextRecord(infoFile(key));
    if (!info || info->empty()) continue;
    auto doc = rt::json::parseObject(*info, "[PROMVISTA]");
    auto game = doc ? readGameInfo(*doc) : std::nullopt;
    if (!game || game->key() != key) {
      PromVista::debugLog("the cached record of " + key + " is broken: left out");
      continue;
    }
    auto r = std::make_shared<GameInfo>(std::move(*game));
    records_[key] = r;
    viewList_.push_back(key);
    if (r->icon_loaded)
      loadIconFromDisk(r);
    else
      enqueue(r);
  }
  PromVista::moreGamesEnable = !viewList_.empty();
  redraw();
}

void MoreGamesApp::newGamesListFromServer(const MoreAppsList& list) {
  std::vector<std::string> keys;
  // New records whose icon is on disk already. A record is written once its
  // icon is kept (an icon still to fetch writes it when it arrives), so the
  // next start lists only games it can show whole; the others are on disk as
  // they are.
  std::vector<Record> fresh;
  bool changed = false;
  for (const auto& g : list.games) {
    const std::string key = g.key();
    keys.push_back(key);
    auto it = records_.find(key);
    if (it == records_.end()) {
      auto r = std::make_shared<GameInfo>(g);
      records_[key] = r;
      r->icon_loaded = true;
      loadIconFromDisk(r);
      if (r->icon_loaded) fresh.push_back(r);
      changed = true;
    } else if (newer(g.icon_last_update, it->second->icon_last_update) || g.featured != it->second->featured) {
      auto r = std::make_shared<GameInfo>(g);
      r->icon_loaded = false;
      queue_.erase(std::remove(queue_.begin(), queue_.end(), it->second), queue_.end());
      it->second = r;
      enqueue(r);
      changed = true;
    }
  }
  for (const auto& [key, r] : records_)
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) changed = true;
  if (changed) {
    std::string text;
    for (const auto& k : keys) text += (text.empty() ? "" : ",") + k;
    const std::string file = listFile();
    if (file.empty() || !fs::writeTextRecord(file, text, fs::Durability::Cache))
      PromVista::debugLog("cannot write the more-games list");
    for (const auto& r : fresh)
      if (records_[r->key()] == r) writeInfo(*r);
  }
  for (const auto& k : keys)
    if (std::find(viewList_.begin(), viewList_.end(), k) == viewList_.end()) viewList_.push_back(k);
  redraw();
}

MoreGamesApp::Record MoreGamesApp::getGameInfo(int index) const {
  if (index < 0 || size_t(index) >= viewList_.size()) return nullptr;
  auto it = records_.find(viewList_[size_t(index)]);
  return it == records_.end() ? nullptr : it->second;
}

bool MoreGamesApp::newer(const std::string& fresh, const std::string& old) {
  for (size_t i = 0; i < fresh.size(); ++i) {
    auto digit = [](const std::string& s, size_t at) {
      return at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) ? s[at] - '0' : 0;
    };
    int a = digit(fresh, i), b = digit(old, i);
    if (a != b) return a > b;
  }
  return false;
}

// --- icons ---

void MoreGamesApp::loadIconFromDisk(const Record& r) {
  auto bytes = fs::readFile(iconFile(r->key()));
  if (!bytes || bytes->empty()) {
    r->icon_loaded = false;
    enqueue(r);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<GameInfo> weak = r;
  rt::net::PictureLoader::instance().fromBytes(
      std::move(*bytes),
      [this, alive, weak](rt::ImagePtr img) {
        auto rec = weak.lock();
        if (alive.expired() || !rec) return;
        rec->icon_bmp = img;
        redraw();
      },
      [this, alive, weak](const std::string& why) {
        auto rec = weak.lock();
        if (alive.expired() || !rec) return;
        PromVista::debugLog("the cached icon of " + rec->key() + " is no picture (" + why + ")");
        rec->icon_loaded = false;
        enqueue(rec);
      });
}

void MoreGamesApp::enqueue(const Record& r) {
  if (r->icon_loaded || std::find(queue_.begin(), queue_.end(), r) != queue_.end()) return;
  queue_.push_back(r);
  r->icon_load_timer = int((1 + queue_.size()) * ICON_LOADER_DELAY * 0.5);
}

void MoreGamesApp::tick() {
  for (size_t i = queue_.size(); i-- > 0;) {
    if (i >= queue_.size()) continue;
    Record r = queue_[i];
    if (r->icon_loaded) continue;
    if (--r->icon_load_timer > 0) continue;
    if (r->icon_load_try >= ICON_LOAD_TRIES) {
      PromVista::debugLog("the icon of " + r->key() + " could not be fetched; the placeholder stays");
      queue_.erase(queue_.begin() + long(i));
      continue;
    }
    r->icon_load_try += 1;
    r->icon_load_timer = r->icon_load_try * ICON_LOADER_DELAY;
    download(r);
  }
}

void MoreGamesApp::download(const Record& r) {
  auto& loader = rt::net::PictureLoader::instance();
  const std::string key = r->key();
  if (auto it = loads_.find(key); it != loads_.end()) {
    loader.close(it->second);
    loads_.erase(it);
  }
  if (!isPictureAddress(r->icon_url)) return;  // left to the retry limit
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<GameInfo> weak = r;
  loads_[key] = loader.fromUrlWithBytes(
      r->icon_url,
      [this, alive, weak, key](rt::ImagePtr img, const std::string& bytes) {
        auto rec = weak.lock();
        if (alive.expired()) return;
        loads_.erase(key);
        if (!rec) return;
        queue_.erase(std::remove(queue_.begin(), queue_.end(), rec), queue_.end());
        if (rec->icon_loaded || !img) return;
        rec->icon_loaded = true;
        rec->icon_bmp = img;
        redraw();
        // A copy for the next start alone. The record says so only once the
        // icon is there.
        bool kept = false;
        if (keepsAsItCame(bytes, *img)) {
          kept = fs::writeFileAtomic(iconFile(key), std::string_view(bytes), fs::Durability::Cache);
        } else if (auto png = rt::codec::encodePng(*img)) {
          kept = fs::writeFileAtomic(iconFile(key), *png, fs::Durability::Cache);
        }
        if (kept)
          writeInfo(*rec);
        else
          PromVista::debugLog("cannot keep the icon of " + key);
      },
      [this, alive, key](const std::string& why) {
        if (alive.expired()) return;
        loads_.erase(key);
        PromVista::debugLog("the icon of " + key + " did not load: " + why);
      });
}

// --- the screen ---

void MoreGamesApp::redraw() { view_->redraw(viewList_, records_); }

void MoreGamesApp::show(const std::shared_ptr<rt::DisplayObject>& host) {
  if (!host || !host->stage()) return;
  view_->show(*host->stage());
  redraw();
}

bool MoreGamesApp::hide() {
  const bool was = view_->visible();
  if (was) PromVista::DISPACHER().dispatchEvent(PromVista::MOREAPPS_DISMISSED);
  view_->setVisible(false);
  return was;
}

bool MoreGamesApp::showing() const { return view_->visible(); }

void MoreGamesApp::pressed(const Record& r) {
  if (r && click_) click_(*r);
}

}  // namespace ovrilla
