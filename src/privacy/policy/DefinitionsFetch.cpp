/*
 * Asks the consent endpoint for the definitions document and has the popup controller run the
 * caller's document, the server's or the built-in one. start() sends the request and counts
 * controller ticks beside it; an answer, a failure or too many ticks ends the wait, and present_
 * marks the matter as settled. formsClosed() has to be called when the controller closes the
 * forms, because arrived() judges by it whether a document did its work.
 */
#include "privacy/policy/DefinitionsFetch.h"

#include "privacy/ConsentConversions.h"
#include "runtime/config/Config.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/display/Event.h"
#include "runtime/net/Url.h"

namespace ovrilla {
namespace {
void say(const std::string& line) { rt::log("[PrivacyPolicy] " + line); }
}  // namespace

DefinitionsFetch::~DefinitionsFetch() {
  if (request_) rt::net::WebClient::instance().close(request_);
  endWait();
}

std::string DefinitionsFetch::address(const PlatformPrivacy& platform) {
  return rt::config::Config::current().publisherBase + "/consent.php?&application_id=" +
         rt::net::urlEncode(platform.applicationID) + "&os=" + rt::net::urlEncode(platform.platformOS);
}

void DefinitionsFetch::start(std::optional<std::string> document, std::function<void()> arrived) {
  document_ = std::move(document);
  onArrived_ = std::move(arrived);
  // Both callbacks capture this, so they first check that life_, which dies with the object, still
  // exists.
  std::weak_ptr<int> alive = life_;
  rt::net::RequestOptions options;
  options.maxAnswerBytes = MAX_DOCUMENT_BYTES;
  request_ = rt::net::WebClient::instance().get(
      address(platform_),
      [this, alive](const rt::net::Answer& a) {
        if (!alive.expired()) this->arrived(a.body);
      },
      [this, alive](const rt::net::Failure& f) {
        if (!alive.expired()) failed(f.reason);
      },
      options);
  waitListener_ = ctrl_.on(rt::events::ENTER_FRAME, [this](rt::Event&) { tick(); });
}

void DefinitionsFetch::arrived(const std::string& body) {
  request_ = 0;
  if (present_) {
    say("consent definitions arrived after the fallback ran; ignored");
    return;
  }
  present_ = true;
  endWait();
  if (onArrived_) rt::guard("severStringLoaded", onArrived_);
  // A document given to start() wins over the body, but it still runs only once an answer has
  // come.
  const std::string& document = document_ ? *document_ : body;
  // Cleared just before parse(), since a goto=game in the document closes the forms while parse()
  // is still running.
  closedDuringRun_ = false;
  ctrl_.parse(document);
  // A document that neither shows a popup nor closes the forms would hold
  // the game at the boot gate for good: the start goes on with the fallback.
  if (!closedDuringRun_ && !ctrl_.ticking() && store_.values().getVal("int_agree").isNone()) {
    say("consent definitions show no popup and do not close the forms; using the built-in defaults");
    fallback();
  }
}

void DefinitionsFetch::failed(const std::string& reason) {
  request_ = 0;
  say("consent definitions request failed (" + reason + "); using the built-in defaults");
  fallback();
  endWait();
  if (store_.values().getVal("int_agree").isNone()) report_.send(false);
}

void DefinitionsFetch::tick() {
  if (present_) {
    endWait();
    return;
  }
  // With WAIT_TICKS at 150, ticks 1 to 150 return here and the 151st gives up on the request.
  if (++ticks_ <= WAIT_TICKS) return;
  say("no consent definitions within " + std::to_string(WAIT_TICKS) + " ticks; using the built-in defaults");
  if (request_) rt::net::WebClient::instance().close(request_);
  request_ = 0;
  fallback();
  endWait();
}

void DefinitionsFetch::endWait() {
  if (waitListener_) ctrl_.removeEventListener(rt::events::ENTER_FRAME, waitListener_);
  waitListener_.reset();
}

void DefinitionsFetch::fallback() {
  // The built-in document runs at most once per object, whichever path asks for it.
  if (fallbackApplied_) return;
  fallbackApplied_ = true;
  present_ = true;
  ctrl_.parse(FALLBACK_DOCUMENT);
  // Has to follow parse(), because the fallback document's header sets this same scaleX to '0'.
  ctrl_.btnMainConsent->setScaleX(consent::toInt(store_.values().getVal("int_agree")));
}

}  // namespace ovrilla
