#include "runtime/app/Launcher.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <filesystem>
#include <vector>

#include "runtime/app/ArtSetup.h"
#include "runtime/assets/Assets.h"
#include "runtime/art/ArtError.h"
#include "runtime/autopilot/Autopilot.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/display/RasterWarmup.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/device/Accelerometer.h"
#include "runtime/net/CurlLibrary.h"
#include "runtime/net/RequestLog.h"
#include "runtime/net/WebClient.h"
#include "runtime/platform/Folders.h"
#include "runtime/platform/OpenUrl.h"
#include "runtime/sound/SoundLog.h"
#include "runtime/sound/SoundSystem.h"
#include "runtime/files/Files.h"
#include "runtime/storage/LocalStore.h"
#include "runtime/text/FontSetup.h"
#include "runtime/text/TextField.h"

namespace rt {
namespace {

// A path given relative is below the game folder.
std::string fromSource(const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_absolute()) return path;
  return (std::filesystem::path(assets::root()) / p).string();
}

// Sound, storage, web and the text engine, before any game code runs.
void startServices(const LaunchOptions& o) {
  if (!o.dataDir.empty()) platform::setDataDir(o.dataDir);
  log("[assets] game folder " + assets::root());
  // A write killed half-way leaves its temporary file; the real file is whole.
  files::removeLeftoverTemps(files::privateFolder());
  files::removeLeftoverTemps(files::documentsFolder(), 0);
  text::FontSetup::init();
  // A window run asks the network for the consent answers in its first
  // frames; opening libcurl and its TLS there would stall the first frame
  // by 10 ms or more, so it is opened now. A headless run opens it only if
  // a request goes out.
  if (!o.headless) net::curlApi();
  TextField::urlOpener() = [](const std::string& url) { platform::openUrl(url); };
  if (!o.soundLog.empty()) sound().soundLog().setFile(o.soundLog);
  if (!o.requestLog.empty()) net::RequestLog::instance().setFile(o.requestLog);
}

// In the order that lets each service still use the ones below it.
void stopServices() {
  net::WebClient::instance().closeAll();
  setSoundSystem(nullptr);
  LocalStore::resetShared();
}

void bindServices(AutopilotHost& host) {
  host.soundPlayedSinceFn = [](const std::string& a, double since) {
    return sound().soundLog().soundPlayedSince(a, since);
  };
  host.soundPlayingFn = [](const std::string& a) { return sound().soundLog().isPlaying(a); };
  host.webRequestSinceFn = [](const std::string& part, double since) {
    return net::RequestLog::instance().webRequestSince(part, since);
  };
  host.accelerometerFn = [](double x, double y, double z) { device::Accelerometer::supply(x, y, z); };
}

}  // namespace

int launch(int argc, char** argv, const GameSetup& game) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto opts = parseLaunchOptions(args, error);
  if (!opts) {
    std::fprintf(stderr, "%s: %s\n%s", argc > 0 ? argv[0] : "ovrilla", error.c_str(), launchUsage());
    return 2;
  }
#if defined(__GLIBC__)
  // Pictures of a screen and more are made and dropped as screens come and
  // go; with memory of their own they give it back when dropped, where
  // glibc's moving threshold would keep them in a heap that only grows. A
  // headless run is short and keeps what it frees instead: every buffer up
  // to the largest threshold comes from the heap, and the heap is not handed
  // back to the system before the end, so pictures, screenshots and the
  // threads' memory reuse pages already faulted in rather than new, zeroed
  // ones (a fifth of a screenshot-heavy script; a consent script takes 6 %
  // fewer page faults and 7 % less time), for about the same peak.
  if (!opts->headless) {
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  } else {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
  }
#endif
  if (opts->help) {
    std::fputs(launchUsage(), stdout);
    return 0;
  }
  setLogToStderr(true);
  if (!opts->logFile.empty()) setLogFile(opts->logFile);
  if (opts->seed) Random::shared().seed(*opts->seed);
  // A run that went wrong by chance can be played again with this seed.
  log("[runtime] seed " + std::to_string(Random::shared().seedValue()));

  AppOptions appOptions;
  appOptions.headless = opts->headless;
  appOptions.windowWidth = opts->windowWidth;
  appOptions.windowHeight = opts->windowHeight;
  appOptions.frameLog = opts->frameLog;
  appOptions.renderEveryFrame = opts->drawEveryFrame;
  Application app(appOptions);
  if (!app.init()) return kExitNoScreen;
  startServices(*opts);

  const std::string library = fromSource(opts->art.empty() ? game.art : opts->art);
  const std::string rootName = opts->root.empty() ? game.root : opts->root;
  try {
    loadArt(library);
  } catch (const art::ArtError& e) {
    log(std::string("[art] ") + e.what());
    stopServices();
    return kExitArtBroken;
  }
  // The root's first frame is drawn as soon as the root is made: begin now.
  RasterWarmup::instance().warmSymbol(rootName, app.stage().concatenatedMatrix());
  try {
    if (game.beforeRoot) game.beforeRoot(app, *opts);
  } catch (const art::ArtError& e) {
    log(std::string("[art] ") + e.what());
    stopServices();
    return kExitArtBroken;
  }
  std::shared_ptr<DisplayObject> root = SymbolFactory::instance().create(rootName);
  if (!root) {
    log("[art] " + library + " has no symbol " + rootName);
    stopServices();
    return kExitArtBroken;
  }
  app.stage().addChild(root);

  int code = 0;
  if (!opts->script.empty()) {
    AutopilotHost host(app, opts->screenshots);
    host.root = [root] { return root; };
    bindServices(host);
    if (game.bindAutopilot) game.bindAutopilot(host);
    code = autopilot::runScriptFile(opts->script, host);
  } else if (opts->headless) {
    app.runFrames(opts->frames < 0 ? 1 : opts->frames);
    if (!opts->screenshots.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(opts->screenshots, ec);
      app.screenshot((std::filesystem::path(opts->screenshots) / "last.png").string());
    }
  } else {
    code = app.run();
  }
  app.stage().removeChildren();
  stopServices();
  return code;
}

}  // namespace rt
