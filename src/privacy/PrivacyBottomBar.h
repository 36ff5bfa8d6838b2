#pragma once
// The EU cookie bar along the bottom of the stage: a notice ending in the
// learn-more words (which open the privacy panel), and an Okay button that
// records the acknowledgement. Laid out for a stage 768 high, origin at the
// top centre; the art is McPrivacyBottomBar with `bg`, `txt`, `link` (an
// invisible hit area over the link words) and `btnOk` (label in `txt.txt`).
//
//   bar.onLearnMore = [&] { panel.show(*root); };
//   bar.onOkay = [&] { saveAgree(); hideBar(); };
//   bar.show(*root, 150, notice, "Learn more", link, "Okay");
#include <functional>
#include <memory>
#include <string>

#include "runtime/display/Container.h"
#include "runtime/text/TextField.h"

namespace ovrilla {

class PrivacyBottomBar {
 public:
  static constexpr uint32_t LINK_COLOR = 16750357;  // 0xFF9715
  static constexpr double WIDTH_MARGIN = 0;
  static constexpr const char* DEFAULT_MESSAGE =
      "Privacy Policy and Terms of Service. Click on Learn More to know your options.";
  static constexpr const char* DEFAULT_LEARN_MORE = "Learn More";
  static constexpr int NOTICE_MAX_LINES = 3;
  static constexpr int NOTICE_START_SIZE = 48;
  static constexpr int OKAY_START_SIZE = 28;

  PrivacyBottomBar();

  // Pressing the link words; the bar also sends a request to the learn-more
  // link and logs its answer.
  std::function<void()> onLearnMore;
  // Pressing Okay.
  std::function<void()> onOkay;

  // On the stage that holds container. Empty texts keep the defaults.
  void show(rt::DisplayObject& container, int height = 150, const std::string& message = {},
            const std::string& learnMoreWords = {}, const std::string& learnMoreLink = {},
            const std::string& okay = "Okay");
  void hide();
  bool shown() const { return view_->stage() != nullptr; }

  int height() const { return height_; }
  // Lays the bar out again for h design pixels.
  void setHeight(int h);

  // Fits text into field with at most maxLines lines, shrinking the size
  // from startSize (-1: the field's own size; below -1: 29) point by point,
  // at most 100 times; returns the size reached. With recentre the field is
  // centred vertically on its box.
  static int writeInArea(rt::TextField& field, const std::string& text, int maxLines = 1, int startSize = -1,
                         bool recentre = true);

  std::shared_ptr<rt::Container> view() const { return view_; }
  std::shared_ptr<rt::TextField> notice() const { return txt_; }
  rt::DisplayObjectPtr okButton() const { return btnOk_; }
  rt::DisplayObjectPtr linkArea() const { return link_; }
  const std::string& message() const { return message_; }
  const std::string& learnMoreWords() const { return learnMore_; }
  const std::string& learnMoreLink() const { return learnMoreLink_; }

 private:
  void layout();
  void learnMorePressed();

  std::shared_ptr<rt::Container> view_;
  rt::DisplayObjectPtr bg_;
  std::shared_ptr<rt::TextField> txt_;
  rt::DisplayObjectPtr link_;
  rt::DisplayObjectPtr btnOk_;
  std::shared_ptr<rt::TextField> okLabel_;
  int height_ = 200;
  int stageHeight_ = 0;
  double scale_ = 1;
  std::string message_ = DEFAULT_MESSAGE;
  std::string learnMore_ = DEFAULT_LEARN_MORE;
  std::string learnMoreLink_;
};

}  // namespace ovrilla
