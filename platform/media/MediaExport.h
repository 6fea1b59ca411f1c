#pragma once

#include <filesystem>

#include "platform/foundation/Result.h"

namespace platform {

inline constexpr const char* kMediaExportErrorDomain = "platform.mediaExport";

// The media export facility (FFmpeg's libraries): a video file re-encoded as a small MPEG-4 file.
// The low-quality preset fits the picture within 192 x 144 (aspect kept, even sides), MPEG-4 Part 2
// video at about 150 kbit/s, no sound. Synchronous; the caller chooses the thread.
class MediaExport {
 public:
  // Whether the low-quality preset suits the source: a video stream that can be decoded.
  static bool supportsLowQuality(const std::filesystem::path& source);
  static Result<void> exportLowQualityMP4(const std::filesystem::path& source, const std::filesystem::path& output);
};

}  // namespace platform
