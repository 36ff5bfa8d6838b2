/*
 * Draws the screen into a picture in memory and carries it to the photo album, a JPEG file or the
 * wallpaper. One shared controller takes its settings through the e_ methods and start, and keeps
 * the first stage it is led to. Album and wallpaper saves are chains of delayed steps, counted
 * down by tick on the stage's frame event; a file save draws, encodes and offers within the click.
 * busy_ keeps a second button press out until done clears it. All the saves draw into the same
 * picture buffer.
 */
#include "gallery/GalleryWallpaper.h"

#include <algorithm>
#include <exception>

#include "gallery/StorageManagerCookies.h"
#include "gallery/StorageManagerFile.h"
#include "runtime/codec/Picture.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/NativeRegistry.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/render/CairoPainter.h"
#include "runtime/render/Compositor.h"
#include "runtime/sound/SoundSystem.h"

namespace ovrilla {
namespace {

// Text keys of the boards.
constexpr std::string_view kTextLoading = "IDS_TR_LOADING";
constexpr std::string_view kTextSaved = "IDS_TR_SAVED_SUCCESSFULLY";
constexpr std::string_view kTextWallpaperSet = "IDS_TR_WALLPAPER_SUCESSFULLY_SET";
constexpr std::string_view kTextNoSpace = "IDS_TR_NOT_ENOUGH_FREE_SPACE_ON_DISK";

// These serve both as the symbols the clips are created from and as the names given to them, which
// playMessage compares to find the clips it must stop.
constexpr const char* kAlbumMessage = "mcAnimTextAlb";
constexpr const char* kWallpaperMessage = "mcAnimTextWp";
constexpr const char* kListMessage = "mcAnimTextSvd";
constexpr const char* kErrorMessage = "mcAnimTextErr";

std::shared_ptr<GalleryWallpaper>& slot() {
  static std::shared_ptr<GalleryWallpaper> s;
  return s;
}

void say(const std::string& line) { rt::log(std::string(GalleryWallpaper::kLogPrefix) + " " + line); }

// Hides the hide list for as long as it lives, and gives every object back
// the visibility it had, however the drawing ends.
class HiddenWhileDrawing {
 public:
  explicit HiddenWhileDrawing(const std::vector<std::weak_ptr<rt::DisplayObject>>& list) {
    for (const auto& w : list)
      if (auto o = w.lock()) {
        was_.emplace_back(o, o->visible());
        o->setVisible(false);
      }
  }
  ~HiddenWhileDrawing() {
    for (auto& [o, visible] : was_) o->setVisible(visible);
  }

