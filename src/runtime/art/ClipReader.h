#pragma once
// Reads the lines inside one `symbol NAME clip` block of the library:
// label, child, key and action. finish() checks what needs the whole block
// (labels named by actions, overlapping children) and puts children and
// actions in the order the timeline uses.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/art/ArtLine.h"
#include "runtime/art/SymbolModel.h"

namespace rt::art {

class ClipReader {
 public:
  // `sym` must outlive the reader; its name, kind, frame count and pos are set.
  explicit ClipReader(Symbol& sym) : sym_(sym), first_(1), last_(sym.frameCount) {}
  // Adds to a clip read before (an `extend` block): children go in front of
  // the clip's own and live on frames first..last unless they say otherwise,
  // never outside them.
  ClipReader(Symbol& sym, int first, int last);

  static bool handles(std::string_view directive);
  void line(ArtLine& line);
  void finish();

 private:
  void label(ArtLine& line);
  void child(ArtLine& line);
  void key(ArtLine& line);
  void action(ArtLine& line);
  int frameNumber(const ArtLine& line, const std::string& text, std::string_view what) const;
  void readTransform(ArtLine& line, Keyframe& k) const;
  void checkJumps() const;
  int resolveFrame(const SourcePos& pos, const std::string& frameOrLabel, std::string_view what) const;

  Symbol& sym_;
  int first_, last_;  // the frames a child may live on
  bool childKeyed_ = false;  // the last child has had a key line
  int nextDepth_ = 1;
  struct PendingAction {
    FrameAction action;
    std::string frame;  // number or label, resolved by finish()
  };
  std::vector<PendingAction> actions_;
};

}  // namespace rt::art
