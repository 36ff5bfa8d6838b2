// The shared rasters of library art: warmed ahead on background threads,
// handed to every shape that shows the same drawing at the same scale, and
// never a reason for a frame to wait long.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "art_test_files.h"
#include "runtime/art/LibraryReader.h"
#include "runtime/display/Container.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/RasterStore.h"
#include "runtime/display/RasterWarmup.h"
#include "runtime/display/Shape.h"
#include "runtime/display/ShapeArt.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/render/CairoPainter.h"
#include "runtime/render/Compositor.h"

namespace {

using namespace rt;
using namespace std::chrono_literals;

constexpr const char* kDrawing =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">)svg"
    R"svg(<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">)svg"
    R"svg(<stop offset="0" stop-color="#8fc8ff"/><stop offset="1" stop-color="#fff4d6"/></linearGradient></defs>)svg"
    R"svg(<g id="hill"><rect x="0" y="0" width="400" height="180" fill="url(#sky)"/>)svg"
    R"svg(<path d="M0 300 C 80 120 320 120 400 300 Z" fill="#5a8f3c" stroke="#2d4a1e" stroke-width="3"/></g>)svg"
    R"svg(<g id="sun"><circle cx="30" cy="30" r="24" fill="#f5c542" stroke="#c08a10" stroke-width="2"/></g>)svg"
    R"svg(<g id="tent"><path d="M10 90 L60 10 L110 90 Z" fill="#d9552b" opacity="0.8"/></g></svg>)svg";

// A screen whose second frame shows a stretched hill, a small tent and a
// sun clip that grows and turns over its frames.
constexpr const char* kLibrary = R"(
shape HillArt file=shapes/t.svg id=hill
shape SunArt file=shapes/t.svg id=sun origin=30,30
shape TentArt file=shapes/t.svg id=tent origin=60,90
symbol Sun clip frames=10
  child SunArt scale=0.4 tween=linear
    key 10 scale=1.3 r=30
end
symbol Screen clip frames=2
  label 1 first
  label 2 second
  child HillArt frames=2 x=20 y=200 sx=2 sy=1.5
  child TentArt frames=2 x=500 y=420 scale=0.6 r=-8
  child Sun frames=2 x=300 y=80 scale=0.8
  action 1 stop
end
)";

struct RasterStoreTest : ::testing::Test {
  arttest::MemoryFiles files;
  std::shared_ptr<const art::Library> lib;
  RasterStore& store = RasterStore::shared();

  void SetUp() override {
    files.files["art/shapes/t.svg"] = kDrawing;
    files.files["art/library.sym"] = kLibrary;
    lib = std::make_shared<const art::Library>(art::readLibrary("art/library.sym", files.reader()));
    SymbolFactory::instance().reset();
    SymbolFactory::instance().setLibrary(lib);
    SymbolFactory::instance().setArtLoader(art::svgArtLoader(files.reader()));
    store.setWarmThreads(2);
    store.clear();
  }
  void TearDown() override {
    store.setWarmThreads(2);
    store.setWaitAllowanceMs(4);
    store.setByteBudget(size_t(32) << 20);
    store.clear();
    RasterWarmup::instance().setEnabled(false);
    RasterWarmup::instance().setView({});
    SymbolFactory::instance().reset();
  }

