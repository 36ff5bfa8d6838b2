/*
 * Simulates ads in process: the network hands out full-screen ads and banners that share one
 * Context with it, so a new behaviour or presenter also reaches ads created earlier. A load is
 * logged, then answered by a loop timer that carries the outcome chosen when the load began. A
 * full-screen ad goes from idle through loading and loaded to showing, and back to idle when the
 * presenter's callback arrives. initialize() has to come before a load, and a load has to fill
 * before show(). Timers and posted events hold the ads weakly, so an ad the game drops falls
 * silent.
 */
#include "extensions/ads/SimulatedAdNetwork.h"

#include <cstdint>
#include <vector>

#include "runtime/core/Guard.h"
#include "runtime/core/Loop.h"

namespace rt::ext {

class SimFullScreenAd;
class SimBanner;

// The ads hold this strongly, so it refers back to them weakly; strong pointers in both directions
// would form a cycle that is not freed.
struct SimulatedAdNetwork::Context {
  AdBehaviour behaviour;
  AdRequestLog requestLog;
  std::shared_ptr<AdPresenter> presenter;
  bool initialized = false;
  // The ad last handed to a presenter. Closing does not clear it, so a reader must also ask the ad
  // whether it is showing().
  std::weak_ptr<SimFullScreenAd> showing;
  // In creation order, which decides who gets a tap; an entry may have expired, so lock it before
  // use.
  std::vector<std::weak_ptr<SimBanner>> banners;
};
using Context = SimulatedAdNetwork::Context;

namespace {

// Delivers an event from the loop, never from inside the caller's call.
template <class Ad>
void emitLater(const std::weak_ptr<Ad>& weak, AdEvent event) {
  // The lock is taken at delivery, so an ad released between the post and the loop's turn gets
  // nothing.
  rt::Loop::current().post([weak, event] {
    if (auto ad = weak.lock()) ad->deliver(event);
  });
}

}  // namespace

class SimFullScreenAd final : public FullScreenAd, public std::enable_shared_from_this<SimFullScreenAd> {
 public:
  SimFullScreenAd(std::shared_ptr<Context> ctx, AdKind kind, std::string unitId)
      : ctx_(std::move(ctx)), kind_(kind), unitId_(std::move(unitId)) {}

  AdKind kind() const override { return kind_; }
  std::string unitId() const override { return unitId_; }
  void setListener(AdListener listener) override { listener_ = std::move(listener); }
  bool isLoaded() const override { return state_ == State::Loaded; }

  // True means the request was accepted; the outcome comes later through the listener. Loading
  // again while Loading or Loaded is allowed, but gives up the earlier result: the ad cannot be
  // shown until the new answer arrives.
  bool load(const AdRequest& request) override {
    if (!ctx_->initialized) {
      rt::log(std::string("[AdNetwork] ") + toText(kind_) + " load before initialize, ignored");
      return false;
    }
    if (unitId_.empty()) {
      rt::log(std::string("[AdNetwork] ") + toText(kind_) + " load without a unit id, ignored");
      return false;
    }
    // A reload here would overwrite Showing, and closed() would then return early without
    // reporting Closed.
    if (state_ == State::Showing) {
      rt::log(std::string("[AdNetwork] ") + toText(kind_) + " load while it is showing, ignored");
      return false;
    }
    ctx_->requestLog.recordRequest(kind_, unitId_, request);
    state_ = State::Loading;
    uint64_t generation = ++generation_;  // a newer load replaces this one
    bool fill = ctx_->behaviour.fill;
    int code = ctx_->behaviour.errorCode;
    std::weak_ptr<SimFullScreenAd> weak = weak_from_this();
    rt::Loop::current().setTimeout(ctx_->behaviour.latencyMs, [weak, generation, fill, code] {
      auto self = weak.lock();
      // Two loads in a row get generations 1 and 2; the first timer finds 2 in the ad and returns,
      // so a single answer is delivered.
      if (!self || self->generation_ != generation || self->state_ != State::Loading) return;
      // The state changes before the listener runs, so a listener can call show() on Loaded, or
      // load() again on Error, straight away.
      self->state_ = fill ? State::Loaded : State::Idle;
      AdEvent e{self->kind_, fill ? AdEventType::Loaded : AdEventType::Error};
      if (!fill) e.errorCode = code;
      self->deliver(e);
    });
    return true;
  }

