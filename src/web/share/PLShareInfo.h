#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One share payload: what is sent, to which target, as which kind of media.
struct PLShareInfo {
  enum Target : std::int64_t { kWechat = 0, kWechatTimeline = 1, kQQ = 2, kQzone = 3, kWeibo = 4, kPaste = 5, kSms = 6 };
  enum Media : std::int64_t { kText = 0, kPicture = 1, kWebPage = 2 };

  std::string title;    // heading of a web page or picture message
  std::string content;  // description; the text of a text, Weibo, pasteboard or SMS message
  std::optional<std::string> imageData;
  std::optional<std::string> thumbImageData;
  std::string url;
  std::optional<std::string> objectID;  // Weibo web-page object; "PLShare" when absent
  std::int64_t shareType = kWechat;
  std::int64_t mediaType = kText;
  std::string imageURL;       // used when imageData is absent
  std::string thumbImageURL;  // used when thumbImageData is absent

  static PLShareInfo generateShareInfo(std::string title, std::string content, std::optional<std::string> imageData,
                                       std::optional<std::string> thumbImageData, std::string url,
                                       std::int64_t shareType, std::int64_t mediaType);
  static PLShareInfo generateWechatShareInfo(std::string title, std::string content,
                                             std::optional<std::string> imageData,
                                             std::optional<std::string> thumbImageData, std::string url,
                                             std::int64_t mediaType);
  static PLShareInfo generateWechatTimelineShareInfo(std::string title, std::string content,
                                                     std::optional<std::string> imageData,
                                                     std::optional<std::string> thumbImageData, std::string url,
                                                     std::int64_t mediaType);
  static PLShareInfo generateQQShareInfo(std::string title, std::string content, std::optional<std::string> imageData,
                                         std::optional<std::string> thumbImageData, std::string url,
                                         std::int64_t mediaType);
  static PLShareInfo generateQzoneShareInfo(std::string title, std::string content, std::string url,
                                            std::optional<std::string> thumbImageData);
  static PLShareInfo generateWeiboShareInfo(std::string title, std::string content,
                                            std::optional<std::string> imageData,
                                            std::optional<std::string> thumbImageData);
};