  std::shared_ptr<const VectorArt> art(const std::string& symbol) {
    return SymbolFactory::instance().artFor(*lib, *lib->find(symbol));
  }
  // Waits (without any time limit that matters) until the warm-up threads
  // have made n rasters.
  void waitWarmed(uint64_t n) {
    for (int i = 0; i < 10000 && store.counts().warmed < n; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_GE(store.counts().warmed, n);
  }
};

// A raster the warm-up threads made is the very one a shape of that art
// makes for itself: same pixels, origin and scale, at every scale step.
TEST_F(RasterStoreTest, WarmedRasterIsTheOneAShapeMakesItself) {
  const struct {
    const char* symbol;
    double scale;
  } cases[] = {{"HillArt", 0.72}, {"HillArt", 1.0}, {"SunArt", 0.3}, {"SunArt", 2.5}, {"TentArt", 1.7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " at " + std::to_string(c.scale));
    store.clear();
    const double step = Graphic::scaleStep(c.scale);
    Shape alone(art(c.symbol));
    const Raster made =
        Graphic::rasterise(alone.localBounds(), step, [&](cairo_t* cr) { alone.paint(cr); });
    store.warm(art(c.symbol), step);
    waitWarmed(1);
    Shape shown(art(c.symbol));
    const Raster& r = shown.raster(c.scale);
    EXPECT_EQ(store.counts().served, 1u);
    EXPECT_EQ(store.counts().onDemand, 0u);
    ASSERT_TRUE(r.image && made.image);
    EXPECT_EQ(r.image->width, made.image->width);
    EXPECT_EQ(r.image->height, made.image->height);
    EXPECT_EQ(r.image->pixels, made.image->pixels);
    EXPECT_DOUBLE_EQ(r.originX, made.originX);
    EXPECT_DOUBLE_EQ(r.originY, made.originY);
    EXPECT_DOUBLE_EQ(r.scale, step);
  }
}

// A drawing whose first draw holds until the test lets it go: a warm-up
// thread stuck on a slow picture.
class HeldArt : public VectorArt {
 public:
  Rect bounds() const override { return {0, 0, 50, 40}; }
  void draw(cairo_t* cr) const override {
    std::unique_lock lock(m_);
    if (!first_) {
      first_ = true;
      entered_ = true;
      cv_.notify_all();
      cv_.wait(lock, [&] { return released_; });
    }
    lock.unlock();
    cairo_rectangle(cr, 5, 5, 40, 30);
    cairo_set_source_rgb(cr, 0.2, 0.5, 0.9);
    cairo_fill(cr);
  }
  void waitEntered() const {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return entered_; });
  }
  void release() const {
    std::lock_guard lock(m_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  mutable std::mutex m_;
  mutable std::condition_variable cv_;
  mutable bool first_ = false, entered_ = false, released_ = false;
};

// A frame takes over a warm-up that has not begun rather than wait for it,
// and waits for one being drawn no longer than its allowance: then it draws
// the raster itself.
TEST_F(RasterStoreTest, AFrameNeverWaitsOnWarmUpBeyondItsAllowance) {
  store.setWarmThreads(1);
  auto held = std::make_shared<HeldArt>();
  auto sun = art("SunArt");
  store.warm(held, 1);
  held->waitEntered();  // the only warm-up thread is busy with it
  store.warm(sun, 1);

  // Not begun: made at once, however long the allowance.
  store.setWaitAllowanceMs(600000);
  store.startFrame();
  auto notBegun = std::async(std::launch::async, [&] { return Shape(sun).raster(1).image; });
  const bool tookOver = notBegun.wait_for(20s) == std::future_status::ready;
  EXPECT_TRUE(tookOver) << "the frame waited for a warm-up that had not begun";

  // Being drawn: waited for while the allowance lasts, then made here.
  store.setWaitAllowanceMs(5);
  store.startFrame();
  auto beingDrawn = std::async(std::launch::async, [&] { return Shape(held).raster(1).image; });
  const bool gaveUp = beingDrawn.wait_for(20s) == std::future_status::ready;
  EXPECT_TRUE(gaveUp) << "the frame waited past its allowance";
  held->release();
  if (!tookOver || !gaveUp) return;  // the futures end with the release
  EXPECT_EQ(store.counts().waitedOut, 1u);
  EXPECT_EQ(store.counts().onDemand, 2u);
  ImagePtr mine = beingDrawn.get();
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->pixels, RasterStore::make(*held, 1).image->pixels);
  // The warm-up thread's late copy does not replace the one shapes hold.
  store.setWarmThreads(1);  // joins the thread once it has finished
  EXPECT_EQ(Shape(held).raster(1).image, mine);
}