 private:
  // Strong references, so an object hidden here still exists when its visibility is given back.
  std::vector<std::pair<std::shared_ptr<rt::DisplayObject>, bool>> was_;
};

}  // namespace

// The reference holds only as long as something owns the controller; do not keep it across
// resetInstance.
GalleryWallpaper& GalleryWallpaper::instance() { return *shared(); }

std::shared_ptr<GalleryWallpaper> GalleryWallpaper::shared() {
  auto& s = slot();
  if (!s) s = std::make_shared<GalleryWallpaper>();
  return s;
}

// Drops only the slot's own reference. A controller that someone else still holds lives on and
// keeps listening to the stage, while the next call to shared makes a new one.
void GalleryWallpaper::resetInstance() { slot().reset(); }

GalleryWallpaper::GalleryWallpaper() {
  rt::log(kLogPrefix);
  const auto& device = rt::device::DeviceInfo::current();
  platformOS_ = device.osCode();
  mobile_ = device.isMobile();
  // nativeApp_ stays false unless the lookup succeeds, and the controller then uses the cookie
  // store.
  rt::guard("native application lookup", [&] {
    nativeApp_ = rt::device::NativeRegistry::instance().has(rt::device::NativeRegistry::kApplication);
  });
  if (nativeApp_)
    _storageManager = std::make_unique<StorageManagerFile>();
  else
    _storageManager = std::make_unique<StorageManagerCookies>();
  _sfxDone = [] { rt::sound().play("Sfx_alarm"); };
  // The buttons may outlive this controller (a new one is made for a new
  // game): their handles then do nothing.
  std::weak_ptr<int> alive = life_;
  tickListener_ = rt::listen([this, alive](rt::Event&) {
    if (!alive.expired()) tick();
  });
  albumClick_ = rt::listen([this, alive](rt::Event&) {
    if (!alive.expired()) albumClicked();
  });
  fileClick_ = rt::listen([this, alive](rt::Event&) {
    if (!alive.expired()) fileClicked();
  });
  wallpaperClick_ = rt::listen([this, alive](rt::Event&) {
    if (!alive.expired()) wallpaperClicked();
  });
  // This comes last because takeStage registers tickListener_, which must exist by then. Without a
  // current stage, an object handed over later leads to one.
  takeStage(rt::Stage::current());
}

GalleryWallpaper::~GalleryWallpaper() {
  // _stage is a plain pointer, so the weak handle has to confirm that the stage still exists
  // before it is touched.
  if (auto stage = stageAlive_.lock()) _stage->removeEventListener(rt::events::ENTER_FRAME, tickListener_);
}

// The first stage found is kept and later calls do nothing, so the tick listener is added once.
// The object may be the stage itself or anything placed on it; null is accepted, which lets
// callers pass empty entries.
void GalleryWallpaper::takeStage(rt::DisplayObject* o) {
  if (_stage || !o) return;
  rt::Stage* stage = dynamic_cast<rt::Stage*>(o);
  if (!stage) stage = o->stage();
  if (!stage) return;
  _stage = stage;
  stageAlive_ = stage->weak_from_this();
  // The controller is not on the stage; the stage's own tick drives it.
  _stage->addEventListener(rt::events::ENTER_FRAME, tickListener_);
}

// ---------------------------------------------------------------- settings

void GalleryWallpaper::e_gameTitle(const std::string& title) {
  _gameTitle = title;
  _storageManager->setGameTitle(title);
  // Only the desktop file save numbers its pictures, so a phone has no counter to read. A failed
  // read is logged and does not stop the setup.
  if (!mobile_) {
    try {
      _screenNum = _storageManager->loadInt(_screenNum, kCounterName);
    } catch (const std::exception& e) {
      say(std::string("the picture counter cannot be read: ") + e.what());
    }
  }
}

// The list holds its objects strongly, so they stay alive until the next call replaces it. The
// hide list and the two buttons are held weakly.
void GalleryWallpaper::e_printMcArr(std::vector<PrintEntry> list) {
  for (const auto& e : list) takeStage(e.object.get());
  _printMcArr = std::move(list);
}

void GalleryWallpaper::e_hideMcArr(std::vector<std::shared_ptr<rt::DisplayObject>> list) {
  _hideMcArr.clear();
  for (const auto& o : list) {
    takeStage(o.get());
    if (o) _hideMcArr.push_back(o);
  }
}

void GalleryWallpaper::e_btnGallary(std::shared_ptr<rt::DisplayObject> button) {
  takeStage(button.get());
  _btnGallary = button;
}

void GalleryWallpaper::e_btnWallpaper(std::shared_ptr<rt::DisplayObject> button) {
  takeStage(button.get());
  _btnWallpaper = button;
}

void GalleryWallpaper::e_loadingMc(std::shared_ptr<rt::DisplayObject> indicator) {
  // The old board must leave the stage before it is replaced, because hideLoading only knows the
  // current one.
  if (_loadingMc && _loadingMc->parent() && _stage) _stage->removeChild(_loadingMc.get());
  _loadingMc = std::move(indicator);
}

// ---------------------------------------------------------------- start

void GalleryWallpaper::start(std::shared_ptr<rt::ext::WallpaperSetter> service, rt::DisplayObject* displayObject,
                             bool debug) {
  if (service && !_wallpaperManager) _wallpaperManager = std::move(service);
  takeStage(displayObject);
  _debug = debug;

  if (auto button = _btnGallary.lock()) {
    // start may run several times for the same button, and both handlers are taken off first so
    // that one press does not start two saves.
    button->removeEventListener(rt::events::CLICK, albumClick_);
    button->removeEventListener(rt::events::CLICK, fileClick_);
    if (mobile_) {
      _cameraRoll = extensions_ ? extensions_->get<rt::ext::PhotoAlbum>(rt::ext::PhotoAlbum::kName) : nullptr;
      // An album that cannot take pictures counts as no album, which hides the button below.
      if (_cameraRoll && !_cameraRoll->canAddPictures()) _cameraRoll = nullptr;
      if (_cameraRoll)
        button->addEventListener(rt::events::CLICK, albumClick_);
      else
        button->setVisible(false);
    } else {
      button->addEventListener(rt::events::CLICK, fileClick_);
    }
  }
  if (auto button = _btnWallpaper.lock()) {
    if (platformOS_ == "AND" && _wallpaperManager) {
      if (auto* c = button->asContainer()) {
        c->buttonMode = true;
        c->useHandCursor = true;
        c->mouseChildren = false;
      }
      button->addEventListener(rt::events::CLICK, wallpaperClick_);
    } else {
      button->setVisible(false);
    }
  }
  // The buttons are already connected at this point. A later start that has a stage makes up the
  // sizes, the loading board and the messages.
  if (!_stage) {
    say("no stage yet; nothing to draw on");
    return;
  }

  if (mobile_) {
    _stageWidth = _stage->fullScreenWidth;
    _stageHeight = _stage->fullScreenHeight;
  } else {
    _stageWidth = _stage->stageWidth();
    _stageHeight = _stage->stageHeight();
  }
  // Picture pixels per stage unit. On desktops both are 1; a phone with a 1920 wide screen and a
  // 960 wide stage gets a _scaleX of 2.
  _scaleX = double(_stageWidth) / _stage->stageWidth();
  _scaleY = double(_stageHeight) / _stage->stageHeight();

  auto centre = [this](rt::DisplayObject& o) {
    o.setX(_stage->stageWidth() / 2);
    o.setY(_stage->stageHeight() / 2);
    if (auto* c = o.asContainer()) {
      c->mouseEnabled = false;
      c->mouseChildren = false;
    }
  };
  if (!_loadingMc) _loadingMc = rt::SymbolFactory::instance().create("McLoading");
  if (_loadingMc) {
    centre(*_loadingMc);
    if (auto* board = _loadingMc->asContainer(); board && placeText_)
      rt::guard("loading text", [&] { placeText_(*board, "txt", kTextLoading); });
  }

  // The clips are made once, on the first start that has a stage, and rest on their last frame
  // until playMessage runs them. A symbol without art leaves its pointer null, which playMessage
  // and messageClip allow for.
  if (!messagesMade_) {
    messagesMade_ = true;
    for (auto [clip, symbol] : {std::pair{&_mcAnimTextWp, kWallpaperMessage}, std::pair{&_mcAnimTextAlb, kAlbumMessage},
                                std::pair{&_mcAnimTextSvd, kListMessage}, std::pair{&_mcAnimTextErr, kErrorMessage}}) {
      *clip = rt::SymbolFactory::instance().createClip(symbol);
      if (!*clip) continue;
      (*clip)->name = symbol;
      (*clip)->gotoAndStop((*clip)->totalFrames());
      centre(**clip);
      _stage->addChild(*clip);
    }
  }
}

// ---------------------------------------------------------------- timing

void GalleryWallpaper::tick() {
  // The album wait is counted before the step runs. A hand-over made by the step below therefore
  // loses no tick to the frame it happens in, and the album gets its full 100.
  if (_errorExpect > 0 && --_errorExpect == 0) {
    say("the photo album gave no answer in " + std::to_string(kAlbumWaitTicks) + " ticks");
    albumError("");
  }
  if (_timer > 0 && --_timer == 0) {
    // The step is moved out before it runs, because it may call after to set up the next one;
    // clearing _resultFun afterwards would wipe that out.
    auto step = std::move(_resultFun);
    _resultFun = nullptr;
    if (step) {
      try {
        step();
      } catch (const std::exception& e) {
        fail(e.what());
      }
    }
  }
}

// There is a single slot, so a new step replaces one still waiting; busy_ keeps two saves from
// competing for it. ticks must be at least 1, since tick never fires a timer that starts at 0.
// With 2, the step runs on the second tick from now.
void GalleryWallpaper::after(int ticks, std::function<void()> step) {
  _resultFun = std::move(step);
  _timer = ticks;
}

// ---------------------------------------------------------------- drawing

void GalleryWallpaper::draw(Kind kind) {
  if (_debug) {
    _stageWidth = 1366;
    _stageHeight = 768;
    if (_stage) {
      _scaleX = double(_stageWidth) / _stage->stageWidth();
      _scaleY = double(_stageHeight) / _stage->stageHeight();
    }
  }
  // The sizes are still 0 if start never had a stage, hence the minimum of one pixel.
  if (!_screenShot) _screenShot = std::make_shared<rt::Image>(std::max(1, _stageWidth), std::max(1, _stageHeight));
  std::fill(_screenShot->pixels.begin(), _screenShot->pixels.end(), 0xff000000u);
  {
    // The block ends the painter and gives the hidden objects their visibility back before the
    // picture is used.
    HiddenWhileDrawing hidden(_hideMcArr);
    rt::CairoPainter painter(*_screenShot);
    rt::Compositor compositor(painter);
    std::vector<double> modifier;
    for (const auto& entry : _printMcArr) {
      if (!entry.object) {
        // A modifier that does not apply still clears the one before it, so of several in a row
        // only the last counts. For an album or file picture, {50, 10, 0} is dropped for want of a
        // flag, while {50, 10, 0, 1} is used.
        bool applies = kind == Kind::Wallpaper || (entry.modifier.size() >= 4 && entry.modifier[3] == 1);
        modifier = applies ? entry.modifier : std::vector<double>{};
        continue;
      }
      double scale = modifier.size() > 0 ? modifier[0] : 100;
      double dx = modifier.size() > 1 ? modifier[1] : 0;
      double dy = modifier.size() > 2 ? modifier[2] : 0;
      // Both axes use the vertical scale, so objects keep their proportions, while positions
      // follow each axis. With both scales at 2 and a modifier of {50, 10, 0, 1}, s is 2 * 50 /
      // 100 = 1, and an object at x 100 lands at (100 + 10) * 2 = 220.
      double s = _scaleY * scale / 100;
      rt::Matrix m = rt::Matrix::translation((entry.object->x() + dx) * _scaleX, (entry.object->y() + dy) * _scaleY) *
                     rt::Matrix::scaling(s, s);
      compositor.drawObject(*entry.object, m);
      // A modifier is used up by one object; the next is drawn at 100 percent with no offset
      // unless it has its own.
      modifier.clear();
    }
  }
  if (_debug && _stage) {
    if (preview_) _stage->removeChild(preview_.get());
    // The preview gets its own copy of the picture, so the next drawing does not change what is on
    // show.
    preview_ = std::make_shared<rt::Bitmap>(std::make_shared<rt::Image>(*_screenShot));
    preview_->setScaleX(0.3);
    preview_->setScaleY(0.3);
    preview_->setX(50);
    _stage->addChild(preview_);
  }
}

// Gives the working buffer itself, not a copy: the next drawing of either kind overwrites it.
rt::ImagePtr GalleryWallpaper::e_screenShot() {
  draw(Kind::Album);
  return _screenShot;
}

// ---------------------------------------------------------------- album

void GalleryWallpaper::albumClicked() {
  if (busy_) {
    say("a save is under way; the press is ignored");
    return;
  }
  busy_ = true;
  showLoading();
  // The first wait lets the loading board appear before the drawing starts. If the button has left
  // the stage by then, screenGone ends the save and the second step is never set up.
  after(2, [this] {
    if (screenGone(_btnGallary)) return;
    draw(Kind::Album);
    after(2, [this] { albumHandOver(); });
  });
}

void GalleryWallpaper::albumHandOver() {
  if (!_cameraRoll) {
    fail("no photo album");
    return;
  }
  // The wait is armed before the picture is handed over, so an answer given during the call itself
  // still counts as in time.
  _errorExpect = kAlbumWaitTicks;
  albumWaiting_ = true;
  uint64_t request = ++albumRequest_;
  auto self = std::static_pointer_cast<GalleryWallpaper>(shared_from_this());
  // The weak handle lets an answer arrive after the controller is gone without reaching it or
  // keeping it alive. shared_from_this needs a controller owned by a shared pointer, as shared
  // makes it.
  std::weak_ptr<GalleryWallpaper> weak = self;
  _cameraRoll->addPicture(*_screenShot, [weak, request](rt::ext::AlbumResult result) {
    if (auto me = weak.lock()) me->albumAnswered(request, result);
  });
}

void GalleryWallpaper::albumAnswered(uint64_t request, rt::ext::AlbumResult result) {
  if (request != albumRequest_) {
    say(std::string("an answer for an earlier picture (") + rt::ext::toText(result) + ") is ignored");
    return;
  }
  bool inTime = albumWaiting_;
  if (result == rt::ext::AlbumResult::Complete) {
    _errorExpect = 0;
    albumWaiting_ = false;
    if (!inTime) {
      // albumRequest_ only grows at the hand-over, so a newer save that is still drawing has not
      // changed it yet. The request check above lets the old answer through in that case, and
      // busy_ catches it here.
      if (busy_) return;  // a newer save is under way and will answer for itself
      say("the photo album kept the picture after all");
    }
    succeed(kAlbumMessage, kTextSaved);
    return;
  }
  if (!inTime) return;  // the error is already shown
  albumError(rt::ext::toText(result));
}

// tick passes an empty type when the wait runs out, having logged that itself. Clearing
// albumWaiting_ is what marks a later answer as late.
void GalleryWallpaper::albumError(const std::string& eventType) {
  if (!eventType.empty()) rt::log("ERROR!!! NOT ENOUGH SPACE ON DISK:" + eventType);
  _errorExpect = 0;
  albumWaiting_ = false;
  hideLoading();
  playMessage(kErrorMessage, kTextNoSpace);
  done();
}

// ---------------------------------------------------------------- desktop file

void GalleryWallpaper::fileClicked() {
  if (busy_) {
    say("a save is under way; the press is ignored");
    return;
  }
  draw(Kind::Album);
  if (!_fileReference) {
    _fileReference = extensions_ ? extensions_->get<rt::ext::SaveFileDialog>(rt::ext::SaveFileDialog::kName) : nullptr;
  }
  if (!_fileReference) {
    say("no save-file dialog on this device");
    return;
  }
  std::string why;
  auto jpeg = rt::codec::encodeJpeg(*_screenShot, kJpegQuality, &why);
  if (!jpeg) {
    fail("the picture cannot be encoded: " + why);
    return;
  }
  // The number is used up once the picture is encoded, whatever the player then answers, so a
  // cancelled save leaves a gap. With the title "Ovrilla" and a counter of 2, the proposal is
  // "Ovrilla_3.jpg".
  ++_screenNum;
  busy_ = true;
  std::string proposed = _gameTitle + "_" + std::to_string(_screenNum) + ".jpg";
  std::weak_ptr<GalleryWallpaper> weak = std::static_pointer_cast<GalleryWallpaper>(shared_from_this());
  // Every outcome, a failed one included, is only logged and frees the buttons; a file save plays
  // no message of its own.
  _fileReference->save(std::move(*jpeg), proposed, [weak, proposed](const rt::ext::SaveAnswer& answer) {
    auto me = weak.lock();
    if (!me) return;
    say(proposed + ": " + rt::ext::toText(answer.outcome) + (answer.path.empty() ? "" : " as " + answer.path));
    me->done();
  });
  // The picture has already been offered, so a counter that cannot be stored is logged and does
  // not fail the save.
  try {
    _storageManager->saveInt(_screenNum, kCounterName);
  } catch (const std::exception& e) {
    say(std::string("the picture counter cannot be kept: ") + e.what());
  }
}

// ---------------------------------------------------------------- wallpaper

void GalleryWallpaper::wallpaperClicked() {
  if (busy_) {
    say("a save is under way; the press is ignored");
    return;
  }
  busy_ = true;
  showLoading();
  after(2, [this] { wallpaperStore(); });
}

void GalleryWallpaper::wallpaperStore() {
  if (screenGone(_btnWallpaper)) return;
  draw(Kind::Wallpaper);
  // Forgets the path of an earlier save, so that a failed store cannot pass the old picture on.
  _file.reset();
  try {
    _file = _storageManager->saveBmd(*_screenShot, kWallpaperName);
  } catch (const std::exception& e) {
    say(std::string("the wallpaper picture cannot be stored: ") + e.what());
  }
  bool stored = _file && _storageManager->fileExist(kWallpaperName);
  after(1, [this, stored] {
    if (stored)
      wallpaperSet();
    else
      wallpaperError();
  });
}

// Needs _file to hold a path, which wallpaperStore has checked before choosing this step. An
// exception from the service counts as a refusal.
void GalleryWallpaper::wallpaperSet() {
  bool set = false;
  try {
    set = _wallpaperManager && _wallpaperManager->setWallpaper(*_file, true);
  } catch (const std::exception& e) {
    say(std::string("the wallpaper service failed: ") + e.what());
  }
  if (!set) {
    say("the wallpaper was not set");
    wallpaperError();
    return;
  }
  succeed(kWallpaperMessage, kTextWallpaperSet);
}

void GalleryWallpaper::wallpaperError() {
  rt::log("ERROR!!! NOT ENOUGH SPACE ON DISK: [setWallpaperStepError]");
  hideLoading();
  playMessage(kErrorMessage, kTextNoSpace);
  done();
}

// A button that was destroyed and one merely taken off the stage count alike.
bool GalleryWallpaper::screenGone(const std::weak_ptr<rt::DisplayObject>& button) {
  auto b = button.lock();
  if (b && b->stage()) return false;
  // The player left the screen before it was drawn: no picture of another screen.
  say("the screen was left before the picture was taken; the save is dropped");
  hideLoading();
  done();
  return true;
}

// ---------------------------------------------------------------- lists

void GalleryWallpaper::e_saveArr(const std::vector<int32_t>& list, const std::string& name) {
  // Lists stay outside the picture saves: busy_ is neither checked nor set, though the message
  // replaces one that is playing.
  try {
    _storageManager->saveArr(list, name);
  } catch (const std::exception& e) {
    say(std::string("the list cannot be kept: ") + e.what());
    playMessage(kErrorMessage, kTextNoSpace);
    return;
  }
  playMessage(kListMessage, kTextSaved);
}

std::vector<int32_t> GalleryWallpaper::e_loadArr(const std::string& name) {
  std::vector<int32_t> out;
  try {
    _storageManager->loadArr(out, name);
  } catch (const std::exception& e) {
    say(std::string("the list cannot be read: ") + e.what());
  }
  // After a failed read this is whatever loadArr had put in before it threw, or an empty list.
  return out;
}

// ---------------------------------------------------------------- showing

void GalleryWallpaper::showLoading() {
  if (_loadingMc && _stage) _stage->addChild(_loadingMc);
}

void GalleryWallpaper::hideLoading() {
  if (_loadingMc && _loadingMc->parent() && _stage) _stage->removeChild(_loadingMc.get());
}

std::shared_ptr<rt::MovieClip> GalleryWallpaper::messageClip(const std::string& symbol) const {
  if (symbol == kWallpaperMessage) return _mcAnimTextWp;
  if (symbol == kAlbumMessage) return _mcAnimTextAlb;
  if (symbol == kListMessage) return _mcAnimTextSvd;
  if (symbol == kErrorMessage) return _mcAnimTextErr;
  return nullptr;
}

void GalleryWallpaper::playMessage(const std::string& symbol, std::string_view key) {
  // One message at a time: a late success replaces the error it follows.
  for (const auto& clip : {_mcAnimTextWp, _mcAnimTextAlb, _mcAnimTextSvd, _mcAnimTextErr})
    if (clip && clip->name != symbol) clip->gotoAndStop(clip->totalFrames());
  // Set even when the clip is missing; getProperty then finds no clip and reports no message.
  playing_ = symbol;
  auto clip = messageClip(symbol);
  if (!clip) {
    say("no art for the message " + symbol);
    return;
  }
  if (_stage) _stage->addChild(clip);  // back on top of whatever came since
  // The panel is looked up after this jump, because the last frame, where the clip was resting,
  // need not hold it.
  clip->gotoAndPlay(1);
  if (placeText_)
    if (auto board = clip->getChildByName("panel"); board && board->asContainer())
      rt::guard("message text", [&] { placeText_(*board->asContainer(), "txt", key); });
}

void GalleryWallpaper::succeed(const std::string& symbol, std::string_view key) {
  hideLoading();
  if (_sfxDone) rt::guard("done sound", [&] { _sfxDone(); });
  playMessage(symbol, key);
  done();
}

void GalleryWallpaper::fail(const std::string& why) {
  say("the save failed: " + why);
  // Everything pending is dropped with the save. If a step throws after arming the album wait, for
  // example, the leftover count would otherwise bring up a second error 100 ticks later.
  _timer = 0;
  _resultFun = nullptr;
  _errorExpect = 0;
  albumWaiting_ = false;
  hideLoading();
  playMessage(kErrorMessage, kTextNoSpace);
  done();
}

rt::Value GalleryWallpaper::getProperty(const std::string& name) const {
  if (name == "_screenNum") return rt::Value(_screenNum);
  if (name == "_timer") return rt::Value(_timer);
  if (name == "_errorExpect") return rt::Value(_errorExpect);
  if (name == "busy") return rt::Value(busy_);
  if (name == "loading") return rt::Value(_loadingMc && _loadingMc->parent() != nullptr);
  if (name == "message") {
    auto clip = messageClip(playing_);
    // A clip with no children counts as finished, so the name is reported only while the current
    // frame shows something.
    bool on = clip && clip->numChildren() > 0;
    return rt::Value(on ? playing_ : std::string());
  }
  if (name == "pictureWidth") return rt::Value(_stageWidth);
  if (name == "pictureHeight") return rt::Value(_stageHeight);
  return {};
}

}  // namespace ovrilla
