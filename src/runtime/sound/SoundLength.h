#pragma once
// The length of a sound read from its file's headers, without decoding it:
// Ogg Vorbis (the last page's granule position over the stream's rate) and
// PCM WAV (the data size over the frame size and rate). Headless runs time
// their sounds by this alone, and a device knows a sound's length before its
// decoding has finished.
//
//   auto ms = rt::soundLengthMs(*rt::assets::read("assets/sounds/bg1.ogg"));  // 64000
#include <cstdint>
#include <optional>
#include <vector>

namespace rt {

// None when the bytes are neither Ogg Vorbis nor PCM WAV, or are cut short.
std::optional<double> soundLengthMs(const std::vector<uint8_t>& bytes);

}  // namespace rt
