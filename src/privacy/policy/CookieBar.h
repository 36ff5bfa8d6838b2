#pragma once
// The EU cookie bar: the publisher says whether the user is in the EU zone;
// inside it, and until Okay was pressed once ("agree.ptx" in the private
// folder), the bar shows at the foot of the root's stage with the
// publisher's texts. Learn more opens the privacy panel over the root.
#include <functional>
#include <memory>
#include <string>

#include "privacy/PrivacyBottomBar.h"
#include "runtime/display/DisplayObject.h"

namespace ovrilla {

class CookieBar {
 public:
  static constexpr const char* COOKIE_PATH = "/cookie.privacy.php";
  static constexpr int DEFAULT_BAR_HEIGHT = 150;

  struct Options {
    bool* showBar;     // the bar may show; EUzone sets it, hiding clears it
    const int* debug;  // at 1: also outside the zone and after agreement
    std::function<std::string()> agreeFile;
    std::function<void(rt::DisplayObject&)> learnMore;
  };
  explicit CookieBar(Options o);
  ~CookieBar();

  // Asks the publisher and shows the bar on root's stage when due.
  void check(std::shared_ptr<rt::DisplayObject> root, int barHeight = 0);
  void hide();
  // Records that Okay was pressed.
  void saveAgree();
  PrivacyBottomBar& bar() { return bar_; }

 private:
  void answer(const std::string& body);

  Options o_;
  PrivacyBottomBar bar_;
  std::weak_ptr<rt::DisplayObject> root_;
  int barHeight_ = DEFAULT_BAR_HEIGHT;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace ovrilla
