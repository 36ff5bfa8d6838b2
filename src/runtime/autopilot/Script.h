#pragma once
// A read autopilot script: the commands in file order, each with its line
// number and text for failure messages, and every error the reader found.
// A script with errors is never run.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/core/Geometry.h"
#include "runtime/core/Value.h"

namespace rt::autopilot {

// Where a pointer goes: a fixed stage point or the centre of a named object,
// looked up when the command runs.
struct Target {
  std::optional<rt::Point> point;
  std::string path;  // used when point is empty
  bool operator==(const Target&) const = default;
};

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// Something a script can expect or wait for.
struct Condition {
  enum class Kind {
    Compare,      // path op value
    Label,        // path (empty = root) is label
    Exists,       // path
    Missing,      // path
    SoundPlayed,  // name; negated = "not played"
    SoundPlaying, // name; negated = "not playing"
    Request,      // text; negated = "no request"
  };
  Kind kind = Kind::Compare;
  std::string subject;  // path, sound name or address part
  CompareOp op = CompareOp::Equal;
  rt::Value value;      // Compare only
  std::string label;    // Label only
  bool negated = false;
  std::string text;     // as written, for messages
};

enum class PointerPhase { Down, Move, Up };

struct Press { Target at; };
struct Pointer { PointerPhase phase; Target at; };
// A drag (two points) or a stroke (three or more); `moves` moves per leg.
struct Gesture { std::vector<Target> points; int moves = 10; };
struct Key { std::string name; };
struct SetActive { bool active; };
struct Accel { double x, y, z; };
struct Shake { int times = 5; };
struct Wait { double amount = 0; bool frames = false; };  // ms or frames
struct WaitUntil { Condition condition; double withinMs = 10000; };
struct SetProperty { std::string path; rt::Value value; };
struct Expect { Condition condition; };
struct Mark {};
struct Screenshot { std::string name; };
struct LogLine { std::string text; };

using Action = std::variant<Press, Pointer, Gesture, Key, SetActive, Accel, Shake, Wait, WaitUntil,
                            SetProperty, Expect, Mark, Screenshot, LogLine>;

struct Command {
  int line = 0;
  std::string text;  // the line without its comment, trimmed
  Action action;
};

struct ScriptError {
  int line = 0;  // 0 when the error concerns the whole file
  std::string message;
};

struct Script {
  std::string file;
  std::vector<Command> commands;
  std::vector<ScriptError> errors;
  bool ok() const { return errors.empty(); }
  // "FILE:LINE: message" (or "FILE: message" for a whole-file error).
  std::string describe(const ScriptError& e) const;
};

}  // namespace rt::autopilot
