/*
 * Asks the publisher about the zone and decides from the JSON answer whether the bar appears.
 * check stores the root and height and starts the request; answer then goes through agreement,
 * zone, showBar and root, and each of them can end it without a bar. Okay records the agreement
 * and hides the bar. The pointers in Options are read without a null test and must stay valid as
 * long as this object.
 */
#include "privacy/policy/CookieBar.h"

#include "privacy/ConsentConversions.h"
#include "runtime/config/Config.h"
#include "runtime/core/Log.h"
#include "runtime/files/Files.h"
#include "runtime/json/Json.h"
#include "runtime/net/WebClient.h"

namespace ovrilla {
namespace {
void say(const std::string& line) { rt::log("[PrivacyPolicy] " + line); }
}  // namespace

CookieBar::CookieBar(Options o) : o_(std::move(o)) {
  bar_.onLearnMore = [this] {
    if (auto root = root_.lock())
      if (o_.learnMore) o_.learnMore(*root);
  };
  bar_.onOkay = [this] {
    saveAgree();
    hide();
  };
}

CookieBar::~CookieBar() { bar_.hide(); }

void CookieBar::check(std::shared_ptr<rt::DisplayObject> root, int barHeight) {
  root_ = root;
  *o_.showBar = true;
  if (barHeight != 0) barHeight_ = barHeight;
  std::weak_ptr<int> alive = life_;
  rt::net::WebClient::instance().get(
      rt::config::Config::current().publisherBase + COOKIE_PATH,
      [this, alive](const rt::net::Answer& a) {
        if (!alive.expired()) answer(a.body);
      },
      [alive](const rt::net::Failure& f) {
        if (!alive.expired()) say("EU-zone request failed: " + f.reason);
      });
}

void CookieBar::answer(const std::string& body) {
  const int debug = *o_.debug;
  auto agreed = rt::files::readTextRecord(o_.agreeFile());
  if (agreed && consent::toInt(rt::Value(*agreed)) == 1 && debug == 0) return;
  auto doc = rt::json::parseObject(body, "[PrivacyPolicy]");
  if (!doc) return;  // logged by the reader
  auto text = [&](const char* key) {
    auto it = doc->find(key);
    return it != doc->end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  auto ans = doc->find("ans");
  // The value true, a number other than 0 and the text "true" count as inside; the text "1" or a
  // missing key does not.
  bool inZone = ans != doc->end() && ((ans->is_boolean() && ans->get<bool>()) ||
                                      (ans->is_number() && ans->get<double>() != 0) ||
                                      (ans->is_string() && ans->get<std::string>() == "true"));
  if (!inZone && debug == 0) return;
  // hide may have run while the request was on its way; the flag it cleared keeps the bar from
  // coming up afterwards.
  if (!*o_.showBar) return;
  auto root = root_.lock();
  if (!root) return;
  bar_.show(*root, barHeight_, text("text_msg"), text("learn_more_msg"), text("learn_more_link"),
            text("okay_button_msg"));
}

void CookieBar::hide() {
  *o_.showBar = false;
  bar_.hide();
}

void CookieBar::saveAgree() {
  // If this fails the bar still hides, but with no record a later check can show it again.
  if (!rt::files::writeTextRecord(o_.agreeFile(), "1")) say("could not record the cookie agreement");
}

}  // namespace ovrilla
