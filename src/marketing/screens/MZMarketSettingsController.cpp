/*
 * Runs the page where a merchant chooses a text colour and a cover. viewDidLoad builds the preview
 * and the table by marketType, so the type must be set before the view loads, then getSettingsData
 * shows the stored record and asks the service for the current one. settingsModel is the shared
 * state: the rows, the label colours and the cache are drawn from it. A colour goes from the font
 * sheet straight to the service; a cover goes from the action sheet to the picker, uploadCover and
 * then saveCover. Answers hold the page weakly, so one that comes after the page is gone does
 * nothing to it.
 */
#include "marketing/screens/MZMarketSettingsController.h"

#include <cmath>

#include "account/MZKeyChainController.h"
#include "marketing/MZMarketService.h"
#include "marketing/screens/MZMarketColorSheets.h"
#include "marketing/screens/MZMarketScreens.h"
#include "media/MZUpLoadImageViewWidget.h"
#include "media/MZUploadImageTool.h"
#include "media/PLVelmarImagePicker.h"
#include "media/PhotoModel.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

constexpr long kLabelTag = 1;
constexpr long kImageTag = 2;
constexpr const char* kLoadFailed = "获取数据失败";
// Serves the gift tool and also any marketType that is neither wish nor peerpay.
constexpr const char* kGiftKey = "mzv.trading.gift.setting.show.get";

// Made on first use, shared by the pages and not deleted, so no static destructor ends it while a
// write is still waiting at exit.
platform::DispatchQueue& cacheQueue() {
  static auto* queue = new platform::DispatchQueue("marketing.look-cache");
  return *queue;
}

// The loading view belongs to the given view, the network indicator to the whole application.
// Callbacks turn both off before they look at the result, so a failed answer ends the wait just as
// a good one does.
void busy(const std::shared_ptr<platform::View>& view, bool on) {
  if (on)
    MZViewControllerLoader::showBaseLoadingWithSuperView(view);
  else
    MZViewControllerLoader::dismissInView(view);
  platform::Application::shared().setNetworkActivityIndicatorVisible(on);
}

double screenWidth() { return platform::Screen::main().applicationFrame().width(); }

}  // namespace

// saveCache only queues its write; code that must find the record in the defaults drains the queue
// first.
void MZMarketSettingsController::drainCacheWrites() { cacheQueue().drain(); }

// The bounds are inclusive and tested from the narrowest up: 320 gives wishbg1, 375 gives wishbg2,
// 414 gives wishbg3.
std::optional<std::string> MZMarketSettingsController::wishPicture(double width) {
  if (width <= 320) return "wishbg1";
  if (width <= 380) return "wishbg2";
  if (width <= 415) return "wishbg3";
  return std::nullopt;
}

// With a 90-point avatar, a width of 375 gives 142.5 - 1 = 141.5, and a width of 414 gives 162.
double MZMarketSettingsController::wishAvatarX(double width, double avatarWidth) {
  const double x = (width - avatarWidth) / 2;
  return width <= 380 ? x - 1 : x;
}

// The shop is read on each call, so the key follows the current shop. For shop 12 the gift page
// gives "mzv.trading.gift.setting.show.get/12". getSettingsData and saveCache both take an empty
// key to mean that there is no cache to use.
std::string MZMarketSettingsController::shopCacheKey() const {
  const auto shop = MZKeyChainController::sharedInstance()->shopId();
  return shop ? cacheKey + "/" + std::to_string(*shop) : std::string();
}

