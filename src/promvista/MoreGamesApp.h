#pragma once
// The list of the publisher's promoted games and the full-screen, scrolling
// more-games screen over the game. The list, each game's record and each icon
// are cached in the game's private folder, so the screen has content at once
// at the next start and without network. Icons are fetched in the background
// with growing pauses between attempts, and given up after a few.
//
//   MoreGamesApp app(gameKey, [](const GameInfo& g) { PromVista::moreAppsClick(g); });
//   app.newGamesListFromServer(list);
//   app.show(root);  // over the stage that holds root
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "promvista/utils/ServerData.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/EventDispatcher.h"

namespace ovrilla {

class View;

class MoreGamesApp {
 public:
  static constexpr int ICON_LOADER_DELAY = 30;  // ticks
  static constexpr const char* DIRECTORY = "promvistamoreApps";
  // Downloads of one icon per run; after the last the placeholder stays.
  static constexpr int ICON_LOAD_TRIES = 5;

  using ClickFn = std::function<void(const GameInfo&)>;
  using Record = std::shared_ptr<GameInfo>;

  MoreGamesApp(std::string gameKey, ClickFn click);
  ~MoreGamesApp();
  MoreGamesApp(const MoreGamesApp&) = delete;
  MoreGamesApp& operator=(const MoreGamesApp&) = delete;

  // Merges a list from the service.
  void newGamesListFromServer(const MoreAppsList& list);
  // The record of the view list's entry at index, or null.
  Record getGameInfo(int index) const;
  // Shows the screen on the stage that holds host.
  void show(const std::shared_ptr<rt::DisplayObject>& host);
  // Whether the screen was showing; when it was, "moreAppsDismissed" is sent first.
  bool hide();
  bool showing() const;

  // The icon loader's step, run on every tick of the stage.
  void tick();

  const std::vector<std::string>& viewList() const { return viewList_; }
  const std::map<std::string, Record>& records() const { return records_; }
  size_t queued() const { return queue_.size(); }
  View& view() { return *view_; }
  // The cache folder and its files.
  std::string folder() const;
  std::string listFile() const;
  std::string infoFile(const std::string& key) const;
  std::string iconFile(const std::string& key) const;
  // A newer time stamp: compared digit by digit, a non-digit or a missing
  // character counting as 0.
  static bool newer(const std::string& fresh, const std::string& old);

 private:
  void loadCache();
  void loadIconFromDisk(const Record& r);
  void enqueue(const Record& r);
  void download(const Record& r);
  void writeInfo(const GameInfo& g);
  void redraw();
  void pressed(const Record& r);

  std::string key_;
  ClickFn click_;
  std::unique_ptr<View> view_;
  std::map<std::string, Record> records_;
  std::vector<std::string> viewList_;
  std::vector<Record> queue_;
  std::map<std::string, uint64_t> loads_;  // key -> picture load in flight
  rt::Listener tick_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ovrilla
