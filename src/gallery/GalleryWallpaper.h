#pragma once
// Saves a picture of the screen: into the device's photo album (phones), as a
// JPEG file through the save-file dialog (desktops), or as the wallpaper
// (Android). One shared controller; the end screen configures it on every
// visit and hands it the two buttons, what to draw and what to hide while
// drawing.
//
//   auto& g = GalleryWallpaper::instance();
//   g.e_gameTitle("Ovrilla");
//   g.start(nullptr, root.get());
//   g.e_printMcArr({PrintEntry::modify({100, 0, 0, 1}), PrintEntry::draw(root)});
//   g.e_hideMcArr({btnSave, btnWall});
//   g.e_btnGallary(btnSave);
//   g.e_btnWallpaper(btnWall);
//   g.start(wallpaperService);
//
// A save runs in steps a tick or two apart, so the loading board is on
// screen before the drawing, and ends with a message animation and the done
// sound, or the error animation. Presses on either button are ignored until
// the running save has ended. The photo album has 100 ticks to answer; a
// success that comes later is still shown as a success. The wallpaper's own
// answer decides between its message and the error. Storage failures of any
// kind end in the error animation and leave what was stored before.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extensions/Registry.h"
#include "extensions/album/PhotoAlbum.h"
#include "extensions/savedialog/SaveFileDialog.h"
#include "extensions/wallpaper/WallpaperSetter.h"
#include "gallery/IStorageManager.h"
#include "runtime/core/Image.h"
#include "runtime/display/Event.h"
#include "runtime/display/EventDispatcher.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"

namespace ovrilla {

// One entry of the print list: a display object to draw, or a modifier list
// (scale in percent, x offset, y offset, flag) for the next display object.
// A modifier applies to a wallpaper always, and to an album or file picture
// only when its flag (the fourth number) is 1.
struct PrintEntry {
  std::shared_ptr<rt::DisplayObject> object;
  std::vector<double> modifier;

  static PrintEntry draw(std::shared_ptr<rt::DisplayObject> o) { return {std::move(o), {}}; }
  static PrintEntry modify(std::vector<double> m) { return {nullptr, std::move(m)}; }
};

class GalleryWallpaper : public rt::Object {
 public:
  static constexpr const char* kLogPrefix = "[GalleryWallpaper v1.04]:";
  static constexpr int kAlbumWaitTicks = 100;
  static constexpr const char* kCounterName = "screenNum.svf";
  static constexpr const char* kWallpaperName = "bg1.png";
  static constexpr const char* kListName = "saveFile.svf";
  static constexpr int kJpegQuality = 90;

  // The one controller, made on first use.
  static GalleryWallpaper& instance();
  static std::shared_ptr<GalleryWallpaper> shared();
  // Forgets the controller (tests, and a new run in the same process).
  static void resetInstance();

  GalleryWallpaper();
  ~GalleryWallpaper() override;

  // Where the photo album and the save-file dialog are looked up by name.
  void setExtensions(const rt::ext::Registry* registry) { extensions_ = registry; }
  // Puts the text of a key into a text field of a message board (the game's
  // text placement). Without one the boards keep the text of their art.
  using TextPlacer = std::function<void(rt::Container& board, const std::string& field, std::string_view key)>;
  void setTextPlacer(TextPlacer placer) { placeText_ = std::move(placer); }
  // Replaces the store chosen at construction (tests).
  void setStorageManager(std::unique_ptr<IStorageManager> storage) { _storageManager = std::move(storage); }
  IStorageManager& storageManager() { return *_storageManager; }

  // Takes the wallpaper service and the stage (from a display object on it)
  // when given and none is held yet, connects the buttons and prepares the
  // loading board and the message animations.
  void start(std::shared_ptr<rt::ext::WallpaperSetter> service = nullptr, rt::DisplayObject* displayObject = nullptr,
             bool debug = false);

