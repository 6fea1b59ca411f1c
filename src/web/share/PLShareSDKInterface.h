#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

// Answered by the screen that starts the guided Moments share.
class PLShareSDKShareViewDelegate {
 public:
  virtual ~PLShareSDKShareViewDelegate() = default;
  virtual void getHelp() = 0;
  // Starts the guide again for the same goods (the choice panel anew).
  virtual void showOtherShareView() = 0;
  virtual void setLoadingHidden(bool hidden) = 0;
  // The goods as a Moments web-page message, without the picture addresses.
  virtual void shareToWechatTimelineWithNews() = 0;
};

// One panel of the guide: a card on a dimmed, screen-sized view over the key window, a header with
// the title and "帮助", ticked lines, and action buttons by tag. An action runs the block, then the
// panel closes; "帮助" closes the panel, then asks for help.
class SharePanelView : public platform::View {
 public:
  using Block = std::function<void(platform::Button& button)>;
  static constexpr long kHelpTag = 4;

  SharePanelView(std::string title, platform::Size card, double cardTop);

  Block block;
  std::function<void()> onHelp;
  std::shared_ptr<platform::View> backGroundView;

  const std::string& title() const { return title_; }
  // The ticked lines, in order, and the hint under them.
  std::vector<std::string> lines() const;
  std::shared_ptr<platform::Button> buttonWithTag(long tag) const;
  std::shared_ptr<platform::Button> cancelButton() const { return cancel_; }

  void show();
  void dismiss();

 protected:
  void addLine(const std::string& text, bool ticked);
  void addAction(long tag, const std::string& title, bool primary);
  void finishLayout();

 private:
  std::string title_;
  std::vector<std::shared_ptr<platform::Label>> lines_;
  std::vector<std::shared_ptr<platform::Button>> buttons_;
  std::shared_ptr<platform::Button> cancel_;
  std::shared_ptr<platform::Button> help_;
};

// "分享到朋友圈": several pictures (1), one picture (2), card link (3).
class ShareMainView : public SharePanelView {
 public:
  ShareMainView();
};

// Shown once every picture has been saved; says how many reached the album.
class ShareMultiplyPicView : public SharePanelView {
 public:
  ShareMultiplyPicView(std::size_t savedCount, std::size_t addressCount);
};

class ShareOnePicView : public SharePanelView {
 public:
  ShareOnePicView();
};

// The guided Moments picture share: goods shared to Moments with their picture addresses.
class PLShareSDKInterface {
 public:
  static constexpr std::int64_t kShown = 1;
  static constexpr std::int64_t kNothingDone = 0;
  static constexpr std::int64_t kWechatMissing = -1;
  static constexpr auto kPasteboardRefresh = std::chrono::seconds(1);

  static PLShareSDKInterface& shareShareSDKInterface();

  // 1 choice panel shown; 0 nothing done (no address list, no text); -1 WeChat not installed.
  static std::int64_t shareToWechatTimelineWithUIWithImageURLs(
      const std::optional<std::vector<std::string>>& urls, const std::string& stringToCopy,
      const std::shared_ptr<platform::View>& view, const std::shared_ptr<PLShareSDKShareViewDelegate>& delegate);
  // Copies the text, then shows the several-pictures panel with how many of `addressCount`
  // pictures were saved.
  static bool shareToWechatTimelineWithStringToCopy(const std::string& stringToCopy, std::size_t savedCount,
                                                    std::size_t addressCount,
                                                    const std::shared_ptr<PLShareSDKShareViewDelegate>& delegate);

  // The application leaves the screen (for WeChat): the one-picture text goes on the pasteboard
  // now and again a second later, once.
  void functionToCallWhenAppEnterBackground();
  // Fetches the addresses in order (a failed one is skipped), saves the pictures one after another,
  // then calls `done` with how many reached the album.
  void downLoadImagesWithUrl(const std::vector<std::string>& urls, std::function<void(std::size_t saved)> done);
  void saveFirstImage(std::function<void()> done);
  void getHelp();

  std::shared_ptr<PLShareSDKShareViewDelegate> shareViewDelegate;
  std::optional<std::string> strToCopy;
  std::vector<platform::Image> imageToSavedArray;
  std::size_t savedCount = 0;

 private:
  struct Download {
    std::vector<std::string> urls;
    std::vector<platform::Image> pictures;
    std::function<void(std::size_t)> done;
  };
  void fetchFrom(std::shared_ptr<Download> job, std::size_t index, std::uint64_t generation);
  void severalPictures(std::vector<std::string> urls, std::string text);
  void onePicture(std::vector<std::string> urls, std::string text);
  std::uint64_t generation_ = 0;
  platform::Timer refresh_;
};
