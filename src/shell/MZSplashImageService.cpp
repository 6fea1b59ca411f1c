/*
 * Asks the gateway for the launch advertisement and keeps one picture on disk under a name derived
 * from its address. The address remembered in the user defaults is the key to that cache: reading
 * goes from the address to the path and then to the decoded picture. Storing works the other way
 * round and sets the address last, once the file has been written.
 */
#include "shell/MZSplashImageService.h"

#include <system_error>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

MZSplashImageService& MZSplashImageService::klass() {
  static MZSplashImageService instance;
  return instance;
}

platform::Result<MZSplashImageModel> MZSplashImageService::splashFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZSplashImageModel>(PLServiceReply::at(reply, {"response"}), "splash advertisement");
}

std::shared_ptr<platform::HttpTask> MZSplashImageService::getSplashImageWithVersion(
    const std::string& version, std::uint64_t screenWidth, std::uint64_t screenHeight,
    PLResultCompletion<MZSplashImageModel> completion) {
  if (version.empty()) {
    // The completion runs before this function returns, and the null task leaves nothing to
    // cancel.
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  nlohmann::json parameters = {{"client_version", version}};
  // Sizes travel as decimal text: 375 is sent as "375".
  if (screenWidth != 0) parameters["screen_width"] = std::to_string(screenWidth);
  if (screenHeight != 0) parameters["screen_height"] = std::to_string(screenHeight);
  return klass().call<MZSplashImageModel>(kStart, buildParam(parameters), splashFromReply, std::move(completion));
}

std::optional<std::filesystem::path> MZSplashImageService::cachePathWithURLStr(const std::string& url) {
  if (url.empty()) return std::nullopt;
  return platform::AppPaths::caches() / "SplashImage" / platform::md5Hex(url);
}

std::optional<std::string> MZSplashImageService::cachedURL() {
  const auto stored = platform::UserDefaults::standard().object(kCachedURLKey);
  // A missing value or one of another type counts as no remembered address.
  if (!stored.is_string()) return std::nullopt;
  return stored.get<std::string>();
}

std::optional<std::filesystem::path> MZSplashImageService::cachedImagePath() {
  const auto url = cachedURL();
  return url ? cachePathWithURLStr(*url) : std::nullopt;
}

std::shared_ptr<platform::Image> MZSplashImageService::cachedSplashImage() {
  const auto path = cachedImagePath();
  if (!path) return nullptr;
  std::error_code ec;
  // This overload does not throw; a failed check gives false and is treated like an absent file,
  // without a warning.
  if (!std::filesystem::exists(*path, ec)) return nullptr;
  auto image = platform::ImageCodec::readFile(*path);
  if (!image) {
    platform::logWarning("splash cache " + path->string() + ": " + image.error().describe());
    return nullptr;
  }
  return std::make_shared<platform::Image>(std::move(*image));
}

platform::Result<void> MZSplashImageService::cacheSplashImage(const std::shared_ptr<platform::Image>& image,
                                                               const std::string& url) {
  const auto path = cachePathWithURLStr(url);
  // A missing picture or an empty address is a success that changes nothing.
  if (!image || !path) return platform::Result<void>();
  MZ_TRY_VOID(platform::createDirectories(path->parent_path()));
  auto& defaults = platform::UserDefaults::standard();
  // The old path is worked out from the remembered address, so this has to come before the key is
  // removed.
  if (const auto old = cachedImagePath()) {
    std::error_code ec;
    std::filesystem::remove(*old, ec);
  }
  defaults.remove(kCachedURLKey);
  MZ_TRY_VOID(defaults.synchronize());
  MZ_TRY(auto bytes, platform::ImageCodec::encodePNG(*image));
  MZ_TRY_VOID(platform::writeFileAtomically(*path, bytes));
  // Set only after the write has succeeded, so the new address is not remembered before its file
  // exists.
  defaults.set(kCachedURLKey, url);
  return defaults.synchronize();
}
