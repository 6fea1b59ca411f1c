/*
 * Converts voice files one frame at a time, so memory use doesn't grow with the length of the
 * recording. Towards AMR it writes the magic, then encodes each block of samples the WAV reader
 * delivers. Towards WAV it checks the magic, writes a provisional header, decodes frame after
 * frame and then fills in the real count. Both WAV-producing entry points share decodeAmrFile();
 * convertAmrToWav() adds a temporary file and a rename, while ConvertAmrFileToWavFile() writes
 * straight to its target. Files and codec states are held by owning pointers, so each early return
 * releases them.
 */
#include "media/AudioConverter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include "media/VoiceFileFormat.h"
#include "platform/foundation/Log.h"

namespace {

// unique_ptr doesn't call its deleter for null, so a failed open can be returned as an empty File
// without reaching fclose().
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open(const std::filesystem::path& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

// A new or emptied file for writing, the user's alone: a file already there keeps its mode through
// O_CREAT, so it is set again.
File create(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  if (::fchmod(fd, 0600) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  // fdopen() takes over the descriptor only when it succeeds; after a failure it must still be
  // closed here.
  if (!file) ::close(fd);
  return File(file);
}

platform::Error voiceError(AudioConverter::Code code, std::string message) {
  return platform::Error(AudioConverter::kErrorDomain, code, std::move(message));
}

struct EncoderCloser {
  void operator()(void* s) const { Encoder_Interface_exit(s); }
};
struct DecoderCloser {
  void operator()(void* s) const { Decoder_Interface_exit(s); }
};

// Writes one full frame, low byte first as WAV wants it, whatever the machine's own byte order. A
// sample of -2 is 0xFFFE and goes out as FE FF.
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
  // The final 0 tells the decoder that the frame is good, so it decodes the bits instead of
  // concealing a loss.
  Decoder_Interface_Decode(decoder, in, samples, 0);
  return writeSamples(wav, samples);
}

}  // namespace

int ConvertWavFileToAmrFile(const std::filesystem::path& wavPath, const std::filesystem::path& amrPath, int channels,
                            int bitsPerSample) {
  File wav = open(wavPath, "rb");
  if (!wav) return 0;
  File amr = create(amrPath);
  if (!amr) return 0;
  if (std::fwrite(kAmrMagic, 1, kAmrMagicSize, amr.get()) != kAmrMagicSize) return 0;
  if (!SeekWavSampleData(wav.get())) {
    platform::logWarning("voice: no sample data in " + wavPath.string());
    return 0;
  }
  // 0 turns discontinuous transmission off, so silence is encoded as ordinary speech frames.
  std::unique_ptr<void, EncoderCloser> encoder(Encoder_Interface_init(0));
  if (!encoder) return 0;
  int frames = 0;
  std::int16_t speech[kVoiceFrameSamples];
  while (ReadWavSpeechFrame(wav.get(), channels, bitsPerSample, speech) > 0) {
    // An MR122 frame takes 32 bytes, so this leaves room to spare.
    std::uint8_t out[64];
    const int bytes = Encoder_Interface_Encode(encoder.get(), MR122, speech, out, 0);
    // A failed encode or write ends the loop, and the frames counted so far are returned.
    if (bytes <= 0 || std::fwrite(out, 1, static_cast<std::size_t>(bytes), amr.get()) != static_cast<std::size_t>(bytes)) {
      break;
    }
    ++frames;
  }
  return frames;
}

namespace {

// On failure the file at `wavPath` may be left partly written; removing it is up to the caller.
platform::Result<std::uint32_t> decodeAmrFile(const std::filesystem::path& amrPath, const std::filesystem::path& wavPath) {
  File amr = open(amrPath, "rb");
  if (!amr) return voiceError(AudioConverter::kUnreadable, "cannot open " + amrPath.string());
  char magic[kAmrMagicSize];
  // Fewer bytes than the magic count as a wrong magic. The comparison goes by length because the
  // bytes read have no terminator.
  if (std::fread(magic, 1, kAmrMagicSize, amr.get()) != kAmrMagicSize ||
      std::string_view(magic, kAmrMagicSize) != std::string_view(kAmrMagic, kAmrMagicSize)) {
    return voiceError(AudioConverter::kUnreadable, "not an AMR file: " + amrPath.string());
  }
  std::uint32_t frames = 0;
  {
    // The inner scope closes this handle, and so flushes the samples, before the file is opened
    // again for its header.
    File wav = create(wavPath);
    // A header for 0 frames holds the place, so the samples start at their final offset.
    if (!wav || !PutWavFileHeader(wav.get(), 0)) return voiceError(AudioConverter::kCannotWrite, "cannot write " + wavPath.string());
    std::unique_ptr<void, DecoderCloser> decoder(Decoder_Interface_init());
    if (!decoder) return voiceError(AudioConverter::kCannotWrite, "no AMR decoder");
    std::uint8_t frame[kAmrFrameBufferSize] = {};
    int frameSize = 0;
    std::uint8_t header = 0;
    // The first frame settles the size and header byte that each later read is given.
    if (!ReadFirstAmrFrame(amr.get(), frame, &frameSize, &header)) {
      return voiceError(AudioConverter::kUnreadable, "no whole AMR frame in " + amrPath.string());
    }
    if (!decodeAndWrite(decoder.get(), frame, frameSize, wav.get())) {
      return voiceError(AudioConverter::kCannotWrite, "cannot write " + wavPath.string());
    }
    frames = 1;
    while (ReadNextAmrFrame(amr.get(), frame, frameSize, header)) {
      // Checked after a further frame was read but before it is decoded: exactly 6000 frames pass,
      // and the 6001st causes the refusal. 6000 frames of 160 samples are 960000 samples, or 120
      // seconds at 8000 a second.
      if (frames == AudioConverter::kMaximumWavFrames) {
        return voiceError(AudioConverter::kTooLong,
                          "the recording is longer than " + std::to_string(AudioConverter::kMaximumWavFrames) + " frames");
      }
      if (!decodeAndWrite(decoder.get(), frame, frameSize, wav.get())) break;
      ++frames;
    }
    platform::logInfo("frame = " + std::to_string(frames));
  }
  // The count is known only now; the header is rewritten in place instead of holding the samples.
  File wav = open(wavPath, "r+b");
  if (!wav || !PutWavFileHeader(wav.get(), frames)) return voiceError(AudioConverter::kCannotWrite, "cannot write " + wavPath.string());
  return frames;
}

}  // namespace

int ConvertAmrFileToWavFile(const std::filesystem::path& amrPath, const std::filesystem::path& wavPath) {
  auto frames = decodeAmrFile(amrPath, wavPath);
  // The reason for a failure is lost here and becomes 0. The cast is lossless, since the count
  // never passes 6000.
  return frames ? static_cast<int>(*frames) : 0;
}

bool AudioConverter::ConvertWavToAmrWithWavPath(const std::filesystem::path& wavPath,
                                                const std::filesystem::path& savePath) {
  // The samples are read as mono, 16 bits; a WAV file of another layout would be misread, because
  // its header isn't consulted for this.
  return ConvertWavFileToAmrFile(wavPath, savePath, 1, 16) > 0;
}

bool AudioConverter::ConvertAmrToWavWithAmrPath(const std::filesystem::path& amrPath,
                                                const std::filesystem::path& savePath) {
  return convertAmrToWav(amrPath, savePath).ok();
}

platform::Result<std::uint32_t> AudioConverter::convertAmrToWav(const std::filesystem::path& amrPath,
                                                                const std::filesystem::path& savePath) {
  static std::atomic<unsigned> made{0};
  auto part = savePath;
  // Process id and counter keep simultaneous conversions to the same `savePath` apart. For "a.wav"
  // in process 812 the first name is "a.wav.part812-0". The suffix is appended to the file name,
  // so the file stays in the same folder and can be moved by a plain rename.
  part += ".part" + std::to_string(::getpid()) + "-" + std::to_string(made++);
  auto frames = decodeAmrFile(amrPath, part);
  std::error_code ec;
  if (frames) {
    std::filesystem::rename(part, savePath, ec);
    if (!ec) return frames;
    // A failed rename turns the success into an error and falls through to the removal below.
    frames = voiceError(kCannotWrite, "cannot place " + savePath.string() + ": " + ec.message());
  }
  // Reached only after a failure. The outcome of the removal is ignored, so the first error is the
  // one reported.
  std::filesystem::remove(part, ec);
  return frames;
}
