#include "runtime/codec/Deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace rt::codec {

namespace {

constexpr size_t kMaxMatch = 258;
constexpr size_t kWindow = 32768;
// Tokens per block: enough for the code tables to pay for themselves, few
// enough for the codes to follow the picture as it changes down the rows.
constexpr size_t kBlockTokens = 1 << 15;
constexpr int kLitLenSymbols = 286, kDistSymbols = 30, kCodeLengthSymbols = 19;
constexpr int kEndOfBlock = 256;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[kCodeLengthSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Length 3..258 -> index into the length tables (symbol 257 + index).
struct LengthTable {
  std::array<uint8_t, kMaxMatch + 1> code{};
  constexpr LengthTable() {
    int c = 0;
    for (size_t len = 3; len <= kMaxMatch; ++len) {
      while (c + 1 < 29 && kLengthBase[c + 1] <= len) ++c;
      code[len] = uint8_t(c);
    }
  }
};
constexpr LengthTable kLengths;

// Distance 1..32768 -> its code: two codes for each power of two past 4.
int distCode(size_t dist) {
  const uint32_t x = uint32_t(dist - 1);
  if (x < 4) return int(x);
  const int bits = std::bit_width(x) - 1;
  return 2 * bits + int((x >> (bits - 1)) & 1);
}

// Code lengths of a Huffman code for `freq`, none longer than `limit`. The
// code is always complete (decoders refuse others): with fewer than two
// symbols in use, two get one bit each.
void huffmanLengths(const uint32_t* freq, int n, int limit, uint8_t* lengths) {
  std::fill(lengths, lengths + n, 0);
  std::array<uint32_t, kLitLenSymbols> f{};
  std::array<int, kLitLenSymbols> leaves{};
  int m = 0;
  for (int i = 0; i < n; ++i) {
    f[size_t(i)] = freq[i];
    if (freq[i]) leaves[size_t(m++)] = i;
  }
  if (m < 2) {
    int used = m ? leaves[0] : 0;
    lengths[used] = 1;
    lengths[used == 0 ? 1 : 0] = 1;
    return;
  }
  // Nodes 0..m-1 are the leaves by weight, m.. the merged ones in the order
  // they are made; merged weights only grow, so two queues replace a heap.
  std::array<uint64_t, 2 * kLitLenSymbols> weight{};
  std::array<int, 2 * kLitLenSymbols> parent{};
  std::array<uint8_t, 2 * kLitLenSymbols> depth{};
  for (;;) {
    std::sort(leaves.begin(), leaves.begin() + m, [&](int a, int b) { return f[size_t(a)] != f[size_t(b)] ? f[size_t(a)] < f[size_t(b)] : a < b; });
    for (int i = 0; i < m; ++i) weight[size_t(i)] = f[size_t(leaves[size_t(i)])];
    int nextLeaf = 0, nextMerged = m, made = m;
    auto take = [&] {
      if (nextLeaf < m && (nextMerged >= made || weight[size_t(nextLeaf)] <= weight[size_t(nextMerged)])) return nextLeaf++;
      return nextMerged++;
    };
    for (int k = 0; k < m - 1; ++k) {
      int a = take(), b = take();
      weight[size_t(made)] = weight[size_t(a)] + weight[size_t(b)];
      parent[size_t(a)] = parent[size_t(b)] = made;
      ++made;
    }
    const int root = made - 1;
    depth[size_t(root)] = 0;
    int deepest = 0;
    for (int i = root - 1; i >= 0; --i) {
      depth[size_t(i)] = uint8_t(depth[size_t(parent[size_t(i)])] + 1);
      if (i < m) deepest = std::max<int>(deepest, depth[size_t(i)]);
    }
    if (deepest <= limit) {
      for (int i = 0; i < m; ++i) lengths[leaves[size_t(i)]] = depth[size_t(i)];
      return;
    }
    // Too deep: flatten the weights and build again.
    for (int i = 0; i < m; ++i) {
      uint32_t& w = f[size_t(leaves[size_t(i)])];
      w = (w + 1) / 2;
    }
  }
}

// Canonical codes, bit-reversed as deflate sends them (first bit lowest).
void canonicalCodes(const uint8_t* lengths, int n, uint16_t* codes) {
  int count[16] = {};
  for (int i = 0; i < n; ++i) ++count[lengths[i]];
  count[0] = 0;
  int next[16] = {};
  int code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int i = 0; i < n; ++i) {
    const int len = lengths[i];
    if (!len) continue;
    uint32_t c = uint32_t(next[len]++), r = 0;
    for (int b = 0; b < len; ++b) r |= ((c >> b) & 1u) << (len - 1 - b);
    codes[i] = uint16_t(r);
  }
}

// Writes whole words and moves on by the bytes filled, without a branch per
// code; the output needs eight bytes of room past its end.
class BitWriter {
 public:
  explicit BitWriter(uint8_t* out) : out_(out) {}
  // bits <= 56
  void put(uint64_t value, int bits) {
    acc_ |= value << count_;
    count_ += bits;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out_, &acc_, 8);
    } else {
      for (int i = 0; i < 8; ++i) out_[i] = uint8_t(acc_ >> (8 * i));
    }
    out_ += count_ >> 3;
    acc_ >>= count_ & ~7;
    count_ &= 7;
  }
  uint8_t* finish() {
    if (count_ > 0) *out_++ = uint8_t(acc_);
    acc_ = 0;
    count_ = 0;
    return out_;
  }

 private:
  uint8_t* out_;
  uint64_t acc_ = 0;
  int count_ = 0;
};

