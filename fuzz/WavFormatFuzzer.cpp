// The audio player's WAV header reader on arbitrary files: never reads past the input, and what it
// accepts states a rate and no more sample bytes than the input holds.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/media/WavFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto format = platform::readWavFormat(bytes);
  if (format && (format->byteRate == 0 || format->dataBytes > size)) std::abort();
  return 0;
}
