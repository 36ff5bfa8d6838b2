/*
 * Plays a script's commands in order against the host and stops at the first one that fails. Game
 * time moves only through frame(), so waits, presses, drags and shakes are all measured in host
 * frames. Commands report trouble by throwing Stop, which run() turns into a Failure with the line
 * and text of the command. The start time or latest mark is kept in the Runner and handed to each
 * condition check.
 */
#include "runtime/autopilot/Runner.h"

#include <cmath>
#include <exception>

#include "runtime/autopilot/Conditions.h"
#include "runtime/core/Log.h"

namespace rt::autopilot {
namespace {

// Frame times are sums of 1000/30; a little slack keeps "wait 100 ms" at three frames.
constexpr double kSlackMs = 1e-6;

std::string roundedMs(double ms) { return std::to_string(static_cast<long long>(std::llround(ms))) + " ms"; }

// Merges one lambda per command type into a single visitor. std::visit must have a handler for
// each alternative, so a new command type without one does not compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::string RunResult::describe(const std::string& file) const {
  if (!failure) return "";
  return file + ":" + std::to_string(failure->line) + ": " + failure->text + ": " + failure->message;
}

RunResult Runner::run(const Script& script) {
  RunResult result;
  double start = host_.nowMs();
  sinceMs_ = start;
  sinceWhat_ = "since the start";
  for (const Command& cmd : script.commands) {
    // Counted before it runs, so a failing command is included.
    ++result.commandsRun;
    std::optional<std::string> problem;
    try {
      execute(cmd);
    } catch (const Stop& s) {
      problem = s.message;
    } catch (const std::exception& e) {
      problem = std::string("error in the game: ") + e.what();
    } catch (...) {
      problem = "unknown error in the game";
    }
    if (problem) {
      Failure f{cmd.line, cmd.text, "", *problem};
      if (auto* e = std::get_if<Expect>(&cmd.action)) f.expected = e->condition.text;
      if (auto* w = std::get_if<WaitUntil>(&cmd.action)) f.expected = w->condition.text;
      result.failure = f;
      break;
    }
  }
  result.elapsedMs = host_.nowMs() - start;
  return result;
}

void Runner::frame() {
  double before = host_.nowMs();
  host_.advanceFrame();
  // The waiting loops end only when time moves on, so a clock that stands still would hang them.
  // The negated test also catches NaN.
  if (!(host_.nowMs() > before)) throw Stop{"virtual time did not advance over a frame"};
}

rt::Point Runner::resolve(const Target& t) {
  if (t.point) return *t.point;
  auto p = host_.centreOf(t.path);
  if (!p) throw Stop{"no object " + t.path + " on stage"};
  return *p;
}

void Runner::gesture(const Gesture& g) {
  std::vector<rt::Point> pts;
  // Every point is resolved before the pointer goes down. A missing object then fails without
  // leaving the pointer pressed, and objects that move during the drag do not shift its later
  // points.
  for (const Target& t : g.points) pts.push_back(resolve(t));
  host_.pointerDown(pts.front());
  for (size_t leg = 1; leg < pts.size(); ++leg) {
    rt::Point a = pts[leg - 1], b = pts[leg];
    for (int k = 1; k <= g.moves; ++k) {
      // With 4 moves from x = 100 to x = 200 the pointer goes to 125, 150, 175 and 200, so each
      // leg ends on its target.
      double f = double(k) / g.moves;
      host_.pointerMove({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
      frame();
    }
  }
  host_.pointerUp(pts.back());
}

void Runner::waitUntil(const WaitUntil& w) {
  double start = host_.nowMs();
  for (;;) {
    // Checking before the time test means a condition that already holds costs no frame, and the
    // state at the limit still counts. A limit of 100 ms gives checks at 0, 33.3, 66.7 and 100 ms,
    // with three frames between them.
    Outcome o = check(w.condition, host_, sinceMs_, sinceWhat_);
    if (o.holds) return;
    double elapsed = host_.nowMs() - start;
    if (elapsed >= w.withinMs - kSlackMs) throw Stop{"found " + o.found + " after " + roundedMs(elapsed)};
    frame();
  }
}

void Runner::execute(const Command& cmd) {
  std::visit(
      Overloaded{
          [&](const Press& p) {
            // Resolved once, so the release lands where the press did even if the object moves
            // during the frame between them.
            rt::Point at = resolve(p.at);
            host_.pointerDown(at);
            frame();
            host_.pointerUp(at);
          },
          [&](const Pointer& p) {
            rt::Point at = resolve(p.at);
            switch (p.phase) {
              case PointerPhase::Down: host_.pointerDown(at); break;
              case PointerPhase::Move: host_.pointerMove(at); break;
              case PointerPhase::Up: host_.pointerUp(at); break;
            }
          },
          [&](const Gesture& g) { gesture(g); },
          [&](const Key& k) { host_.key(k.name); },
          [&](const SetActive& a) { a.active ? host_.activate() : host_.deactivate(); },
          [&](const Accel& a) { host_.accelerometer(a.x, a.y, a.z); },
          [&](const Shake& s) {
            // Each shake is two readings of opposite sign, one per frame, so times = 3 takes six
            // frames.
            for (int i = 0; i < 2 * s.times; ++i) {
              double sign = i % 2 == 0 ? 1 : -1;
              host_.accelerometer(2.5 * sign, 1.5 * sign, 1.0);
              frame();
            }
            // Leaves the device at rest, with 1 g on z only; no frame is run for this reading.
            host_.accelerometer(0, 0, 1);
          },
          [&](const Wait& w) {
            if (w.frames) {
              for (long long i = 0; i < static_cast<long long>(w.amount); ++i) frame();
              return;
            }
            // Time passes in whole frames, so the wait rounds up: 50 ms takes two frames, or 66.7
            // ms.
            double until = host_.nowMs() + w.amount;
            while (host_.nowMs() < until - kSlackMs) frame();
          },
          [&](const WaitUntil& w) { waitUntil(w); },
          [&](const SetProperty& s) {
            if (!host_.set(s.path, s.value)) throw Stop{"cannot set " + s.path + " (no such property, or read-only)"};
          },
          [&](const Expect& e) {
            // Checked once with no frame run, unlike the waiting form.
            Outcome o = check(e.condition, host_, sinceMs_, sinceWhat_);
            if (!o.holds) throw Stop{"found " + o.found};
          },
          [&](const Mark&) {
            // Later sound and request checks count from this moment, until another mark or a new
            // run.
            sinceMs_ = host_.nowMs();
            sinceWhat_ = "since the mark on line " + std::to_string(cmd.line);
          },
          [&](const Screenshot& s) {
            // A screenshot that is not written is only logged; the script goes on and can still
            // pass.
            if (!host_.screenshot(s.name)) rt::log("[autopilot] screenshot " + s.name + " not written (no screenshots folder)");
          },
          [&](const LogLine& l) { rt::log("[autopilot] " + l.text); },
      },
      cmd.action);
}

}  // namespace rt::autopilot
