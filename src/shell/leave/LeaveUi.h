#pragma once
// The leave and resume overlay. Two panels in one centred clip: the leave
// panel asks whether to exit and opens on the back key (and the menu key);
// the resume panel covers the game after the application comes back from the
// background, keeps all sound muted and goes away when tapped. The overlay
// adds itself to the top of the stage and takes itself off again.
//
// The host (the game's root) is asked by name, and only if it has them, for
// `preloaderActive`, `chartBoostInterstitial`, `activateSound(on)` and
// `adMob` (an object with isSupported() and setVisibility(visible)).
//
//   auto leave = ovrilla::LeaveUi::create(stage, root);  // 95 % of the stage wide
//   leave->on(ovrilla::LeaveUi::EVENT_RESUME_CLOSE, [](rt::Event&) { ... });
//   if (!leave->resumeOn() && !leave->backgroundMode()) ...
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/display/MovieClip.h"

namespace rt {
class Stage;
class TextField;
}  // namespace rt

namespace ovrilla {

// Where the promotion strip goes inside the overlay, in the overlay's space.
struct PromotionStripLayout {
  std::string kind = "horizontal";
  double x = 0, y = 0, width = 0, height = 0;
  double innerX = 0, innerY = 0, innerWidth = 0, innerHeight = 0;
  double thumbnailSize = 0;
};

class LeaveUi : public rt::MovieClip {
 public:
  static constexpr const char* SYMBOL = "LeaveUi";
  static constexpr const char* EVENT_RESUME_OPEN = "LEAVEUI_RESUME_OPEN";
  static constexpr const char* EVENT_LEAVE_OPEN = "LEAVEUI_LEAVE_OPEN";
  static constexpr const char* EVENT_RESUME_CLOSE = "LEAVEUI_RESUME_CLOSE";
  static constexpr const char* EVENT_LEAVE_CLOSE = "LEAVEUI_LEAVE_CLOSE";
  static constexpr const char* LOG_PREFIX = "[LEAVEUI]";
  // The panels are drawn at this size; they are scaled to the overlay's.
  static constexpr int DESIGN_WIDTH = 800;
  static constexpr int DESIGN_HEIGHT = 480;

  // Makes every instance of the "LeaveUi" symbol a LeaveUi.
  static void registerSymbol();
  // Makes the overlay from the art and wires it to the stage, the host and
  // the application's events. With width and height 0 it is 95 % of the
  // stage wide; with one of them 0 that one follows the design's aspect.
  // It starts hidden and off the stage. The stage must outlive it; the host
  // is held weakly.
  static std::shared_ptr<LeaveUi> create(rt::Stage& stage, const std::shared_ptr<rt::Object>& host,
                                         int width = 0, int height = 0);

  LeaveUi();  // for the symbol factory; create() does the wiring
  ~LeaveUi() override;

  // True while the resume panel is showing.
  bool resumeOn() const { return resumeOn_; }
  // True from a deactivation of the application to the next activation.
  bool backgroundMode() const { return backgroundMode_; }

  int overlayWidth() const { return width_; }
  int overlayHeight() const { return height_; }
  double widthRatio() const { return width_ / double(DESIGN_WIDTH); }
  double heightRatio() const { return height_ / double(DESIGN_HEIGHT); }
  PromotionStripLayout promotionStripLayout() const;

  // Called each time the overlay comes on the stage, to show the promotion
  // strip inside it. Empty until the promotion client provides one.
  static std::function<void(LeaveUi&, const PromotionStripLayout&)>& promotionStrip();
  // How the overlay's texts are placed: field, key, case mode. By default
  // with the game table's text placement.
  using TextPlacer = std::function<void(rt::TextField&, std::string_view key, std::string_view caseMode)>;
  static TextPlacer& textPlacer();

  // "resumeOn" and "backgroundMode" read by name as well.
  rt::Value getProperty(const std::string& name) const override;

 private:
  void setUp(rt::Stage& stage, const std::shared_ptr<rt::Object>& host, int width, int height);
  void placeTexts();
  void listenToApplication();

  void onDeactivate();
  void onActivate();
  void onKey(rt::Event& e);
  void onExiting();
  void onAddedToStage();
  void onRemovedFromStage();

  void showResumePanel();
  void closeResumePanel();
  void showLeavePanel();
  void leave();
  void stay();

  void putOnTop();
  void takeOffStage();
  void setSound(bool on);
  void setBannerVisible(bool visible);
  rt::Value hostFlag(const std::string& name) const;
  std::shared_ptr<rt::Container> panel(const char* name) const;
  std::shared_ptr<rt::Container> leaveButton(const char* name) const;

  rt::Stage* stage_ = nullptr;
  std::weak_ptr<rt::Object> host_;
  int width_ = 0, height_ = 0;
  bool resumeOn_ = false;
  bool backgroundMode_ = false;

  rt::Listener onDeactivate_, onActivate_, onKey_, onExiting_;
  rt::Listener onResumeClick_, onYes_, onNo_;
};

}  // namespace ovrilla
