/*
 * Turns a record into a single run of bytes and back. Writer and Reader mirror each other branch
 * by branch, so a change to one needs the same change in the other. Both walk nested values by map
 * and value calling each other. Reader moves a cursor through the input and notes bad data in a
 * flag, which decodeRecord tests before it hands out a record.
 */
#include "runtime/storage/ValueCodec.h"

#include <cstring>

namespace rt::storage {
namespace {

constexpr uint8_t kFormat = 1;
// Caps the recursion in Reader::value, so a damaged blob of deeply nested lists cannot exhaust the
// stack.
constexpr int kMaxDepth = 64;

struct Writer {
  StoredBytes out;

  void u8(uint8_t b) { out.push_back(b); }
  void u32(uint32_t n) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
  }
  void u64(uint64_t n) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
  }
  void raw(const void* p, size_t n) {
    u32(static_cast<uint32_t>(n));
    auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  // Entries go out in key order, so the order in which keys were set does not change the bytes. A
  // map of "a" to the integer 1 takes 4 + 4 + 1 + 1 + 8 = 18 bytes: count, key length, key, type,
  // number.
  void map(const StoredMap& m) {
    u32(static_cast<uint32_t>(m.size()));
    for (const auto& [k, val] : m) {
      raw(k.data(), k.size());
      value(val);
    }
  }
  void value(const StoredValue& val) {
    // The type byte is the variant's index, so reordering Type or Variant would change the meaning
    // of blobs already written.
    u8(static_cast<uint8_t>(val.type()));
    std::visit(
        [this](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, bool>) {
            u8(x ? 1 : 0);
          } else if constexpr (std::is_same_v<T, int64_t>) {
            u64(static_cast<uint64_t>(x));
          } else if constexpr (std::is_same_v<T, double>) {
            uint64_t bits;
            std::memcpy(&bits, &x, 8);
            u64(bits);
          } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, StoredBytes>) {
            raw(x.data(), x.size());
          } else if constexpr (std::is_same_v<T, StoredList>) {
            u32(static_cast<uint32_t>(x.size()));
            for (const auto& item : x) value(item);
          } else if constexpr (std::is_same_v<T, StoredMap>) {
            map(x);
          }
        },
        val.v);
  }
};

struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;

  size_t left() const { return static_cast<size_t>(end - p); }
  uint8_t u8() {
    if (left() < 1) return fail(), 0;
    return *p++;
  }
  uint32_t u32() {
    if (left() < 4) return fail(), 0;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= uint32_t(p[i]) << (8 * i);
    p += 4;
    return n;
  }
  uint64_t u64() {
    if (left() < 8) return fail(), 0;
    uint64_t n = 0;
    for (int i = 0; i < 8; ++i) n |= uint64_t(p[i]) << (8 * i);
    p += 8;
    return n;
  }
  template <class T>
  T raw() {
    uint32_t n = u32();
    // With 3 bytes left and n = 10 this fails before any byte is touched.
    if (!ok || left() < n) return fail(), T();
    T out(p, p + n);
    p += n;
    return out;
  }
  void fail() { ok = false; }

  StoredMap map(int depth) {
    StoredMap m;
    uint32_t n = u32();
    // Each entry needs at least 5 bytes, so a huge count is caught early.
    if (!ok || n > left() / 5) return fail(), m;
    for (uint32_t i = 0; i < n && ok; ++i) {
      auto key = raw<std::string>();
      auto val = value(depth + 1);
      // A repeated key overwrites the earlier entry.
      if (ok) m[std::move(key)] = std::move(val);
    }
    return m;
  }
  StoredValue value(int depth) {
    if (depth > kMaxDepth) return fail(), StoredValue();
    switch (static_cast<StoredValue::Type>(u8())) {
      case StoredValue::Type::None:
        return {};
      case StoredValue::Type::Bool: {
        uint8_t b = u8();
        if (b > 1) fail();
        return StoredValue(b == 1);
      }
      case StoredValue::Type::Int:
        return StoredValue(static_cast<int64_t>(u64()));
      case StoredValue::Type::Real: {
        uint64_t bits = u64();
        double d;
        std::memcpy(&d, &bits, 8);
        return StoredValue(d);
      }
      case StoredValue::Type::Text:
        return StoredValue(raw<std::string>());
      case StoredValue::Type::List: {
        uint32_t n = u32();
        // An item takes at least its type byte, so n cannot exceed the bytes left; this also
        // bounds the reserve below.
        if (!ok || n > left()) return fail(), StoredValue();
        StoredList l;
        l.reserve(n);
        for (uint32_t i = 0; i < n && ok; ++i) l.push_back(value(depth + 1));
        return StoredValue(std::move(l));
      }
      case StoredValue::Type::Map:
        return StoredValue(map(depth));
      case StoredValue::Type::Bytes:
        return StoredValue(raw<StoredBytes>());
    }
    // Reached by a type byte above 7, which matches no case.
    fail();
    return {};
  }
};

}  // namespace

StoredBytes encodeRecord(const Record& record) {
  Writer w;
  w.u8(kFormat);
  w.map(record);
  return std::move(w.out);
}

std::optional<Record> decodeRecord(const uint8_t* data, size_t size) {
  Reader r{data, data + size};
  // Empty input ends here too: u8 fails and returns 0, which is not kFormat.
  if (r.u8() != kFormat) return std::nullopt;
  Record rec = r.map(0);
  // Bytes left over after the map also refuse the blob.
  if (!r.ok || r.left() != 0) return std::nullopt;
  return rec;
}

}  // namespace rt::storage