  // Uses up the loaded ad: after true, another load is needed before the next show. Without a
  // presenter it returns false and the ad stays Loaded.
  bool show() override {
    if (state_ != State::Loaded) {
      rt::log(std::string("[AdNetwork] ") + toText(kind_) + " show before loaded, ignored");
      return false;
    }
    auto presenter = ctx_->presenter;
    if (!presenter) {
      rt::log("[AdNetwork] no ad presenter, nothing shown");
      return false;
    }
    // Set before the presenter is called, because closed() ignores the callback in any other
    // state; a presenter that closed at once would otherwise leave the ad stuck in Showing.
    state_ = State::Showing;
    ctx_->showing = weak_from_this();
    std::weak_ptr<SimFullScreenAd> weak = weak_from_this();
    // Posted ahead of the presenter call, so that Opened is queued before Closed even when the
    // presenter closes at once.
    emitLater(weak, {kind_, AdEventType::Opened});
    if (kind_ == AdKind::Rewarded) emitLater(weak, {kind_, AdEventType::VideoStarted});
    const char* title = kind_ == AdKind::Rewarded ? "Test rewarded video" : "Test interstitial";
    presenter->showFullScreenAd(title, [weak] {
      if (auto self = weak.lock()) self->closed();
    });
    return true;
  }

  // Leaves the state alone: the ad stays open until the presenter closes it.
  void tap() { emitLater(weak_from_this(), {kind_, AdEventType::LeftApplication}); }
  bool showing() const { return state_ == State::Showing; }

  // The listener is looked up at delivery, so one set after load() still gets the answer; without
  // a listener the event is dropped.
  void deliver(const AdEvent& e) {
    if (listener_) rt::guard("ad listener", [&] { listener_(e); });
  }

 private:
  enum class State { Idle, Loading, Loaded, Showing };

  // Runs from the presenter's callback. A second call finds Idle and returns, so the events go out
  // once per showing. With the default behaviour a rewarded video posts Rewarded (1, "reward") and
  // then Closed; an interstitial posts Closed alone.
  void closed() {
    if (state_ != State::Showing) return;
    state_ = State::Idle;
    std::weak_ptr<SimFullScreenAd> weak = weak_from_this();
    if (kind_ == AdKind::Rewarded && ctx_->behaviour.rewardOnClose) {
      AdEvent r{kind_, AdEventType::Rewarded};
      r.rewardAmount = ctx_->behaviour.rewardAmount;
      r.rewardType = ctx_->behaviour.rewardType;
      emitLater(weak, r);
    }
    emitLater(weak, {kind_, AdEventType::Closed});
  }

  std::shared_ptr<Context> ctx_;
  AdKind kind_;
  std::string unitId_;
  AdListener listener_;
  State state_ = State::Idle;
  uint64_t generation_ = 0;
};

// Unlike a full-screen ad, a banner keeps its earlier fill while a reload is pending and also when
// that reload fails. destroy() is final: afterwards load, show, hide and tap all return false.
class SimBanner final : public BannerAd, public std::enable_shared_from_this<SimBanner> {
 public:
  SimBanner(std::shared_ptr<Context> ctx, std::string unitId) : ctx_(std::move(ctx)), unitId_(std::move(unitId)) {}

  std::string unitId() const override { return unitId_; }
  void setListener(AdListener listener) override { listener_ = std::move(listener); }
  bool isLoaded() const override { return loaded_; }
  bool isVisible() const override { return visible_; }
  PixelSize sizePx() const override { return loaded_ ? size_ : PixelSize{}; }

  bool load(const AdRequest& request) override {
    if (destroyed_ || !ctx_->initialized || unitId_.empty()) {
      rt::log("[AdNetwork] banner load on a destroyed or uninitialised banner, ignored");
      return false;
    }
    ctx_->requestLog.recordRequest(AdKind::Banner, unitId_, request);
    uint64_t generation = ++generation_;
    const AdBehaviour& b = ctx_->behaviour;
    bool fill = b.fill;
    int code = b.errorCode;
    // Measured when the load starts, and published with the fill. The default 1280x768 screen
    // gives 1280x90.
    PixelSize size = smartBannerSize(b.screenWidthPx, b.screenHeightPx);
    std::weak_ptr<SimBanner> weak = weak_from_this();
    rt::Loop::current().setTimeout(b.latencyMs, [weak, generation, fill, code, size] {
      auto self = weak.lock();
      // destroy() does not advance the generation, so the flag needs its own test to drop an
      // answer that is still pending.
      if (!self || self->destroyed_ || self->generation_ != generation) return;
      AdEvent e{AdKind::Banner, fill ? AdEventType::Loaded : AdEventType::Error};
      if (fill) {
        self->loaded_ = true;
        self->size_ = size;
      } else {
        e.errorCode = code;
      }
      self->deliver(e);
    });
    return true;
  }

  void place(BannerHAlign h, BannerVAlign v) override {
    h_ = h;
    v_ = v;
  }
  bool show() override { return setVisible(true); }
  bool hide() override { return setVisible(false); }
  void destroy() override {
    destroyed_ = true;
    loaded_ = false;
    visible_ = false;
  }

