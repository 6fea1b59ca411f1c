#include "media/AudioConverter.h"

#include <cstdio>
#include <memory>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include "media/VoiceFileFormat.h"
#include "platform/foundation/Log.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open(const std::filesystem::path& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

struct EncoderCloser {
  void operator()(void* s) const { Encoder_Interface_exit(s); }
};
struct DecoderCloser {
  void operator()(void* s) const { Decoder_Interface_exit(s); }
};

bool writeSamples(std::FILE* file, const std::int16_t* samples) {
  std::uint8_t bytes[kVoiceFrameSamples * 2];
  for (int i = 0; i < kVoiceFrameSamples; ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    bytes[2 * i] = static_cast<std::uint8_t>(v);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}

// Each decode starts from zeroed buffers, so a short frame type never hands the codec stale bits.
bool decodeAndWrite(void* decoder, const std::uint8_t* frame, int frameSize, std::FILE* wav) {
  std::uint8_t in[kAmrFrameBufferSize] = {};
  std::copy(frame, frame + frameSize, in);
  std::int16_t samples[kVoiceFrameSamples] = {};
  Decoder_Interface_Decode(decoder, in, samples, 0);
  return writeSamples(wav, samples);
}

}  // namespace

int ConvertWavFileToAmrFile(const std::filesystem::path& wavPath, const std::filesystem::path& amrPath, int channels,
                            int bitsPerSample) {
  File wav = open(wavPath, "rb");
  if (!wav) return 0;
  File amr = open(amrPath, "wb");
  if (!amr) return 0;
  if (std::fwrite(kAmrMagic, 1, kAmrMagicSize, amr.get()) != kAmrMagicSize) return 0;
  if (!SeekWavSampleData(wav.get())) {
    platform::logWarning("voice: no sample data in " + wavPath.string());
    return 0;
  }
  std::unique_ptr<void, EncoderCloser> encoder(Encoder_Interface_init(0));
  if (!encoder) return 0;
  int frames = 0;
  std::int16_t speech[kVoiceFrameSamples];
  while (ReadWavSpeechFrame(wav.get(), channels, bitsPerSample, speech) > 0) {
    std::uint8_t out[64];
    const int bytes = Encoder_Interface_Encode(encoder.get(), MR122, speech, out, 0);
    if (bytes <= 0 || std::fwrite(out, 1, static_cast<std::size_t>(bytes), amr.get()) != static_cast<std::size_t>(bytes)) {
      break;
    }
    ++frames;
  }
  return frames;
}

int ConvertAmrFileToWavFile(const std::filesystem::path& amrPath, const std::filesystem::path& wavPath) {
  File amr = open(amrPath, "rb");
  if (!amr) return 0;
  char magic[kAmrMagicSize];
  if (std::fread(magic, 1, kAmrMagicSize, amr.get()) != kAmrMagicSize ||
      std::string_view(magic, kAmrMagicSize) != std::string_view(kAmrMagic, kAmrMagicSize)) {
    return 0;
  }
  std::uint32_t frames = 0;
  {
    File wav = open(wavPath, "wb");
    if (!wav || !PutWavFileHeader(wav.get(), 0)) return 0;
    std::unique_ptr<void, DecoderCloser> decoder(Decoder_Interface_init());
    if (!decoder) return 0;
    std::uint8_t frame[kAmrFrameBufferSize] = {};
    int frameSize = 0;
    std::uint8_t header = 0;
    if (!ReadFirstAmrFrame(amr.get(), frame, &frameSize, &header)) return 0;
    if (!decodeAndWrite(decoder.get(), frame, frameSize, wav.get())) return 0;
    frames = 1;
    while (ReadNextAmrFrame(amr.get(), frame, frameSize, header)) {
      if (!decodeAndWrite(decoder.get(), frame, frameSize, wav.get())) break;
      ++frames;
    }
    platform::logInfo("frame = " + std::to_string(frames));
  }
  // The count is known only now; the header is rewritten in place instead of holding the samples.
  File wav = open(wavPath, "r+b");
  if (!wav || !PutWavFileHeader(wav.get(), frames)) return 0;
  return static_cast<int>(frames);
}

bool AudioConverter::ConvertWavToAmrWithWavPath(const std::filesystem::path& wavPath,
                                                const std::filesystem::path& savePath) {
  return ConvertWavFileToAmrFile(wavPath, savePath, 1, 16) > 0;
}

bool AudioConverter::ConvertAmrToWavWithAmrPath(const std::filesystem::path& amrPath,
                                                const std::filesystem::path& savePath) {
  return ConvertAmrFileToWavFile(amrPath, savePath) > 0;
}
