#include "web/share/PLShareSDKInterface.h"

#include "account/MZKeyChainController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/kits/ShareKits.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "service/MZServiceEnvironment.h"
#include "web/share/PLShareSDK.h"

namespace {

constexpr double kHeaderHeight = 50;
constexpr double kRowHeight = 50;

}  // namespace

// ---- panels

SharePanelView::SharePanelView(std::string title, platform::Size card, double cardTop)
    : platform::View(platform::Screen::main().bounds()), title_(std::move(title)) {
  const auto screen = platform::Screen::main().bounds();
  setBackgroundColor(platform::Color::black().withAlpha(0.4));
  backGroundView = std::make_shared<platform::View>(
      platform::Rect(screen.width() * 0.1, screen.height() * cardTop, card.width, card.height));
  backGroundView->setBackgroundColor(platform::Color::whiteColor());
  backGroundView->layer().setCornerRadius(4);
  auto heading = std::make_shared<platform::Label>(platform::Rect(50, 0, card.width - 100, kHeaderHeight));
  heading->setText(title_);
  heading->setFont(platform::Font::boldSystem(16));
  backGroundView->addSubview(heading);
  help_ = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                             platform::Rect(card.width - 50, 0, 50, kHeaderHeight));
  auto& help = help_;
  help->setTitle("帮助");
  help->setTitleColor(platform::Color::rgb255(0, 119, 221));
  help->setTag(kHelpTag);
  help->addAction(platform::kTouchUpInside, [this](platform::Control&) {
    auto keep = std::static_pointer_cast<SharePanelView>(shared_from_this());
    dismiss();
    if (onHelp) onHelp();
  });
  backGroundView->addSubview(help);
  addSubview(backGroundView);
}

std::vector<std::string> SharePanelView::lines() const {
  std::vector<std::string> out;
  for (const auto& line : lines_) out.push_back(line->text());
  return out;
}

std::shared_ptr<platform::Button> SharePanelView::buttonWithTag(long tag) const {
  if (tag == kHelpTag) return help_;
  for (const auto& button : buttons_) {
    if (button->tag() == tag) return button;
  }
  return nullptr;
}

void SharePanelView::addLine(const std::string& text, bool ticked) {
  const double width = backGroundView->frame().width() - 30;
  auto line = std::make_shared<platform::Label>(
      platform::Rect(15, kHeaderHeight + 13 + 30.0 * static_cast<double>(lines_.size()), width, 30));
  line->setText(text);
  line->setFont(platform::Font::system(14));
  line->setTextColor(ticked ? platform::Color::black() : platform::Color::rgb255(209, 54, 0));
  backGroundView->addSubview(line);
  lines_.push_back(std::move(line));
}

void SharePanelView::addAction(long tag, const std::string& title, bool primary) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom);
  button->setTitle(title);
  button->setTitleColor(primary ? platform::Color::rgb255(209, 54, 0) : platform::Color::rgb255(85, 85, 85));
  button->setTag(tag);
  button->addAction(platform::kTouchUpInside, [this](platform::Control& sender) {
    auto keep = std::static_pointer_cast<SharePanelView>(shared_from_this());
    if (block) block(static_cast<platform::Button&>(sender));
    dismiss();
  });
  backGroundView->addSubview(button);
  buttons_.push_back(std::move(button));
}

void SharePanelView::finishLayout() {
  cancel_ = std::make_shared<platform::Button>(platform::ButtonType::Custom);
  cancel_->setTitle("取消");
  cancel_->setTitleColor(platform::Color::rgb255(85, 85, 85));
  cancel_->addAction(platform::kTouchUpInside, [this](platform::Control&) {
    auto keep = std::static_pointer_cast<SharePanelView>(shared_from_this());
    dismiss();
  });
  backGroundView->addSubview(cancel_);
  // The buttons fill the bottom of the card, the cancel button last.
  const auto card = backGroundView->frame();
  double y = card.height() - kRowHeight * static_cast<double>(buttons_.size() + 1);
  for (const auto& button : buttons_) {
    button->setFrame(platform::Rect(0, y, card.width(), kRowHeight));
    y += kRowHeight;
  }
  cancel_->setFrame(platform::Rect(0, y, card.width(), kRowHeight));
}