// Warming a frame of a clip queues each of its shapes at the scale the
// frame then draws it (under the clip's transform and the screen's view,
// through a nested clip and its keys), so the frame draws nothing itself,
// and the frame is the one drawn without warming.
TEST_F(RasterStoreTest, AWarmedFrameDrawsNothingItselfAndLooksTheSame) {
  const Matrix view = Matrix::scaling(0.72, 0.72);
  auto frameOf = [&](bool warm) {
    store.clear();
    RasterWarmup::instance().setEnabled(warm);
    RasterWarmup::instance().setView(view);
    auto holder = std::make_shared<Container>();
    holder->setScale(1.25);
    holder->setPosition(30, 10);
    auto screen = SymbolFactory::instance().createClip("Screen");
    holder->addChild(screen);
    const int queued = RasterWarmup::instance().warmFrame(*screen, "second");
    EXPECT_EQ(queued, warm ? 4 : 0) << "the hill, the tent and the sun at both its keys";
    if (warm) waitWarmed(uint64_t(queued));
    screen->gotoAndStop("second");
    Image frame(1000, 700);
    CairoPainter painter(frame);
    Compositor(painter).drawFrame(*holder, view, 0xffffff);
    EXPECT_EQ(store.counts().onDemand, warm ? 0u : 3u);
    return frame.pixels;
  };
  const auto warmed = frameOf(true);
  EXPECT_EQ(warmed, frameOf(false));
}

// Drawing every frame, a shape pointed at before its first frame makes the
// raster that frame draws, at the screen's scale, so the frame is the one
// drawn without the pointer.
TEST_F(RasterStoreTest, AHitTestBeforeTheFirstFrameMakesTheRasterItDraws) {
  const Matrix view = Matrix::scaling(0.72, 0.72);
  RasterWarmup::instance().setEnabled(true);
  RasterWarmup::instance().setView(view);
  auto frameOf = [&](bool pointedAt) {
    store.clear();
    auto holder = std::make_shared<Container>();
    holder->setScale(0.9);  // drawn at 0.648: a step below the stage's
    auto hill = std::make_shared<Shape>(art("HillArt"));
    hill->setPosition(20, 30);
    holder->addChild(hill);
    if (pointedAt) EXPECT_TRUE(hill->hitTestPoint(200, 250, true));
    Image frame(700, 500);
    CairoPainter painter(frame);
    Compositor(painter).drawFrame(*holder, view, 0xffffff);
    EXPECT_EQ(store.counts().onDemand, 1u);
    return frame.pixels;
  };
  const auto pointed = frameOf(true);
  EXPECT_EQ(pointed, frameOf(false));
}

// Rasters no shape shows any more are kept within the budget, the least
// recently used dropped first; one a shape still shows costs nothing and
// stays.
TEST_F(RasterStoreTest, RastersNoShapeShowsAreDroppedOverTheBudgetOldestFirst) {
  store.setWarmThreads(0);
  auto tent = art("TentArt"), sun = art("SunArt"), hill = art("HillArt");
  auto shown = std::make_shared<Shape>(hill);
  shown->raster(1);
  store.startFrame();
  Shape(tent).raster(2);  // used first, then dropped by its shape
  store.startFrame();
  const size_t sunBytes = Shape(sun).raster(2).image->pixels.size() * 4;
  store.setByteBudget(sunBytes);
  store.startFrame();
  const auto before = store.counts();
  Shape(sun).raster(2);
  Shape(hill).raster(1);
  EXPECT_EQ(store.counts().served - before.served, 2u) << "the newer idle one and the shown one stay";
  Shape(tent).raster(2);
  EXPECT_EQ(store.counts().onDemand - before.onDemand, 1u) << "the older idle one was dropped";
}

}  // namespace
