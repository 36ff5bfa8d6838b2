#pragma once
// The device photo album. A picture handed over is answered later, once,
// with completion, an error or an input-output error. Desktops have no album:
// none is registered there, and pictures go through the save-file dialog
// instead. The fake answers as scripted.
#include <deque>
#include <functional>
#include <string>

#include "extensions/Registry.h"
#include "runtime/core/Image.h"

namespace rt::ext {

enum class AlbumResult { Complete, Error, IoError };
const char* toText(AlbumResult result);  // "complete", "error", "ioError"

class PhotoAlbum : public Extension {
 public:
  static constexpr const char* kName = "ovrilla.PhotoAlbum";
  std::string extensionName() const override { return kName; }

  virtual bool canAddPictures() const = 0;
  virtual void addPicture(const rt::Image& picture, std::function<void(AlbumResult)> onAnswer) = 0;
};

class FakePhotoAlbum final : public PhotoAlbum {
 public:
  bool canAddPictures() const override { return supported_; }
  void addPicture(const rt::Image& picture, std::function<void(AlbumResult)> onAnswer) override;

  void setSupported(bool on) { supported_ = on; }
  // The answers of the next pictures, in order, each delayMs after the hand
  // over; with the script empty, pictures complete after the default delay.
  // Silence (no answer at all) is scripted with answerNever().
  void queue(AlbumResult result, double delayMs = 100) { script_.push_back({result, delayMs, false}); }
  void answerNever() { script_.push_back({AlbumResult::Complete, 0, true}); }
  int picturesAdded() const { return added_; }
  const rt::Image& lastPicture() const { return last_; }

 private:
  struct Step {
    AlbumResult result;
    double delayMs;
    bool silent;
  };
  bool supported_ = true;
  std::deque<Step> script_;
  int added_ = 0;
  rt::Image last_;
};

}  // namespace rt::ext
