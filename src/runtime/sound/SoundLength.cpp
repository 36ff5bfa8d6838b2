/*
 * Works out how long a sound lasts from its container's bytes alone, trying Ogg Vorbis first and
 * then PCM WAV. Both parsers check sizes against the buffer before they read and give none for
 * what they cannot make out.
 */
#include "runtime/sound/SoundLength.h"

#include <cstring>

namespace rt {
namespace {

// Little-endian: the bytes 44 AC 00 00 give 44100.
uint64_t le(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

constexpr size_t kPageHeader = 27;

// The size of the Ogg page at `at`, or 0 when none starts or fits there.
size_t oggPageSize(const std::vector<uint8_t>& b, size_t at) {
  if (at + kPageHeader > b.size() || std::memcmp(b.data() + at, "OggS", 4) != 0 || b[at + 4] != 0) return 0;
  const size_t segments = b[at + 26];
  if (at + kPageHeader + segments > b.size()) return 0;
  size_t body = 0;
  // Each entry of the segment table is one segment's length, so their sum is the size of the body.
  for (size_t i = 0; i < segments; ++i) body += b[at + kPageHeader + i];
  const size_t size = kPageHeader + segments + body;
  return at + size <= b.size() ? size : 0;
}

std::optional<double> oggVorbisLengthMs(const std::vector<uint8_t>& b) {
  const size_t first = oggPageSize(b, 0);
  if (first == 0) return std::nullopt;
  // The identification header: type 1, "vorbis", version, channels, rate.
  const size_t id = kPageHeader + b[26];
  if (id + 16 > b.size() || b[id] != 1 || std::memcmp(b.data() + id + 1, "vorbis", 6) != 0) return std::nullopt;
  // The rate follows 7 bytes of type and name, 4 of version and 1 of channels.
  const uint64_t rate = le(b.data() + id + 12, 4);
  const uint64_t serial = le(b.data() + 14, 4);
  if (rate == 0) return std::nullopt;
  // The last whole page of the stream that ends a packet holds the number
  // of samples up to its end, which is the whole sound.
  for (size_t at = b.size() >= kPageHeader ? b.size() - kPageHeader : 0;; --at) {
    if (b[at] == 'O' && oggPageSize(b, at) != 0 && le(b.data() + at + 14, 4) == serial) {
      const uint64_t granule = le(b.data() + at + 6, 8);
      // All ones means that no packet ends on this page, so the search goes on. A granule of
      // 2822400 at 44100 Hz is 64000 ms.
      if (granule != ~uint64_t(0)) return at == 0 ? std::nullopt : std::optional<double>(1000.0 * double(granule) / double(rate));
    }
    if (at == 0) return std::nullopt;
  }
}

std::optional<double> wavLengthMs(const std::vector<uint8_t>& b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  uint64_t channels = 0, rate = 0, bits = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint64_t size = le(b.data() + at + 4, 4);
    const uint8_t* body = b.data() + at + 8;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
      if (size < 16 || at + 8 + 16 > b.size() || le(body, 2) != 1) return std::nullopt;  // PCM only
      channels = le(body + 2, 2);
      rate = le(body + 4, 4);
      bits = le(body + 14, 2);
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      const uint64_t frameBytes = channels * ((bits + 7) / 8);
      // Also catches a data chunk that comes before any format chunk, as the channels are still 0
      // then.
      if (frameBytes == 0 || rate == 0 || at + 8 + size > b.size()) return std::nullopt;
      return 1000.0 * double(size / frameBytes) / double(rate);
    }
    // Chunks are padded to an even size: one of 5 bytes takes 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> soundLengthMs(const std::vector<uint8_t>& bytes) {
  if (auto ms = oggVorbisLengthMs(bytes)) return ms;
  return wavLengthMs(bytes);
}

}  // namespace rt
