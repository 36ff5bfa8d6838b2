#pragma once
// The text record file format: a 2-byte unsigned big-endian byte count, then
// that many bytes of UTF-8. The count limits a record to 65 535 bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::files {

inline constexpr size_t kTextRecordMaxBytes = 65535;

// The bytes of a record holding text; none when the text is too long.
std::optional<std::vector<uint8_t>> encodeTextRecord(std::string_view text);

// The text of a record; none when the bytes are shorter than the count says
// or the text is not valid UTF-8. Bytes after the record are ignored, as a
// reader of one record from a stream would.
std::optional<std::string> decodeTextRecord(const uint8_t* data, size_t size);

bool isValidUtf8(std::string_view text);

}  // namespace rt::files
