/*
 * Walks the chunks after the 12-byte RIFF header, keeps what "fmt " says and returns at the first
 * "data" chunk. Other chunks are skipped by their stated size.
 */
#include "platform/media/WavFormat.h"

#include <algorithm>
#include <optional>
#include <string>

namespace platform {

namespace {

// Builds the value from the highest byte down: 44 AC 00 00 gives 0xAC44, or 44100. The caller must
// make sure four bytes are there.
std::uint32_t le32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

std::uint16_t le16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

Error wavError(const std::string& reason) { return Error{kWavErrorDomain, 1, reason}; }

}  // namespace

Result<WavFormat> readWavFormat(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    return wavError("not a RIFF WAVE file");
  }
  std::optional<WavFormat> format;
  std::size_t at = 12;
  // `at` never passes the end, because the loop breaks first, so this unsigned subtraction cannot
  // wrap.
  while (bytes.size() - at >= 8) {
    const auto id = bytes.substr(at, 4);
    const std::uint64_t size = le32(bytes, at + 4);
    const std::size_t body = at + 8;
    const std::uint64_t present = std::min<std::uint64_t>(size, bytes.size() - body);
    if (id == "fmt ") {
      // The last field read, the bits per sample, ends at byte 16 of the body.
      if (present < 16) return wavError("format chunk too short");
      WavFormat f;
      const auto tag = le16(bytes, body);
      f.channels = le16(bytes, body + 2);
      f.sampleRate = le32(bytes, body + 4);
      f.byteRate = le32(bytes, body + 8);
      f.bitsPerSample = le16(bytes, body + 14);
      if (tag != 1) return wavError("not PCM");
      if (f.channels == 0 || f.sampleRate == 0 || f.bitsPerSample == 0 || f.byteRate == 0) return wavError("empty format");
      format = f;
    } else if (id == "data") {
      if (!format) return wavError("data before format");
      format->dataBytes = present;
      return *format;
    }
    // Chunks are padded to an even size.
    const std::uint64_t next = body + size + (size & 1);
    // The sum is made in 64 bits, so a huge stated size cannot wrap back into the file. A body at
    // 20 with size 5 continues at 26.
    if (next > bytes.size()) break;
    at = static_cast<std::size_t>(next);
  }
  return wavError("no data chunk");
}

}  // namespace platform
