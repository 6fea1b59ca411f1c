#pragma once

#include <filesystem>

// Chat voice between the recorder's WAV files and the AMR-NB files that travel (mode 7,
// 12.2 kbit/s, one 32-byte frame per 160 samples). Whole files, synchronously, on the calling
// thread; all state is local to a call, so conversions of different files may run at once.
class AudioConverter {
 public:
  // True when at least one frame was written.
  static bool ConvertWavToAmrWithWavPath(const std::filesystem::path& wavPath, const std::filesystem::path& savePath);
  static bool ConvertAmrToWavWithAmrPath(const std::filesystem::path& amrPath, const std::filesystem::path& savePath);
};

// The file functions under the class: the number of frames written, 0 for a failure or nothing
// done. Files already created stay (an AMR file of only the magic, a WAV file of only a header).
// The WAV layout is the caller's word (1 or 2 channels, 8 or 16 bits), not the header's.
int ConvertWavFileToAmrFile(const std::filesystem::path& wavPath, const std::filesystem::path& amrPath, int channels,
                            int bitsPerSample);
int ConvertAmrFileToWavFile(const std::filesystem::path& amrPath, const std::filesystem::path& wavPath);
