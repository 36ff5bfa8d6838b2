#pragma once
// The tagged binary form in which records are kept: a format byte, then the
// record as a map. Each value is a type byte followed by its content (fixed
// 8 bytes little-endian for numbers, a 4-byte length for text, bytes, lists
// and maps). Decoding checks every length, so a damaged blob is refused
// rather than misread.
#include <optional>

#include "runtime/storage/StoredValue.h"

namespace rt::storage {

StoredBytes encodeRecord(const Record& record);
std::optional<Record> decodeRecord(const uint8_t* data, size_t size);

}  // namespace rt::storage
