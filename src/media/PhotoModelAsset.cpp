// The picker's road into a picture item: kept apart from the item's JSON and archive forms, which
// readers of outside data use without the picture helpers.
#include "media/PhotoModel.h"

#include "media/UIImage+MZVAddition.h"
#include "platform/graphics/ImageCodec.h"

platform::Result<std::shared_ptr<PhotoModel>> PhotoModel::initWithAsset(const platform::PhotoAsset& asset) {
  if (!asset.fullScreenImage || asset.fullScreenImage->isEmpty()) {
    return platform::Error(kErrorDomain, 1, "图片读取失败");
  }
  auto data = smallTheImageBackData(*asset.fullScreenImage);
  if (!data) return platform::Error(data.error()).addContext("photo " + asset.url);
  auto decoded = platform::ImageCodec::decodeJPEG(*data, asset.fullScreenImage->scale());
  if (!decoded) return platform::Error(decoded.error()).addContext("photo " + asset.url);
  auto model = std::make_shared<PhotoModel>();
  model->photoType = kPicked;
  model->photoImage = std::make_shared<platform::Image>(std::move(*decoded));
  model->photoImageThumbnail = asset.thumbnail ? asset.thumbnail : std::make_shared<platform::Image>();
  model->photoId = photoIdForURL(asset.url);
  return model;
}
