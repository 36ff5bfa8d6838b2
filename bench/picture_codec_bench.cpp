// What pictures cost: the screenshots a test run writes and the icons the
// promotion screen downloads. Each benchmark walks the whole set once per
// iteration and reports ms_per_picture and kb_per_picture; the ones named
// Libpng do the same work the way it was done through libpng before (zlib
// level 1 without filters for screenshots; the simplified reader and a
// premultiply for icons; the simplified writer for the icons' copies), so
// the two stand side by side in one run.
//
// Screenshots come from the folder the autopilot tests fill (run ctest first),
// or from PICTURE_BENCH_SHOTS; icons from the publisher stand-in's pictures.
//
//   taskset -c 7 ./build/bench/picture_codec_bench
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/codec/Picture.h"

namespace {

namespace fs = std::filesystem;
using rt::Image;
using rt::codec::Bytes;

Bytes readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<Bytes> filesUnder(const fs::path& dir, size_t most) {
  std::vector<fs::path> paths;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".png") paths.push_back(it->path());
  std::sort(paths.begin(), paths.end());
  if (paths.size() > most) paths.resize(most);
  std::vector<Bytes> out;
  for (auto& p : paths) out.push_back(readFile(p));
  return out;
}

const std::vector<Image>& screenshots() {
  static const std::vector<Image> shots = [] {
    const char* env = std::getenv("PICTURE_BENCH_SHOTS");
    const fs::path dir = env ? fs::path(env) : fs::path(OVRILLA_SOURCE_DIR) / "build/screenshots";
    std::vector<Image> out;
    for (auto& bytes : filesUnder(dir, 80))
      if (auto img = rt::codec::decodePng(bytes)) out.push_back(std::move(*img));
    return out;
  }();
  return shots;
}

const std::vector<Bytes>& icons() {
  static const std::vector<Bytes> files =
      filesUnder(fs::path(OVRILLA_SOURCE_DIR) / "tools/publisher-stub/data/images/uploads", 1000);
  return files;
}

// Per picture: the time of the whole timed loop, which walks the set each iteration.
struct PerPicture {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  size_t pictures = 0, bytes = 0;
  void report(benchmark::State& state) const {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["ms_per_picture"] = pictures ? ms / double(pictures) : 0;
    state.counters["kb_per_picture"] = pictures ? double(bytes) / double(pictures) / 1024.0 : 0;
  }
};

// The screenshot writer as it was: libpng, zlib level 1, no filters, RGB.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void toBytes(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void flushNothing(png_structp) {}
bool libpngLevel1(const Image& img, Bytes& out, std::vector<uint8_t>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, toBytes, flushNothing);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  for (int y = 0; y < img.height; ++y) {
    const uint32_t* px = img.pixels.data() + size_t(y) * size_t(img.width);
    for (int x = 0; x < img.width; ++x) {
      row[size_t(x) * 3] = uint8_t(px[x] >> 16);
      row[size_t(x) * 3 + 1] = uint8_t(px[x] >> 8);
      row[size_t(x) * 3 + 2] = uint8_t(px[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

void ScreenshotLibpng(benchmark::State& state) {
  const auto& shots = screenshots();
  if (shots.empty()) return state.SkipWithError("no screenshots: run ctest first, or set PICTURE_BENCH_SHOTS");
  std::vector<uint8_t> row(size_t(shots[0].width) * 3);
  PerPicture count;
  for (auto _ : state)
    for (const Image& img : shots) {
      // As the capture did: a copy of the frame made opaque, then a scan for alpha.
      Image copy = img;
      for (auto& p : copy.pixels) p |= 0xff000000u;
      benchmark::DoNotOptimize(std::all_of(copy.pixels.begin(), copy.pixels.end(),
                                           [](uint32_t p) { return (p >> 24) == 0xff; }));
      Bytes out;
      row.resize(size_t(copy.width) * 3);
      libpngLevel1(copy, out, row);
      ++count.pictures;
      count.bytes += out.size();
    }
  count.report(state);
}
BENCHMARK(ScreenshotLibpng)->Unit(benchmark::kMillisecond);

void Screenshot(benchmark::State& state) {
  const auto& shots = screenshots();
  if (shots.empty()) return state.SkipWithError("no screenshots: run ctest first, or set PICTURE_BENCH_SHOTS");
  PerPicture count;
  for (auto _ : state)
    for (const Image& img : shots) {
      auto out = rt::codec::encodeOpaquePng(img);
      ++count.pictures;
      count.bytes += out->size();
    }
  count.report(state);
}
BENCHMARK(Screenshot)->Unit(benchmark::kMillisecond);

// The icon reader as it was: libpng's simplified API, then a premultiply.
bool libpngIcon(const Bytes& bytes, Image& img) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return false;
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return false;
  img = Image(int(png.width), int(png.height));
  const uint8_t* p = rgba.data();
  for (auto& px : img.pixels) {
    px = rt::codec::premultiply(p[0], p[1], p[2], p[3]);
    p += 4;
  }
  return true;
}

void IconDecodeLibpng(benchmark::State& state) {
  PerPicture count;
  for (auto _ : state)
    for (const Bytes& file : icons()) {
      Image img;
      benchmark::DoNotOptimize(libpngIcon(file, img));
      ++count.pictures;
      count.bytes += file.size();
    }
  count.report(state);
}
BENCHMARK(IconDecodeLibpng)->Unit(benchmark::kMillisecond);

void IconDecode(benchmark::State& state) {
  PerPicture count;
  for (auto _ : state)
    for (const Bytes& file : icons()) {
      benchmark::DoNotOptimize(rt::codec::decodePicture(file));
      ++count.pictures;
      count.bytes += file.size();
    }
  count.report(state);
}
BENCHMARK(IconDecode)->Unit(benchmark::kMillisecond);

// The copy of each icon kept for the next start, as libpng's simplified
// writer made it (default compression, RGBA) and as it is made now.
void IconCacheCopyLibpng(benchmark::State& state) {
  std::vector<Image> decoded;
  for (const Bytes& file : icons()) decoded.push_back(*rt::codec::decodePicture(file));
  PerPicture count;
  for (auto _ : state)
    for (const Image& img : decoded) {
      std::vector<uint8_t> rgba(img.pixels.size() * 4);
      for (size_t i = 0; i < img.pixels.size(); ++i)
        rt::codec::unpremultiply(img.pixels[i], rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
      png_image png;
      std::memset(&png, 0, sizeof png);
      png.version = PNG_IMAGE_VERSION;
      png.width = png_uint_32(img.width);
      png.height = png_uint_32(img.height);
      png.format = PNG_FORMAT_RGBA;
      png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
      Bytes out(size);
      png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr);
      ++count.pictures;
      count.bytes += size;
    }
  count.report(state);
}
BENCHMARK(IconCacheCopyLibpng)->Unit(benchmark::kMillisecond);

void IconCacheCopy(benchmark::State& state) {
  std::vector<Image> decoded;
  for (const Bytes& file : icons()) decoded.push_back(*rt::codec::decodePicture(file));
  PerPicture count;
  for (auto _ : state)
    for (const Image& img : decoded) {
      auto out = rt::codec::encodePng(img);
      ++count.pictures;
      count.bytes += out->size();
    }
  count.report(state);
}
BENCHMARK(IconCacheCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
