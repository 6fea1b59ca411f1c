#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/foundation/Result.h"

// Chat voice between the recorder's WAV files and the AMR-NB files that travel (mode 7,
// 12.2 kbit/s, one 32-byte frame per 160 samples). Whole files, synchronously, on the calling
// thread; all state is local to a call, so conversions of different files may run at once. The
// files written are the user's alone (0600).
class AudioConverter {
 public:
  static constexpr const char* kErrorDomain = "media.voice";
  enum Code { kUnreadable = 1, kTooLong = 2, kCannotWrite = 3 };
  // The most frames an AMR file is decoded to: two minutes (1.9 MB of WAV), twice the longest
  // recording the chat's recorder makes; a few MB of small frames would otherwise decode to
  // gigabytes. A longer file is refused rather than cut.
  static constexpr std::uint32_t kMaximumWavFrames = 6000;

  // True when at least one frame was written.
  static bool ConvertWavToAmrWithWavPath(const std::filesystem::path& wavPath, const std::filesystem::path& savePath);
  // True when the WAV file was made; a failure leaves no file at `savePath`.
  static bool ConvertAmrToWavWithAmrPath(const std::filesystem::path& amrPath, const std::filesystem::path& savePath);
  // The same with the number of frames, or why not (kUnreadable, kTooLong, kCannotWrite). The WAV
  // is written under a temporary name beside `savePath` and moved there whole, so a reader never
  // finds part of one.
  static platform::Result<std::uint32_t> convertAmrToWav(const std::filesystem::path& amrPath,
                                                         const std::filesystem::path& savePath);
};

// The file functions under the class: the number of frames written, 0 for a failure or nothing
// done. Files already created stay (an AMR file of only the magic, a WAV file of only a header).
// The WAV layout is the caller's word (1 or 2 channels, 8 or 16 bits), not the header's. An AMR
// file of more than AudioConverter::kMaximumWavFrames frames is a failure.
int ConvertWavFileToAmrFile(const std::filesystem::path& wavPath, const std::filesystem::path& amrPath, int channels,
                            int bitsPerSample);
int ConvertAmrFileToWavFile(const std::filesystem::path& amrPath, const std::filesystem::path& wavPath);