void MZMarketSettingsController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  settingsModel = MZMarketSettingsModel{};
  resourceUrl.clear();
  setTitle("设置");
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  cacheKey = kGiftKey;
  const double width = screenWidth();
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));

  // The preview of the buyer's page.
  bgImageView = std::make_shared<platform::ImageView>(platform::Rect(0, 0, width, 260));
  avatarImageView = std::make_shared<platform::ImageView>(platform::Rect(0, 70, 90, 90));
  // Half of the 90-point side makes the picture a circle; clipping is what cuts the image to that
  // shape.
  avatarImageView->layer().setCornerRadius(45);
  avatarImageView->setClipsToBounds(true);
  // The page shows the buyer's picture; the preview, which has no buyer, shows where it lies.
  avatarImageView->setImage(MZColorManager::imageForDefaultAvatar());
  pieImageView = std::make_shared<platform::ImageView>(platform::Rect(0, 0, width, 260));
  saidLabel = std::make_shared<platform::Label>(platform::Rect(15, 215, width - 30, 20));
  saidLabel->setTextAlignment(platform::TextAlignment::Center);
  hintLabel = std::make_shared<platform::Label>(platform::Rect(0, 180, 160, 26));
  hintLabel->setText("送你一份礼物");
  hintLabel->setTextAlignment(platform::TextAlignment::Center);
  hintLabel->setBackgroundColor(platform::Color::whiteColor().withAlpha(0.6));
  // Half of the 26-point height rounds the ends fully.
  hintLabel->layer().setCornerRadius(13);
  hintLabel->setClipsToBounds(true);
  // The order is the stacking order: the cover lies lowest, the wish picture over it, and the
  // avatar and the words on top.
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{bgImageView, pieImageView,
                                                                                  avatarImageView, saidLabel, hintLabel})
    view()->addSubview(part);

  // Each tool sets its own cache prefix, title and sample words. cacheKey has to be final before
  // getSettingsData runs below, or the record of another tool would be read and overwritten. The
  // wish page shows its picture and hides the hint; the others do the reverse.
  switch (marketType) {
    case kMarketWish:
      cacheKey = "mzv.trading.wish.setting.show.get";
      saidLabel->setText("此处为心愿人想说的话");
      setTitle("心愿单");
      hintLabel->setHidden(true);
      pieImageView->setHidden(false);
      if (const auto picture = wishPicture(width)) {
        // A picture that can't be loaded leaves the view without an image; the page still opens.
        auto image = platform::ImageCodec::named(*picture);
        pieImageView->setImage(image ? *image : nullptr);
      }
      break;
    case kMarketPeerpay:
      cacheKey = "mzv.trading.peerpay.setting.show.get";
      saidLabel->setText("此处为代付发起人所说的话");
      setTitle("找人代付");
      hintLabel->setHidden(false);
      pieImageView->setHidden(true);
      break;
    default:
      cacheKey = kGiftKey;
      saidLabel->setText("此处为送礼人所说的话");
      setTitle("我要送礼");
      hintLabel->setHidden(false);
      pieImageView->setHidden(true);
      break;
  }

  auto self = std::static_pointer_cast<MZMarketSettingsController>(shared_from_this());
  // The table starts ten points below the 260-point preview and takes the remaining height: a view
  // 667 points high gives it 397.
  settingsTableView = std::make_shared<platform::TableView>(
      platform::Rect(0, 270, width, view()->bounds().height() - 270), platform::TableViewStyle::Plain);
  settingsTableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  settingsTableView->setTableFooterView(std::make_shared<platform::View>());
  settingsTableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  settingsTableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(settingsTableView);
  // Comes last because it writes to the labels, the cover view and the table made above.
  getSettingsData();
}

// Places the centred parts again on each layout pass. The positions are worked out from the screen
// width and not from the old x, so repeated passes don't drift. At 375 points the avatar gets x
// 142.5 and the 160-point hint 107.5.
void MZMarketSettingsController::viewDidLayoutSubviews() {
  platform::ViewController::viewDidLayoutSubviews();
  // Covers a layout pass that comes before viewDidLoad has made the parts.
  if (!avatarImageView) return;
  const double width = screenWidth();
  auto avatar = avatarImageView->frame();
  // The wish avatar sits lower, at 118, to fit its picture; the hint is hidden there, so it needs
  // no placing.
  if (marketType == kMarketWish) {
    avatarImageView->setFrame(platform::Rect(wishAvatarX(width, avatar.width()), 118, avatar.width(), avatar.height()));
    return;
  }
  avatarImageView->setFrame(platform::Rect((width - avatar.width()) / 2, 70, avatar.width(), avatar.height()));
  const auto hint = hintLabel->frame();
  hintLabel->setFrame(platform::Rect((width - hint.width()) / 2, 180, hint.width(), hint.height()));
}

void MZMarketSettingsController::applyTextColor() {
  const auto chosen = MZColorManager::getColorFromColorString(settingsModel.text_color);
  // Over a cover the words are the merchant's to judge against their picture; on the bare page,
  // and on the hint's light backing, a colour lost there is drawn dark. The choice stays stored.
  const auto page = view()->backgroundColor().value_or(platform::Color::whiteColor());
  // A picture just picked counts as a cover even while background_img is still empty.
  const bool cover = toUploadImage || !settingsModel.background_img.empty();
  saidLabel->setTextColor(cover ? chosen : MZColorManager::legibleOn(chosen, page));
  hintLabel->setTextColor(MZColorManager::legibleOn(chosen, page));
}

