#pragma once
// The consent definitions document: fetched from the consent endpoint and run
// by the popup controller. When the request fails, takes more than WAIT_TICKS
// ticks of the controller, or brings a document that neither shows a popup
// nor closes the forms, the built-in fallback closes the forms at once; as
// int_agree stays none, the forms are due again next start.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "privacy/PlatformPrivacy.h"
#include "privacy/policy/ConsentReport.h"
#include "privacy/policy/ConsentStore.h"
#include "privacy/script/CtrlEU.h"
#include "runtime/net/WebClient.h"

namespace ovrilla {

class DefinitionsFetch {
 public:
  static constexpr int WAIT_TICKS = 150;
  static constexpr size_t MAX_DOCUMENT_BYTES = size_t(256) << 10;
  // Hides the consent button, sets the defaults and closes the forms at once.
  static constexpr const char* FALLBACK_DOCUMENT =
      "btnMainConsent.scaleX:'0', onStart:' int_callback=0; int_iba=1; int_age=null; str_country=null; "
      "int_agree=null; int_coppa=0; int_coppa_eu=0; int_parental_check=0; goto=game;'";

  DefinitionsFetch(CtrlEU& ctrl, ConsentStore& store, ConsentReport& report, const PlatformPrivacy& platform)
      : ctrl_(ctrl), store_(store), report_(report), platform_(platform) {}
  ~DefinitionsFetch();

  // Asks for the document and starts counting the controller's ticks.
  // document: when set, run in place of what the server sends; arrived: told
  // when the server's answer came.
  void start(std::optional<std::string> document, std::function<void()> arrived);
  // The controller closed the forms (while a document was run, say).
  void formsClosed() { closedDuringRun_ = true; }

  static std::string address(const PlatformPrivacy& platform);
  bool present() const { return present_; }
  bool waiting() const { return static_cast<bool>(waitListener_); }

 private:
  void arrived(const std::string& body);
  void failed(const std::string& reason);
  void tick();
  void endWait();
  void fallback();

  CtrlEU& ctrl_;
  ConsentStore& store_;
  ConsentReport& report_;
  const PlatformPrivacy& platform_;
  std::optional<std::string> document_;
  std::function<void()> onArrived_;
  rt::net::RequestId request_ = 0;
  bool present_ = false;
  bool fallbackApplied_ = false;
  bool closedDuringRun_ = false;
  int ticks_ = 0;
  rt::Listener waitListener_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace ovrilla
