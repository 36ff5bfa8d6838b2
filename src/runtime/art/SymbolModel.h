#pragma once
// The loaded form of the symbol library: what each symbol is made of, frame by
// frame. The runtime's clips are built from these definitions; nothing here
// draws or runs anything.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt::art {

// Where a thing was defined, for error messages ("art/library.sym:42").
struct SourcePos {
  std::string file;
  int line = 0;
  std::string str() const { return file + ":" + std::to_string(line); }
};

struct Transform {
  double x = 0, y = 0;
  double scaleX = 1, scaleY = 1;
  double rotation = 0;  // degrees, clockwise
  double alpha = 1;
  bool visible = true;
  bool operator==(const Transform&) const = default;
};

enum class Ease { None, Linear, QuintOut, QuadIn, QuadOut, QuadInOut, SineInOut };

// The state of one child instance at a keyframe. When `tween` is set the
// child moves from this key's transform to the next key's over the frames
// between them with the given easing; otherwise it holds until the next key.
struct Keyframe {
  int frame = 1;  // 1-based timeline frame
  Transform transform;
  bool tween = false;
  Ease ease = Ease::Linear;
};

// One instance of a symbol on a contiguous range of frames. When the same
// instance name appears again on a later range, that is a new instance.
struct Placement {
  std::string symbol;  // name of the symbol placed
  std::string name;    // instance name; may be empty
  int depth = 0;       // stacking order inside the parent: higher is in front
  int firstFrame = 1;  // inclusive
  int lastFrame = 1;   // inclusive
  std::vector<Keyframe> keys;  // sorted by frame; keys.front().frame == firstFrame
  SourcePos pos;
};

// A frame action as data: a verb and its arguments, run by the behaviour
// engine each time the playhead arrives at the frame.
struct FrameAction {
  int frame = 1;
  std::string verb;               // "stop", "play", "sound", "call", "text", ...
  std::vector<std::string> args;  // verb-specific
  SourcePos pos;
};

enum class SymbolKind {
  Clip,    // a timeline with children
  Shape,   // a vector drawing from an SVG file
  Text,    // a text field with its format
  Bitmap,  // a raster picture (PNG/JPEG)
};

struct TextDef {
  std::string text;        // initial text (may be empty)
  bool html = false;
  std::string font = "Comfortaa";
  double size = 24;
  bool bold = false;
  bool italic = false;
  unsigned color = 0x000000;
  std::string align = "left";  // left, center, right, justify
  double width = 100, height = 30;
  bool multiline = false;
  bool wordWrap = false;
};

struct Symbol {
  std::string name;  // symbol class name; clips built from it carry it as className
  SymbolKind kind = SymbolKind::Clip;
  SourcePos pos;

  // Clip
  int frameCount = 1;
  std::map<std::string, int> labels;  // label -> 1-based frame
  std::vector<Placement> children;    // sorted by depth, then first frame
  std::vector<FrameAction> actions;   // sorted by frame, then file order

  // Shape and Bitmap: the file (relative to the library file's folder) and,
  // for SVG, optionally the id of one element inside it.
  std::string file;
  std::string elementId;
  // Registration point: the symbol's origin inside the drawing.
  double originX = 0, originY = 0;
  bool smoothing = true;

  // Text
  TextDef text;
};

struct Library {
  std::map<std::string, Symbol> symbols;
  std::vector<std::string> files;  // every library file read, in order
  std::string baseDir;             // folder that shape and bitmap files are relative to

  const Symbol* find(const std::string& name) const {
    auto it = symbols.find(name);
    return it == symbols.end() ? nullptr : &it->second;
  }
};

}  // namespace rt::art