inline size_t matchLength(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (const uint64_t d = x ^ y) {
      if constexpr (std::endian::native == std::endian::little) return n + size_t(__builtin_ctzll(d) >> 3);
      break;
    }
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

struct CodeLengthRun {
  uint8_t symbol, extra;
};

// Code lengths as the code-length alphabet sends them: 16 repeats the last
// length 3-6 times, 17 and 18 give 3-10 and 11-138 zeros.
void runsOf(const uint8_t* lengths, int n, std::vector<CodeLengthRun>& out) {
  for (int i = 0; i < n;) {
    const uint8_t v = lengths[i];
    int run = 1;
    while (i + run < n && lengths[i + run] == v) ++run;
    i += run;
    if (v == 0) {
      while (run >= 11) {
        const int k = std::min(run, 138);
        out.push_back({18, uint8_t(k - 11)});
        run -= k;
      }
      if (run >= 3) {
        out.push_back({17, uint8_t(run - 3)});
        run = 0;
      }
    } else {
      out.push_back({v, 0});
      --run;
      while (run >= 3) {
        const int k = std::min(run, 6);
        out.push_back({16, uint8_t(k - 3)});
        run -= k;
      }
    }
    for (; run > 0; --run) out.push_back({v, 0});
  }
}

struct Block {
  std::vector<uint32_t> tokens;  // a literal byte, or length << 16 | distance
  std::array<uint32_t, kLitLenSymbols> litLenFreq{};
  std::array<uint32_t, kDistSymbols> distFreq{};
};

void writeBlock(Block& block, bool last, BitWriter& writer) {
  // A copy of its own: written through a byte pointer, the writer's fields
  // would otherwise be read back from memory after every store.
  BitWriter bits = writer;
  block.litLenFreq[kEndOfBlock] = 1;
  uint8_t litLenLen[kLitLenSymbols], distLen[kDistSymbols];
  huffmanLengths(block.litLenFreq.data(), kLitLenSymbols, 15, litLenLen);
  huffmanLengths(block.distFreq.data(), kDistSymbols, 15, distLen);
  uint16_t litLenCode[kLitLenSymbols] = {}, distCodeBits[kDistSymbols] = {};
  canonicalCodes(litLenLen, kLitLenSymbols, litLenCode);
  canonicalCodes(distLen, kDistSymbols, distCodeBits);

  int numLitLen = kLitLenSymbols, numDist = kDistSymbols;
  while (numLitLen > 257 && !litLenLen[numLitLen - 1]) --numLitLen;
  while (numDist > 1 && !distLen[numDist - 1]) --numDist;
  std::vector<CodeLengthRun> runs;
  runsOf(litLenLen, numLitLen, runs);
  runsOf(distLen, numDist, runs);
  uint32_t clFreq[kCodeLengthSymbols] = {};
  for (const auto& r : runs) ++clFreq[r.symbol];
  uint8_t clLen[kCodeLengthSymbols];
  uint16_t clCode[kCodeLengthSymbols] = {};
  huffmanLengths(clFreq, kCodeLengthSymbols, 7, clLen);
  canonicalCodes(clLen, kCodeLengthSymbols, clCode);
  int numCl = kCodeLengthSymbols;
  while (numCl > 4 && !clLen[kCodeLengthOrder[numCl - 1]]) --numCl;

  bits.put(last ? 1 : 0, 1);
  bits.put(2, 2);  // dynamic Huffman codes
  bits.put(uint32_t(numLitLen - 257), 5);
  bits.put(uint32_t(numDist - 1), 5);
  bits.put(uint32_t(numCl - 4), 4);
  for (int i = 0; i < numCl; ++i) bits.put(clLen[kCodeLengthOrder[i]], 3);
  static constexpr uint8_t kRunExtraBits[3] = {2, 3, 7};
  for (const auto& r : runs) {
    bits.put(clCode[r.symbol], clLen[r.symbol]);
    if (r.symbol >= 16) bits.put(r.extra, kRunExtraBits[r.symbol - 16]);
  }

  // Every length's code and extra bits in one word, and the distance's of the
  // last match, so a match goes out in one write.
  std::array<uint32_t, kMaxMatch + 1> lengthBits;
  std::array<uint8_t, kMaxMatch + 1> lengthCount;
  for (size_t len = 3; len <= kMaxMatch; ++len) {
    const int lc = kLengths.code[len], sym = 257 + lc;
    lengthBits[len] = litLenCode[sym] | uint32_t(len - kLengthBase[lc]) << litLenLen[sym];
    lengthCount[len] = uint8_t(litLenLen[sym] + kLengthExtra[lc]);
  }
  uint32_t lastDist = 0, distBits = 0;
  int distCount = 0;
  for (uint32_t t : block.tokens) {
    if (t < 256) {
      bits.put(litLenCode[t], litLenLen[t]);
      continue;
    }
    const uint32_t len = t >> 16, dist = t & 0xFFFF;
    if (dist != lastDist) {
      const int dc = distCode(dist);
      lastDist = dist;
      distBits = distCodeBits[dc] | (dist - kDistBase[dc]) << distLen[dc];
      distCount = distLen[dc] + kDistExtra[dc];
    }
    bits.put(lengthBits[len] | uint64_t(distBits) << lengthCount[len], lengthCount[len] + distCount);
  }
  bits.put(litLenCode[kEndOfBlock], litLenLen[kEndOfBlock]);
  writer = bits;
}

}  // namespace

