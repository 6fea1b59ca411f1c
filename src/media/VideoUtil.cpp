/*
 * Checks that a source suits the low-quality preset, then exports it to a time-stamped MP4 on one
 * process-wide queue and reports the outcome through a callback. The preset check, the alert and
 * the choice of output path happen on the caller's thread; directory creation, the export and the
 * callback run on the queue, which is also what waitForExports drains.
 */
#include "media/VideoUtil.h"

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/media/MediaExport.h"
#include "platform/ui/AlertView.h"

namespace {

// Created on first use and not deleted afterwards; the reset hook drains it, so exports already
// queued finish during a reset.
platform::DispatchQueue& exportQueue() {
  static auto* queue = [] {
    auto* created = new platform::DispatchQueue("media.videoExport");
    platform::registerResetHook([created] { created->drain(); });
    return created;
  }();
  return *queue;
}

}  // namespace

std::filesystem::path VideoUtil::outputPathForNow() {
  auto formatter = platform::DateFormatter::make("yyyy-MM-dd-HH:mm:ss");
  // Without a formatter the file is simply named output-now.mp4.
  const std::string stamp = formatter ? (*formatter)->format(platform::RunLoop::main().now()) : std::string("now");
  return platform::AppPaths::documents() / ("output-" + stamp + ".mp4");
}

void VideoUtil::convertToMP4(const std::filesystem::path& source, Block block) {
  if (!platform::MediaExport::supportsLowQuality(source)) {
    auto alert = std::make_shared<platform::AlertView>("Error", "AVAsset doesn't support mp4 quality", "OK");
    alert->show();
    return;
  }
  // Fixed before the work is queued, so the name carries the time of the request, not the time the
  // export ran.
  const auto output = outputPathForNow();
  exportQueue().async([source, output, block = std::move(block)] {
    (void)platform::createDirectories(output.parent_path());
    auto exported = platform::MediaExport::exportLowQualityMP4(source, output);
    if (!exported) {
      platform::logWarning("video export: " + exported.error().describe());
      if (block) block(std::nullopt, true, exported.error().message);
      return;
    }
    platform::logInfo("Successful!");
    if (block) block(output, false, std::nullopt);
  });
}

void VideoUtil::waitForExports() { exportQueue().drain(); }
