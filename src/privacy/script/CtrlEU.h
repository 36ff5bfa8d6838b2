#pragma once
// The consent popup controller: runs a definitions document (a header of
// parameters and a group of named popups, each a list of named elements with
// their parameters) and the command texts it carries.
//
//   MemoryConsentHost host; RecordingElementFactory factory;
//   auto ctrl = std::make_shared<CtrlEU>(host, factory);
//   stage->addChild(ctrl);
//   ctrl->parse("onStart:' int_a=1; ' popup_group{ popup_age:{ btn_ok:{ onPress:'goto=game;' } } }");
//
// Commands: `target=word;` writes a global value (`int_a=1;`) or an element
// property (`btn_ok.visible=false;`); `save=1;`, `goto=name;`, `tr=word;` and
// `btnMainConsent=1;` are static commands; `if ( a == b ) [ ... ];` runs its
// block when the condition holds.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "privacy/script/ConsentHost.h"
#include "privacy/script/PopupElement.h"
#include "privacy/script/ScriptScan.h"
#include "runtime/display/Container.h"

namespace ovrilla {

// The document run at a stored-consent start when none was stored.
inline constexpr const char* INITIAL_SETTINGS_DATA =
    "btnMainConsent.scaleX:'0', onStart:' int_callback=0; int_iba=1; int_age=null; str_country=null; "
    "int_agree=null; int_coppa=0; int_parental_check=0; goto=game;'";

// The popup the consent button of the settings menu opens.
inline constexpr const char* POPUP_PARENTS_FLAG = "popup_parents_flag";

class CtrlEU : public rt::Container, public ScriptProperties {
 public:
  // The controller created last; elements send their command texts to it.
  static CtrlEU* INS;

  // With loadStored, the stored values and document replace the initial ones.
  CtrlEU(ConsentHost& host, ElementFactory& factory, bool loadStored = true);
  ~CtrlEU() override;

  rt::DisplayObjectPtr btnMainPrivacy;
  rt::DisplayObjectPtr btnMainConsent;
  std::shared_ptr<PopupContainer> curPopUp;
  rt::DisplayObjectPtr cover;
  std::string defaultSettingsData = INITIAL_SETTINGS_DATA;
  double aspectStageWH = 1280.0 / 768.0;
  // Logs the global values whenever a popup is built.
  bool traceValues = false;

  void parse(const std::string& document);
  // Runs a command text; a failure ends it (logged) and the caller goes on.
  void parseCmdList(const std::string& text);
  void parseCmd(const std::string& command);
  // "game" closes the flow, "privacy" shows the privacy panel, any other
  // name builds that popup.
  void gotoPopup(const std::string& name);
  void popupXY(double x, double y);
  // The (name, body) pairs of the braced bodies at the top level of text.
  static NamedTexts parseObj(const std::string& text) { return ::ovrilla::parseObj(text); }

  rt::Value getVal(const std::string& name);
  void setVal(const std::string& name, const rt::Value& v);
  void makeCallbackToServer(bool check = true) { host_.reportValues(check); }

  // Pieces of the language, reachable for tests.
  bool checkCondition(const std::string& condition);
  rt::Value toValue(const std::string& word);

  // The per-tick pass (run on the stage's enter-frame while ticking).
  void tick();

  bool parsed() const { return parsed_; }
  bool ticking() const { return static_cast<bool>(tickListener_); }
  const NamedTexts& popupGroup() const { return group_; }
  // The registered element of that name ("this" is the popup container).
  std::shared_ptr<PopupElement> element(const std::string& name) const;
  std::vector<std::string> registeredNames() const;

  std::optional<rt::Value> readProperty(const std::string& name) override;
  bool writeProperty(const std::string& name, const rt::Value& v) override;

 private:
  void runText(const std::string& text);
  void runCommand(const std::string& command);
  void doResult(const std::string& command);
  void buildPopup(const std::string& name);
  void buildElement(const std::string& name, const std::string& body);
  void closeFlow();
  void clearElements();
  void screenSizeStretch();
  void startTicking();
  void stopTicking();
  void enter();
  void leave();

  ConsentHost& host_;
  ElementFactory& factory_;
  bool parsed_ = false;
  NamedTexts group_;
  std::vector<std::pair<std::string, std::shared_ptr<PopupElement>>> registry_;
  rt::Listener tickListener_;
  int depth_ = 0;
  bool overflow_ = false;
};

}  // namespace ovrilla
