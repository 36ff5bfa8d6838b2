#include "runtime/app/Application.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>

#include "runtime/anim/Tween.h"
#include "runtime/app/NativeApp.h"
#include "runtime/core/Log.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/RasterStore.h"
#include "runtime/display/RasterWarmup.h"
#include "runtime/net/WebClient.h"
#include "runtime/render/CairoPainter.h"
#include "runtime/render/SdlPainter.h"
#include "runtime/sdl/SdlLibrary.h"

namespace rt {
namespace {
// Longest real wait for the network in one headless tick.
// Real time a headless run waits for one request, over all its frames.
constexpr double kSettleMs = 1500;
Application* g_app = nullptr;

// A headless run has no SDL to turn an interrupt or a termination into a
// quit event: it does so itself, as SDL does for a window, and only where
// nobody else has taken the signal.
volatile std::sig_atomic_t g_quitSignal = 0;
extern "C" void onQuitSignal(int) { g_quitSignal = 1; }
void catchQuitSignals() {
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction on {};
    on.sa_handler = onQuitSignal;
    sigemptyset(&on.sa_mask);
    sigaction(sig, &on, nullptr);
  }
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

std::string keyName(const SDL_Keysym& k) {
  switch (k.sym) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return "back";
    case SDLK_F1:
    case SDLK_MENU:
    case SDLK_APPLICATION: return "menu";
    case SDLK_AC_SEARCH: return "search";
    default: break;
  }
  std::string n = sdl().GetKeyName(k.sym);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  return n;
}
}  // namespace

Application::Application(AppOptions options) : options_(std::move(options)) {
  loop_ = std::make_unique<Loop>(options_.headless);
  stage_ = std::make_shared<Stage>(1280, 768);
  g_app = this;
}

Application::~Application() {
  if (g_app == this) g_app = nullptr;
  compositor_.reset();
  painter_.reset();
  if (frameTexture_) sdl().DestroyTexture(frameTexture_);
  if (renderer_) sdl().DestroyRenderer(renderer_);
  if (window_) sdl().DestroyWindow(window_);
  if (arrow_) sdl().FreeCursor(arrow_);
  if (hand_) sdl().FreeCursor(hand_);
  stage_->removeChildren();
}

Application* Application::current() { return g_app; }

bool Application::init() {
  if (options_.headless) {
    // No window, no events: a headless run needs nothing of SDL here. Its
    // frame is made by the first drawing (render()): a run that takes no
    // screenshot never pays for one.
    catchQuitSignals();
    softwareFrame_ = true;
  } else {
    if (!sdlApi()) return false;  // logged
    if (sdl().Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      log(std::string("[runtime] SDL would not start: ") + sdl().GetError());
      return false;
    }
    int w = options_.windowWidth, h = options_.windowHeight;
    SDL_Rect usable{0, 0, 1280, 768};
    if (sdl().GetDisplayUsableBounds(0, &usable) == 0) {
      stage_->fullScreenWidth = usable.w;
      stage_->fullScreenHeight = usable.h;
    }
    SDL_DisplayMode mode;
    if (sdl().GetDesktopDisplayMode(0, &mode) == 0) {
      stage_->fullScreenWidth = mode.w;
      stage_->fullScreenHeight = mode.h;
    }
    if (w <= 0 || h <= 0) {
      double fit = std::min({1.0, usable.w * 0.9 / stage_->stageWidth(), usable.h * 0.9 / stage_->stageHeight()});
      w = int(stage_->stageWidth() * fit);
      h = int(stage_->stageHeight() * fit);
    }
    window_ = sdl().CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      log(std::string("[runtime] no window: ") + sdl().GetError());
      return false;
    }
    renderer_ = sdl().CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = sdl().CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    arrow_ = sdl().CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    hand_ = sdl().CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  }
  if (!options_.headless) {
    if (!renderer_) {
      log(std::string("[runtime] no renderer: ") + sdl().GetError());
      return false;
    }
    SDL_RendererInfo info;
    // SDL's own software renderer is much slower at scaled and rotated
    // copies than pixman, so without a GPU we compose on the CPU ourselves.
    softwareFrame_ = sdl().GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  }
  if (softwareFrame_) {
    auto cairo = std::make_unique<CairoPainter>(frame_);
    cairo->preferSpeed = !options_.headless || options_.renderEveryFrame;
    painter_ = std::move(cairo);
  } else {
    painter_ = std::make_unique<SdlPainter>(renderer_);
  }
  compositor_ = std::make_unique<Compositor>(*painter_);
  if (!options_.frameLog.empty()) frameLog_.open(options_.frameLog);
  // Drawing every frame, what comes next is drawn ahead, off the loop's
  // thread; a headless run draws only its screenshots and warms nothing.
  // The store keeps what a few screens need, which grows with the screen.
  int ow = 0, oh = 0;
  outputSize(ow, oh);
  RasterWarmup::instance().setView(
      Matrix::scaling(double(ow) / stage_->stageWidth(), double(oh) / stage_->stageHeight()));
  RasterWarmup::instance().setEnabled(!options_.headless || options_.renderEveryFrame);
  RasterStore::shared().setByteBudget(std::max(size_t(32) << 20, size_t(ow) * size_t(oh) * 4 * 8));
  return true;
}

