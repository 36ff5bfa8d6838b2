#pragma once
// The year wheel ("scroll_..."): three lines of years in the art McScroll
// (text field `txt`, keys `btnUp` and `btnDown`). Dragging the wheel up
// goes to earlier years, faster the further the pointer stays from where it
// took hold; a held key steps once every 8 ticks. The wheel never passes the
// current year and has no lower limit.
//
//   scroll_year:{ ageAdult:'16', onEf:' if ( scroll_year.yearMoved == true ) [ int_age=scroll_year.userAge; ]; ' }
//
// Properties: yearMoved (read, write), yearUser (read, write), userAge
// (read), ageAdult (write, 18: puts the wheel back), mc (read).
// The art is made when the wheel first goes on the stage.
#include "privacy/elements/PubEf.h"
#include "runtime/display/MovieClip.h"

namespace ovrilla {

class PubScroll : public PubEf {
 public:
  // Travel past which the wheel moves one year.
  static constexpr double STEP_TRAVEL = 21;
  // Travel a held key adds per tick.
  static constexpr double KEY_SPEED = 3;

  enum class Mode { Idle, Dragging, HoldUp, HoldDown };

  PubScroll();
  ~PubScroll() override;

  std::shared_ptr<rt::MovieClip> mc;
  bool yearMoved = false;
  int yearUser = 0;
  int ageAdult = 18;
  // The latest year the wheel shows (the current calendar year).
  int lastYear;

  Mode mode() const { return mode_; }
  // The wheel's three lines as shown.
  std::string shownText() const;
  void setAgeAdult(int n);
  // One step of the wheel (-1 up to the year before, +1 down to the next).
  void move(int d);
  // One tick of the press that is going on.
  void tickPress();

  std::optional<rt::Value> readProperty(const std::string& name) override;
  // The wheel's results also read as plain properties (autopilot scripts).
  rt::Value getProperty(const std::string& name) const override;
  bool writeProperty(const std::string& name, const rt::Value& v) override;
  void dispose() override;

  static int currentYear();

 private:
  void setUp();
  void draw(bool first);
  void hold(Mode m, int step);
  void stopListening();

  Mode mode_ = Mode::Idle;
  double refY_ = 0, travel_ = 0;
  bool built_ = false;
  rt::Listener added_, tick_, down_, up_, keyUp_, keyDown_;
  std::weak_ptr<rt::DisplayObject> stage_;
};

}  // namespace ovrilla