void SharePanelView::show() {
  if (auto window = platform::Application::shared().keyWindow()) window->addSubview(shared_from_this());
}

void SharePanelView::dismiss() { removeFromSuperview(); }

ShareMainView::ShareMainView() : SharePanelView("分享到朋友圈", {270, 360}, 0.2) {
  addAction(1, "多图分享", false);
  addAction(2, "单图分享", false);
  addAction(3, "卡片链接分享", false);
  finishLayout();
}

ShareMultiplyPicView::ShareMultiplyPicView(std::size_t savedCount, std::size_t addressCount)
    : SharePanelView("多图分享", {270, 330}, 0.26) {
  if (savedCount == 0) {
    addLine("商品图片未能保存到手机相册", false);
  } else if (savedCount == addressCount) {
    addLine(std::to_string(savedCount) + "张商品图片已保存到手机相册", true);
  } else {
    addLine(std::to_string(savedCount) + "张商品图片已保存到手机相册，" + std::to_string(addressCount - savedCount) +
                "张未能保存",
            true);
  }
  addLine("商品名字和链接已复制成功", true);
  addLine("打开朋友圈，从手机相册选图发布", true);
  addAction(1, "启动微信，去朋友圈发布", true);
  addAction(2, "选择其他方式", false);
  finishLayout();
}

ShareOnePicView::ShareOnePicView() : SharePanelView("单图分享", {270, 265}, 0.26) {
  addLine("商品名字和链接已复制", true);
  addAction(1, "启动微信，去朋友圈发布", true);
  addAction(2, "选择其他方式", false);
  finishLayout();
}

// ---- the guide

PLShareSDKInterface& PLShareSDKInterface::shareShareSDKInterface() {
  static PLShareSDKInterface* shared = [] {
    auto* made = new PLShareSDKInterface();
    platform::registerResetHook([made] {
      made->refresh_.invalidate();
      const auto generation = made->generation_ + 1;
      *made = PLShareSDKInterface();
      made->generation_ = generation;
    });
    return made;
  }();
  return *shared;
}

std::int64_t PLShareSDKInterface::shareToWechatTimelineWithUIWithImageURLs(
    const std::optional<std::vector<std::string>>& urls, const std::string& stringToCopy,
    const std::shared_ptr<platform::View>&, const std::shared_ptr<PLShareSDKShareViewDelegate>& delegate) {
  if (!urls || stringToCopy.empty()) return kNothingDone;
  if (!platform::ShareKits::shared()->wechat.installed) return kWechatMissing;
  auto& guide = shareShareSDKInterface();
  guide.shareViewDelegate = delegate;
  auto panel = std::make_shared<ShareMainView>();
  panel->onHelp = [] { shareShareSDKInterface().getHelp(); };
  panel->block = [urls = *urls, text = stringToCopy](platform::Button& button) {
    auto& guide = shareShareSDKInterface();
    switch (button.tag()) {
      case 1:
        return guide.severalPictures(urls, text);
      case 2:
        return guide.onePicture(urls, text);
      case 3:
        if (guide.shareViewDelegate) guide.shareViewDelegate->shareToWechatTimelineWithNews();
        return;
      default:
        return;
    }
  };
  panel->show();
  return kShown;
}

void PLShareSDKInterface::severalPictures(std::vector<std::string> urls, std::string text) {
  if (!MZKeyChainController::checkPhotoPermission()) return;
  auto delegate = shareViewDelegate;
  if (delegate) delegate->setLoadingHidden(false);
  const auto count = urls.size();
  downLoadImagesWithUrl(urls, [delegate, text, count](std::size_t saved) {
    if (delegate) delegate->setLoadingHidden(true);
    shareToWechatTimelineWithStringToCopy(text, saved, count, delegate);
  });
}

void PLShareSDKInterface::downLoadImagesWithUrl(const std::vector<std::string>& urls,
                                                std::function<void(std::size_t saved)> done) {
  auto job = std::make_shared<Download>();
  job->urls = urls;
  job->done = std::move(done);
  fetchFrom(std::move(job), 0, generation_);
}

