#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ViewController;
}

// The share sheet in its least form: it keeps each request a screen makes, so that screens can
// offer sharing now; the sheet itself (link shortening, channel grid, kits) comes with sharing.
class MZShareController {
 public:
  // (channel title, final link) for the channels that hand the choice back to the screen.
  using Handler = std::function<void(const std::string& channelTitle, const std::string& url)>;

  struct Request {
    std::vector<std::string> sort;
    std::string title;
    std::string shortTitle;
    std::string url;
    std::string image;
    std::string thumbImage;
    std::optional<std::vector<std::string>> productImageUrls;
    bool hasHandler = false;
    bool hasController = false;
  };

  static MZShareController& shareInstance();

  void showShareSheetWithSort(const std::vector<std::string>& sort, const std::string& title,
                              const std::string& shortTitle, const std::string& url, const std::string& image,
                              const std::string& thumbImage,
                              const std::optional<std::vector<std::string>>& productImageUrls, Handler handler,
                              std::shared_ptr<platform::ViewController> controller);
  void dismissWithAnimation(bool animated);

  const std::vector<Request>& requests() const { return requests_; }
  bool isShowing() const { return showing_; }

 private:
  std::vector<Request> requests_;
  bool showing_ = false;
};