Point Application::windowToStage(double wx, double wy) const {
  int w = stage_->stageWidth(), h = stage_->stageHeight();
  if (window_) sdl().GetWindowSize(window_, &w, &h);
  return {wx * stage_->stageWidth() / std::max(1, w), wy * stage_->stageHeight() / std::max(1, h)};
}

void Application::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) stage_->pointerDownAt(windowToStage(e.button.x, e.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) stage_->pointerUpAt(windowToStage(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION: stage_->pointerMoveTo(windowToStage(e.motion.x, e.motion.y)); break;
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_F11 && window_) {
        fullscreen_ = !fullscreen_;
        sdl().SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        break;
      }
      NativeApp::instance().deliverKey(keyName(e.key.keysym), e.key.keysym.sym);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: NativeApp::instance().setActive(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED: NativeApp::instance().setActive(true); break;
        default: break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND: NativeApp::instance().setActive(false); break;
    case SDL_APP_DIDENTERFOREGROUND: NativeApp::instance().setActive(true); break;
    case SDL_QUIT: quit(); break;
    default: break;
  }
}

void Application::quit() {
  // The game hears exiting, then the application ends.
  Event ex(events::EXITING);
  NativeApp::instance().dispatchEvent(ex);
  NativeApp::instance().exit(0);
}

void Application::pumpEvents() {
  if (options_.headless) {
    if (g_quitSignal) {
      g_quitSignal = 0;
      timedInput([&] { quit(); });
    }
    return;
  }
  SDL_Event e;
  while (sdl().PollEvent(&e)) timedInput([&] { handleEvent(e); });
}

void Application::advanceTimelines() {
  // Clips made during this pass start next frame: take the list first.
  std::vector<std::shared_ptr<MovieClip>> clips;
  std::function<void(DisplayObject&)> walk = [&](DisplayObject& o) {
    if (auto* c = o.asContainer()) {
      if (auto* mc = dynamic_cast<MovieClip*>(c)) clips.push_back(std::static_pointer_cast<MovieClip>(mc->self()));
      for (auto& k : c->childList()) walk(*k);
    }
  };
  walk(*stage_);
  for (auto& mc : clips)
    if (mc->stage() == stage_.get()) mc->advance();
}

void Application::tick() {
  const auto start = std::chrono::steady_clock::now();
  times_ = FrameTimes{};
  times_.clockMs = loop_->nowMs();
  ++frames_;
  RasterStore::shared().startFrame();
  // Headless, the network answers within the tick: virtual time does not
  // run ahead of requests that a real second would have answered.
  if (options_.headless && net::WebClient::instance().inFlight() > 0) net::WebClient::instance().settle(kSettleMs);
  loop_->runPending();
  stage_->broadcast(events::ENTER_FRAME);
  advanceTimelines();
  Tweener::instance().update(loop_->nowMs());
  stage_->broadcast(events::EXIT_FRAME);
  times_.tickMs = msSince(start) + inputMs_;
  if (!options_.headless || options_.renderEveryFrame) render();
  if (frameLog_.isOpen()) {
    times_.frame = frames_;
    times_.workMs = msSince(start) + inputMs_;
    frameLog_.record(times_);
  }
  inputMs_ = 0;
  if (auto* vc = loop_->virtualClock()) vc->advance(frameMs());
}

void Application::timedInput(const std::function<void()>& handle) {
  const auto t0 = std::chrono::steady_clock::now();
  handle();
  inputMs_ += msSince(t0);
}

void Application::outputSize(int& w, int& h) const {
  w = stage_->stageWidth();
  h = stage_->stageHeight();
  if (window_) sdl().GetRendererOutputSize(renderer_, &w, &h);
  w = std::max(1, w);
  h = std::max(1, h);
}

void Application::render() {
  int ow = 0, oh = 0;
  outputSize(ow, oh);
  Matrix view = Matrix::scaling(double(ow) / stage_->stageWidth(), double(oh) / stage_->stageHeight());
  RasterWarmup::instance().setView(view);
  if (softwareFrame_ && (frame_.width != ow || frame_.height != oh)) {
    frame_ = Image(ow, oh, 0xff000000u);
    static_cast<CairoPainter&>(*painter_).retarget(frame_);
    if (frameTexture_) sdl().DestroyTexture(frameTexture_);
    frameTexture_ = nullptr;
  }
  auto t0 = std::chrono::steady_clock::now();
  compositor_->drawFrame(*stage_, view, background);
  times_.drawMs += msSince(t0);
  t0 = std::chrono::steady_clock::now();
  present();
  times_.presentMs += msSince(t0);
}

void Application::present() {
  if (!renderer_) return;
  int ow = frame_.width, oh = frame_.height;
  if (softwareFrame_) {
    if (!frameTexture_) {
      frameTexture_ = sdl().CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ow, oh);
      if (frameTexture_) sdl().SetTextureBlendMode(frameTexture_, SDL_BLENDMODE_NONE);
    }
    if (frameTexture_) {
      sdl().UpdateTexture(frameTexture_, nullptr, frame_.bytes(), frame_.stride());
      sdl().RenderCopy(renderer_, frameTexture_, nullptr, nullptr);
    }
  }
  sdl().RenderPresent(renderer_);
  updateCursor();
}

