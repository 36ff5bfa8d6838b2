#pragma once
// The privacy text of the privacy panel: fetched from the publisher, cached
// in the private folder ("privacypolicy.ptx") and shown from there at once on
// the next start. While the panel shows its notice in place of a text, the
// request is tried again every RETRY_TICKS ticks, at most RETRY_MAX times;
// the retries stop for good once a text came, once asked to, or once the
// watched holder left the frame it was on.
#include <functional>
#include <memory>
#include <string>

#include "privacy/PrivacyPanel.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/net/WebClient.h"

namespace ovrilla {

class PrivacyTextFetch {
 public:
  static constexpr const char* PRIVACY_PATH = "/privacy.mobile.html";
  static constexpr size_t MAX_PRIVACY_BYTES = size_t(128) << 10;
  static constexpr int RETRY_TICKS = 240;
  static constexpr int RETRY_MAX = 5;

  // Shows the cached text in the panel and asks for the current one.
  PrivacyTextFetch(PrivacyPanel& panel, std::function<std::string()> cacheFile);
  ~PrivacyTextFetch();

  // One tick of the clock the retries count on.
  void tick();
  void stop() { stopped_ = true; }
  // The retries stop once `holder` is gone or off its current frame.
  void watch(const std::shared_ptr<rt::DisplayObject>& holder);
  int retries() const { return retries_; }

 private:
  void fetch();

  PrivacyPanel& panel_;
  std::function<std::string()> cacheFile_;
  rt::net::RequestId request_ = 0;
  int delay_ = RETRY_TICKS;
  int retries_ = 0;
  bool stopped_ = false;
  std::weak_ptr<rt::DisplayObject> holder_;
  int holderFrame_ = 0;
  bool watching_ = false;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace ovrilla
