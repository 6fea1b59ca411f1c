#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/share/PLShareInfo.h"

namespace platform {
class View;
class ViewController;
}  // namespace platform
class PLActionView;

// The one share sheet. A screen hands it channel titles, the texts, a link and picture addresses;
// the link is shortened on the gateway, one payload per kit is prepared, the channels are shown as
// a grid (or one channel is carried out at once) and the chosen channel goes to PLShareSDK.
class MZShareController {
 public:
  // (channel title, final link) for the channels that hand the choice back to the screen.
  using Handler = std::function<void(const std::string& channelTitle, const std::string& url)>;
  using Urls = std::optional<std::vector<std::string>>;

  static constexpr std::size_t kThumbByteLimit = 32768;
  // Re-encodings of a thumbnail before it is given up; every pass after the first halves the sides.
  static constexpr int kMaxThumbPasses = 6;

  // Each call a screen made, kept in order (also the ones a busy sheet drops).
  struct Request {
    std::vector<std::string> sort;
    std::string title;
    std::string shortTitle;
    std::string url;
    std::string image;
    std::string thumbImage;
    Urls productImageUrls;
    bool hasHandler = false;
    bool hasController = false;
  };

  static MZShareController& shareInstance();

  void showShareSheetWithSort(const std::vector<std::string>& sort, const std::string& title,
                              const std::string& shortTitle, const std::string& url, const std::string& image,
                              const std::string& thumbImage, const Urls& productImageUrls, Handler handler,
                              std::shared_ptr<platform::ViewController> controller);
  void showShareSheetWithSort(const std::vector<std::string>& sort, const std::string& title,
                              const std::string& sinaTitle, const std::string& smsTitle,
                              const std::string& shortTitle, const std::string& url, const std::string& image,
                              const std::string& thumbImage, const Urls& productImageUrls, Handler handler,
                              std::shared_ptr<platform::ViewController> controller);
  void showShareSheetInCashierWithSort(const std::vector<std::string>& sort, const std::string& title,
                                       const std::string& shortTitle, const std::string& url,
                                       const std::string& image, const std::string& thumbImage,
                                       const Urls& productImageUrls, Handler handler,
                                       std::shared_ptr<platform::ViewController> controller);
  // One channel at once, without the grid; the SMS title is not used (the title is the SMS text).
  void showSingleShareWithShareType(const std::string& shareType, const std::string& title,
                                    const std::string& sinaTitle, const std::string& smsTitle,
                                    const std::string& shortTitle, const std::string& url, const std::string& image,
                                    const std::string& thumbImage, const Urls& productImageUrls, Handler handler,
                                    std::shared_ptr<platform::ViewController> controller);
  // Closes the grid if one is shown.
  void dismissWithAnimation(bool animated);

  // Data of at most kThumbByteLimit bytes passes unchanged; larger data is re-encoded as JPEG at
  // quality 0, then at halved sides, at most kMaxThumbPasses times. Nothing when the data is not a
  // picture or cannot be brought under the limit: the share then goes without a thumbnail.
  static std::optional<std::string> smallTheImageData(const std::optional<std::string>& data);
  // The icon file of a channel title; empty for a title outside the channel table.
  static std::string iconForChannel(const std::string& title);

  const std::vector<Request>& requests() const { return requests_; }
  bool isShowing() const { return actionView_ != nullptr; }
  bool isLoading() const { return isLoading_; }
  const std::shared_ptr<PLActionView>& actionView() const { return actionView_; }
  const std::string& content() const { return content_; }
  const PLShareInfo& publishContent() const { return publishContent_; }
  const PLShareInfo& wxtimeContent() const { return wxtimeContent_; }
  const PLShareInfo& sinaContent() const { return sinaContent_; }

 private:
  // The texts an entry point gives each role.
  struct Roles {
    std::string title, shortTitle, sinaTitle, smsTitle, timelineTitle;
  };
  struct Target {
    std::string url, image, thumbImage;
    Urls productImageUrls;
    Handler handler;
    std::shared_ptr<platform::ViewController> controller;
  };

  void open(const std::vector<std::string>& sort, Roles roles, Target target);
  void single(const std::string& channel, Roles roles, Target target);
  void prepare(const Roles& roles, const Target& target, const std::string& link, std::function<void()> then);
  void showGrid(const std::vector<std::string>& sort, const Roles& roles, const Target& target,
                const std::string& link);
  void chooseAndActive(const std::string& channel, const std::string& smsTitle, const std::string& link,
                       const Target& target);
  // The shared part of WeChat, Moments, QQ, Qzone and Weibo: the immediate result in words.
  static void reportImmediateResult(const std::string& channel, std::int64_t result);
  void record(const std::vector<std::string>& sort, const Roles& roles, const Target& target);

  std::vector<Request> requests_;
  std::string content_;
  PLShareInfo publishContent_;
  PLShareInfo wxtimeContent_;
  PLShareInfo sinaContent_;
  bool isLoading_ = false;
  std::shared_ptr<PLActionView> actionView_;
  std::uint64_t generation_ = 0;
};
