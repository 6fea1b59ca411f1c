/*
 * Leads the user through sharing goods pictures to WeChat Moments in a chain of modal panels. The
 * choice panel's block hands over to a multi-picture path, a single-picture path or the delegate's
 * card link. The first path fetches and saves the pictures one by one, then shows a panel with the
 * result; the second shows its panel first and loads one picture after the tap. Panels share one
 * base that handles layout, animation and closing, and each is built anew for a showing. The
 * single guide object holds the delegate, the pending text and the save queue, and its generation
 * number lets callbacks from before a reset drop out.
 */
#include "web/share/PLShareSDKInterface.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/foundation/Singletons.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/kits/ShareKits.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "service/MZServiceEnvironment.h"
#include "web/share/PLShareSDK.h"
#include "ui/MZDeviceAccess.h"

namespace {

const platform::Color kSeparator = platform::Color::rgb255(232, 233, 235);
const platform::Color kPrimary = platform::Color::rgb255(209, 54, 0);
const platform::Color kSecondary = platform::Color::rgb255(85, 85, 85);
const platform::Color kBox = platform::Color::rgb255(242, 242, 242);
constexpr double kInset = 15;

// The card shrunk about the screen's centre, as the scale animation starts and ends it.
platform::Rect scaledCard(platform::Size card) {
  // For a 270 by 360 card on a 375 by 667 screen this gives a 27 by 36 rectangle at (174, 315.5).
  // The full card is placed by its own fractions of the screen, so it also shifts a little while
  // it grows.
  const auto screen = platform::Screen::main().bounds();
  const double w = card.width * SharePanelView::kStartScale, h = card.height * SharePanelView::kStartScale;
  return platform::Rect(screen.midX() - w / 2, screen.midY() - h / 2, w, h);
}

std::shared_ptr<platform::Label> label(platform::Rect frame, const std::string& text, platform::Font font,
                                       std::optional<platform::Color> colour = std::nullopt) {
  auto made = std::make_shared<platform::Label>(frame);
  made->setText(text);
  made->setFont(font);
  // Without a colour the label keeps its default one.
  if (colour) made->setTextColor(*colour);
  return made;
}

// The tick of the box lines: the share view's own, or the application's.
std::shared_ptr<platform::Image> bundleTick() { return ShareMainButton::getImageFromBundleByImageName("chat_choose_on", "png"); }
std::shared_ptr<platform::Image> applicationTick() {
  auto image = platform::ImageCodec::named("chat_choose_on.png");
  if (!image) platform::logWarning("share: " + image.error().describe());
  return image ? *image : nullptr;
}

}  // namespace

// ---- choice rows

std::shared_ptr<platform::Image> ShareMainButton::getImageFromBundleByImageName(const std::string& name,
                                                                                const std::string& type) {
  double scale = 1;
  if (name.ends_with("@3x")) {
    scale = 3;
  } else if (name.ends_with("@2x")) {
    scale = 2;
  }
  const auto path =
      platform::Bundle::resourcePath(std::string("images/") + kBundle + "/" + name + (type.empty() ? "" : "." + type));
  auto image = platform::ImageCodec::readFile(path, scale);
  if (!image) {
    platform::logWarning("share: no picture " + path.string() + ": " + image.error().describe());
    return nullptr;
  }
  return std::make_shared<platform::Image>(std::move(image).value());
}

