/*
 * Fills the privacy panel twice: at once from the cache file, then from the publisher's answer,
 * which showText() is also given the cache path for. The owner drives tick(), which repeats the
 * request while the panel shows its notice. stopped_ ends the retries but leaves a request already
 * under way alone.
 */
#include "privacy/policy/PrivacyTextFetch.h"

#include "runtime/config/Config.h"
#include "runtime/core/Log.h"
#include "runtime/display/MovieClip.h"
#include "runtime/files/Files.h"

namespace ovrilla {
namespace {

void say(const std::string& line) { rt::log("[PrivacyPolicy] " + line); }

// Gives 0 for null and for anything that is not a MovieClip, so a watched plain object stops the
// retries only by being destroyed.
int frameOf(const rt::DisplayObject* o) {
  auto* clip = dynamic_cast<const rt::MovieClip*>(o);
  return clip ? clip->currentFrame() : 0;
}

}  // namespace

PrivacyTextFetch::PrivacyTextFetch(PrivacyPanel& panel, std::function<std::string()> cacheFile)
    : panel_(panel), cacheFile_(std::move(cacheFile)) {
  // The text shown last time, as it was shown; then the current one.
  panel_.showText(rt::files::readTextRecord(cacheFile_()), /*clean=*/false);
  fetch();
}

PrivacyTextFetch::~PrivacyTextFetch() {
  if (request_) rt::net::WebClient::instance().close(request_);
}

void PrivacyTextFetch::fetch() {
  std::weak_ptr<int> alive = life_;
  rt::net::RequestOptions options;
  options.maxAnswerBytes = MAX_PRIVACY_BYTES;
  request_ = rt::net::WebClient::instance().get(
      rt::config::Config::current().publisherBase + PRIVACY_PATH,
      [this, alive](const rt::net::Answer& a) {
        if (alive.expired()) return;
        request_ = 0;
        stopped_ = true;
        if (!panel_.showText(a.body, /*clean=*/true, cacheFile_()))
          say("privacy text too short (" + std::to_string(utf8Length(a.body)) + " characters); not shown");
      },
      [this, alive](const rt::net::Failure& f) {
        if (alive.expired()) return;
        request_ = 0;
        say("privacy text request failed: " + f.reason);
      },
      options);
}

void PrivacyTextFetch::watch(const std::shared_ptr<rt::DisplayObject>& holder) {
  holder_ = holder;
  holderFrame_ = frameOf(holder.get());
  // Tells a holder that has since been destroyed from one that was never set; holder_.lock() gives
  // null for both.
  watching_ = holder != nullptr;
}

void PrivacyTextFetch::tick() {
  if (stopped_) return;
  if (watching_) {
    auto holder = holder_.lock();
    if (!holder || frameOf(holder.get()) != holderFrame_) {
      stopped_ = true;
      return;
    }
  }
  // Ticks without the notice return before the countdown, so they do not use up the delay.
  if (!panel_.showsNotice() || retries_ >= RETRY_MAX) return;
  // delay_ starts at 240, so the 240th counted tick sends the first retry; five retries take 1200
  // such ticks.
  if (--delay_ > 0) return;
  delay_ = RETRY_TICKS;
  ++retries_;
  // fetch() overwrites request_, so a request still pending must be closed while its id is known.
  if (request_) rt::net::WebClient::instance().close(request_);
  fetch();
}

}  // namespace ovrilla
