/*
 * Builds share payloads, with one general builder that fills the common fields and a thin one per
 * target that fixes the target and sometimes the media kind. Nothing is checked or sent here; the
 * finished value is plain data whose shareType and mediaType later choose the branch taken in
 * PLShareSDK.
 */
#include "web/share/PLShareInfo.h"

PLShareInfo PLShareInfo::generateShareInfo(std::string title, std::string content, std::optional<std::string> imageData,
                                           std::optional<std::string> thumbImageData, std::string url,
                                           std::int64_t shareType, std::int64_t mediaType) {
  // objectID, imageURL and thumbImageURL are not parameters, so they keep their defaults (absent
  // or empty) until the caller sets them on the returned value.
  PLShareInfo info;
  info.title = std::move(title);
  info.content = std::move(content);
  info.imageData = std::move(imageData);
  info.thumbImageData = std::move(thumbImageData);
  info.url = std::move(url);
  info.shareType = shareType;
  info.mediaType = mediaType;
  return info;
}

PLShareInfo PLShareInfo::generateWechatShareInfo(std::string title, std::string content,
                                                 std::optional<std::string> imageData,
                                                 std::optional<std::string> thumbImageData, std::string url,
                                                 std::int64_t mediaType) {
  // The media kind is passed on unchecked; PLShareSDK sends a kind other than picture or web page
  // as text.
  return generateShareInfo(std::move(title), std::move(content), std::move(imageData), std::move(thumbImageData),
                           std::move(url), kWechat, mediaType);
}

PLShareInfo PLShareInfo::generateWechatTimelineShareInfo(std::string title, std::string content,
                                                         std::optional<std::string> imageData,
                                                         std::optional<std::string> thumbImageData, std::string url,
                                                         std::int64_t mediaType) {
  // Differs from the plain WeChat payload only in the target, which PLShareSDK turns into scene 1
  // instead of 0.
  return generateShareInfo(std::move(title), std::move(content), std::move(imageData), std::move(thumbImageData),
                           std::move(url), kWechatTimeline, mediaType);
}

PLShareInfo PLShareInfo::generateQQShareInfo(std::string title, std::string content,
                                             std::optional<std::string> imageData,
                                             std::optional<std::string> thumbImageData, std::string url,
                                             std::int64_t mediaType) {
  return generateShareInfo(std::move(title), std::move(content), std::move(imageData), std::move(thumbImageData),
                           std::move(url), kQQ, mediaType);
}

PLShareInfo PLShareInfo::generateQzoneShareInfo(std::string title, std::string content, std::string url,
                                                std::optional<std::string> thumbImageData) {
  // Always a web page, so there is no full picture to carry, only the thumbnail. Note that the
  // address comes before the thumbnail in the parameters.
  return generateShareInfo(std::move(title), std::move(content), std::nullopt, std::move(thumbImageData),
                           std::move(url), kQzone, kWebPage);
}

PLShareInfo PLShareInfo::generateWeiboShareInfo(std::string title, std::string content,
                                                std::optional<std::string> imageData,
                                                std::optional<std::string> thumbImageData) {
  // Always a picture with an empty address. The Weibo message built from it takes the content and
  // imageData; the title and thumbnail stay in the payload only.
  return generateShareInfo(std::move(title), std::move(content), std::move(imageData), std::move(thumbImageData), {},
                           kWeibo, kPicture);
}
