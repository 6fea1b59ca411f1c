// The AMR frame reader of the voice converter on arbitrary files: no read past the 32-byte frame
// buffer or the size table, and an end for every input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "media/VoiceFileFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::FILE* file = fmemopen(bytes.data(), bytes.size() ? bytes.size() : 1, "rb");
  if (!file) return 0;
  std::uint8_t frame[kAmrFrameBufferSize];
  int frameSize = 0;
  std::uint8_t header = 0;
  if (ReadFirstAmrFrame(file, frame, &frameSize, &header)) {
    if (frameSize < 1 || frameSize > kAmrFrameBufferSize || frame[0] != header) std::abort();
    while (ReadNextAmrFrame(file, frame, frameSize, header)) {
      if (frame[0] != header) std::abort();
    }
  }
  std::fclose(file);
  return 0;
}