// One address after another, so the album gets the pictures in address order.
void PLShareSDKInterface::fetchFrom(std::shared_ptr<Download> job, std::size_t index, std::uint64_t generation) {
  if (generation != generation_) return;
  if (index == job->urls.size()) {
    imageToSavedArray = std::move(job->pictures);
    savedCount = 0;
    return saveFirstImage([this, done = job->done] { done(savedCount); });
  }
  const std::string url = job->urls[index];
  PLShareSDK::loadImageDataWithURL(url, {[this, job, index, generation, url](std::optional<std::string> data) {
                                           if (data) {
                                             if (auto picture = platform::ImageCodec::decode(*data)) {
                                               job->pictures.push_back(std::move(*picture));
                                             } else {
                                               platform::logWarning("share: " + url + " is no picture; skipped");
                                             }
                                           }
                                           fetchFrom(job, index + 1, generation);
                                         },
                                         "Moments picture"});
}

void PLShareSDKInterface::saveFirstImage(std::function<void()> done) {
  if (imageToSavedArray.empty()) {
    if (done) done();
    return;
  }
  const auto generation = generation_;
  platform::Image first = std::move(imageToSavedArray.front());
  imageToSavedArray.erase(imageToSavedArray.begin());
  platform::PhotoAlbum::shared()->saveImage(
      first, [this, generation, done](platform::Result<std::filesystem::path> saved) {
        if (generation != generation_) return;
        if (saved) {
          ++savedCount;
        } else {
          platform::logWarning("share: album save: " + saved.error().describe());
        }
        saveFirstImage(done);
      });
}

bool PLShareSDKInterface::shareToWechatTimelineWithStringToCopy(
    const std::string& stringToCopy, std::size_t savedCount, std::size_t addressCount,
    const std::shared_ptr<PLShareSDKShareViewDelegate>& delegate) {
  // The panel says the text is copied, so it is copied before the panel shows.
  platform::Pasteboard::general().setString(stringToCopy);
  auto panel = std::make_shared<ShareMultiplyPicView>(savedCount, addressCount);
  panel->onHelp = [] { shareShareSDKInterface().getHelp(); };
  panel->block = [stringToCopy, delegate](platform::Button& button) {
    if (button.tag() == 1) {
      platform::Pasteboard::general().setString(stringToCopy);
      PLShareSDK::openWechat();
    } else if (button.tag() == 2 && delegate) {
      delegate->showOtherShareView();
    }
  };
  panel->show();
  return true;
}

void PLShareSDKInterface::onePicture(std::vector<std::string> urls, std::string text) {
  auto delegate = shareViewDelegate;
  auto panel = std::make_shared<ShareOnePicView>();
  panel->onHelp = [] { shareShareSDKInterface().getHelp(); };
  panel->block = [urls, text, delegate](platform::Button& button) {
    if (button.tag() == 2) {
      if (delegate) delegate->showOtherShareView();
      return;
    }
    if (button.tag() != 1) return;
    auto& guide = shareShareSDKInterface();
    guide.strToCopy = text;
    if (urls.empty()) return MZServiceEnvironment::showToast("分享失败");
    PLShareSDK::loadImageDataWithURL(
        urls.front(), {[](std::optional<std::string> data) {
                         auto info = PLShareInfo::generateWechatTimelineShareInfo({}, {}, data, std::nullopt, {},
                                                                                  PLShareInfo::kPicture);
                         if (PLShareSDK::shareToWechatWithShareInfo(info, PLShareInfo::kPicture, true) !=
                             PLShareSDK::kSent) {
                           MZServiceEnvironment::showToast("分享失败");
                         }
                       },
                       "Moments single picture"});
  };
  panel->show();
}

void PLShareSDKInterface::functionToCallWhenAppEnterBackground() {
  if (!strToCopy) return;
  const std::string text = std::exchange(strToCopy, std::nullopt).value();
  platform::Pasteboard::general().setString(text);
  refresh_ = platform::RunLoop::main().schedule(kPasteboardRefresh,
                                                [text] { platform::Pasteboard::general().setString(text); });
}

void PLShareSDKInterface::getHelp() {
  if (shareViewDelegate) shareViewDelegate->getHelp();
}
