/*
 * Sends the consent values in the query of a GET request and marks them as reported once an answer
 * arrives. life_ is a token: the callbacks hold it weakly and stop when the report is gone. The
 * store is held by reference and must outlive this object.
 */
#include "privacy/policy/ConsentReport.h"

#include "privacy/ConsentConversions.h"
#include "runtime/config/Config.h"
#include "runtime/core/Log.h"
#include "runtime/net/Url.h"
#include "runtime/net/WebClient.h"

namespace ovrilla {
namespace {
void say(const std::string& line) { rt::log("[PrivacyPolicy] " + line); }
}  // namespace

std::string ConsentReport::address(bool withValues) const {
  std::string url = rt::config::Config::current().publisherBase + REPORT_PATH;
  if (withValues) {
    const GlobalValues& values = store_.values();
    for (const auto& name : values.names()) {
      if (name == "int_from_menu") continue;
      url += rt::net::urlEncode(name) + "=" + rt::net::urlEncode(consent::toText(values.getVal(name))) + "&";
    }
  }
  // Drops the last "&", or the "?" when no value was added: a=1&b=2& ends as a=1&b=2.
  url.pop_back();
  return url;
}

void ConsentReport::send(bool check) {
  if (check && consent::toInt(store_.values().getVal("int_callback")) != 1) return;
  std::weak_ptr<int> alive = life_;
  rt::net::WebClient::instance().get(
      address(true),
      [this, alive](const rt::net::Answer&) {
        if (alive.expired()) return;
        // Any answer counts as success here, as its body is not read.
        store_.values().setRaw("int_callback", 0);
        if (store_.save()) say("consent values reported");
      },
      [alive](const rt::net::Failure& f) {
        if (alive.expired()) return;
        say("consent report failed (" + f.reason + "); it is sent again next time");
      });
}

}  // namespace ovrilla