std::shared_ptr<platform::Button> ShareMainButton::createButtonWithImage(const std::string& imageFile,
                                                                         const std::string& title,
                                                                         const std::string& script,
                                                                         platform::Rect frame, bool flag) {
  // Heights are fractions of the row, while the picture and the text column at x 90 are fixed. In
  // an 84-point row the picture runs from 12.6 to 72.6, the title starts at 18.48 and the hint at
  // 42.
  const double w = frame.width(), h = frame.height();
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, frame);
  auto picture = std::make_shared<platform::ImageView>(platform::Rect(15, 0.15 * h, 60, 60));
  picture->setBackgroundColor(platform::Color::whiteColor());
  picture->layer().setCornerRadius(2);
  const auto dot = imageFile.rfind('.');
  picture->setImage(dot == std::string::npos
                        ? getImageFromBundleByImageName(imageFile, "")
                        : getImageFromBundleByImageName(imageFile.substr(0, dot), imageFile.substr(dot + 1)));
  button->addSubview(picture);
  const auto titleFont = platform::Font::system(16);
  button->addSubview(label(platform::Rect(90, 0.22 * h, 0.7 * w, 0.3 * h), title, titleFont));
  if (flag) {
    const auto badgeFont = platform::Font::system(11);
    // The badge sits 10 points after the measured end of the title, so the title must be measured
    // in the font it is drawn with. A title 64 points wide puts the badge at 164.
    const double x = 90 + platform::FontMetrics::width(title, titleFont) + 10;
    button->addSubview(label(platform::Rect(x, 0.22 * h, platform::FontMetrics::width(kBadge, badgeFont), 0.3 * h),
                             kBadge, badgeFont, kPrimary));
  }
  button->addSubview(label(platform::Rect(90, 0.5 * h, 0.7 * w, 0.3 * h), script, platform::Font::system(12),
                           platform::Color::rgb255(170, 170, 170)));
  return button;
}

// ---- panels

SharePanelView::SharePanelView(std::string title, platform::Size card, double cardTop, double headerHeight)
    : platform::View(platform::Screen::main().bounds()), title_(std::move(title)) {
  const auto screen = platform::Screen::main().bounds();
  setBackgroundColor(platform::Color::black().withAlpha(0.4));
  // The left edge is a tenth of the screen's width and the top is a fraction of its height. On a
  // 375 by 667 screen a cardTop of 0.2 gives (37.5, 133.4). The card's size does not depend on the
  // screen.
  cardFrame_ = platform::Rect(screen.width() * 0.1, screen.height() * cardTop, card.width, card.height);
  backGroundView = std::make_shared<platform::View>(cardFrame_);
  backGroundView->setBackgroundColor(platform::Color::whiteColor());
  backGroundView->layer().setCornerRadius(4);
  // Leaving 50 points free on both sides keeps the title centred on the card and clear of the
  // 50-point help button.
  auto heading = label(platform::Rect(50, 0, card.width - 100, headerHeight), title_, platform::Font::boldSystem(16));
  heading->setTextAlignment(platform::TextAlignment::Center);
  backGroundView->addSubview(heading);
  help_ = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                             platform::Rect(card.width - 50, 0, 50, headerHeight));
  help_->setTitle("帮助");
  help_->titleLabel()->setFont(platform::Font::system(14));
  help_->setContentHorizontalAlignment(platform::HorizontalAlignment::Right);
  help_->setTitleColor(platform::Color::rgb255(0, 119, 221));
  help_->setTag(kHelpTag);
  // The panel owns its buttons, so their actions never outlive it.
  help_->addAction(platform::kTouchUpInside, [this](platform::Control&) {
    // dismiss() already ignores a repeated call, but onHelp would still run again on a second tap,
    // so the check is needed here too.
    if (closing_) return;
    // Holds the panel until onHelp has returned, even if the last other reference goes away
    // meanwhile.
    auto keep = shared_from_this();
    dismiss();
    if (onHelp) onHelp();
  });
  backGroundView->addSubview(help_);
  addSeparator(kInset, headerHeight, kInset);
}

// The stored views are a mix of labels and buttons, so the text is read through the common view
// call and not from either type.
std::vector<std::string> SharePanelView::lines() const {
  std::vector<std::string> out;
  for (const auto& line : lines_) out.push_back(line->displayedText());
  return out;
}

// Help is kept apart from buttons_ and is looked up first, so no action or row should use its tag.
// Cancel has no tag set and is reached through cancelButton(). An unknown tag gives null.
std::shared_ptr<platform::Button> SharePanelView::buttonWithTag(long tag) const {
  if (tag == kHelpTag) return help_;
  for (const auto& button : buttons_) {
    if (button->tag() == tag) return button;
  }
  return nullptr;
}

