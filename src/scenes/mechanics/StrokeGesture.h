#pragma once
// The stroke along a guide: a small state machine fed with what the cursor's
// hot spot touches. A stroke has to begin with a press on the start marker
// (only the first movement after the press can start it), keep the button
// held, and completes on the second movement that finds the hot spot over the
// end marker after the first one. A release before that starts over.
//
//   StrokeGesture s;
//   s.press(inStrokeFrame);
//   if (s.move(inStrokeFrame, overStart, overEnd)) { /* run the stroke's action */ s.reset(); }
namespace ovrilla {

class StrokeGesture {
 public:
  // 0 waiting, 1 started on the start marker, 2 reached the end marker,
  // 3 complete (until reset()).
  int state() const { return state_; }
  // Set by a press, cleared after every movement.
  bool pressed() const { return pressed_; }

  void press(bool inStrokeFrame);
  // One movement. Returns true when this movement completed the stroke; the
  // state stays 3 until reset().
  bool move(bool inStrokeFrame, bool overStart, bool overEnd);
  void release(bool inStrokeFrame);
  void reset() {
    state_ = 0;
    pressed_ = false;
  }

 private:
  int state_ = 0;
  bool pressed_ = false;
};

}  // namespace ovrilla
