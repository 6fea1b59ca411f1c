#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// Turns a video into a small MPEG-4 file in the documents folder ("output-<local time>.mp4", so two
// exports within one second share a name) with the export facility's low-quality preset.
class VideoUtil {
 public:
  // (output path or nothing, failed, message or nothing)
  using Block = std::function<void(const std::optional<std::filesystem::path>& outputPath, bool failed,
                                   const std::optional<std::string>& message)>;

  // Returns at once; the block runs once, later, on the export's own thread. A source the preset
  // does not suit shows the alert "Error" / "AVAsset doesn't support mp4 quality" and calls nothing.
  static void convertToMP4(const std::filesystem::path& source, Block block);
  // Waits until every started export has called its block.
  static void waitForExports();
  static std::filesystem::path outputPathForNow();
};
