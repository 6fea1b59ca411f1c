/*
 * Carries a share from a screen's request to the chosen channel. Each entry point sorts its texts
 * into roles and records the call; then the link is shortened, both pictures are loaded and the
 * payload members are filled, in that order, through asynchronous callbacks. After that either the
 * grid opens and waits for a choice, or the single channel is carried out directly, and both ways
 * end in chooseAndActive. The callbacks compare a captured generation number with the current one,
 * so answers from before a reset are dropped.
 */
#include "web/share/MZShareController.h"

#include <map>

#include "media/UIImage+MZVAddition.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Pasteboard.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZQRCodeViewController.h"
#include "ui/PLActionView.h"
#include "web/share/MZUilityService.h"
#include "web/share/PLShareSDK.h"
#include "web/share/PLShareSDKInterface.h"
#include "ui/MZDeviceAccess.h"

namespace {

// The titles are both the text on the grid and the keys that chooseAndActive compares, so a new
// channel needs an entry here and a branch there.
const std::map<std::string, std::string>& channelIcons() {
  static const std::map<std::string, std::string> icons = {
      {"微信", "sns_icon_wx.png"},       {"朋友圈", "sns_icon_wxt.png"},    {"微博", "sns_icon_sina.png"},
      {"QQ好友", "sns_icon_qq.png"},     {"QQ空间", "sns_icon_qqZone.png"}, {"复制链接", "sns_icon_copy.png"},
      {"发送给客户", "sns_sendtofans.png"}, {"短信", "sns_message.png"},     {"保存二维码", "sns_rqcode.png"},
      {"店铺二维码", "sns_rqcode.png"},  {"商品二维码", "sns_rqcode.png"},
  };
  return icons;
}

// Names the app to install, which is not always the channel: Moments is part of WeChat, so "朋友圈"
// gives "微信". Titles without a case of their own are returned as they are.
std::string appNameFor(const std::string& channel) {
  if (channel == "QQ好友") return "QQ";
  if (channel == "QQ空间") return "QQ或QQ空间";
  if (channel == "朋友圈") return "微信";
  return channel;
}

void toast(const std::string& text) { MZServiceEnvironment::showToast(text); }

}  // namespace

MZShareController& MZShareController::shareInstance() {
  static MZShareController* shared = [] {
    auto* made = new MZShareController();
    platform::registerResetHook([made] {
      // Answers still on their way belong to the run before.
      const auto generation = made->generation_ + 1;
      *made = MZShareController();
      // Assigning a fresh controller puts the counter back to its initial 0, so the raised number
      // is restored afterwards. A callback that captured 0 then finds 1 and stops; without this
      // line it would match again and fill the new state with old data.
      made->generation_ = generation;
    });
    return made;
  }();
  return *shared;
}

std::string MZShareController::iconForChannel(const std::string& title) {
  auto found = channelIcons().find(title);
  return found == channelIcons().end() ? std::string() : found->second;
}

// Stores only whether a handler and a controller were given, so the record does not keep a screen
// alive.
void MZShareController::record(const std::vector<std::string>& sort, const Roles& roles, const Target& target) {
  requests_.push_back({sort, roles.title, roles.shortTitle, target.url, target.image, target.thumbImage,
                       target.productImageUrls, static_cast<bool>(target.handler), target.controller != nullptr});
}

void MZShareController::showShareSheetWithSort(const std::vector<std::string>& sort, const std::string& title,
                                               const std::string& shortTitle, const std::string& url,
                                               const std::string& image, const std::string& thumbImage,
                                               const Urls& productImageUrls, Handler handler,
                                               std::shared_ptr<platform::ViewController> controller) {
  // The braces follow the member order of Roles: title, short title, Weibo, SMS, timeline. Here
  // the plain title serves the last three.
  open(sort, {title, shortTitle, title, title, title},
       {url, image, thumbImage, productImageUrls, std::move(handler), std::move(controller)});
}