// The picked picture goes before the stored address, so a cover uploaded from this page is drawn
// from memory without loading it back.
void MZMarketSettingsController::showCover() {
  if (toUploadImage)
    bgImageView->setImage(toUploadImage);
  else
    bgImageView->setImageWithURL(settingsModel.background_img);
}

// Fills the page in two steps: first from the record stored for this shop and tool, if there is
// one, then from the service, whose answer replaces it and is stored in turn.
void MZMarketSettingsController::getSettingsData() {
  // Cleared first, so a failed read can't fall back to a record read under another key.
  cached_.reset();
  if (const auto key = shopCacheKey(); !key.empty()) {
    const auto stored = platform::UserDefaults::standard().object(key);
    if (!stored.is_null()) {
      // A stored record that no longer parses is treated as absent, and the page waits for the
      // service.
      if (auto model = platform::fromJson<MZMarketSettingsModel>(stored)) cached_ = std::move(model).value();
    }
  }
  if (cached_) {
    settingsModel = *cached_;
    applyTextColor();
    bgImageView->setImageWithURL(settingsModel.background_img);
  }
  // Reloaded before the request, so the rows show the stored look, or the empty model, while the
  // answer is on its way.
  settingsTableView->reloadData();
  busy(view(), true);
  std::weak_ptr<MZMarketSettingsController> weak =
      std::static_pointer_cast<MZMarketSettingsController>(shared_from_this());
  MZMarketService::getSettingsWithType(
      marketType, {[weak](platform::Result<MZMarketSettingsModel> look) {
                     auto screen = weak.lock();
                     if (!screen) return;
                     busy(screen->view(), false);
                     if (!look) {
                       MZErrorToast::show(look.error(), kLoadFailed);
                       // The last good record stays, so a later save never writes an empty one
                       // over the cached cover.
                       screen->settingsModel = screen->cached_.value_or(MZMarketSettingsModel{});
                       return;
                     }
                     // The model is set first because the table, applyTextColor and saveCache
                     // below read it and not the answer.
                     screen->settingsModel = *look;
                     screen->resourceUrl = look->background_img;
                     screen->settingsTableView->reloadData();
                     screen->bgImageView->setImageWithURL(look->background_img);
                     screen->applyTextColor();
                     screen->saveCache();
                   },
                   "page look"});
}

// Builds a new cell on each call and takes its content from settingsModel and toUploadImage, so
// reloadData is enough to show a change. Row 0 is the cover; the other row is the text colour.
std::shared_ptr<platform::TableViewCell> MZMarketSettingsController::cellForRow(platform::TableView& table,
                                                                                platform::IndexPath indexPath) {
  const double width = table.bounds().width();
  const bool cover = indexPath.row == 0;
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default,
                                                        cover ? "settingsImage" : "settingsFont");
  cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  // These must match heightForRow, since the label and the picture are centred by them.
  const double height = cover ? 80 : 52;
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, 120, height));
  label->setTag(kLabelTag);
  label->setText(cover ? "背景封面" : "字体颜色");
  label->setTextColor(platform::Color::rgb255(80, 80, 80));
  cell->contentView()->addSubview(label);
  const double side = cover ? 60 : 24;
  // Placed from the right edge, with 48 points left beside the disclosure arrow. In a table 375
  // points wide the cover gets x 267 and y 10, the colour swatch x 303 and y 14.
  auto image = std::make_shared<platform::ImageView>(platform::Rect(width - 48 - side, (height - side) / 2, side, side));
  image->setTag(kImageTag);
  if (cover) {
    if (toUploadImage)
      image->setImage(toUploadImage);
    else
      image->setImageWithURL(settingsModel.background_img_thumb);
  } else {
    image->setImage(imageFromColor(MZColorManager::getColorFromColorString(settingsModel.text_color), {side, side}));
    // The thin grey outline keeps a very light colour visible against a light row.
    auto border = std::make_shared<platform::Layer>();
    border->setFrame(platform::Rect(0, 0, side, side));
    border->setBorderWidth(0.5);
    border->setBorderColor(platform::Color::rgb255(217, 217, 217));
    image->layer().addSublayer(border);
  }
  cell->contentView()->addSubview(image);
  return cell;
}

void MZMarketSettingsController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.row == 0)
    showCoverSheet();
  else
    showFontSheet();
}

