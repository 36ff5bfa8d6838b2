// Starts the runtime with the game: reads the command line, opens the window
// (or the headless screen), loads the art and puts the root clip on the
// stage, then runs the window, an autopilot script or a number of frames.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/app/Application.h"
#include "runtime/app/ArtSetup.h"
#include "runtime/app/AutopilotHost.h"
#include "runtime/app/LaunchOptions.h"
#include "runtime/art/ArtError.h"
#include "runtime/autopilot/Autopilot.h"
#include "runtime/core/Log.h"
#include "runtime/display/SymbolFactory.h"

namespace {

constexpr int kArtBroken = 3;

struct ArtChoice {
  std::string library;
  std::string root;
};

// The game's own art, unless the command line names other art. Until the
// game's art exists the runtime's sample library is shown.
ArtChoice chooseArt(const rt::LaunchOptions& o) {
  namespace fs = std::filesystem;
  const fs::path source = OVRILLA_SOURCE_DIR;
  if (!o.art.empty()) return {o.art, o.root.empty() ? "Root" : o.root};
  fs::path game = source / "assets/art/library.sym";
  if (fs::exists(game)) return {game.string(), o.root.empty() ? "GameRoot" : o.root};
  rt::log("[runtime] the game's art is not there yet; showing the runtime's sample art");
  return {(source / "tests/art/sample/library.sym").string(), o.root.empty() ? "SampleRoot" : o.root};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto opts = rt::parseLaunchOptions(args, error);
  if (!opts) {
    std::fprintf(stderr, "ovrilla: %s\n%s", error.c_str(), rt::launchUsage());
    return 2;
  }
  if (opts->help) {
    std::fputs(rt::launchUsage(), stdout);
    return 0;
  }
  rt::setLogToStderr(true);
  if (!opts->logFile.empty()) rt::setLogFile(opts->logFile);

  rt::AppOptions appOptions;
  appOptions.headless = opts->headless;
  appOptions.windowWidth = opts->windowWidth;
  appOptions.windowHeight = opts->windowHeight;
  rt::Application app(appOptions);
  if (!app.init()) return 1;

  ArtChoice art = chooseArt(*opts);
  std::shared_ptr<rt::DisplayObject> root;
  try {
    rt::loadArt(art.library);
  } catch (const rt::art::ArtError& e) {
    rt::log(std::string("[art] ") + e.what());
    return kArtBroken;
  }
  root = rt::SymbolFactory::instance().create(art.root);
  if (!root) {
    rt::log("[art] " + art.library + " has no symbol " + art.root);
    return kArtBroken;
  }
  app.stage().addChild(root);

  int code = 0;
  if (!opts->script.empty()) {
    rt::AutopilotHost host(app, opts->screenshots);
    host.root = [root] { return root; };
    code = rt::autopilot::runScriptFile(opts->script, host);
  } else if (opts->headless) {
    app.runFrames(opts->frames < 0 ? 1 : opts->frames);
    if (!opts->screenshots.empty()) {
      std::filesystem::create_directories(opts->screenshots);
      app.screenshot(opts->screenshots + "/last.png");
    }
  } else {
    code = app.run();
  }
  app.stage().removeChildren();
  SDL_Quit();
  return code;
}