void MZShareController::showShareSheetWithSort(const std::vector<std::string>& sort, const std::string& title,
                                               const std::string& sinaTitle, const std::string& smsTitle,
                                               const std::string& shortTitle, const std::string& url,
                                               const std::string& image, const std::string& thumbImage,
                                               const Urls& productImageUrls, Handler handler,
                                               std::shared_ptr<platform::ViewController> controller) {
  // Only Weibo and SMS get wording of their own; the timeline still takes the title.
  open(sort, {title, shortTitle, sinaTitle, smsTitle, title},
       {url, image, thumbImage, productImageUrls, std::move(handler), std::move(controller)});
}

void MZShareController::showShareSheetInCashierWithSort(const std::vector<std::string>& sort, const std::string& title,
                                                        const std::string& shortTitle, const std::string& url,
                                                        const std::string& image, const std::string& thumbImage,
                                                        const Urls& productImageUrls, Handler handler,
                                                        std::shared_ptr<platform::ViewController> controller) {
  // The short title also stands in for the Weibo and timeline texts, while SMS keeps the full
  // title.
  open(sort, {title, shortTitle, shortTitle, title, shortTitle},
       {url, image, thumbImage, productImageUrls, std::move(handler), std::move(controller)});
}

void MZShareController::showSingleShareWithShareType(const std::string& shareType, const std::string& title,
                                                     const std::string& sinaTitle, const std::string&,
                                                     const std::string& shortTitle, const std::string& url,
                                                     const std::string& image, const std::string& thumbImage,
                                                     const Urls& productImageUrls, Handler handler,
                                                     std::shared_ptr<platform::ViewController> controller) {
  Roles roles{title, shortTitle, sinaTitle, title, title};
  Target target{url, image, thumbImage, productImageUrls, std::move(handler), std::move(controller)};
  // Must come before the next line, which moves both structures away.
  record({shareType}, roles, target);
  single(shareType, std::move(roles), std::move(target));
}

// Starts the way to the grid: shorten, prepare, show. The callbacks hold copies of everything they
// need, because the caller's arguments are gone by the time an answer may arrive.
void MZShareController::open(const std::vector<std::string>& sort, Roles roles, Target target) {
  record(sort, roles, target);
  // A second call is dropped while the first is still on its way. The flag is cleared only after
  // showGrid, so it covers the link and both picture loads, but not the time the grid stays open.
  if (isLoading_) return;
  isLoading_ = true;
  const auto generation = generation_;
  const std::string longUrl = target.url;
  MZUilityService::urlToShortWithUrl(
      longUrl, {[this, generation, sort, roles, target, longUrl](platform::Result<std::string> shortened) {
                  if (generation != generation_) return;
                  // A failed shortening does not stop the share; the long address is used instead.
                  const std::string link = shortened ? *shortened : longUrl;
                  prepare(roles, target, link, [this, sort, roles, target, link] {
                    showGrid(sort, roles, target, link);
                    isLoading_ = false;
                  });
                },
                "share sheet short link"});
}

// Takes the same steps as open but ends in chooseAndActive instead of a grid, and neither reads
// nor sets isLoading_.
void MZShareController::single(const std::string& channel, Roles roles, Target target) {
  const auto generation = generation_;
  const std::string longUrl = target.url;
  MZUilityService::urlToShortWithUrl(
      longUrl, {[this, generation, channel, roles, target, longUrl](platform::Result<std::string> shortened) {
                  if (generation != generation_) return;
                  const std::string link = shortened ? *shortened : longUrl;
                  prepare(roles, target, link, [this, channel, roles, target, link] {
                    chooseAndActive(channel, roles.smsTitle, link, target);
                  });
                },
                "single share short link"});
}

