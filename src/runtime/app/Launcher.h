#pragma once
// The common start of every program built on the runtime: reads the command
// line, opens the window (or the headless screen) and the services, loads
// the art, puts the root clip on the stage and runs the window, an autopilot
// script or a number of frames. A game gives its art and its set-up:
//
//   int main(int argc, char** argv) {
//     rt::GameSetup game;
//     game.art = "assets/art/library.sym";
//     game.root = "GameRoot";
//     game.beforeRoot = [](rt::Application&) { registerClipClasses(); };
//     return rt::launch(argc, argv, game);
//   }
#include <functional>
#include <string>

#include "runtime/app/Application.h"
#include "runtime/app/AutopilotHost.h"
#include "runtime/app/LaunchOptions.h"

namespace rt {

struct GameSetup {
  std::string art;   // symbol library, relative to the source folder unless absolute
  std::string root;  // root symbol
  // After the art is loaded, before the root is made: clip classes, behaviours.
  // An art::ArtError thrown here stops the program as broken art does.
  std::function<void(Application&, const LaunchOptions&)> beforeRoot;
  // Binds what the game adds to the autopilot (fakes it owns).
  std::function<void(AutopilotHost&)> bindAutopilot;
};

// Exit codes beyond the autopilot's 0, 1 and 2.
inline constexpr int kExitNoScreen = 4;
inline constexpr int kExitArtBroken = 3;

int launch(int argc, char** argv, const GameSetup& game);

}  // namespace rt