void SharePanelView::addSeparator(double x, double y, double right) {
  auto line = std::make_shared<platform::View>(platform::Rect(x, y, cardFrame_.width() - x - right, 0.5));
  line->setBackgroundColor(kSeparator);
  backGroundView->addSubview(line);
}

// Must run before addLine and addHint, which use box_ without checking it.
void SharePanelView::addBox(platform::Rect frame) {
  box_ = std::make_shared<platform::View>(frame);
  box_->setBackgroundColor(kBox);
  box_->layer().setCornerRadius(2);
  backGroundView->addSubview(box_);
}

void SharePanelView::addLine(const std::string& text, std::shared_ptr<platform::Image> tick, double height) {
  // boxBottom_ is the next free position in the box's own coordinates. Three 35-point lines land
  // at 0, 35 and 70 and fill a 105-point box, so the order of the calls is the order on screen.
  const platform::Rect frame(0, boxBottom_, box_->frame().width(), height);
  boxBottom_ += height;
  if (!tick) {
    // A line that reports a failure has no tick.
    auto line = label(frame, text, platform::Font::system(14), kPrimary);
    line->setTextAlignment(platform::TextAlignment::Center);
    box_->addSubview(line);
    lines_.push_back(line);
    return;
  }
  // A button is used only because it lays out a picture beside a title; it is display only.
  auto line = std::make_shared<platform::Button>(platform::ButtonType::Custom, frame);
  // With interaction off, a tap on the line is not taken as a button press.
  line->setUserInteractionEnabled(false);
  line->setImage(std::move(tick));
  line->setImageEdgeInsets({0, 0, 0, 10});
  line->setTitle(text);
  line->titleLabel()->setFont(platform::Font::system(14));
  line->setTitleColor(platform::Color::black());
  box_->addSubview(line);
  lines_.push_back(line);
}

// Shares the running position with addLine, so it has to be called after the lines to stand below
// them. The hint also joins lines_ and is therefore reported by lines().
void SharePanelView::addHint(const std::string& text, double height) {
  auto hint = label(platform::Rect(0, boxBottom_, box_->frame().width(), height), text, platform::Font::system(13),
                    platform::Color::rgb255(53, 196, 43));
  hint->setTextAlignment(platform::TextAlignment::Center);
  boxBottom_ += height;
  box_->addSubview(hint);
  lines_.push_back(hint);
}

// Draws the dividing line along the button's top edge, so callers add none themselves. Colour,
// tag, action and storage are left to the caller.
std::shared_ptr<platform::Button> SharePanelView::actionButton(const std::string& title, platform::Rect frame) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, frame);
  button->setTitle(title);
  button->titleLabel()->setFont(platform::Font::system(16));
  addSeparator(kInset, frame.y(), kInset);
  backGroundView->addSubview(button);
  return button;
}

void SharePanelView::runAction(platform::Button& button) {
  // A panel on its way out takes no second choice.
  if (closing_) return;
  // The block may drop the last other reference to the panel; this one keeps it valid for the
  // dismiss() that follows.
  auto keep = shared_from_this();
  // The block runs while the panel is still up, so a follow-up panel it shows goes above this one,
  // which then shrinks away. With no block set, the tap just closes the panel.
  if (block) block(button);
  dismiss();
}

void SharePanelView::addAction(long tag, const std::string& title, bool primary, platform::Rect frame) {
  auto button = actionButton(title, frame);
  button->setTitleColor(primary ? kPrimary : kSecondary);
  button->setTag(tag);
  button->addAction(platform::kTouchUpInside,
                    [this](platform::Control& sender) { runAction(static_cast<platform::Button&>(sender)); });
  buttons_.push_back(std::move(button));
}

// Takes a finished row and draws no separator, unlike addAction; the caller places the lines
// between rows. The tag is what the block later switches on.
void SharePanelView::addRow(long tag, const std::shared_ptr<platform::Button>& row) {
  row->setTag(tag);
  row->addAction(platform::kTouchUpInside,
                 [this](platform::Control& sender) { runAction(static_cast<platform::Button&>(sender)); });
  backGroundView->addSubview(row);
  buttons_.push_back(row);
}

