#pragma once
// The more-games screen's drawing: the skin (header with title and close
// button, up and down arrows, background) laid out for 1280 x 960 and
// stretched to the stage, and a pool of eleven row clips recycled two at a
// time while the list scrolls, with a flick that keeps moving and slows down.
// A press that moves more than 3 points in a tick is a drag, never a tap.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "promvista/utils/ServerData.h"
#include "runtime/display/MovieClip.h"

namespace rt {
class Stage;
}

namespace ovrilla {

class View {
 public:
  static constexpr int BTN_H = 128;
  static constexpr int BTN_BORDER_OFFSET = 75;
  static constexpr int BTN_SCROLL_SPD = 36;
  static constexpr int VISIBLE_BUTTONS_ON_SCREEN = 8;
  static constexpr int POOL = 11;
  static constexpr const char* SKIN = "McMoreGamesAppSkin";
  static constexpr const char* ROW = "McMoreGamesAppBtn";
  static constexpr const char* STAGE_NAME = "moreGamesApp";

  using Record = std::shared_ptr<GameInfo>;
  using PressFn = std::function<void(const Record&)>;

  View(PressFn press, std::function<void()> close);
  ~View();

  void show(rt::Stage& stage);
  void redraw(const std::vector<std::string>& list, const std::map<std::string, Record>& records);
  bool visible() const;
  void setVisible(bool on);

  // One tick of scrolling (run by the skin's enter-frame while shown).
  void tick();
  void move(double m);

  std::shared_ptr<rt::MovieClip> skin() const { return skin_; }
  double containerY() const;
  double shift() const { return shift_; }
  int top() const { return top_; }
  bool scrolling() const { return scrolling_; }
  // The row showing the view list's entry index, or null.
  std::shared_ptr<rt::MovieClip> rowFor(int index) const;

 private:
  struct Row {
    std::shared_ptr<rt::MovieClip> clip;
    int index = 0;
    Record record;
  };
  void makeRows();
  void drawRow(Row& row);
  void drawIcon(Row& row);
  void recycleDown();
  void recycleUp();
  int count() const { return int(list_.size()); }
  void endPress();
  void armButton(const char* path, const std::string& event, const rt::Listener& l);

  PressFn press_;
  std::function<void()> close_;
  std::shared_ptr<rt::MovieClip> skin_;
  std::shared_ptr<rt::Container> holder_, container_;
  std::vector<Row> pool_;
  std::vector<std::string> list_;
  std::map<std::string, Record> records_;
  rt::Stage* stage_ = nullptr;
  rt::Listener stageDown_, stageUp_, tick_, arrowUp_, arrowDown_, closeUp_;

  double shift_ = 4 * BTN_H;
  int top_ = 0;
  double speed_ = 0, peak_ = 0;
  bool pressed_ = false, pressedLastTick_ = false, scrolling_ = false;
  int arrowSpeed_ = 0;
  int lastY_ = 0;
  int spinner_ = 1;
  rt::MovieClip* hitRow_ = nullptr;
};

}  // namespace ovrilla
