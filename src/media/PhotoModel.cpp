/*
 * Maps picture items to and from the server's JSON, and to and from an archive that also carries
 * the pixels. The archive is the mapped JSON with photoType and two pictures added, each stored as
 * Base64 PNG text beside its scale. Reading runs the same way back: the mapped fields first, then
 * the type, then the pictures, and the first failure ends it with an error instead of a
 * half-filled item.
 */
#include "media/PhotoModel.h"

#include "media/Base64.h"
#include "platform/graphics/ImageCodec.h"

PhotoModel::PhotoModel()
    : photoImageThumbnail(std::make_shared<platform::Image>()), photoImage(std::make_shared<platform::Image>()) {}

// Cuts the text after the last question mark, then up to the first ampersand, then after the last
// equals sign. "a?id=5A1B&ext=JPG" becomes "id=5A1B&ext=JPG", "id=5A1B", "5A1B" and finally
// "5A1B.JPG"; a plain "a/b" passes every cut whole and gives "a/b.JPG".
std::string PhotoModel::photoIdForURL(const std::string& url) {
  std::string piece = url.substr(url.rfind('?') == std::string::npos ? 0 : url.rfind('?') + 1);
  piece = piece.substr(0, piece.find('&'));
  const auto equals = piece.rfind('=');
  if (equals != std::string::npos) piece = piece.substr(equals + 1);
  return piece + ".JPG";
}

const platform::JsonModel<PhotoModel>& PhotoModel::jsonModel() {
  static const auto model = platform::JsonModel<PhotoModel>("PhotoModel")
                                .optional("id", &PhotoModel::photoId)
                                .optional("thumbnail", &PhotoModel::photoThumbnailUrl)
                                .optional("url", &PhotoModel::photoUrl);
  return model;
}

platform::Result<PhotoModel> PhotoModel::fromJson(const nlohmann::json& object) {
  return jsonModel().fromJson(object);
}

nlohmann::json PhotoModel::toJson() const { return jsonModel().toJson(*this); }

namespace {

// JSON null stands for a missing or empty picture, so archiving an item without pixels is no
// error.
nlohmann::json archivedImage(const std::shared_ptr<platform::Image>& image) {
  if (!image || image->isEmpty()) return nullptr;
  auto png = platform::ImageCodec::encodePNG(*image);
  if (!png) return nullptr;
  return {{"png", encodeBase64(*png)}, {"scale", image->scale()}};
}

platform::Result<std::shared_ptr<platform::Image>> restoredImage(const nlohmann::json& archived, const char* key) {
  // Null arrives for an archived empty picture and also for an absent key, since fromArchive
  // passes null as the default. Both give an empty image, not a null pointer.
  if (archived.is_null()) return std::make_shared<platform::Image>();
  const auto bad = [key] { return platform::Error(PhotoModel::kErrorDomain, 2, "图片读取失败").addContext(key); };
  if (!archived.is_object() || !archived.contains("png") || !archived["png"].is_string()) return bad();
  auto bytes = decodeBase64(archived["png"].get<std::string>());
  if (!bytes) return bad();
  const double scale = archived.value("scale", 1.0);
  // A scale of zero or below falls back to 1.
  auto image = platform::ImageCodec::decodePNG(*bytes, scale > 0 ? scale : 1);
  if (!image) return platform::Error(image.error()).addContext(key);
  return std::make_shared<platform::Image>(std::move(*image));
}

}  // namespace

nlohmann::json PhotoModel::archive() const {
  auto out = toJson();
  out["photoType"] = photoType;
  out["photoImage"] = archivedImage(photoImage);
  out["photoImageThumbnail"] = archivedImage(photoImageThumbnail);
  return out;
}

platform::Result<PhotoModel> PhotoModel::fromArchive(const nlohmann::json& archive) {
  auto model = fromJson(archive);
  if (!model) return model.error();
  // Without this key the item keeps the photoType that fromJson left in it.
  if (archive.contains("photoType")) {
    if (!archive["photoType"].is_number_integer()) return platform::Error(kErrorDomain, 3, "图片数据错误");
    model->photoType = archive["photoType"].get<std::int32_t>();
  }
  auto image = restoredImage(archive.value("photoImage", nlohmann::json()), "photoImage");
  if (!image) return image.error();
  auto thumbnail = restoredImage(archive.value("photoImageThumbnail", nlohmann::json()), "photoImageThumbnail");
  if (!thumbnail) return thumbnail.error();
  model->photoImage = *image;
  model->photoImageThumbnail = *thumbnail;
  return model;
}
