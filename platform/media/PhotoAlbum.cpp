/*
 * Saves pictures as numbered PNG files, or fails as the configured answer says. Each `saveImage`
 * does its work at once, records a `Call`, and only then posts the completion to the main loop, so
 * the caller never sees it run inside the call itself. The shared album lives in one static slot
 * that a reset hook refills.
 */
#include "platform/foundation/Bundle.h"
#include "platform/media/PhotoAlbum.h"

#include <cstdio>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/graphics/ImageCodec.h"

namespace platform {

namespace {

// The first use creates the album and registers the hook, once. The hook calls `slot()` again, so
// it may run only after this initialisation has finished.
std::shared_ptr<PhotoAlbum>& slot() {
  static std::shared_ptr<PhotoAlbum> album = [] {
    registerResetHook([] { slot() = std::make_shared<PhotoAlbum>(); });
    return std::make_shared<PhotoAlbum>();
  }();
  return album;
}

}  // namespace

std::shared_ptr<PhotoAlbum> PhotoAlbum::shared() { return slot(); }

void PhotoAlbum::setShared(std::shared_ptr<PhotoAlbum> album) {
  slot() = album ? std::move(album) : std::make_shared<PhotoAlbum>();
}

std::filesystem::path PhotoAlbum::folder() { return AppPaths::home() / "Media" / "Album"; }

void PhotoAlbum::saveImage(const Image& image, Completion completion) {
  Call call{static_cast<std::size_t>(image.pixelWidth()), static_cast<std::size_t>(image.pixelHeight()), answer_, {}};
  Result<std::filesystem::path> result = Error(kPhotoAlbumErrorDomain, kWriteFailed, Bundle::localizedString(kSaveFailedText));
  switch (answer_) {
    case Answer::Denied:
      result = Error(kPhotoAlbumErrorDomain, kDenied, Bundle::localizedString(kDeniedText));
      break;
    case Answer::Failure:
      result = Error(kPhotoAlbumErrorDomain, kWriteFailed, Bundle::localizedString(kSaveFailedText));
      break;
    case Answer::Granted:
      result = write(image);
      if (result.ok()) call.file = *result;
      break;
  }
  // Recorded for refused and failed saves too, and before the post, so `calls()` already holds the
  // entry when the completion runs.
  calls_.push_back(std::move(call));
  RunLoop::main().post([completion = std::move(completion), result = std::move(result)]() mutable {
    if (completion) completion(std::move(result));
  });
}

Result<std::filesystem::path> PhotoAlbum::write(const Image& image) {
  if (image.isEmpty()) {
    Error e(kPhotoAlbumErrorDomain, kEmptyImage, Bundle::localizedString(kSaveFailedText));
    return e.addContext("album: empty picture");
  }
  auto png = ImageCodec::encodePNG(image);
  if (!png.ok()) return std::move(png).error().addContext("album: encode");
  auto made = createDirectories(folder());
  if (!made.ok()) return std::move(made).error().addContext("album: folder");
  // Numbered like a camera roll; an existing name is never overwritten.
  std::filesystem::path file;
  // `next_` advances on every try, even for a taken name: with IMG_0001 and IMG_0002 on disk, a
  // fresh album's first save lands on IMG_0003.
  do {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04u.png", next_++);
    file = folder() / name;
  } while (std::filesystem::exists(file));
  auto written = writeFileAtomically(file, *png);
  if (!written.ok()) return std::move(written).error().addContext("album: write " + file.string());
  return file;
}

}  // namespace platform