// Opens the colour sheet and handles its choice. If the registry can't make the screen, or makes
// one of another type, nothing opens.
void MZMarketSettingsController::showFontSheet() {
  auto made = platform::ScreenRegistry::shared().instantiate(MZMarketScreens::kMarket, MZMarketFontSheet::kIdentifier);
  fontSheet = made ? std::dynamic_pointer_cast<MZMarketFontSheet>(*made) : nullptr;
  if (!fontSheet) return;
  // Only a text of seven UTF-16 units, the length of "#FF0000", is handed over as the current
  // choice; otherwise the sheet keeps its own starting value.
  if (platform::utf16Length(settingsModel.text_color) == 7) fontSheet->selectedColor = settingsModel.text_color;
  fontSheet->view()->setFrame(platform::Screen::main().bounds());
  std::weak_ptr<MZMarketSettingsController> weak =
      std::static_pointer_cast<MZMarketSettingsController>(shared_from_this());
  // The page owns the sheet and the sheet owns this block, so a strong capture would keep both
  // alive for good.
  fontSheet->finishBlock = [weak](const std::string& hex) {
    auto screen = weak.lock();
    if (!screen) return;
    // The new colour is drawn at once, before the service answers.
    screen->settingsModel.text_color = hex;
    screen->applyTextColor();
    screen->settingsTableView->reloadData();
    busy(screen->view(), true);
    MZMarketService::updateTextColor(hex, screen->marketType,
                                     {[weak](platform::Result<bool> saved) {
                                        auto me = weak.lock();
                                        if (!me) return;
                                        busy(me->view(), false);
                                        if (!saved) return MZErrorToast::show(saved.error(), kLoadFailed);
                                        // The cache is written only after the service has
                                        // confirmed the colour.
                                        if (*saved) me->saveCache();
                                      },
                                      "text colour"});
  };
  fontSheet->showInWindow();
}

void MZMarketSettingsController::showCoverSheet() {
  // The order of the buttons fixes the indexes that actionSheetClickedButtonAtIndex tests: the
  // camera is 0 and the album 1. A button added between them must be matched there.
  auto sheet = std::make_shared<platform::ActionSheet>("修改背景封面", std::string("取消"), std::string("拍照"),
                                                       std::vector<std::string>{"从相册中选择"});
  sheet->setTag(kCoverSheetTag);
  sheet->setDelegate(std::static_pointer_cast<platform::ActionSheetDelegate>(
      std::static_pointer_cast<MZMarketSettingsController>(shared_from_this())));
  // Uses the parent view when there is one, so that the sheet isn't confined to this page's own
  // view.
  auto host = view()->superview();
  sheet->showInView(host ? host : view());
}

// Starts the camera or the album; any other index, such as that of the cancel button, opens
// neither. Both ways end in uploadCover with the picture kept in toUploadImage.
void MZMarketSettingsController::actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) {
  if (sheet.tag() != kCoverSheetTag) return;
  std::weak_ptr<MZMarketSettingsController> weak =
      std::static_pointer_cast<MZMarketSettingsController>(shared_from_this());
  auto picker = PLVelmarImagePicker::initWithViewController(shared_from_this());
  if (!picker) return;
  if (index == 0) {
    picker->setCameraCompletionBlock([weak](std::shared_ptr<platform::Image> photo) {
      auto screen = weak.lock();
      if (!screen || !photo) return;
      // Kept before the upload, so that showCover and the cover row can draw it once the address
      // is saved.
      screen->toUploadImage = photo;
      screen->uploadCover(photo);
    });
    picker->showCamera();
  } else if (index == 1) {
    picker->setAlbumCompletionBlock([weak](const std::optional<std::vector<platform::PhotoAsset>>& assets) {
      auto screen = weak.lock();
      // No list and an empty list both mean that nothing was picked, and the present cover stays.
      if (!screen || !assets || assets->empty()) return;
      auto photo = PhotoModel::initWithAsset(assets->back());
      if (!photo || !(*photo)->photoImage) {
        platform::logWarning("cover from the album: " + (photo ? std::string("no picture") : photo.error().describe()));
        return;
      }
      screen->toUploadImage = (*photo)->photoImage;
      screen->uploadCover(screen->toUploadImage);
    });
    // One picture at most, so the last asset taken above is also the only one.
    picker->setMaxPickNum(1);
    picker->showAlbum();
  }
}

