#pragma once

#include <memory>
#include <string>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "platform/media/AlbumSource.h"

// A picture picked from the photo library, ready to show and upload.
class PhotoModel {
 public:
  static constexpr const char* kErrorDomain = "media.photo";

  // The asset's full-screen picture after the upload size cap, its thumbnail, and an id from its
  // URL. An asset without a picture, or one that does not survive the JPEG round trip, is an error.
  static platform::Result<std::shared_ptr<PhotoModel>> initWithAsset(const platform::PhotoAsset& asset);

  // The id of an asset URL: its "id" query value (or the whole URL without one) with ".JPG".
  static std::string photoIdForURL(const std::string& url);

  std::shared_ptr<platform::Image> photoImage;
  std::shared_ptr<platform::Image> thumbnail;
  std::string photoId;

  // Where the picture is: 0 on the device and not uploaded yet, 1 on the server, 2 a goods
  // description picture (its id is then the file name).
  static constexpr int kLocalPhoto = 0;
  static constexpr int kServerPhoto = 1;
  static constexpr int kDescriptionPhoto = 2;
  int photoType = kServerPhoto;
  std::string photoUrl;
  std::string photoThumbnailUrl;

  // A picture entry of a goods reply.
  static const platform::JsonModel<PhotoModel>& jsonModel() {
    static const auto model = platform::JsonModel<PhotoModel>("PhotoModel")
                                  .optional("id", &PhotoModel::photoId)
                                  .optional("url", &PhotoModel::photoUrl)
                                  .optional("thumbnail", &PhotoModel::photoThumbnailUrl);
    return model;
  }
};