  // Settings.
  void e_gameTitle(const std::string& title);
  void e_printMcArr(std::vector<PrintEntry> list);
  void e_hideMcArr(std::vector<std::shared_ptr<rt::DisplayObject>> list);
  void e_btnGallary(std::shared_ptr<rt::DisplayObject> button);
  void e_btnWallpaper(std::shared_ptr<rt::DisplayObject> button);
  void e_loadingMc(std::shared_ptr<rt::DisplayObject> indicator);
  // The done sound; an empty function means silence.
  void e_funSfxOnLoadingComplete(std::function<void()> sound) { _sfxDone = std::move(sound); }
  // Draws an album picture and gives it.
  rt::ImagePtr e_screenShot();
  // Stores a list (with the "list saved" message) and reads one back.
  void e_saveArr(const std::vector<int32_t>& list, const std::string& name = kListName);
  std::vector<int32_t> e_loadArr(const std::string& name = kListName);

  // What the controller is doing, for tests and the autopilot.
  bool busy() const { return busy_; }
  int screenNum() const { return _screenNum; }
  int timer() const { return _timer; }
  int errorExpect() const { return _errorExpect; }
  int pictureWidth() const { return _stageWidth; }
  int pictureHeight() const { return _stageHeight; }
  const rt::ImagePtr& picture() const { return _screenShot; }
  std::shared_ptr<rt::MovieClip> messageClip(const std::string& symbol) const;
  std::shared_ptr<rt::DisplayObject> loadingMc() const { return _loadingMc; }

  // "_screenNum", "_timer", "_errorExpect", "busy", "loading" (the board is
  // on the stage) and "message" (the symbol of the message playing, or "").
  rt::Value getProperty(const std::string& name) const override;

 private:
  enum class Kind { Album, Wallpaper };

  void takeStage(rt::DisplayObject* o);
  void tick();
  void after(int ticks, std::function<void()> step);
  void draw(Kind kind);

  void albumClicked();
  void albumHandOver();
  void albumAnswered(uint64_t request, rt::ext::AlbumResult result);
  void albumError(const std::string& eventType);
  void fileClicked();
  void wallpaperClicked();
  void wallpaperStore();
  void wallpaperSet();
  void wallpaperError();

  // True (and the save dropped) when the pressed button has left the stage.
  bool screenGone(const std::weak_ptr<rt::DisplayObject>& button);
  void showLoading();
  void hideLoading();
  void playMessage(const std::string& symbol, std::string_view key);
  void succeed(const std::string& symbol, std::string_view key);
  void fail(const std::string& why);
  void done() { busy_ = false; }

  // Platform facts.
  std::string platformOS_;
  bool nativeApp_ = false;
  bool mobile_ = false;

  std::shared_ptr<rt::ext::WallpaperSetter> _wallpaperManager;
  std::unique_ptr<IStorageManager> _storageManager;
  std::shared_ptr<rt::ext::PhotoAlbum> _cameraRoll;
  bool _debug = false;
  rt::Stage* _stage = nullptr;
  std::weak_ptr<rt::Object> stageAlive_;  // _stage, while it lives
  int32_t _stageWidth = 0, _stageHeight = 0;
  double _scaleX = 1, _scaleY = 1;
  rt::ImagePtr _screenShot;
  std::vector<PrintEntry> _printMcArr;
  std::vector<std::weak_ptr<rt::DisplayObject>> _hideMcArr;
  std::weak_ptr<rt::DisplayObject> _btnGallary, _btnWallpaper;
  std::shared_ptr<rt::DisplayObject> _loadingMc;
  std::shared_ptr<rt::ext::SaveFileDialog> _fileReference;
  std::string _gameTitle;
  int32_t _screenNum = 0;
  int32_t _timer = 0;
  std::function<void()> _sfxDone;
  std::shared_ptr<rt::MovieClip> _mcAnimTextWp, _mcAnimTextAlb, _mcAnimTextSvd, _mcAnimTextErr;
  int32_t _errorExpect = 0;
  std::optional<std::string> _file;
  std::function<void()> _resultFun;

  const rt::ext::Registry* extensions_ = nullptr;
  TextPlacer placeText_;
  bool busy_ = false;
  bool messagesMade_ = false;
  uint64_t albumRequest_ = 0;   // the picture last handed to the album
  bool albumWaiting_ = false;   // its answer is still expected in time
  std::string playing_;         // the message last started
  rt::Listener tickListener_;
  rt::Listener albumClick_, fileClick_, wallpaperClick_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);  // the handles above act while it lives
  std::shared_ptr<rt::DisplayObject> preview_;
};

}  // namespace ovrilla