// Fills content_ and the three payloads, then calls then. The thumbnail is requested from inside
// the picture's callback, so the loads run one after the other and the payloads are built once,
// with both results at hand. A picture that failed to load is passed on as an empty optional;
// chooseAndActive decides whether a channel can do without it.
void MZShareController::prepare(const Roles& roles, const Target& target, const std::string& link,
                                std::function<void()> then) {
  content_ = roles.shortTitle + " " + link;
  const auto generation = generation_;
  // The grid opens only once both pictures have answered (or failed).
  PLShareSDK::loadImageDataWithURL(
      target.image,
      {[this, generation, roles, target, link, then](std::optional<std::string> imageData) {
         if (generation != generation_) return;
         PLShareSDK::loadImageDataWithURL(
             target.thumbImage,
             {[this, generation, roles, link, then, imageData](std::optional<std::string> thumbData) {
                // Checked again because a reset may have happened between the two loads.
                if (generation != generation_) return;
                const auto thumb = smallTheImageData(thumbData);
                // The link is joined to the text because this call takes no separate link, unlike
                // the two below.
                sinaContent_ = PLShareInfo::generateWeiboShareInfo(roles.title, roles.sinaTitle + " " + link,
                                                                   imageData, thumb);
                wxtimeContent_ = PLShareInfo::generateWechatTimelineShareInfo(
                    roles.timelineTitle, roles.title, imageData, thumb, link, PLShareInfo::kWebPage);
                publishContent_ = PLShareInfo::generateWechatShareInfo(roles.shortTitle, roles.title, imageData,
                                                                       thumb, link, PLShareInfo::kWebPage);
                then();
              },
              "share thumbnail"});
       },
       "share picture"});
}

std::optional<std::string> MZShareController::smallTheImageData(const std::optional<std::string>& data) {
  // Besides passing small or absent data through, this guards the division further down: past this
  // line the size is above the limit and so cannot be zero.
  if (!data || data->size() <= kThumbByteLimit) return data;
  auto decoded = platform::ImageCodec::decode(*data);
  if (!decoded) {
    platform::logWarning("share: thumbnail is no picture: " + decoded.error().describe());
    return std::nullopt;
  }
  platform::Image picture = std::move(*decoded);
  // The first pass encodes at full size, and each later one halves the result of the pass before.
  // A picture of size 800 by 800 is tried at 800, 400, 200, 100, 50 and 25, and the first encoding
  // within the limit is returned.
  for (int pass = 0; pass < kMaxThumbPasses; ++pass) {
    if (pass > 0) {
      const auto size = picture.size();
      // A side of one pixel cannot be halved to a whole pixel, so the loop gives up here.
      if (picture.pixelWidth() < 2 || picture.pixelHeight() < 2) break;
      auto halved = scaleImageToSize(picture, {size.width / 2, size.height / 2});
      if (!halved) break;
      picture = std::move(*halved);
    }
    // Twice the whole quotient of the limit by the length: 0 for anything above the limit.
    auto encoded = platform::ImageCodec::encodeJPEG(picture, 2.0 * double(kThumbByteLimit / data->size()));
    if (!encoded) break;
    if (encoded->size() <= kThumbByteLimit) return std::move(*encoded);
  }
  platform::logWarning("share: thumbnail cannot be brought under 32 KiB; shared without one");
  return std::nullopt;
}

void MZShareController::showGrid(const std::vector<std::string>& sort, const Roles& roles, const Target& target,
                                 const std::string& link) {
  std::vector<std::shared_ptr<platform::Image>> icons;
  for (const auto& title : sort) {
    auto icon = platform::ImageCodec::named(iconForChannel(title));
    // A title without an icon still adds a null entry, so that icons and sort keep the same
    // positions.
    icons.push_back(icon ? *icon : nullptr);
  }
  const auto generation = generation_;
  // The block gets copies of the titles and the link, since it runs only when the user has chosen
  // or cancelled. The index it receives is a position in sort.
  actionView_ = PLActionView::initWithCompletionBlock(
      [this, generation, sort, smsTitle = roles.smsTitle, target, link](bool cancelled, long index) {
        if (generation != generation_) return;
        // Moving the member out makes isShowing() false before the channel is carried out, and the
        // local pointer keeps the view alive until this block returns.
        auto keep = std::move(actionView_);
        // The negative test stands before the conversion to an unsigned type, which would turn -1
        // into a huge number.
        if (cancelled || index < 0 || static_cast<std::size_t>(index) >= sort.size()) return;
        chooseAndActive(sort[static_cast<std::size_t>(index)], smsTitle, link, target);
      });
  actionView_->setUseScaleAnimation(true);
  actionView_->setUseBigGridStyle(true);
  actionView_->showGridViewWithTitle("", sort, icons);
}

void MZShareController::dismissWithAnimation(bool animated) {
  // The member is emptied before the view is told to close, so a second call finds nothing to do,
  // and a completion block that runs during the closing moves only a null pointer.
  if (auto view = std::move(actionView_)) view->dismissWithAnimation(animated);
}

