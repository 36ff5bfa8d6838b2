// What the game waits for on the disk: opening the local store (a new one, as
// at a first start, and one that holds records), writing a record (waited
// for, not waited for, and with the bytes the disk holds already), and
// replacing a file of the size of a promotion icon or record, waited for or
// not. Wall time is what counts here, so every figure is real time; the disk's
// own load moves them, so give the machine's load beside them.
//
//   taskset -c 5 ./build/bench/disk_waits_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/files/Files.h"
#include "runtime/storage/LocalStore.h"

namespace {

namespace fs = std::filesystem;
using rt::files::Durability;

struct Folder {
  std::string path;
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "ovrilla-disk-bench-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~Folder() { fs::remove_all(path); }
};

// A store as a first start leaves it: the game's records, closed.
void fillLikeAFirstStart(const std::string& folder) {
  rt::LocalStore store;
  store.open(folder);
  store.set("extensions", rt::Record{{"ratebox.version", "1.0"}, {"ratebox.launches", 1}, {"ratebox.events", 0}});
  store.set("localization", rt::Record{{"loc", "EN"}, {"locRow", "UK"}});
  store.set("pubEU", rt::Record{{"level", rt::StoredMap{{"int_agree", 1}, {"int_age", 7}}},
                                {"defaultSettingsData", std::string(12000, 'd')}});
  for (const auto& name : store.names()) store.flush(name);
}

void StoreOpen(benchmark::State& state) {
  const bool existing = state.range(0) != 0;
  Folder seed;
  if (existing) fillLikeAFirstStart(seed.path);
  for (auto _ : state) {
    state.PauseTiming();
    Folder dir;
    if (existing) fs::copy(seed.path, dir.path, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    rt::LocalStore store;
    benchmark::DoNotOptimize(store.open(dir.path));
    state.PauseTiming();
    store.close();
    state.ResumeTiming();
  }
  state.SetLabel(existing ? "a first start's store" : "new");
}
BENCHMARK(StoreOpen)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

// 0: waited for, 1: not waited for, 2: bytes the disk holds already.
void StoreFlush(benchmark::State& state) {
  Folder dir;
  rt::LocalStore store;
  store.open(dir.path);
  int64_t n = 0;
  for (auto _ : state) {
    if (state.range(0) != 2) ++n;
    store.setValue("extensions", "ratebox.events", n);
    benchmark::DoNotOptimize(store.flush("extensions", state.range(0) == 1 ? Durability::Cache : Durability::Stored));
  }
  static const char* labels[] = {"stored", "cache", "unchanged"};
  state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(StoreFlush)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Replacing a file: range(0) bytes, range(1) 0 waited for, 1 not.
void FileReplace(benchmark::State& state) {
  Folder dir;
  const rt::files::Bytes bytes(size_t(state.range(0)), 0x5A);
  const Durability durability = state.range(1) ? Durability::Cache : Durability::Stored;
  const std::string path = dir.path + "/11/101/ico.ibm";
  for (auto _ : state) benchmark::DoNotOptimize(rt::files::writeFileAtomic(path, bytes, durability));
  state.SetLabel(durability == Durability::Cache ? "cache" : "stored");
}
BENCHMARK(FileReplace)
    ->Args({300, 0})
    ->Args({300, 1})
    ->Args({6000, 0})
    ->Args({6000, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  rt::setLogToStderr(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