// Uploads the picture under a progress overlay. The tool gets three blocks: one for progress, one
// for the picture's reply, which leads on to saveCover, and one for the end, which takes the
// overlay away.
void MZMarketSettingsController::uploadCover(const std::shared_ptr<platform::Image>& image) {
  uploadImageView = MZUpLoadImageViewWidget::initWithFrame(platform::Rect(0, 0, 100, 100));
  uploadImageView->setMessageLabelText("正在上传封面");
  auto overlay = uploadImageView;
  std::weak_ptr<MZUpLoadImageViewWidget> weakOverlay = overlay;
  std::weak_ptr<MZMarketSettingsController> weak =
      std::static_pointer_cast<MZMarketSettingsController>(shared_from_this());
  // Held in a member because the upload goes on after this method returns.
  uploadImageTool = MZUploadImageTool::initWithUploadImages(
      {image},
      [weakOverlay](double fraction) {
        // Views are changed on the main queue, so progress is passed on to it. The fraction is
        // rounded down to a percentage: 0.456 shows as 45 of 100.
        platform::DispatchQueue::main().async([weakOverlay, fraction] {
          if (auto shown = weakOverlay.lock())
            shown->updateImageWithTotalBytes(100, static_cast<std::int32_t>(std::floor(fraction * 100)));
        });
      },
      [weak](const std::optional<nlohmann::json>& reply, std::int64_t, const std::optional<platform::Error>& error) {
        auto screen = weak.lock();
        // An error gets no message here; the closing block below shows one for the error it is
        // given.
        if (!screen || error) return;
        // A reply without the cover's address is a failed upload: sending an empty address
        // would blank the page's cover on the platform.
        const auto url = reply && reply->is_object() ? reply->find("attachment_full_url") : nlohmann::json::const_iterator{};
        // The order of the tests matters. Without an object url is an empty iterator that must not
        // be compared with end(), and get<std::string>() throws on a value that isn't a string.
        if (!reply || !reply->is_object() || url == reply->end() || !url->is_string() || url->get<std::string>().empty()) {
          MZErrorToast::show(std::nullopt, "服务器请求错误");
          return;
        }
        // Set before saveCover, which sends resourceUrl and takes no argument.
        screen->resourceUrl = url->get<std::string>();
        screen->saveCover();
      },
      [weak, overlay](const std::optional<std::vector<nlohmann::json>>&, const std::optional<platform::Error>& error) {
        // The overlay is captured strongly here, so it can be removed even when the page has
        // already gone.
        overlay->removeAllViewFormSuperView();
        if (error) MZErrorToast::show(error, "服务器请求错误");
        if (auto screen = weak.lock()) screen->uploadImageTool.reset();
      });
  // Started after the member is set, so the reset in the closing block finds this tool.
  uploadImageTool->startUpload();
}

// Sends the address in resourceUrl. The model, the preview and the cache change only after the
// service has answered true.
void MZMarketSettingsController::saveCover() {
  busy(view(), true);
  std::weak_ptr<MZMarketSettingsController> weak =
      std::static_pointer_cast<MZMarketSettingsController>(shared_from_this());
  MZMarketService::updateBackgroundImageUrl(
      resourceUrl, marketType, {[weak](platform::Result<bool> saved) {
                                  auto screen = weak.lock();
                                  if (!screen) return;
                                  busy(screen->view(), false);
                                  if (!saved) return MZErrorToast::show(saved.error(), kLoadFailed);
                                  if (!*saved) return;
                                  auto& model = screen->settingsModel;
                                  // For a new address the thumbnail's is made by adding a size
                                  // suffix: "a.jpg" becomes "a.jpg!160x160.jpg". For an unchanged
                                  // address the thumbnail the service gave is kept.
                                  if (model.background_img != screen->resourceUrl) {
                                    model.background_img = screen->resourceUrl;
                                    model.background_img_thumb = screen->resourceUrl + "!160x160.jpg";
                                  }
                                  screen->settingsTableView->reloadData();
                                  screen->showCover();
                                  screen->saveCache();
                                },
                                "cover"});
}

// Stores the whole settingsModel under the key of the current shop and tool; without a shop
// nothing is stored.
void MZMarketSettingsController::saveCache() {
  const auto key = shopCacheKey();
  if (key.empty()) return;
  // Moved along with the store, so a read that fails after this save falls back to the saved look.
  cached_ = settingsModel;
  // The archive is made here on the main loop; the queue only stores it.
  auto archive = platform::toJson(settingsModel);
  // The block has its own key and archive and doesn't touch the page, which may be gone by the
  // time it runs.
  cacheQueue().async([key, archive = std::move(archive)] {
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(key, archive);
    if (auto synced = defaults.synchronize(); !synced) platform::logError("page look cache: " + synced.error().message);
  });
}

// Both actions just close the page: a choice is sent when it is made, so none is waiting here, and
// cancelling takes nothing back.
void MZMarketSettingsController::cancelAction() { dismissViewController(true); }
void MZMarketSettingsController::saveAction() { dismissViewController(true); }
