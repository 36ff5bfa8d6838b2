// Laying out texts a server can send: one word without a break wider than a
// narrow field (a consent document's 60-px text), and a long page of
// ordinary words (the privacy text). Both must grow in time with the text's
// length, not with its square: doubling the argument should about double the
// time.
//
//   taskset -c 0 ./build/bench/long_text_bench
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/text/TextField.h"

namespace {

void layOut(benchmark::State& state, double width, const std::string& text) {
  for (auto _ : state) {
    rt::TextField field;
    field.setWidth(width);
    field.setMultiline(true);
    field.setWordWrap(true);
    field.setText(text);
    benchmark::DoNotOptimize(field.textHeight());
  }
  state.counters["chars"] = double(text.size());
}

void BM_OneLongWordInANarrowField(benchmark::State& state) {
  layOut(state, 60, std::string(size_t(state.range(0)), 'w'));
}
BENCHMARK(BM_OneLongWordInANarrowField)->RangeMultiplier(2)->Range(2000, 32000)->Unit(benchmark::kMillisecond);

void BM_LongPageOfWords(benchmark::State& state) {
  std::string text;
  while (text.size() < size_t(state.range(0))) text += "We keep what you tell us safe and never share it. ";
  layOut(state, 900, text);
}
BENCHMARK(BM_LongPageOfWords)->RangeMultiplier(4)->Range(4 << 10, 64 << 10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