void Application::updateCursor() {
  if (!window_) return;
  sdl().ShowCursor(stage_->pointerHidden ? SDL_DISABLE : SDL_ENABLE);
  bool want = stage_->handCursorWanted();
  if (want != handShown_) {
    sdl().SetCursor(want ? hand_ : arrow_);
    handShown_ = want;
  }
}

int Application::run() {
  auto& app = NativeApp::instance();
  while (!app.exitRequested()) {
    if (options_.headless) {
      pumpEvents();
      if (!app.exitRequested()) tick();
      continue;
    }
    frameInTime();
  }
  return app.exitCode();
}

bool Application::frameInTime() {
  auto& app = NativeApp::instance();
  if (nextFrameMs_ < 0) nextFrameMs_ = loop_->nowMs();
  for (;;) {
    pumpEvents();
    if (app.exitRequested()) return false;
    const double now = loop_->nowMs();
    if (now >= nextFrameMs_) {
      tick();
      nextFrameMs_ += frameMs();
      if (nextFrameMs_ < now - 250) nextFrameMs_ = now + frameMs();  // after a stall, do not race to catch up
      return true;
    }
    sdl().Delay(static_cast<Uint32>(std::max(1.0, std::min(nextFrameMs_ - now, 10.0))));
  }
}

void Application::runFrames(int n) {
  for (int i = 0; i < n && !NativeApp::instance().exitRequested(); ++i) {
    pumpEvents();
    tick();
  }
}

void Application::renderStill() {
  // A still: drawn at full quality even where live frames trade it for speed.
  auto& cairo = static_cast<CairoPainter&>(*painter_);
  const bool fast = cairo.preferSpeed;
  cairo.preferSpeed = false;
  render();
  cairo.preferSpeed = fast;
}

ImagePtr Application::capture() {
  if (options_.headless) {
    renderStill();
    auto img = std::make_shared<Image>(frame_);
    for (auto& p : img->pixels) p |= 0xff000000u;  // the screen is opaque
    return img;
  }
  return renderToImage(*stage_, stage_->stageWidth(), stage_->stageHeight(), stage_->transform(),
                       0xff000000u | background);
}

bool Application::screenshot(const std::string& path) {
  if (options_.headless) {
    // Written from the frame itself: the screen is opaque, so no copy is
    // needed to say so.
    renderStill();
    return writeOpaquePng(frame_, path);
  }
  ImagePtr img = capture();
  return img && writePng(*img, path);
}

}  // namespace rt
