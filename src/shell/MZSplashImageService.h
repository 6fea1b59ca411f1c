#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "service/MZAPIEntryService.h"
#include "shell/MZSplashImageModel.h"

// The launch advertisement on the gateway, and the one picture of it kept on disk between
// launches.
class MZSplashImageService : public MZAPIEntryService {
 public:
  static constexpr PLServiceEndpoint kStart{"xsm.activity.ad.start/1.0.0/get", "GET"};
  static constexpr const char* kCachedURLKey = "kCachedSplashImageURLKey";

  static MZSplashImageService& klass();

  // An empty version is refused at once with the argument error and sends nothing. A width or
  // height of 0 is left out.
  static std::shared_ptr<platform::HttpTask> getSplashImageWithVersion(const std::string& version,
                                                                       std::uint64_t screenWidth,
                                                                       std::uint64_t screenHeight,
                                                                       PLResultCompletion<MZSplashImageModel> completion);
  static platform::Result<MZSplashImageModel> splashFromReply(const nlohmann::json& reply);

  // Caches/SplashImage/<md5 of the address>; none for an empty address.
  static std::optional<std::filesystem::path> cachePathWithURLStr(const std::string& url);
  static std::optional<std::string> cachedURL();
  static std::optional<std::filesystem::path> cachedImagePath();
  // The picture of the remembered address; none when the file is gone or cannot be read.
  static std::shared_ptr<platform::Image> cachedSplashImage();
  // Replaces the cache; the old one stays untouched when the new one cannot be written.
  static platform::Result<void> cacheSplashImage(const std::shared_ptr<platform::Image>& image, const std::string& url);
};
