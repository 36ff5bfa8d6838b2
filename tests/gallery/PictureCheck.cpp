// Compares a saved picture (PNG or JPEG) with a reference screenshot:
//
//   ovrilla-picture-check SAVED REFERENCE [--max-mean N] [--png OUT]
//
// Prints both sizes, the mean and the largest difference of a colour channel
// (0..255) and the share of pixels off by more than 48; exits 0 when the sizes
// agree, the mean stays within N (default 2) and under 1 % of the pixels are
// off that far, 1 when they do not, 2 when a file cannot be read. With --png
// the saved picture is also written out as PNG, to look at.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/codec/Picture.h"
#include "runtime/files/Files.h"
#include "runtime/render/Compositor.h"

namespace {

std::optional<rt::Image> load(const std::string& path) {
  auto bytes = rt::files::readFile(path);
  if (!bytes) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return std::nullopt;
  }
  std::string why;
  auto img = rt::codec::decodePicture(*bytes, &why);
  if (!img) std::fprintf(stderr, "%s does not decode: %s\n", path.c_str(), why.c_str());
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SAVED REFERENCE [--max-mean N] [--png OUT]\n", argv[0]);
    return 2;
  }
  double maxMean = 2;
  std::string pngOut;
  for (int i = 3; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--max-mean") maxMean = std::atof(argv[i + 1]);
    else if (opt == "--png") pngOut = argv[i + 1];
  }
  auto saved = load(argv[1]);
  auto reference = load(argv[2]);
  if (!saved || !reference) return 2;
  if (!pngOut.empty()) rt::writePng(*saved, pngOut);
  std::printf("saved %dx%d, reference %dx%d\n", saved->width, saved->height, reference->width, reference->height);
  if (saved->width != reference->width || saved->height != reference->height) return 1;

  double sum = 0;
  int largest = 0;
  size_t far = 0;
  for (size_t i = 0; i < saved->pixels.size(); ++i) {
    uint8_t a[4], b[4];
    rt::codec::unpremultiply(saved->pixels[i], a[0], a[1], a[2], a[3]);
    rt::codec::unpremultiply(reference->pixels[i], b[0], b[1], b[2], b[3]);
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      int d = std::abs(int(a[c]) - int(b[c]));
      sum += d;
      worst = std::max(worst, d);
    }
    largest = std::max(largest, worst);
    if (worst > 48) ++far;
  }
  double mean = sum / (3.0 * saved->pixels.size());
  double farShare = double(far) / saved->pixels.size();
  std::printf("mean difference %.3f, largest %d, pixels off by more than 48: %.3f %%\n", mean, largest,
              100 * farShare);
  return mean <= maxMean && farShare < 0.01 ? 0 : 1;
}