void SharePanelView::addCancel(platform::Rect frame) {
  cancel_ = actionButton("取消", frame);
  cancel_->setTitleColor(kSecondary);
  // Goes straight to dismiss(), so cancelling never runs the block.
  cancel_->addAction(platform::kTouchUpInside, [this](platform::Control&) { dismiss(); });
}

void SharePanelView::show() {
  auto window = platform::Application::shared().keyWindow();
  if (!window) return platform::logWarning("share: no key window for the panel");
  // Keeps a repeated show() from adding a second recogniser.
  if (gestureRecognizers().empty()) {
    // Anywhere but the buttons closes the panel; the buttons take their own taps.
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The panel holds the recogniser, so a strong reference back to the panel would form a cycle
    // and neither would be freed.
    tap->addAction([weak = weak_from_this()](platform::GestureRecognizer&) {
      if (auto self = std::static_pointer_cast<SharePanelView>(weak.lock())) self->dismiss();
    });
    addGestureRecognizer(tap);
  }
  // The card joins here: a view under construction cannot be its subviews' superview yet.
  if (backGroundView->superview().get() != this) addSubview(backGroundView);
  // The small frame has to be set before the animation starts, or there would be nothing to grow
  // from.
  backGroundView->setFrame(scaledCard(cardFrame_.size));
  // The guide keeps its panels only in local variables, so from here on it is the window that
  // keeps the panel alive.
  window->addSubview(shared_from_this());
  std::weak_ptr<platform::View> card = backGroundView;
  View::animate(kAnimationSeconds, [card, full = cardFrame_] {
    if (auto view = card.lock()) view->setFrame(full);
  });
}

