#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Completion.h"
#include "web/share/PLShareInfo.h"

namespace platform {
class ViewController;
struct HttpResponse;
}  // namespace platform

// Receives the final result of each share as the kits report it back.
class PLShareDelegate {
 public:
  enum Result : std::int64_t { kSuccess = 0, kFailure = 1, kCancelled = 2 };
  virtual ~PLShareDelegate() = default;
  // result: 0 success, 1 failure, 2 cancelled; type: 0 WeChat, 2 QQ, 4 Weibo, 6 SMS.
  virtual void shareResponse(std::int64_t result, std::int64_t type) {
    (void)result;
    (void)type;
  }
};

// Between the application and the share kits (platform::ShareKits), the SMS composer, the general
// pasteboard and the photo album. Sends answer at once; the kits' final answers come back as URLs
// opened into the application (handleOpenURL) and reach the one result delegate.
class PLShareSDK {
 public:
  // Immediate results of the WeChat and QQ sends.
  enum Sent : std::int64_t { kSent = 1, kRefused = 0, kNotInstalled = -1, kApiUnsupported = -2 };
  static constexpr const char* kMediaTagName = "WECHAT_TAG_JUMP_APP";
  static constexpr const char* kMessageExt = "这是第三方带的测试字段";
  static constexpr const char* kMessageAction = "<action>dotalist</action>";
  static constexpr const char* kDefaultObjectID = "PLShare";
  static constexpr const char* kWeiboRedirectURI = "https://open.mz-merchant.cn/share/weibo/callback";
  static constexpr const char* kWechatOpenURL = "weixin://";
  static constexpr std::int64_t kFetchTimeoutSeconds = 10;
  // The most a shared picture may weigh; a longer download is cut off and the share goes without it.
  static constexpr std::int64_t kMaximumPictureBytes = 10LL << 20;

  static bool connectWechatWithAppId(const std::string& appId);
  static bool connectQQWithAppId(const std::string& appId);
  static bool connectWeiboWithAppId(const std::string& appKey);
  // Held weakly.
  static void setResponseDelegate(std::weak_ptr<PLShareDelegate> delegate);

  // Targets 0/1 WeChat, 2/3 QQ, 4 Weibo (0 or 1), 5 pasteboard (1), 6 SMS (0 or 1); any other 0.
  static std::int64_t shareWithShareInfo(const PLShareInfo& info);
  static std::int64_t shareToWechatWithShareInfo(const PLShareInfo& info, std::int64_t mediaType, bool timeline);
  static std::int64_t shareToQQ(const PLShareInfo& info, std::int64_t mediaType, bool qzone);
  static bool shareToWeibo(const PLShareInfo& info, std::int64_t mediaType);
  static nlohmann::json messageToShareWithShareInfo(const PLShareInfo& info, std::int64_t mediaType);
  static bool shareToPasteWithShareInfo(const PLShareInfo& info);
  // True when the composer was presented: the device can send text (and, for the text form, a
  // screen was given).
  static bool shareToSmsWithShareInfo(const PLShareInfo& info, const std::shared_ptr<platform::ViewController>& screen);
  static bool shareToSmsWithShareContent(const std::string& body,
                                         const std::shared_ptr<platform::ViewController>& screen);
  // Writes every datum that decodes as a picture to the photo album, one after another (one that
  // does not, or a failed write, is logged and left out), and puts a non-empty text on the general
  // pasteboard. False, with nothing done, without a list; else whether the text was copied.
  // `saved` runs once the last write has answered (always after this call has returned), with how
  // many pictures reached the album.
  static bool saveImagesShareInfoWithImageDatas(const std::optional<std::vector<std::string>>& imageDatas,
                                                const std::optional<std::string>& stringToCopy,
                                                std::function<void(std::size_t saved)> saved = {});
  static bool openWechat();
  // Offered to Weibo, then QQ, then WeChat; true when one of them took it.
  static bool handleOpenURL(const std::string& url);
  static void handleResult(std::int64_t result, std::int64_t type);

  // The body of a GET of `url` (10 s time-out), nothing for an empty address, a failure or an
  // empty body. The completion runs on the main loop.
  static void loadImageDataWithURL(const std::string& url,
                                   platform::Completion<std::optional<std::string>> completion);
  // A GET of `url` (10 s time-out) whose reply and body (empty for a refused status) go to the
  // handler on the main loop. Nothing is sent for an empty address; a request that gets no reply
  // is logged and the handler is not called.
  static void loadImageWithImageURL(
      const std::string& url,
      std::function<void(const platform::HttpResponse& response, const std::string& data)> completionHandler);

  // The screen in front: that of the first view of the key window (or, when the key window is not
  // at the normal level, of the first window that is), else that window's root screen.
  static std::shared_ptr<platform::ViewController> getCurrentVC();

 private:
  static void composerFinished(int result);
};
