#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "platform/media/AlbumSource.h"

// One picture of an editing screen's list: picked on the device and held until uploaded (kind 0),
// known to the server by its id and addresses (kind 1), or kept in a local file at `photoUrl`
// (kind 2). A copy shares the two pictures.
class PhotoModel {
 public:
  static constexpr const char* kErrorDomain = "media.photo";
  enum Kind : std::int32_t { kPicked = 0, kOnServer = 1, kLocalFile = 2 };

  // Kind 1 with two empty (not null) pictures.
  PhotoModel();

  // Kind 0: the asset's full-screen picture after the upload size cap, its thumbnail, and an id
  // from its URL. An asset without a picture, or one that cannot be brought under the cap, is an
  // error.
  static platform::Result<std::shared_ptr<PhotoModel>> initWithAsset(const platform::PhotoAsset& asset);

  // The id of an asset URL: the text after the last "?", up to its first "&", after its last "=",
  // with ".JPG" added ("...?id=1A2B&ext=JPG" gives "1A2B.JPG").
  static std::string photoIdForURL(const std::string& url);

  // Server objects: `id`, `thumbnail` and `url`, each optional; the kind stays 1.
  static const platform::JsonModel<PhotoModel>& jsonModel();
  static platform::Result<PhotoModel> fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;

  // The mapped fields, the kind and both pictures (as PNG in base64) under "photoImage" and
  // "photoImageThumbnail"; a damaged archive is an error.
  nlohmann::json archive() const;
  static platform::Result<PhotoModel> fromArchive(const nlohmann::json& archive);

  std::optional<std::string> photoId;
  std::int32_t photoType = kOnServer;
  std::shared_ptr<platform::Image> photoImageThumbnail;
  std::shared_ptr<platform::Image> photoImage;
  std::optional<std::string> photoThumbnailUrl;
  std::optional<std::string> photoUrl;
};