void SharePanelView::dismiss() {
  if (closing_) return;
  // Nothing sets this back to false. A panel that has begun to close ignores further choices, help
  // and dismiss() calls, and another showing needs a new panel.
  closing_ = true;
  std::weak_ptr<platform::View> weak = weak_from_this();
  std::weak_ptr<platform::View> card = backGroundView;
  View::animate(
      kAnimationSeconds,
      [card, small = scaledCard(cardFrame_.size)] {
        if (auto view = card.lock()) view->setFrame(small);
      },
      [weak](bool) {
        // Removal waits for the end of the animation; done earlier, it would take the shrinking
        // card off the screen at once.
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}

ShareMainView::ShareMainView() : SharePanelView("分享到朋友圈", {270, 360}, 0.2, 0.15 * 360) {
  // The header is 54 points and each row 84. The rows end at 54 + 3 * 84 = 306, and the 54-point
  // cancel button fills the rest of the 360-point card.
  const double header = 0.15 * 360, row = 0.7 * 360 / 3;
  const double width = platform::Screen::main().bounds().width() * 0.8;
  struct Row {
    const char* image;
    const char* title;
    const char* hint;
    bool badge;
  };
  const Row rows[] = {
      {"sharemultiplypicture@3x.png", "多图分享", "保存商品图，手动发送朋友圈", true},
      {"shareonepicture@3x.png", "单图分享", "复制商品链接，跳转微信转发", false},
      {"sharecard@3x.png", "卡片链接分享", "一键转发，方便但不够吸引人", false},
  };
  for (long i = 0; i < 3; ++i) {
    const double y = header + row * static_cast<double>(i);
    // The base constructor has already drawn the line under the header, so the first row gets
    // none. The others start at 90, in line with the text column.
    if (i > 0) addSeparator(90, y, kInset);
    const auto& r = rows[i];
    // Tags run from 1 to 3 in row order, and the block in shareToWechatTimelineWithUIWithImageURLs
    // chooses by them. Reordering the rows means changing that switch as well.
    addRow(i + 1, ShareMainButton::createButtonWithImage(r.image, r.title, r.hint, platform::Rect(0, y, width, row),
                                                         r.badge));
  }
  addCancel(platform::Rect(0, header + 3 * row, 270, header));
}

ShareMultiplyPicView::ShareMultiplyPicView(std::size_t savedCount, std::size_t addressCount)
    : SharePanelView("多图分享", {270, 330}, 0.26, 50) {
  addBox(platform::Rect(15, 63, 240, 105));
  const double line = 105.0 / 3;
  // Zero is tested first so that 0 of 0 reads as a failure and not as a full success. With 5 saved
  // of 7 the last branch reports 5 saved and 2 not. savedCount must not exceed addressCount,
  // because the subtraction is unsigned.
  if (savedCount == 0) {
    addLine("商品图片未能保存到手机相册", nullptr, line);
  } else if (savedCount == addressCount) {
    addLine(std::to_string(savedCount) + "张商品图片已保存到手机相册", bundleTick(), line);
  } else {
    addLine(std::to_string(savedCount) + "张商品图片已保存到手机相册，" + std::to_string(addressCount - savedCount) +
                "张未能保存",
            bundleTick(), line);
  }
  addLine("商品名字和链接已复制成功", bundleTick(), line);
  addHint("打开朋友圈，从手机相册选图发布", line);
  addAction(1, "启动微信，去朋友圈发布", true, platform::Rect(0, 180, 270, 50));
  addAction(2, "选择其他方式", false, platform::Rect(0, 230, 270, 50));
  addCancel(platform::Rect(0, 280, 270, 50));
}

ShareOnePicView::ShareOnePicView() : SharePanelView("单图分享", {270, 265}, 0.26, 0.18 * 265) {
  // One unit is 47.7 points. The box runs from 60.7 to 108.4, and the three buttons start at
  // 121.9, 169.6 and 217.3, each a unit high, ending at the card's 265.
  const double unit = 0.18 * 265;
  addBox(platform::Rect(15, unit + 13, 240, unit));
  addLine("商品名字和链接已复制", applicationTick(), unit);
  addAction(1, "启动微信，去朋友圈发布", true, platform::Rect(0, 0.46 * 265, 270, unit));
  addAction(2, "选择其他方式", false, platform::Rect(0, 0.64 * 265, 270, unit));
  addCancel(platform::Rect(0, 265 - unit, 270, unit));
}

// ---- the guide

PLShareSDKInterface& PLShareSDKInterface::shareShareSDKInterface() {
  // The guide is created once and never deleted, so callbacks that captured its address stay
  // valid. A reset overwrites its contents in place.
  static PLShareSDKInterface* shared = [] {
    auto* made = new PLShareSDKInterface();
    platform::registerResetHook([made] {
      // The timer is stopped first, so that a pending pasteboard write does not fire after the
      // reset.
      made->refresh_.invalidate();
      // The assignment below would put the number back to its initial 0, so the next one is worked
      // out beforehand and restored afterwards. Work begun under generation 4 then finds 5 and
      // stops.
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
  // The input is checked before WeChat, so a missing list or empty text gives 0 even where WeChat
  // is not installed. A list that is present but empty passes.
  if (!urls || stringToCopy.empty()) return kNothingDone;
  if (!platform::ShareKits::shared()->wechat().installed) return kWechatMissing;
  auto& guide = shareShareSDKInterface();
  guide.shareViewDelegate = delegate;
  auto panel = std::make_shared<ShareMainView>();
  panel->onHelp = [] { shareShareSDKInterface().getHelp(); };
  // The addresses and the text are copied into the block because the user may tap long after the
  // caller's references have ended.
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
  // Without permission the path ends before the loading sign shows or anything is fetched.
  if (!MZDeviceAccess::checkPhotoPermission()) return;
  // Another share can replace the guide's delegate during the download. The copy makes sure the
  // screen that showed the loading sign is the one that hides it.
  auto delegate = shareViewDelegate;
  if (delegate) delegate->setLoadingHidden(false);
  // Counts addresses, not decoded pictures, so failed downloads are reported as unsaved too. With
  // 3 addresses, one failed fetch and one failed save, the panel gets 1 saved of 3.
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
  // The generation is read once here and passed along the chain; reading it anew at each step
  // would hide a reset.
  fetchFrom(std::move(job), 0, generation_);
}

// One address after another, so the album gets the pictures in address order.
void PLShareSDKInterface::fetchFrom(std::shared_ptr<Download> job, std::size_t index, std::uint64_t generation) {
  // After a reset the chain simply ends: nothing more is fetched and done is not called.
  if (generation != generation_) return;
  // An empty list arrives here on the first call, so done still runs, with 0.
  if (index == job->urls.size()) {
    imageToSavedArray = std::move(job->pictures);
    // The count must start from zero before the first save, since the guide keeps it between
    // shares. The callback below reads it only when the queue is empty.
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
                                           // Runs whether or not a picture came out, so a failed
                                           // address does not stop the chain. Calling it only from
                                           // the callback is what keeps to one download at a time.
                                           fetchFrom(job, index + 1, generation);
                                         },
                                         "Moments picture"});
}

// Saves one picture and calls itself again from the album's answer until the queue is empty. The
// done callback may be empty.
void PLShareSDKInterface::saveFirstImage(std::function<void()> done) {
  if (imageToSavedArray.empty()) {
    if (done) done();
    return;
  }
  const auto generation = generation_;
  platform::Image first = std::move(imageToSavedArray.front());
  // The picture leaves the queue before the save begins, so each round is one shorter and a failed
  // save is not tried again.
  imageToSavedArray.erase(imageToSavedArray.begin());
  platform::PhotoAlbum::shared()->saveImage(
      first, [this, generation, done](platform::Result<std::filesystem::path> saved) {
        // Stops a late answer from adding to the count, or taking pictures from the queue, of a
        // share started after the reset.
        if (generation != generation_) return;
        if (saved) {
          ++savedCount;
        } else {
          platform::logWarning("share: album save: " + saved.error().describe());
        }
        saveFirstImage(done);
      });
}

bool PLShareSDKInterface::shareToWechatTimelineWithImageDatas(
    const std::optional<std::vector<std::string>>& imageDatas, const std::string& stringToCopy,
    const std::shared_ptr<platform::View>&, const std::shared_ptr<PLShareSDKShareViewDelegate>& delegate) {
  const auto count = imageDatas ? imageDatas->size() : 0;
  auto& guide = shareShareSDKInterface();
  const auto generation = guide.generation_;
  // The album answers after this call returns; the panel follows only when the text was copied.
  auto copied = std::make_shared<bool>(false);
  *copied = PLShareSDK::saveImagesShareInfoWithImageDatas(
      imageDatas, stringToCopy, [copied, generation, stringToCopy, count, delegate](std::size_t saved) {
        if (!*copied || generation != shareShareSDKInterface().generation_) return;
        shareToWechatTimelineWithStringToCopy(stringToCopy, saved, count, delegate);
      });
  if (!*copied) return false;
  // Set only on success, so a call that copied nothing leaves the delegate of an earlier share in
  // place.
  guide.shareViewDelegate = delegate;
  return true;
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
      // The pasteboard may have changed while the panel was open, so the text is put back before
      // WeChat comes to the front.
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
    // Only stored here; functionToCallWhenAppEnterBackground puts it on the pasteboard. It is set
    // before the load starts, so it is ready whenever the application leaves the screen.
    guide.strToCopy = text;
    // Has to come before urls.front(), which is undefined on an empty list.
    if (urls.empty()) return MZServiceEnvironment::showToast("分享失败");
    PLShareSDK::loadImageDataWithURL(
        urls.front(), {[](std::optional<std::string> data) {
                         auto info = PLShareInfo::generateWechatTimelineShareInfo({}, {}, data, std::nullopt, {},
                                                                                  PLShareInfo::kPicture);
                         // Any answer other than kSent shows the failure toast.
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
  // Taking the text out clears it, so going to the background again does nothing until another
  // single-picture share sets it.
  const std::string text = std::exchange(strToCopy, std::nullopt).value();
  platform::Pasteboard::general().setString(text);
  // The closure carries its own copy, as strToCopy is already empty by then. Keeping the timer in
  // refresh_ lets the reset hook cancel it.
  refresh_ = platform::RunLoop::main().schedule(kPasteboardRefresh,
                                                [text] { platform::Pasteboard::general().setString(text); });
}

void PLShareSDKInterface::getHelp() {
  // The delegate is read at the moment of the tap, so help goes to the one set last; without one
  // nothing happens.
  if (shareViewDelegate) shareViewDelegate->getHelp();
}
