// Loading the game's art at start: reading and checking the symbol library,
// parsing every drawing it names, and the whole start-up load as the game
// does it. A headless script pays for this before its first frame.
//
//   taskset -c 0 ./build/bench/art_load_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "runtime/app/ArtSetup.h"
#include "runtime/art/LibraryReader.h"
#include "runtime/assets/Assets.h"
#include "runtime/display/ShapeArt.h"
#include "runtime/display/SymbolFactory.h"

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

}  // namespace

BENCHMARK_MAIN();
