#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "platform/media/CameraSource.h"

namespace platform {

// One picture of the photo library as the album picker hands it out.
struct PhotoAsset {
  // The library's URL of the asset ("assets-library://asset/asset.JPG?id=...&ext=JPG").
  std::string url;
  std::shared_ptr<Image> fullScreenImage;
  std::shared_ptr<Image> thumbnail;
};

// The photo library's multi-select picker. The stand-in holds the library's assets and keeps the
// one open pick until the program's settings or a test choose assets, cancel or fail it.
class AlbumSource {
 public:
  struct Request {
    std::size_t maxCount = 0;
    std::vector<std::string> preselected;  // asset URLs
    // How the picker screen shows itself: opened straight on the first album's photos (the list
    // of albums one step back), saved photos on top, whether it may set the status bar style, and
    // the style of its navigation bar.
    bool pushesToPhotos = false;
    bool showsSavedPhotosOnTop = true;
    bool changesStatusBarStyle = false;
    std::int64_t navigationBarStyle = 0;
  };
  // The chosen assets, nothing on cancel, or the picker's error.
  using Completion = std::function<void(Result<std::optional<std::vector<PhotoAsset>>>)>;

  virtual ~AlbumSource() = default;

  static std::shared_ptr<AlbumSource> shared();
  // Null restores a fresh, empty library with access granted.
  static void setShared(std::shared_ptr<AlbumSource> album);

  virtual MediaAuthorization authorization() const { return authorization_; }
  // Opens the picker; a pick still open is cancelled first, so every completion runs once.
  virtual void pick(Request request, Completion completion);

  const std::vector<PhotoAsset>& assets() const { return assets_; }
  void addAsset(PhotoAsset asset) { assets_.push_back(std::move(asset)); }
  // Adds a PNG or JPEG file as the library's newest picture (its URL numbered after the others);
  // answers its index. A file that cannot be read or is not such a picture is an error.
  Result<std::size_t> addPictureFile(const std::filesystem::path& file);
  bool isPicking() const { return static_cast<bool>(pending_); }
  const std::optional<Request>& lastRequest() const { return last_; }

  // The user's answers to the open pick; false when none is open, or when the indices name no
  // asset or more than the request allows (the picker would not let the user do that).
  bool choose(const std::vector<std::size_t>& indices);
  bool cancel();
  bool fail(Error error);

  void setAuthorization(MediaAuthorization authorization) { authorization_ = authorization; }

 private:
  MediaAuthorization authorization_ = MediaAuthorization::Authorized;
  std::vector<PhotoAsset> assets_;
  Completion pending_;
  std::optional<Request> last_;
};

}  // namespace platform
