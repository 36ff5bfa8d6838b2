#pragma once
// A timeline clip built from a symbol of the art library: numbered and
// labelled frames, children that exist only on their frame ranges, keyframe
// tweens, and frame actions that run each time the playhead arrives at a
// frame (played into, jumped to, and frame 1 when the clip is made).
//
//   auto clip = SymbolFactory::instance().createClip("Tent");
//   clip->gotoAndStop("open");
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/art/SymbolModel.h"
#include "runtime/display/Container.h"

namespace rt {

class MovieClip;
using MovieClipPtr = std::shared_ptr<MovieClip>;

class MovieClip : public Container {
 public:
  MovieClip();
  // A clip of `frames` empty frames made in code (labels may be added).
  explicit MovieClip(int frames);
  ~MovieClip() override;

  // Binds the clip to its symbol; build() then makes frame 1.
  void setSymbol(std::shared_ptr<const art::Library> lib, const art::Symbol* sym);
  const art::Symbol* symbol() const { return symbol_; }
  const std::shared_ptr<const art::Library>& library() const { return lib_; }
  // Makes the children of frame 1 and runs its actions. Called once by the
  // factory after the clip is owned by a shared pointer.
  void build();

  int currentFrame() const { return frame_; }
  int totalFrames() const { return totalFrames_; }
  // The label of the current frame, or of the nearest labelled frame before it.
  std::string currentLabel() const;
  // The label of the current frame only ("" when it has none).
  std::string currentFrameLabel() const;
  int frameOfLabel(const std::string& label) const;  // -1 when unknown
  const std::map<std::string, int>& labels() const { return labels_; }
  void addLabel(const std::string& label, int frame) { labels_[label] = frame; }
  bool isPlaying() const { return playing_; }

  void play() { playing_ = true; }
  void stop() { playing_ = false; }
  void gotoAndStop(int frame);
  void gotoAndStop(const std::string& label);
  void gotoAndPlay(int frame);
  void gotoAndPlay(const std::string& label);
  void nextFrame();
  void prevFrame();

  // Code that runs each time the playhead arrives at `frame`, after the art's
  // own actions for that frame. Several scripts per frame run in order.
  void addFrameScript(int frame, std::function<void()> fn);

  // One tick of the timeline: a playing clip moves to its next frame,
  // looping after the last.
  void advance();

  // Where the timeline puts a placement's instance on `frame`: its keys,
  // tweened between them.
  static art::Transform transformAt(const art::Placement& p, int frame);
  // A frame by label or number ("3"); -1 when there is none.
  int resolveFrame(const std::string& labelOrNumber) const;

  // True while the actions of a jump to the frame already shown run (the
  // handler may leave out what would undo the picture since that arrival).
  bool repeatArrival() const { return repeatArrival_; }
  // Frame actions other than the built-in ones (stop, play, gotoAndStop,
  // gotoAndPlay) go to this handler; without one they are logged once.
  using ActionHandler = std::function<void(MovieClip&, const art::FrameAction&)>;
  static void setActionHandler(ActionHandler h);

  Value getProperty(const std::string& name) const override;
  bool setProperty(const std::string& name, const Value& v) override;

 protected:
  // Runs once in build(), with the symbol bound and before frame 1 is made:
  // where a clip class adds its frame scripts (labels are known by then).
  virtual void prepare() {}

 private:
  void arrive(int frame);
  void syncChildren();
  void applyKeys(DisplayObject& child, const art::Placement& p) const;
  void runActions();
  bool runBuiltin(const art::FrameAction& a);

  std::shared_ptr<const art::Library> lib_;
  const art::Symbol* symbol_ = nullptr;
  int totalFrames_ = 1;
  int frame_ = 1;
  bool repeatArrival_ = false;
  bool playing_ = true;
  bool built_ = false;
  int arrivals_ = 0;  // counts arrivals, so a jump inside an action wins
  std::map<std::string, int> labels_;
  std::map<int, std::vector<std::function<void()>>> scripts_;
};

}  // namespace rt
