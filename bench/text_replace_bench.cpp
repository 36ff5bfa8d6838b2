// Re-placing every text after a change of language: 60 fields of the sizes
// the art uses, placed by key through the game's text table, then the table
// walks through all 27 languages, one change per iteration. Each change looks
// every text up again, fits it (shrinking and breaking as needed) and
// recentres it. The aim is one 60 Hz frame (16 ms) on one core. The second
// benchmark changes to one language every time (its index the argument), to
// show the slowest ones. Both report the mean change and the worst one
// (worst_ms), since a change of language must fit one frame every time.
//
//   taskset -c 0 ./build/bench/text_replace_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include "localization/LocalizationGAMETITLE.h"
#include "runtime/core/Log.h"
#include "runtime/text/TextField.h"

namespace {

using ovrilla::LocalizationGAMETITLE;

constexpr std::array<std::string_view, 20> kKeys = {
    LocalizationGAMETITLE::IDS_TR_LOADING,
    LocalizationGAMETITLE::IDS_TR_PLEASE_WAIT,
    LocalizationGAMETITLE::IDS_TR_MORE_GAMES,
    LocalizationGAMETITLE::IDS_TR_MENU,
    LocalizationGAMETITLE::IDS_TR_WELL_DONE,
    LocalizationGAMETITLE::IDS_TR_PLAY,
    LocalizationGAMETITLE::IDS_TR_REPLAY,
    LocalizationGAMETITLE::IDS_TR_NEXT,
    LocalizationGAMETITLE::IDS_TR_TAP,
    LocalizationGAMETITLE::IDS_TR_THANK_YOU,
    LocalizationGAMETITLE::IDS_TR_EXIT_THE_GAME,
    LocalizationGAMETITLE::IDS_TR_YES,
    LocalizationGAMETITLE::IDS_TR_NO,
    LocalizationGAMETITLE::IDS_TR_RESUME_THE_GAME,
    LocalizationGAMETITLE::IDS_TR_RATE_US,
    LocalizationGAMETITLE::IDS_TR_RATE_AND_COMMENT,
    LocalizationGAMETITLE::IDS_TR_RATE_NOW,
    LocalizationGAMETITLE::IDS_TR_NOT_NOW,
    LocalizationGAMETITLE::IDS_TR_DO_NOT_ASK_AGAIN,
    LocalizationGAMETITLE::IDS_TR_OK,
};

constexpr std::array<std::string_view, 5> kCases = {"caseNo", "caseUp", "caseUpFirstAll", "caseNo", "caseUpFirst"};

// Times one change; keeps the worst.
class Worst {
 public:
  template <class F>
  void time(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    worst_ = std::max(worst_, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  double ms() const { return worst_; }

 private:
  double worst_ = 0;
};

struct Placed {
  LocalizationGAMETITLE table;
  std::vector<rt::TextFieldPtr> fields;

  explicit Placed(int count) {
    rt::setLogToStderr(false);
    for (int i = 0; i < count; ++i) {
      auto field = std::make_shared<rt::TextField>();
      rt::TextFormat format;
      format.size = 22 + (i * 7) % 20;
      field->setDefaultTextFormat(format);
      field->setWidth(90 + (i * 53) % 320);
      field->setHeight(40 + (i * 29) % 90);
      field->setY(20 + (i * 37) % 700);
      table.locText(field, kKeys[i % kKeys.size()], 1 + i % 3, true, kCases[i % kCases.size()]);
      fields.push_back(field);
    }
  }
};

void BM_ReplaceAfterLanguageChange(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Placed placed(count);
  const auto change = placed.table.changeFunction();
  size_t row = 0;
  Worst worst;
  for (auto _ : state) {
    row = (row + 1) % placed.table.languages().size();
    worst.time([&] { change(placed.table.languages()[row]); });
    benchmark::DoNotOptimize(placed.fields.front()->text());
  }
  state.counters["fields"] = count;
  state.counters["worst_ms"] = worst.ms();
}
BENCHMARK(BM_ReplaceAfterLanguageChange)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_ReplaceIntoOneLanguage(benchmark::State& state) {
  Placed placed(60);
  const auto change = placed.table.changeFunction();
  const auto& language = placed.table.languages()[static_cast<size_t>(state.range(0))];
  state.SetLabel(language.iconLabel);
  Worst worst;
  for (auto _ : state) {
    worst.time([&] { change(language); });
    benchmark::DoNotOptimize(placed.fields.front()->text());
  }
  state.counters["worst_ms"] = worst.ms();
}
BENCHMARK(BM_ReplaceIntoOneLanguage)->DenseRange(0, 26)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
