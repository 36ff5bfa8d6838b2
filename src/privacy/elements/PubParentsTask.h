#pragma once
// The parents' task ("prtask_..."): a sum only a grown-up is expected to
// solve, with six answer buttons in the art McParentsTask (`txt_task`,
// `txt_X`, `txt_wrong`, buttons b0..b5 each with `txt`).
//   version 1: "7 x 8 = " (result 56, answers 0..99)
//   version 2: "54 - X = 21" with "X=?" (result 33, answers 11..99)
// A wrong answer shows the notice and a new task; the second ends in failure.
//
//   prtask_gate:{ version:'2', onEf:' if ( prtask_gate.state == 1 ) [ goto=popup_ads; ]; ' }
//
// Properties: state (-1 untouched, 1 solved, 2 wrong with a new task, 3
// failed), result, errorK, errorMax (2), version (write: 1 or 2, makes a new
// task), mc (read). The art is made at construction.
#include <random>

#include "privacy/elements/PubEf.h"
#include "runtime/display/MovieClip.h"

namespace ovrilla {

class PubParentsTask : public PubEf {
 public:
  static constexpr int ANSWERS = 6;

  PubParentsTask();
  ~PubParentsTask() override;

  std::shared_ptr<rt::MovieClip> mc;
  int state = -1;
  int result = 0;
  int errorK = 0;
  int errorMax = 2;
  int version = 1;
  // Any uniform source serves; tests seed it.
  std::mt19937 rng{std::random_device{}()};

  void makeTask();
  void setVersion(int v);
  // The answer check for a press on an answer button's label.
  void answer(const std::string& label);
  // The label of answer button k ("" without the button).
  std::string answerLabel(int k) const;

  std::optional<rt::Value> readProperty(const std::string& name) override;
  // The task's state and answer also read as plain properties (autopilot scripts).
  rt::Value getProperty(const std::string& name) const override;
  bool writeProperty(const std::string& name, const rt::Value& v) override;
  void dispose() override;

 private:
  int uniform(int lo, int hi);
  void onPressed(rt::Event& e);
  rt::Listener press_;
};

}  // namespace ovrilla