namespace {

// Where neither of those repeats, the last place the next four bytes were
// seen (looked up only there, one pixel at a time: repeated glyphs, buttons
// and patterns along a row or a few rows up).
constexpr int kSeenBits = 14;
constexpr size_t kSeenMatch = 6;  // shorter far repeats cost more than they save

inline uint32_t seenSlot(const uint8_t* at) {
  uint32_t v;
  std::memcpy(&v, at, 4);
  return (v * 2654435761u) >> (32 - kSeenBits);
}

// The stream is asked of `fill` a band at a time into a buffer that keeps
// the window a repeat may reach back into before the band: the bytes never
// need to exist all at once, and what is compressed stays in the cache.
// fill(dst) writes at most `band` bytes and says how many.
// `rowBytes` (0: no rows) also says where pixels start: after each row's
// first byte, its filter. Places are looked at a pixel at a time, from a
// pixel's start, so that what was seen before is found again.
template <class Fill>
void compress(size_t size, size_t pixelBytes, size_t rowBytes, size_t band, Fill fill, std::vector<uint8_t>& out) {
  const size_t near = pixelBytes > 0 && pixelBytes <= kWindow ? pixelBytes : 0;
  const size_t far = rowBytes > 0 && rowBytes <= kWindow && rowBytes != near ? rowBytes : 0;
  const size_t keep = kWindow;
  std::vector<uint32_t> seen(size_t(1) << kSeenBits, 0);  // position + 1 of the last four bytes with that slot
  // No token costs more than two bytes per byte it stands for (a match of
  // three at most 48 bits, a literal at most 15), and a block's tables fit
  // in a kilobyte; memory left untouched costs nothing.
  const size_t bound = 2 * size + (size / kBlockTokens + 2) * 1024 + 16;
  auto buffer = std::make_unique_for_overwrite<uint8_t[]>(bound);
  uint8_t* const begin = buffer.get();
  begin[0] = 0x78, begin[1] = 0x01;  // deflate, 32 KiB window, fastest
  BitWriter bits(begin + 2);

  auto window = std::make_unique_for_overwrite<uint8_t[]>(keep + band);
  uint8_t* const w = window.get();
  size_t base = 0, have = 0;  // w[0] is byte `base` of the stream; `have` bytes are there
  uint32_t adler = 1;
  auto refill = [&] {
    const size_t k = std::min(keep, have);
    std::memmove(w, w + have - k, k);
    base += have - k;
    have = k;
    const size_t n = fill(w + have);
    adler = libdeflate_adler32(adler, w + have, n);
    have += n;
    return n;
  };

  Block block;
  block.tokens.reserve(kBlockTokens);
  const int nearCode = near ? distCode(near) : 0, farCode = far ? distCode(far) : 0;
  size_t p = 0;
  size_t inRow = 0;         // p's place in its row (with rows)
  bool offPixel = false;    // a repeat may have ended inside a pixel
  auto advance = [&](size_t n) {
    p += n;
    if (rowBytes)
      for (inRow += n; inRow >= rowBytes;) inRow -= rowBytes;
  };
  // Literals from p to where a pixel starts next (a whole pixel from a
  // pixel's start).
  auto toNextPixel = [&]() -> size_t {
    if (!near) return 1;
    if (rowBytes && inRow == 0) return 1;  // the filter byte
    if (offPixel) {
      offPixel = false;
      if (const size_t into = (rowBytes ? inRow - 1 : p) % near) return near - into;
    }
    return near;
  };
  do {
    block.tokens.clear();
    block.litLenFreq.fill(0);
    block.distFreq.fill(0);
    while (p < size && block.tokens.size() < kBlockTokens) {
      if (p == base + have && !refill()) {
        p = size;  // the source ran dry early; what there is stands
        break;
      }
      const uint8_t* at = w + (p - base);
      const size_t limit = std::min(kMaxMatch, base + have - p);
      size_t best = 0, dist = 0;
      int code = 0;
      if (near && p >= near) {
        const size_t l = matchLength(at, at - near, limit);
        if (l >= 3) best = l, dist = near, code = nearCode;
      }
      // The row above is far back: its distance costs more bits to say.
      if (far && p >= far && best < limit) {
        const size_t l = matchLength(at, at - far, limit);
        if (l >= 5 && l > best) best = l, dist = far, code = farCode;
      }
      if (best < kSeenMatch && limit >= 4) {
        uint32_t& slot = seen[seenSlot(at)];
        const size_t then = slot;  // 0: never
        slot = uint32_t(p + 1);
        if (then > base && p + 1 - then <= kWindow) {
          const size_t d = p + 1 - then;
          const size_t l = matchLength(at, at - d, limit);
          if (l >= kSeenMatch && l > best) best = l, dist = d, code = distCode(d);
        }
      }
      if (best) {
        block.tokens.push_back(uint32_t(best << 16 | dist));
        ++block.litLenFreq[257 + kLengths.code[best]];
        ++block.distFreq[size_t(code)];
        advance(best);
        offPixel = true;
      } else {
        // No repeat here: the rest of the pixel goes too, unlooked at.
        const size_t n = std::min(limit, toNextPixel());
        for (size_t i = 0; i < n; ++i) {
          block.tokens.push_back(at[i]);
          ++block.litLenFreq[at[i]];
        }
        advance(n);
      }
    }
    writeBlock(block, p >= size, bits);
  } while (p < size);
  uint8_t* end = bits.finish();
  end[0] = uint8_t(adler >> 24), end[1] = uint8_t(adler >> 16), end[2] = uint8_t(adler >> 8), end[3] = uint8_t(adler);
  end += 4;
  // With room for what a container writes after the stream (a PNG's checksum
  // and end chunk) without moving it again.
  out.reserve(out.size() + size_t(end - begin) + 64);
  out.insert(out.end(), begin, end);
}

constexpr size_t kBandBytes = 64 * 1024;

}  // namespace

void deflateRows(size_t rowBytes, size_t rows, size_t pixelBytes, RowSource source, const void* context,
                 std::vector<uint8_t>& out) {
  const size_t bandRows = std::max<size_t>(1, kBandBytes / std::max<size_t>(rowBytes, 1));
  size_t next = 0;
  auto fill = [&](uint8_t* dst) {
    const size_t n = std::min(bandRows, rows - next);
    for (size_t i = 0; i < n; ++i) source(context, next + i, dst + i * rowBytes);
    next += n;
    return n * rowBytes;
  };
  compress(rowBytes * rows, pixelBytes, rowBytes, bandRows * rowBytes, fill, out);
}

void deflateBytes(const uint8_t* data, size_t size, size_t pixelBytes, size_t rowBytes, std::vector<uint8_t>& out) {
  size_t next = 0;
  auto fill = [&](uint8_t* dst) {
    const size_t n = std::min(kBandBytes, size - next);
    std::memcpy(dst, data + next, n);
    next += n;
    return n;
  };
  compress(size, pixelBytes, rowBytes, kBandBytes, fill, out);
}

}  // namespace rt::codec
