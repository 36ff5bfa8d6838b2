/*
 * Plays a photo album from a script: an accepted picture is counted, kept as the last one and uses
 * up the next step, whose answer comes by loop timer. An unsupported album answers with an error
 * and leaves the script untouched.
 */
#include "extensions/album/PhotoAlbum.h"

#include "runtime/core/Guard.h"
#include "runtime/core/Loop.h"

namespace rt::ext {
namespace {
void answerLater(double delayMs, AlbumResult result, std::function<void(AlbumResult)> fn) {
  rt::Loop::current().setTimeout(delayMs, [result, fn = std::move(fn)] {
    if (fn) rt::guard("photo album answer", [&] { fn(result); });
  });
}
}  // namespace

const char* toText(AlbumResult result) {
  switch (result) {
    case AlbumResult::Complete: return "complete";
    case AlbumResult::Error: return "error";
    case AlbumResult::IoError: return "ioError";
  }
  return "?";
}

void FakePhotoAlbum::addPicture(const rt::Image& picture, std::function<void(AlbumResult)> onAnswer) {
  if (!supported_) {
    rt::log("[PhotoAlbum] no photo album on this device");
    answerLater(0, AlbumResult::Error, std::move(onAnswer));
    return;
  }
  ++added_;
  last_ = picture;
  // Stands when the script is empty. With one queued error at 20 ms, the first picture fails after
  // 20 ms and the second completes after 100.
  Step step{AlbumResult::Complete, 100, false};
  if (!script_.empty()) {
    step = script_.front();
    script_.pop_front();
  }
  rt::log("[PhotoAlbum] picture " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
          (step.silent ? " taken, no answer will come" : std::string(" taken, answer: ") + toText(step.result)));
  if (!step.silent) answerLater(step.delayMs, step.result, std::move(onAnswer));
}

}  // namespace rt::ext
