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

// A row of the choice panel: a picture, a title (with the "推荐" badge when flagged) and a hint.
class ShareMainButton {
 public:
  static constexpr const char* kBundle = "ShareView.bundle";
  static constexpr const char* kBadge = "推荐";
  static std::shared_ptr<platform::Button> createButtonWithImage(const std::string& imageFile, const std::string& title,
                                                                 const std::string& script, platform::Rect frame,
                                                                 bool flag);
  // The picture "<name>.<type>" of the share view's bundle, at the scale its "@2x"/"@3x" name
  // gives; nothing (logged) when it is missing or unreadable.
  static std::shared_ptr<platform::Image> getImageFromBundleByImageName(const std::string& name,
                                                                        const std::string& type);
};

// One panel of the guide: a white card on a dimmed, screen-sized view over the key window, a
// header with the title and "帮助", and action buttons by tag. The card grows from a tenth of its
// size when shown and shrinks back when closed. An action runs the block, then the panel closes;
// "帮助" closes the panel, then asks for help; a tap anywhere else closes it.
class SharePanelView : public platform::View {
 public:
  using Block = std::function<void(platform::Button& button)>;
  static constexpr long kHelpTag = 4;
  static constexpr double kAnimationSeconds = 0.25;
  static constexpr double kStartScale = 0.1;

  SharePanelView(std::string title, platform::Size card, double cardTop, double headerHeight);

  Block block;
  std::function<void()> onHelp;
  std::shared_ptr<platform::View> backGroundView;

  const std::string& title() const { return title_; }
  // The lines of the grey box, in order (the hint last).
  std::vector<std::string> lines() const;
  std::shared_ptr<platform::Button> buttonWithTag(long tag) const;
  std::shared_ptr<platform::Button> cancelButton() const { return cancel_; }
  // The card's place when fully grown.
  platform::Rect cardFrame() const { return cardFrame_; }
  bool isClosing() const { return closing_; }

  void show();
  void dismiss();

 protected:
  // The grey box under the header that holds the lines.
  void addBox(platform::Rect frame);
  void addLine(const std::string& text, std::shared_ptr<platform::Image> tick, double height);
  void addHint(const std::string& text, double height);
  void addAction(long tag, const std::string& title, bool primary, platform::Rect frame);
  void addCancel(platform::Rect frame);
  void addRow(long tag, const std::shared_ptr<platform::Button>& row);
  void addSeparator(double x, double y, double right);

 private:
  std::shared_ptr<platform::Button> actionButton(const std::string& title, platform::Rect frame);
  void runAction(platform::Button& button);

  std::string title_;
  platform::Rect cardFrame_;
  std::shared_ptr<platform::View> box_;
  double boxBottom_ = 0;
  std::vector<std::shared_ptr<platform::View>> lines_;
  std::vector<std::shared_ptr<platform::Button>> buttons_;
  std::shared_ptr<platform::Button> cancel_;
  std::shared_ptr<platform::Button> help_;
  bool closing_ = false;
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
  // Pictures the screen already holds: saves them and copies the text through the facade; when the
  // text was copied, answers true and shows the several-pictures panel once the last picture has
  // been written (saying how many reached the album); else false and no panel.
  static bool shareToWechatTimelineWithImageDatas(const std::optional<std::vector<std::string>>& imageDatas,
                                                  const std::string& stringToCopy,
                                                  const std::shared_ptr<platform::View>& view,
                                                  const std::shared_ptr<PLShareSDKShareViewDelegate>& delegate);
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