// Only three results produce a message; any other one stays silent here. For "朋友圈" and
// kNotInstalled the text names the app twice: "您的微信版本过低或未安装，请升级或安装微信！".
void MZShareController::reportImmediateResult(const std::string& channel, std::int64_t result) {
  if (result == PLShareSDK::kRefused || result == PLShareSDK::kApiUnsupported) {
    toast("请检查网络状态是否正常或稍后再试");
  } else if (result == PLShareSDK::kNotInstalled) {
    const std::string app = appNameFor(channel);
    toast("您的" + app + "版本过低或未安装，请升级或安装" + app + "！");
  }
}

// Carries out one channel by its exact title. For the kit channels prepare must have run first,
// because the payloads are read from the members and not from the arguments.
void MZShareController::chooseAndActive(const std::string& channel, const std::string& smsTitle,
                                        const std::string& link, const Target& target) {
  if (channel == "微信") {
    // WeChat, QQ and Qzone share publishContent_, so each sets the type right before sharing;
    // otherwise the type of an earlier choice would remain.
    publishContent_.shareType = PLShareInfo::kWechat;
    reportImmediateResult(channel, PLShareSDK::shareWithShareInfo(publishContent_));
  } else if (channel == "朋友圈") {
    // Tests whether a list was given, not whether it has entries: an empty list also takes this
    // way.
    if (target.productImageUrls) {
      // Gives null when there is no controller or when it does not implement the delegate
      // interface.
      auto delegate = std::dynamic_pointer_cast<PLShareSDKShareViewDelegate>(target.controller);
      const auto started = PLShareSDKInterface::shareToWechatTimelineWithUIWithImageURLs(
          target.productImageUrls, wxtimeContent_.content + " " + link,
          target.controller ? target.controller->view() : nullptr, delegate);
      reportImmediateResult(channel, started);
    } else {
      reportImmediateResult(channel, PLShareSDK::shareWithShareInfo(wxtimeContent_));
    }
  } else if (channel == "QQ好友" || channel == "QQ空间" || channel == "微博") {
    // A reference, so that the type set below lands in the member itself.
    PLShareInfo& payload = channel == "微博" ? sinaContent_ : publishContent_;
    // These three channels need both pictures. A thumbnail that smallTheImageData gave up on
    // therefore ends the share here, whereas WeChat is still attempted without one.
    if (!payload.imageData || !payload.thumbImageData) {
      toast("分享失败");
      return reportImmediateResult(channel, PLShareSDK::kRefused);
    }
    // The Weibo payload keeps the type it was built with.
    if (channel != "微博") payload.shareType = channel == "QQ好友" ? PLShareInfo::kQQ : PLShareInfo::kQzone;
    reportImmediateResult(channel, PLShareSDK::shareWithShareInfo(payload));
  } else if (channel == "复制链接") {
    platform::Pasteboard::general().setString(link);
    toast("链接复制成功");
  } else if (channel == "短信") {
    if (!PLShareSDK::shareToSmsWithShareContent(smsTitle + " " + link, target.controller)) {
      toast("您的设备暂不支持短信功能");
    }
  } else if (channel == "保存二维码") {
    if (!MZDeviceAccess::checkPhotoPermission()) return;
    // The picture saved comes from the image address of the request, not from the link. Fetching
    // and saving can each fail, and both cases show the same failure text.
    MZQRCodeViewController::shareInstance()->createQRCodeImageWithQRCodeImageUrl(
        target.image, true, [](std::shared_ptr<platform::Image> picture) {
          if (!picture) return toast("二维码保存失败");
          platform::PhotoAlbum::shared()->saveImage(*picture, [](platform::Result<std::filesystem::path> saved) {
            toast(saved ? "二维码保存成功" : "二维码保存失败");
          });
        });
  } else if (channel == "发送给客户" || channel == "店铺二维码" || channel == "商品二维码") {
    // The screen gets the final link, shortened if that worked. Without a handler the choice has
    // no effect.
    if (target.handler) target.handler(channel, link);
  } else {
    platform::logWarning("share: no channel named " + channel);
  }
}
