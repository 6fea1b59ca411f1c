/*
 * Reads and writes voice recordings frame by frame on an open file, starting from its current
 * position. For WAV, SeekWavSampleData first places the file at the samples, and
 * ReadWavSpeechFrame is then called until it returns 0. For AMR, the first frame yields a size and
 * a header byte which the caller hands back to ReadNextAmrFrame for the later ones. Numbers are
 * put together byte by byte in little-endian order, so the byte order of the host does not matter.
 */
#include "media/VoiceFileFormat.h"

#include <cstring>

namespace {

std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, static_cast<std::uint16_t>(v));
  put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

bool skip(std::FILE* file, std::uint32_t bytes) {
  // Sizes are taken unsigned, so every skip moves forward and the search reaches the end.
  return std::fseek(file, static_cast<long>(bytes), SEEK_CUR) == 0;
}

}  // namespace

bool SeekWavSampleData(std::FILE* file) {
  std::uint8_t riff[12];
  if (std::fread(riff, 1, sizeof riff, file) != sizeof riff) return false;
  std::uint8_t chunk[8];
  // The chunk after the RIFF header is taken as the format chunk whatever its name.
  if (std::fread(chunk, 1, sizeof chunk, file) != sizeof chunk) return false;
  if (!skip(file, le32(chunk + 4) > 16 ? 20 : 16)) return false;
  while (std::fread(chunk, 1, sizeof chunk, file) == sizeof chunk) {
    if (std::memcmp(chunk, "data", 4) == 0) return true;
    if (!skip(file, le32(chunk + 4))) return false;
  }
  return false;
}

int ReadWavSpeechFrame(std::FILE* file, int channels, int bitsPerSample, std::int16_t speech[kVoiceFrameSamples]) {
  if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16)) return 0;
  const int items = channels * kVoiceFrameSamples;
  const int itemSize = bitsPerSample / 8;
  // Sized for the largest accepted layout: 2 channels of 2 bytes for 160 samples, 640 bytes. The
  // layout check above is what keeps the read within it.
  std::uint8_t raw[2 * 2 * kVoiceFrameSamples];
  const auto read = static_cast<int>(std::fread(raw, static_cast<std::size_t>(itemSize), items, file));
  // A short tail has been consumed by now, but speech is left untouched.
  if (read < items) return 0;
  for (int s = 0; s < kVoiceFrameSamples; ++s) {
    if (bitsPerSample == 16) {
      const auto left = static_cast<std::int16_t>(raw[s * channels * 2] | raw[s * channels * 2 + 1] << 8);
      if (channels == 1) {
        speech[s] = left;
      } else {
        const auto right = static_cast<std::int16_t>(raw[s * 4 + 2] | raw[s * 4 + 3] << 8);
        // Summed as int because two samples can exceed 16 bits: 30000 and 20000 add up to 50000
        // and average to 25000.
        speech[s] = static_cast<std::int16_t>((static_cast<int>(left) + static_cast<int>(right)) >> 1);
      }
    } else {
      // Not re-centred: the byte 128 gives 16384, as recorders of this format expect.
      speech[s] = static_cast<std::int16_t>(raw[s * channels] << 7);
    }
  }
  return read;
}

bool PutWavFileHeader(std::FILE* file, std::uint32_t frames) {
  // A frame is 160 samples of 2 bytes, so 50 frames, one second, give 16000 here and a RIFF size
  // of 16040: the 48 header bytes less the 8 that a RIFF size leaves out.
  const std::uint32_t dataSize = frames * kVoiceFrameSamples * 2;
  std::uint8_t h[kWavHeaderSize] = {};
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, dataSize + 40);
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  // The format chunk body runs from byte 20 to 39. Bytes 36 to 39 stay zero and "data" begins at
  // 40.
  put32(h + 16, 20);
  put16(h + 20, 1);      // PCM
  put16(h + 22, 1);      // channels
  put32(h + 24, 8000);   // sample rate
  put32(h + 28, 16000);  // byte rate
  put16(h + 32, 2);      // block align
  put16(h + 34, 16);     // bits per sample
  std::memcpy(h + 40, "data", 4);
  put32(h + 44, dataSize);
  return std::fwrite(h, 1, sizeof h, file) == sizeof h;
}

int AmrFrameSize(int frameType) {
  // Bits per second of the frame types 0 to 8; the size is rate / 50 / 8 rounded, plus the header.
  static constexpr int kRates[] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200, 0};
  if (frameType < 0 || frameType >= static_cast<int>(sizeof kRates / sizeof kRates[0])) return 0;
  // Type 7 gives 12200 / 50 / 8 = 30.5, rounded to 31, plus 1 is 32. That equals
  // kAmrFrameBufferSize, so a frame of any accepted type fits the buffer.
  return static_cast<int>(kRates[frameType] / 50.0 / 8 + 0.5) + 1;
}

// The caller must already be past the file magic: its first character, 0x23, would be read as a
// header of type 4 with a size of 20. The two outputs are written only after the whole frame has
// been read.
int ReadFirstAmrFrame(std::FILE* file, std::uint8_t frame[kAmrFrameBufferSize], int* frameSize,
                      std::uint8_t* headerByte) {
  const int c = std::fgetc(file);
  if (c == EOF) return 0;
  const auto header = static_cast<std::uint8_t>(c);
  const int size = AmrFrameSize((header >> 3) & 0x0F);
  if (size == 0) return 0;
  frame[0] = header;
  if (std::fread(frame + 1, 1, static_cast<std::size_t>(size - 1), file) != static_cast<std::size_t>(size - 1)) return 0;
  *frameSize = size;
  *headerByte = header;
  return 1;
}

int ReadNextAmrFrame(std::FILE* file, std::uint8_t frame[kAmrFrameBufferSize], int frameSize, std::uint8_t headerByte) {
  // The size comes from the caller and bounds the read into the frame buffer below.
  if (frameSize < 1 || frameSize > kAmrFrameBufferSize) return 0;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    if (static_cast<std::uint8_t>(c) != headerByte) continue;
    frame[0] = headerByte;
    const auto rest = static_cast<std::size_t>(frameSize - 1);
    return std::fread(frame + 1, 1, rest, file) == rest ? 1 : 0;
  }
  return 0;
}
