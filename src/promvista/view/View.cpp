/*
 * Shows a scrolling list of games with a fixed pool of row clips that are reused as the list
 * moves. redraw supplies the keys and records, and drawRow fills a clip from the list index it
 * currently stands for. Mouse handlers mostly set flags and speeds; tick turns those into movement
 * once a frame through move, which calls recycleDown or recycleUp after two rows of travel. show
 * must come before setVisible(true) can have an effect, since it supplies the stage.
 */
#include "promvista/view/View.h"

#include <cmath>
#include <cstdlib>

#include "promvista/PromVista.h"
#include "promvista/localization/LocPROMVISTA.h"
#include "runtime/core/Guard.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/TextField.h"

namespace ovrilla {
namespace {

constexpr double kStartY = 3 * View::BTN_H;  // 384
// A row is 128 high, so this is -268 and the first row starts at 384 - 268 = 116 in the skin.
constexpr double kHolderY = -2 * View::BTN_H - 12;
constexpr int kSpinnerFrames = 20;

// Follows a dotted path such as "mcHead.btnClose" one name at a time. A step that is missing or no
// container ends the walk with null.
std::shared_ptr<rt::Container> childAt(const rt::Container& c, const std::string& path) {
  const rt::Container* at = &c;
  std::shared_ptr<rt::Container> found;
  size_t from = 0;
  while (at && from <= path.size()) {
    size_t dot = path.find('.', from);
    if (dot == std::string::npos) dot = path.size();
    found = std::dynamic_pointer_cast<rt::Container>(at->getChildByName(path.substr(from, dot - from)));
    at = found.get();
    from = dot + 1;
  }
  return found;
}

void placeLocText(const rt::Container& parent, const char* field, std::string_view key) {
  if (auto t = std::dynamic_pointer_cast<rt::TextField>(parent.getChildByName(field)))
    LocPROMVISTA::INS().locText(t, key, 1, true, "caseUp");
}

}  // namespace

View::View(PressFn press, std::function<void()> close) : press_(std::move(press)), close_(std::move(close)) {
  skin_ = std::dynamic_pointer_cast<rt::MovieClip>(rt::SymbolFactory::instance().createClip(SKIN));
  if (!skin_) {
    PromVista::debugLog(std::string("the art has no ") + SKIN + "; the more-games screen is bare");
    // An empty clip stands in, so the code below needs no null test for the skin.
    skin_ = std::make_shared<rt::MovieClip>();
  }
  skin_->name = STAGE_NAME;
  skin_->stop();
  skin_->setVisible(false);
  holder_ = std::make_shared<rt::Container>();
  holder_->name = "rows";
  holder_->setY(kHolderY);
  container_ = std::make_shared<rt::Container>();
  container_->name = "list";
  container_->setY(kStartY);
  holder_->addChild(container_);
  // Just above the background, under the header and the arrows.
  skin_->addChildAt(holder_, skin_->numChildren() > 0 ? 1 : 0);
  makeRows();
  if (auto head = childAt(*skin_, "mcHead")) placeLocText(*head, "txt", LocPROMVISTA::IDS_TR_MORE_GAMES);
  // The arrow just sets a speed, which tick applies until the stage sees the release. Stopping the
  // event keeps the stage handler from starting a drag, which would override that speed.
  arrowUp_ = rt::listen([this](rt::Event& e) {
    arrowSpeed_ = -BTN_SCROLL_SPD;
    e.stopPropagation();
  });
  arrowDown_ = rt::listen([this](rt::Event& e) {
    arrowSpeed_ = BTN_SCROLL_SPD;
    e.stopPropagation();
  });
  closeUp_ = rt::listen([this](rt::Event& e) {
    e.stopPropagation();
    // The stage handler does not see this stopped release, so the press state is cleared here.
    endPress();
    if (close_) close_();
  });
  armButton("btnUp", rt::events::MOUSE_DOWN, arrowUp_);
  armButton("btnDown", rt::events::MOUSE_DOWN, arrowDown_);
  armButton("mcHead.btnClose", rt::events::MOUSE_UP, closeUp_);
  tick_ = skin_->on(rt::events::ENTER_FRAME, [this](rt::Event&) { rt::guard("PROMVISTA view", [this] { tick(); }); });
}

View::~View() {
  // These handlers capture this and the stage can outlive the view, so they have to go.
  if (stage_) {
    stage_->removeEventListener(rt::events::MOUSE_DOWN, stageDown_);
    stage_->removeEventListener(rt::events::MOUSE_UP, stageUp_);
  }
  if (skin_) skin_->removeFromParent();
}

void View::armButton(const char* path, const std::string& event, const rt::Listener& l) {
  auto b = childAt(*skin_, path);
  if (!b) {
    PromVista::debugLog(std::string("the more-games skin has no ") + path);
    return;
  }
  b->buttonMode = true;
  b->mouseChildren = false;
  b->addEventListener(event, l);
}

void View::makeRows() {
  for (int i = 0; i < POOL; ++i) {
    auto clip = std::dynamic_pointer_cast<rt::MovieClip>(rt::SymbolFactory::instance().createClip(ROW));
    // A missing symbol still yields a clip, which keeps the pool at POOL rows as the recycling
    // arithmetic expects.
    if (!clip) clip = std::make_shared<rt::MovieClip>();
    clip->name = "row" + std::to_string(i);
    clip->stop();
    clip->setY(i * BTN_H);
    if (auto install = childAt(*clip, "btnInstall")) {
      install->mouseChildren = false;
      placeLocText(*install, "txt", LocPROMVISTA::IDS_TR_INSTALL);
    }
    if (auto badge = childAt(*clip, "featured")) {
      badge->mouseEnabled = false;
      badge->mouseChildren = false;
      placeLocText(*badge, "txt", LocPROMVISTA::IDS_TR_NEW);
    }
    rt::MovieClip* raw = clip.get();
    clip->on(rt::events::MOUSE_DOWN, [this, raw](rt::Event&) { hitRow_ = raw; });
    clip->on(rt::events::MOUSE_UP, [this, raw](rt::Event& e) {
      // The row is looked up by its clip because pool entries change place and index while
      // scrolling; an index captured here would go stale.
      for (auto& row : pool_) {
        if (row.clip.get() != raw) continue;
        // A release counts as a click when the press began on this same row, has not become a
        // scroll and the row holds a record.
        if (hitRow_ != raw || scrolling_ || !row.record) return;
        Record r = row.record;
        arrowSpeed_ = 0;
        // The event is stopped below, so the stage handler will not clear these flags.
        pressed_ = false;
        scrolling_ = false;
        e.stopPropagation();
        if (press_) press_(r);
        return;
      }
    });
    container_->addChild(clip);
    pool_.push_back({clip, i, nullptr});
    drawRow(pool_.back());
  }
}

// --- drawing ---

void View::redraw(const std::vector<std::string>& list, const std::map<std::string, Record>& records) {
  list_ = list;
  records_ = records;
  for (auto& row : pool_) drawRow(row);
}

void View::drawRow(Row& row) {
  auto& clip = *row.clip;
  auto title = std::dynamic_pointer_cast<rt::TextField>(clip.getChildByName("txtTitle"));
  if (row.index >= 0 && row.index < count()) {
    auto it = records_.find(list_[size_t(row.index)]);
    if (it == records_.end()) {
      clip.setVisible(false);
      return;
    }
    // The title is laid out again for a different record object or an empty field; a title changed
    // inside the same object is not picked up.
    const bool fresh = row.record != it->second;
    row.record = it->second;
    clip.setVisible(true);
    if (title && (fresh || title->text().empty()))
      LocPROMVISTA::INS().writeInArea(title, row.record->title, 1, -1, true, false, true);
    if (auto badge = clip.getChildByName("featured")) badge->setVisible(row.record->featured != 0);
    // Runs on every draw, so a picture that arrived since the last one appears.
    drawIcon(row);
  } else {
    clip.setVisible(false);
    row.record.reset();
    if (title) title->setText("");
  }
}

void View::drawIcon(Row& row) {
  auto ico = childAt(*row.clip, "ico");
  if (!ico) return;
  auto skeleton = ico->getChildByName("skeleton");
  auto spinner = row.clip->getChildByName("loadingCircle");
  // The row is put into its loading look first, so the early return below leaves the placeholder
  // and spinner showing.
  if (skeleton) skeleton->setVisible(true);
  if (spinner) spinner->setVisible(true);
  if (auto old = ico->getChildByName("icon")) ico->removeChild(old.get());
  if (!row.record || !row.record->icon_bmp) return;
  auto bmp = std::make_shared<rt::Bitmap>(row.record->icon_bmp, true);
  bmp->name = "icon";
  bmp->mouseEnabled = false;
  if (skeleton) {
    // The bounds are taken in ico's coordinates because the bitmap becomes a child of ico.
    bmp->setPosition(skeleton->getBounds(ico.get()).x, skeleton->getBounds(ico.get()).y);
    bmp->setWidth(skeleton->width());
    bmp->setHeight(skeleton->height());
  }
  ico->addChild(bmp);
  if (skeleton) skeleton->setVisible(false);
  if (spinner) spinner->setVisible(false);
}

// --- scrolling ---

double View::containerY() const { return container_->y(); }

void View::tick() {
  if (!visible()) return;
  const int n = count();
  // A held arrow sets the speed anew each tick, so the damping below does not add up.
  if (arrowSpeed_ != 0) speed_ = arrowSpeed_;
  if (auto up = skin_->getChildByName("btnUp")) up->setVisible(n > VISIBLE_BUTTONS_ON_SCREEN && containerY() < kStartY);
  // The arrow disappears 1.2 rows, or 153.6 units, before the row-based end of the list.
  if (auto down = skin_->getChildByName("btnDown"))
    down->setVisible(n > VISIBLE_BUTTONS_ON_SCREEN && containerY() > -BTN_H * (n - POOL + 2) + 1.2 * BTN_H);

  spinner_ = spinner_ + 1 >= kSpinnerFrames ? 1 : spinner_ + 1;
  for (auto& row : pool_)
    if (auto spin = std::dynamic_pointer_cast<rt::MovieClip>(row.clip->getChildByName("loadingCircle")))
      if (spin->visible()) spin->gotoAndStop(spinner_);

  const int p = stage_ ? int(stage_->mouseY()) : lastY_;
  if (pressed_) {
    // Dragging from 500 to 480 gives a speed of 20, and move takes it off the container's y, so
    // the list follows the pointer up.
    speed_ = lastY_ - p;
    lastY_ = p;
    if (std::abs(speed_) > std::abs(peak_)) peak_ = speed_;
  } else {
    speed_ *= 0.9;
  }
  // On release the list glides on with the recent peak. A steady drag of 40 leaves a peak of 20
  // after the halving below, and a pause before release shrinks it further.
  if (pressedLastTick_ && !pressed_) speed_ = peak_;
  pressedLastTick_ = pressed_;
  peak_ *= 0.5;
  const double a = std::abs(speed_);
  // More than 3 units in one tick makes the press a scroll, so its release opens no row.
  if (pressed_ && a > 3) scrolling_ = true;
  if (a < 1) return;
  const int d = speed_ > 0 ? 1 : -1;
  // A speed of 300 becomes moves of 128, 128 and 44. Since move recycles at most once in each
  // direction per call, steps must not exceed one row.
  const int k = int(a / BTN_H);
  const int r = int(d * (a - BTN_H * k));
  for (int i = 0; i < k; ++i) move(BTN_H * d);
  move(r);
}

void View::move(double m) {
  const int n = count();
  container_->setY(container_->y() - m);
  shift_ -= m;
  if (n <= POOL) {
    // shift_ runs one row, 128, below the container's y. With one game more than fits, e is -1, so
    // shift_ stops at -128 and the container at 0, each plus BTN_BORDER_OFFSET.
    const int e = VISIBLE_BUTTONS_ON_SCREEN - n;
    if (shift_ < e * BTN_H + BTN_BORDER_OFFSET) {
      shift_ = e * BTN_H + BTN_BORDER_OFFSET;
      container_->setY((e + 1) * BTN_H + BTN_BORDER_OFFSET);
    }
  }
  if (shift_ < -2 * BTN_H) {
    recycleDown();
    shift_ += 2 * BTN_H;
  }
  if (shift_ > 2 * BTN_H) {
    recycleUp();
    shift_ -= 2 * BTN_H;
  }
}

void View::recycleDown() {
  const int n = count();
  if (top_ + POOL >= n) {
    // The caller adds 256 straight after, so the -512 set here leaves shift_ at -256.
    shift_ = -4 * BTN_H;
    const double floor = -BTN_H * (n - POOL + 2) + BTN_BORDER_OFFSET;
    if (container_->y() < floor) container_->setY(floor);
    return;
  }
  // Two rows change place per call, matching the two row heights the caller puts back into shift_.
  for (int twice = 0; twice < 2; ++twice) {
    top_ += 1;
    Row row = pool_.front();
    pool_.erase(pool_.begin());
    row.clip->setY(row.clip->y() + POOL * BTN_H);
    // When just one game is left below, the second pass gives an index equal to the count, and
    // drawRow hides that row.
    row.index = top_ + POOL - 1;
    drawRow(row);
    pool_.push_back(row);
  }
}

void View::recycleUp() {
  if (top_ <= 0) {
    container_->setY(kStartY);
    // The caller takes off 256 straight after, leaving shift_ at 256, which matches the start
    // position of 384.
    shift_ = 4 * BTN_H;
    return;
  }
  for (int twice = 0; twice < 2; ++twice) {
    top_ -= 1;
    Row row = pool_.back();
    pool_.pop_back();
    row.clip->setY(row.clip->y() - POOL * BTN_H);
    row.index = top_;
    drawRow(row);
    pool_.insert(pool_.begin(), row);
  }
}

std::shared_ptr<rt::MovieClip> View::rowFor(int index) const {
  for (auto& row : pool_)
    if (row.index == index && row.clip->visible()) return row.clip;
  return nullptr;
}

// --- showing ---

void View::show(rt::Stage& stage) {
  // Showing again on the same stage adds no second pair of handlers.
  if (stage_ != &stage) {
    if (stage_) {
      stage_->removeEventListener(rt::events::MOUSE_DOWN, stageDown_);
      stage_->removeEventListener(rt::events::MOUSE_UP, stageUp_);
    }
    stage_ = &stage;
    stageDown_ = stage.on(rt::events::MOUSE_DOWN, [this](rt::Event&) {
      if (!visible() || pressed_) return;
      pressed_ = true;
      // Starting from the current pointer position keeps the first tick of a drag from jumping.
      lastY_ = int(stage_->mouseY());
      peak_ = 0;
    });
    stageUp_ = stage.on(rt::events::MOUSE_UP, [this](rt::Event&) {
      arrowSpeed_ = 0;
      pressed_ = false;
      scrolling_ = false;
    });
  }
  setVisible(true);
}

bool View::visible() const { return skin_->visible() && skin_->stage() != nullptr; }

void View::setVisible(bool on) {
  if (on) {
    if (!stage_) return;
    LocPROMVISTA::INS().loadCookiesOrUseOSlangOrSetDefault();
    skin_->setX(0);
    // The layout is 1280 by 960; a stage 1920 wide gives a scale of 1.5. The two axes scale
    // separately.
    skin_->setScaleX(stage_->stageWidth() / 1280.0);
    skin_->setScaleY(stage_->stageHeight() / 960.0);
    skin_->setVisible(true);
    stage_->addChild(skin_);
  } else if (stage_) {
    skin_->setX(5000);
    skin_->setVisible(false);
    skin_->removeFromParent();
  }
  endPress();
}

void View::endPress() {
  speed_ = 0;
  pressed_ = false;
  // If this stayed set, the next tick would take the old peak_ as a glide.
  pressedLastTick_ = false;
  scrolling_ = false;
  arrowSpeed_ = 0;
  hitRow_ = nullptr;
}

}  // namespace ovrilla