  // No presenter takes part, and the banner stays visible afterwards. A hidden or unloaded banner
  // returns false, which lets tapBanner() try the next one.
  bool tap() {
    if (!loaded_ || !visible_) return false;
    std::weak_ptr<SimBanner> weak = weak_from_this();
    for (auto t : {AdEventType::Opened, AdEventType::LeftApplication, AdEventType::Closed})
      emitLater(weak, {AdKind::Banner, t});
    return true;
  }

  void deliver(const AdEvent& e) {
    if (listener_) rt::guard("banner listener", [&] { listener_(e); });
  }

 private:
  // Needs a filled load, for hiding as well as showing. Setting the value it already has succeeds.
  bool setVisible(bool on) {
    if (destroyed_ || !loaded_) {
      rt::log("[AdNetwork] banner not loaded, cannot change its visibility");
      return false;
    }
    visible_ = on;
    return true;
  }

  std::shared_ptr<Context> ctx_;
  std::string unitId_;
  AdListener listener_;
  bool loaded_ = false, visible_ = false, destroyed_ = false;
  PixelSize size_;
  BannerHAlign h_ = BannerHAlign::Center;
  BannerVAlign v_ = BannerVAlign::Bottom;
  uint64_t generation_ = 0;
};

// Both limits are inclusive: heights 400 and 401 give 32 and 50, while 720 and 721 give 50 and 90.
PixelSize smartBannerSize(int screenWidthPx, int screenHeightPx) {
  int h = screenHeightPx <= 400 ? 32 : screenHeightPx <= 720 ? 50 : 90;
  return {screenWidthPx, h};
}

// A null presenter is accepted; show() refuses until setPresenter() supplies one.
SimulatedAdNetwork::SimulatedAdNetwork(std::shared_ptr<AdPresenter> presenter, AdBehaviour behaviour)
    : ctx_(std::make_shared<Context>()) {
  ctx_->presenter = std::move(presenter);
  ctx_->behaviour = std::move(behaviour);
}

SimulatedAdNetwork::~SimulatedAdNetwork() = default;

bool SimulatedAdNetwork::isSupported() const { return ctx_->behaviour.supported; }
bool SimulatedAdNetwork::isInitialized() const { return ctx_->initialized; }
bool SimulatedAdNetwork::isInterstitialSupported() const {
  return ctx_->behaviour.supported && ctx_->behaviour.interstitialSupported;
}
bool SimulatedAdNetwork::isRewardedSupported() const {
  return ctx_->behaviour.supported && ctx_->behaviour.rewardedSupported;
}

// While unsupported nothing is recorded and later loads stay refused. Turning support off
// afterwards does not undo an earlier initialization.
void SimulatedAdNetwork::initialize(const std::string& applicationId) {
  if (!ctx_->behaviour.supported) {
    rt::log("[AdNetwork] not supported on this device, initialize ignored");
    return;
  }
  ctx_->requestLog.recordInitialize(applicationId);
  ctx_->initialized = true;
}

std::shared_ptr<FullScreenAd> SimulatedAdNetwork::createInterstitial(const std::string& unitId) {
  return std::make_shared<SimFullScreenAd>(ctx_, AdKind::Interstitial, unitId);
}

std::shared_ptr<FullScreenAd> SimulatedAdNetwork::createRewarded(const std::string& unitId) {
  return std::make_shared<SimFullScreenAd>(ctx_, AdKind::Rewarded, unitId);
}

// The caller gets the owning pointer; the list entry is there so that tapBanner() can find the
// banner.
std::shared_ptr<BannerAd> SimulatedAdNetwork::createBanner(const std::string& unitId) {
  auto banner = std::make_shared<SimBanner>(ctx_, unitId);
  ctx_->banners.push_back(banner);
  return banner;
}

AdBehaviour& SimulatedAdNetwork::behaviour() { return ctx_->behaviour; }
AdRequestLog& SimulatedAdNetwork::requestLog() { return ctx_->requestLog; }
// An ad already on screen stays with the presenter it was given to; the next show() uses the new
// one.
void SimulatedAdNetwork::setPresenter(std::shared_ptr<AdPresenter> presenter) {
  ctx_->presenter = std::move(presenter);
}

bool SimulatedAdNetwork::tapOpenAd() {
  auto ad = ctx_->showing.lock();
  if (!ad || !ad->showing()) return false;
  ad->tap();
  return true;
}

// Stops at the first banner that accepts: of two visible ones, the one created earlier gets the
// tap.
bool SimulatedAdNetwork::tapBanner() {
  for (auto& weak : ctx_->banners)
    if (auto b = weak.lock(); b && b->tap()) return true;
  return false;
}

}  // namespace rt::ext
