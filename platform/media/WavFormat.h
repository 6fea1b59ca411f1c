#pragma once

#include <cstdint>
#include <string_view>

#include "platform/foundation/Result.h"

namespace platform {

// What a WAV file's header says about its sound: PCM samples and how long they last.
struct WavFormat {
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint32_t byteRate = 0;
  // Bytes of samples actually present (a "data" size beyond the file's end is cut to it).
  std::uint64_t dataBytes = 0;
  double duration() const { return byteRate == 0 ? 0 : static_cast<double>(dataBytes) / byteRate; }
};

// Reads a RIFF/WAVE file's chunks without trusting any size in them: a file that is no RIFF WAVE,
// has no PCM "fmt " chunk before its "data" chunk, or states a rate of 0 is refused.
inline constexpr const char* kWavErrorDomain = "platform.wav";
Result<WavFormat> readWavFormat(std::string_view bytes);

}  // namespace platform
