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
  model->photoType = kLocalPhoto;
  model->photoImage = std::make_shared<platform::Image>(std::move(*decoded));
  model->thumbnail = asset.thumbnail;
  model->photoId = photoIdForURL(asset.url);
  return model;
}

std::string PhotoModel::photoIdForURL(const std::string& url) {
  std::string id = url;
  const auto query = url.find('?');
  if (query != std::string::npos) {
    std::size_t at = query + 1;
    while (at < url.size()) {
      auto end = url.find('&', at);
      if (end == std::string::npos) end = url.size();
      if (url.compare(at, 3, "id=") == 0) {
        id = url.substr(at + 3, end - at - 3);
        break;
      }
      at = end + 1;
    }
  }
  return id + ".JPG";
}
