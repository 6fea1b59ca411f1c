// The WAV reader of the voice converter on arbitrary files: it must reach the end of any input.
#include <cstdint>
#include <cstdio>
#include <string>

#include "media/VoiceFileFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!file) return 0;
  if (SeekWavSampleData(file)) {
    // The layout is the caller's word; the first byte of the input picks one, valid or not.
    const int channels = 1 + (data[0] & 3);
    const int bits = (data[0] & 4) ? 8 : 16;
    std::int16_t speech[kVoiceFrameSamples];
    while (ReadWavSpeechFrame(file, channels, bits, speech) > 0) {
    }
  }
  std::fclose(file);
  return 0;
}
