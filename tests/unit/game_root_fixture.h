#pragma once
// The game's root on its own art, headless in virtual time, played up to the
// title: the start the shell and behaviour tests share. Every run gets its
// own data folder and leaves the singletons as it found them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "runtime/app/Application.h"
#include "runtime/app/ArtSetup.h"
#include "runtime/app/NativeApp.h"
#include "runtime/core/Log.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/platform/Folders.h"
#include "runtime/sound/SoundSystem.h"
#include "runtime/storage/LocalStore.h"
#include "shell/GameRoot.h"
#include "shell/boot/BootUp.h"
#include "shell/leave/LeaveUi.h"

struct GameRootRun : ::testing::Test {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ovrilla-root-" + std::to_string(::getpid()));
  std::unique_ptr<rt::Application> app;
  std::shared_ptr<ovrilla::GameRoot> root;

  // Makes the root (registrations first, as the game's start does) and
  // plays it to the title.
  void startGame(const std::function<void()>& registerMore = {}) {
    rt::setLogToStderr(false);
    rt::platform::setDataDir(dir.string());
    rt::AppOptions o;
    o.headless = true;
    app = std::make_unique<rt::Application>(o);
    ASSERT_TRUE(app->init());
    rt::loadArt(std::string(OVRILLA_SOURCE_DIR) + "/assets/art/library.sym");
    ovrilla::GameRoot::registerClass();
    ovrilla::LeaveUi::registerSymbol();
    if (registerMore) registerMore();
    root = std::dynamic_pointer_cast<ovrilla::GameRoot>(
        rt::SymbolFactory::instance().create(ovrilla::GameRoot::kSymbol));
    ASSERT_TRUE(root);
    app->stage().addChild(root);
    ASSERT_TRUE(runUntil("startpage", 400));
  }

  void TearDown() override {
    if (app) app->stage().removeChildren();
    root.reset();
    ovrilla::BootUp::reset();
    rt::SymbolFactory::instance().reset();
    rt::NativeApp::instance().resetForTests();
    rt::setSoundSystem(nullptr);
    rt::LocalStore::resetShared();
    app.reset();
    std::filesystem::remove_all(dir);
    rt::setLogToStderr(true);
  }

  bool runUntil(const std::string& label, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (root->currentLabel() == label) return true;
      app->tick();
    }
    return root->currentLabel() == label;
  }
};
