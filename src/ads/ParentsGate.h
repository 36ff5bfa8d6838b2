#pragma once
// The parents' gate: every way out of the game to a store page or a web page
// (the rating dialog's rate button, the more-games and banner links, the
// privacy page's links) first asks a grown-up to solve the consent's
// parents' task. The gate is a panel laid on top of the stage, named
// "parentsGate": the cover, a grown-up's badge, the task board `task` (six
// answer buttons, task.mc.b0 .. b5) and the close key `btnClose`.
//
//   ParentsGate::openUrl(storeUrl);                    // ask, then open the address
//   ParentsGate::ask([] { leave(); }, [] { stay(); });  // ask, then anything else
//
// A right answer closes the panel and then goes on (the address is opened
// through the opener, rt::platform::openUrl unless replaced). A wrong answer
// shows a new task; the second wrong answer, the close key or a new request
// while the panel is up end the gate with nothing opened. With the setting
// "parentsGate" off (config/ovrilla.json) every request goes on at once.
//
// Only one gate is up at a time: asking again while it is up refuses the
// earlier request (its onRefused runs) and shows a fresh task for the new one.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/display/Container.h"
#include "runtime/display/EventDispatcher.h"

namespace ovrilla {

class PubParentsTask;

class ParentsGate : public rt::Container {
 public:
  static constexpr const char* NAME = "parentsGate";
  static constexpr const char* SYMBOL = "ParentsGatePanel";
  static constexpr const char* LOG_PREFIX = "[ParentsGate] ";
  // The subtraction task ("54 - X = 21"): harder for a child than a product.
  static constexpr int TASK_VERSION = 2;
  static constexpr double TASK_X = 280, TASK_Y = 200;

  using Opener = std::function<bool(const std::string& url)>;

  // Shows the gate (or goes on at once when the gate is off). onSolved runs
  // after the panel is gone; onRefused when the gate ends without a right
  // answer. Without a stage the request is refused (logged).
  static void ask(std::function<void()> onSolved, std::function<void()> onRefused = {});
  // Asks, then hands url to the opener. True when the address was opened at
  // once (gate off) or is waiting behind the gate; false when it is refused
  // at once (no stage, or the opener refused it with the gate off).
  static bool openUrl(const std::string& url);

  // What opens an address once the gate lets it through.
  static void setOpener(Opener opener);
  // Whether the gate stands (the "parentsGate" setting unless overridden).
  static bool enabled();
  // Tests: on, off, or back to the setting (nullopt).
  static void overrideEnabled(std::optional<bool> on);

  // The gate on screen, or null.
  static std::shared_ptr<ParentsGate> current();

  ParentsGate();
  ~ParentsGate() override;

  // Ends the gate without a right answer (the close key does this).
  void refuse();
  PubParentsTask* task() const { return task_.get(); }

  rt::Value getProperty(const std::string& name) const override;

 private:
  void build();
  void checkAnswer();
  void finish(bool solved);

  std::shared_ptr<rt::Container> art_;
  std::shared_ptr<PubParentsTask> task_;
  std::function<void()> onSolved_, onRefused_;
  rt::Listener onPress_, onClose_;
  bool done_ = false;
};

}  // namespace ovrilla
