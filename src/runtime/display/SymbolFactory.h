#pragma once
// Makes display objects from symbols of the art library. Clip classes can be
// registered by symbol name, so every instance of that symbol is made as the
// registered class (a behaviour attached to the symbol); instance hooks run
// on every new instance of a symbol.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/art/SymbolModel.h"
#include "runtime/display/DisplayObject.h"

namespace rt {

class MovieClip;
class VectorArt;

class SymbolFactory {
 public:
  static SymbolFactory& instance();

  // The library used when none is given.
  void setLibrary(std::shared_ptr<const art::Library> lib) { lib_ = std::move(lib); }
  const std::shared_ptr<const art::Library>& library() const { return lib_; }

  using ClipMaker = std::function<std::shared_ptr<MovieClip>()>;
  void registerClass(const std::string& symbol, ClipMaker make) { classes_[symbol] = std::move(make); }
  template <class T>
  void registerClass(const std::string& symbol) {
    registerClass(symbol, [] { return std::make_shared<T>(); });
  }
  using InstanceHook = std::function<void(DisplayObject&)>;
  void onInstance(const std::string& symbol, InstanceHook hook) { hooks_[symbol].push_back(std::move(hook)); }

  // How leaf symbols become objects; set up by the runtime at start.
  using ArtLoader = std::function<std::shared_ptr<const VectorArt>(const art::Library&, const art::Symbol&)>;
  using TextMaker = std::function<DisplayObjectPtr(const art::Symbol&)>;
  using BitmapMaker = std::function<DisplayObjectPtr(const art::Library&, const art::Symbol&)>;
  void setArtLoader(ArtLoader f) { artLoader_ = std::move(f); }
  void setTextMaker(TextMaker f) { textMaker_ = std::move(f); }
  void setBitmapMaker(BitmapMaker f) { bitmapMaker_ = std::move(f); }

  // A new instance of the symbol, or nullptr (logged) when it is unknown.
  // Clips are built (frame 1 made, its actions run) unless build is false.
  DisplayObjectPtr create(const std::shared_ptr<const art::Library>& lib, const std::string& symbol,
                          bool build = true);
  DisplayObjectPtr create(const std::string& symbol) { return create(lib_, symbol); }
  std::shared_ptr<MovieClip> createClip(const std::string& symbol);
  // The drawing every shape of a shape symbol shows (one object per symbol),
  // or nullptr when it has none.
  std::shared_ptr<const VectorArt> artFor(const art::Library& lib, const art::Symbol& sym);

  // Forgets classes, hooks and cached art (tests).
  void reset();

 private:
  std::shared_ptr<const art::Library> lib_;
  std::map<std::string, ClipMaker> classes_;
  std::map<std::string, std::vector<InstanceHook>> hooks_;
  ArtLoader artLoader_;
  TextMaker textMaker_;
  BitmapMaker bitmapMaker_;
  std::map<std::pair<const art::Library*, std::string>, std::shared_ptr<const VectorArt>> artCache_;
};

}  // namespace rt
