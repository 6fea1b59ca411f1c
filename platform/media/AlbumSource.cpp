/*
 * Holds at most one pending picture request and answers it when a choice, a cancellation or a
 * failure is supplied. The completion runs synchronously inside that call, with a list, an empty
 * optional or an error respectively. Without a pending request the three answers return false.
 */
#include "platform/media/AlbumSource.h"

#include <set>

#include "platform/foundation/Files.h"
#include "platform/foundation/Singletons.h"
#include "platform/graphics/ImageCodec.h"

namespace platform {

namespace {

std::shared_ptr<AlbumSource>& slot() {
  static std::shared_ptr<AlbumSource> album = [] {
    registerResetHook([] { slot() = std::make_shared<AlbumSource>(); });
    return std::make_shared<AlbumSource>();
  }();
  return album;
}

}  // namespace

std::shared_ptr<AlbumSource> AlbumSource::shared() { return slot(); }

void AlbumSource::setShared(std::shared_ptr<AlbumSource> album) {
  slot() = album ? std::move(album) : std::make_shared<AlbumSource>();
}

void AlbumSource::pick(Request request, Completion completion) {
  // An unanswered earlier request is completed as cancelled before its completion is overwritten,
  // so its caller is not left waiting.
  cancel();
  last_ = std::move(request);
  pending_ = std::move(completion);
}

Result<std::size_t> AlbumSource::addPictureFile(const std::filesystem::path& file) {
  MZ_TRY(auto bytes, readFile(file));
  const bool png = bytes.rfind("\x89PNG", 0) == 0;
  const bool jpeg = bytes.rfind("\xFF\xD8\xFF", 0) == 0;
  if (!png && !jpeg) return Error("platform.album", 4, file.string() + " is neither a PNG nor a JPEG picture");
  auto image = ImageCodec::decode(bytes);
  if (!image) return Error(image.error()).addContext(file.string());
  const std::string ext = png ? "PNG" : "JPG";
  auto shown = std::make_shared<Image>(std::move(*image));
  // The id counts from 1 and the returned index from 0: a JPEG added to an empty album gets id=1
  // and ext=JPG, and the result is 0.
  addAsset({"assets-library://asset/asset." + ext + "?id=" + std::to_string(assets_.size() + 1) + "&ext=" + ext, shown, shown});
  return assets_.size() - 1;
}

bool AlbumSource::choose(const std::vector<std::size_t>& indices) {
  if (!pending_ || !last_) return false;
  if (indices.size() > last_->maxCount) return false;
  std::set<std::size_t> seen;
  std::vector<PhotoAsset> chosen;
  for (auto i : indices) {
    // One index out of range or repeated, such as {2, 2}, refuses the whole choice and leaves the
    // request pending for another try. No indices at all is a valid choice of an empty list.
    if (i >= assets_.size() || !seen.insert(i).second) return false;
    chosen.push_back(assets_[i]);
  }
  auto done = std::move(pending_);
  // Cleared before the callback runs, so a callback that calls pick() does not cancel itself;
  // moving alone need not leave the member empty.
  pending_ = nullptr;
  done(std::optional<std::vector<PhotoAsset>>(std::move(chosen)));
  return true;
}

bool AlbumSource::cancel() {
  if (!pending_) return false;
  auto done = std::move(pending_);
  pending_ = nullptr;
  done(std::optional<std::vector<PhotoAsset>>());
  return true;
}

bool AlbumSource::fail(Error error) {
  if (!pending_) return false;
  auto done = std::move(pending_);
  pending_ = nullptr;
  done(std::move(error));
  return true;
}

}  // namespace platform
