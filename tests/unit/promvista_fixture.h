#pragma once
// The promotion client headless in virtual time, against the publisher's
// stand-in served in this process, with its own data folder. Requests are
// read back from the stand-in's log, decoded as the service reads them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include <httplib.h>

#include "PromotionService.h"
#include "PublisherStub.h"
#include "promvista/PromVista.h"
#include "promvista/utils/Path.h"
#include "runtime/app/Application.h"
#include "runtime/app/ArtSetup.h"
#include "runtime/app/NativeApp.h"
#include "runtime/core/Log.h"
#include "runtime/net/WebClient.h"
#include "runtime/platform/Folders.h"
#include "runtime/storage/LocalStore.h"

struct PromotionRun : ::testing::Test {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ovrilla-promvista-" + std::to_string(::getpid()));
  std::unique_ptr<rt::Application> app;
  std::unique_ptr<stub::PublisherStub> server;
  std::unique_ptr<stub::PromotionService> service;
  std::vector<std::string> opened;

  static constexpr const char* KEY = "5f3a9c2e7b1d4f6a8c0e2b4d6f8a1c3e";

  void SetUp() override {
    rt::setLogToStderr(false);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    rt::platform::setDataDir((dir / "app").string());
    rt::LocalStore::resetShared();
    rt::NativeApp::instance().resetForTests();
    rt::AppOptions o;
    o.headless = true;
    app = std::make_unique<rt::Application>(o);
    ASSERT_TRUE(app->init());
    static const bool art = (rt::loadArt(std::string(OVRILLA_SOURCE_DIR) + "/assets/art/library.sym"), true);
    (void)art;
    server = std::make_unique<stub::PublisherStub>(
        stub::StubOptions{.port = 0, .dataDir = OVRILLA_STUB_DATA_DIR, .logPath = dir / "stub.jsonl"});
    service = std::make_unique<stub::PromotionService>(OVRILLA_STUB_DATA_DIR);
    service->install(*server);
    ASSERT_TRUE(server->start());
    // Answered once, so the stand-in is serving before a test can end: a
    // stop before its loop runs would leave the loop waiting for ever.
    httplib::Client(server->baseUrl()).Get("/_stub/status");
    ovrilla::PromVista::resetForTests();
    ovrilla::Path::setBaseForTests(server->baseUrl() + "/");
  }

  void TearDown() override {
    ovrilla::PromVista::resetForTests();
    rt::net::WebClient::instance().closeAll();
    server->stop();
    ovrilla::Path::setBaseForTests("");
    rt::LocalStore::resetShared();
    rt::platform::setDataDir("");
    app.reset();
    std::filesystem::remove_all(dir);
  }

  // The host a game gives the client; the gate lets every request through.
  ovrilla::PromVista::Host host(std::function<std::optional<std::string>()> consent) {
    ovrilla::PromVista::Host h;
    h.consentGate = std::move(consent);
    h.parentsGate = [](std::function<void()> passed) { passed(); };
    h.openUrl = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    return h;
  }

  void start(std::function<std::optional<std::string>()> consent = [] { return std::nullopt; }) {
    ovrilla::PromVista::setHost(host(std::move(consent)));
    ovrilla::PromVista::init(KEY);
    ovrilla::PromVista::initByEvent();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) app->tick();
  }

  // The stand-in's log: one object per request, query and form decoded.
  std::vector<nlohmann::json> requests(const std::string& route = "") const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / "stub.jsonl");
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      auto j = nlohmann::json::parse(line);
      if (route.empty() || j["route"] == route) out.push_back(j);
    }
    return out;
  }
};
