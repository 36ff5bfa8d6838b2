#pragma once
// The scrollable privacy panel: the art clip McPolicy with its text field
// `txt`, the scroll thumb `btnScroll` and `btnClose`, centred on its origin
// and laid out for a stage 768 high. It shows the privacy text (or the
// please-connect notice when there is none), caches every full text it shows
// and scrolls the text while the pointer drags over it.
//
// A full text is placed a few paragraphs at a time, one share each loop
// iteration, into fields stacked under `txt` (which holds the whole text,
// unshown, and moves as it scrolls): a long page never holds a frame. The
// text shown before stays until the new one is placed; with none, the new
// one shows as it is placed.
//
//   PrivacyPanel panel;
//   panel.showText(page, /*clean=*/true, cacheFile);
//   panel.show(*someClipOnStage);   // on top of that clip's stage
#include <memory>
#include <optional>
#include <string>

#include "runtime/display/Container.h"
#include "runtime/text/TextField.h"

namespace ovrilla {

class PrivacyPanel {
 public:
  static constexpr int MIN_TEXT_LEN = 3000;  // characters; shorter counts as missing
  static constexpr const char* TXT_PLEASE_CONNECT = "Please connect to Internet to read our Privacy Rules";
  static constexpr const char* LINK_COLOR = "#FF9715";
  static constexpr double THUMB_TOP = -260;   // thumb y at the top of the text
  static constexpr double THUMB_TRAVEL = 555;  // down to y = 295
  static constexpr double TEXT_TOP = -340;     // where a full text starts
  static constexpr double TEXT_AREA_END = 400;  // bottom of the visible text area
  static constexpr double NOTICE_SIZE = 35;

  PrivacyPanel();
  ~PrivacyPanel();
  PrivacyPanel(const PrivacyPanel&) = delete;
  PrivacyPanel& operator=(const PrivacyPanel&) = delete;

  // Shows a text: none or one under MIN_TEXT_LEN characters gives the
  // please-connect notice; a full text is (with clean) cleaned, its links
  // styled, shown and its resulting HTML written to cacheFile (when given).
  // Returns whether a full text is shown.
  bool showText(const std::optional<std::string>& text, bool clean, const std::string& cacheFile = {});
  bool showsNotice() const;
  // Whether a full text is still being placed, and placing the rest of it
  // at once (tests).
  bool placing() const { return placing_ != nullptr; }
  void finishPlacing();

  // On top of the stage that holds over, centred, scaled by stage height / 768.
  void show(rt::DisplayObject& over);
  void hide();
  bool shown() const;
  // Stops the pointer handling (the panel stays where it is).
  void disposeScrolling();

  // Moves the text by dy, held between the scroll limits; the thumb follows.
  void scrollBy(double dy);

  std::shared_ptr<rt::Container> view() const { return view_; }
  std::shared_ptr<rt::TextField> field() const { return txt_; }
  // The fields that show the placed text, top to bottom (empty for none).
  std::shared_ptr<rt::Container> placedText() const { return placed_; }
  rt::DisplayObjectPtr thumb() const { return btnScroll_; }
  rt::DisplayObjectPtr closeButton() const { return btnClose_; }
  double upperLimit() const { return upper_; }
  double lowerLimit() const { return lower_; }
  bool dragging() const { return dragging_; }

 private:
  void followThumb();
  void listen();
  void stopListening();
  void pointerDown(rt::Event& e);
  void tick();
  struct Placing;
  void placeStep();
  void stopPlacing();
  void schedulePlacing();
  void attachPlaced(const std::shared_ptr<rt::Container>& fields);

  std::shared_ptr<rt::Container> view_;
  std::shared_ptr<rt::TextField> txt_;
  rt::TextFormat textFormat_;  // the text field's format as laid out in the art
  rt::DisplayObjectPtr btnScroll_;
  rt::DisplayObjectPtr btnClose_;
  double boxWidth_ = 0;  // of txt, unscaled
  double upper_ = TEXT_TOP;
  double lower_ = 0;
  bool dragging_ = false;
  double lastY_ = 0;
  bool listening_ = false;
  rt::Listener onTick_, onDown_, onUp_;
  std::weak_ptr<rt::DisplayObject> upStage_;
  std::shared_ptr<rt::Container> placed_;  // on the panel above txt, following it
  std::unique_ptr<Placing> placing_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The number of characters (code points) of a UTF-8 text.
size_t utf8Length(const std::string& text);

}  // namespace ovrilla
