// Loading the game's art at start: reading and checking the symbol library,
// parsing every drawing it names, and the whole start-up load as the game
// does it. A headless script pays for this before its first frame.
//
//   taskset -c 0 ./build/bench/art_load_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "runtime/app/ArtSetup.h"
#include "runtime/art/LibraryReader.h"
#include "runtime/assets/Assets.h"
#include "runtime/display/RasterStore.h"
#include "runtime/display/ShapeArt.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/render/RasterRuns.h"
#include "runtime/text/TextField.h"

namespace {

std::string libraryPath() { return rt::assets::path("assets/art/library.sym"); }

void BM_ReadLibrary(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(rt::art::readLibrary(libraryPath()));
}
BENCHMARK(BM_ReadLibrary)->Unit(benchmark::kMillisecond);

void BM_ParseEveryDrawing(benchmark::State& state) {
  const auto lib = rt::art::readLibrary(libraryPath());
  for (auto _ : state) {
    rt::art::ShapeDrawings drawings;
    for (const auto& [name, sym] : lib.symbols)
      if (sym.kind == rt::art::SymbolKind::Shape) benchmark::DoNotOptimize(drawings.make(lib, sym));
  }
}
BENCHMARK(BM_ParseEveryDrawing)->Unit(benchmark::kMillisecond);

void BM_LoadArtAtStart(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt::loadArt(libraryPath()));
    rt::SymbolFactory::instance().reset();
  }
}
BENCHMARK(BM_LoadArtAtStart)->Unit(benchmark::kMillisecond);

// The first rasters of the consent pop-up's screen, each as the raster store
// makes it: the preloader's backdrop behind it, the cover and a panel.
void BM_RasteriseShape(benchmark::State& state, const char* symbol, double step) {
  const auto lib = rt::art::readLibrary(libraryPath());
  rt::art::ShapeDrawings drawings;
  const auto art = drawings.make(lib, *lib.find(symbol));
  for (auto _ : state) benchmark::DoNotOptimize(rt::RasterStore::make(*art, step));
}
BENCHMARK_CAPTURE(BM_RasteriseShape, BackdropCalmArt1, "BackdropCalmArt1", 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RasteriseShape, McBgCoverArt, "McBgCoverArt", 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RasteriseShape, VecBgHoneyArt, "VecBgHoneyArt", std::sqrt(2.0))->Unit(benchmark::kMillisecond);

// The runs the software painter lays a new raster with, made on its first
// frame.
void BM_RunsOfRaster(benchmark::State& state, const char* symbol) {
  const auto lib = rt::art::readLibrary(libraryPath());
  rt::art::ShapeDrawings drawings;
  const auto raster = rt::RasterStore::make(*drawings.make(lib, *lib.find(symbol)), 1.0);
  for (auto _ : state) benchmark::DoNotOptimize(rt::RasterRuns::of(*raster.image));
}
BENCHMARK_CAPTURE(BM_RunsOfRaster, BackdropCalmArt1, "BackdropCalmArt1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunsOfRaster, McBgCoverArt, "McBgCoverArt")->Unit(benchmark::kMillisecond);

// The same for a page of text: mostly clear, as the privacy page's are.
void BM_RunsOfTextRaster(benchmark::State& state) {
  rt::TextField field;
  field.setWidth(1040);
  field.setMultiline(true);
  field.setWordWrap(true);
  std::string text;
  while (text.size() < 1500) text += "We keep what you tell us safe and never share it with anyone. ";
  field.setText(text);
  const rt::Raster& raster = field.raster(1.0);
  for (auto _ : state) benchmark::DoNotOptimize(rt::RasterRuns::of(*raster.image));
  state.counters["pixels"] = double(raster.image->pixels.size());
}
BENCHMARK(BM_RunsOfTextRaster)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
