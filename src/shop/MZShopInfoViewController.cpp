/*
 * Shows the shop's record as a table of three sections and, for a user with the edit permission,
 * opens the editor, page or picker that changes the tapped row. The record comes from the opener
 * or from the shop service and is kept in `shopInfo`; loadShopInfo copies it into labels that live
 * as long as the screen. Text edits come back through blocks that change the record and call
 * loadShopInfo again. The map page reports its place over the web bridge, while a logo goes
 * through picking, cropping and upload, after which the record is read again for the new address.
 */
#include "shop/MZShopInfoViewController.h"

#include <cmath>

#include "account/MZKeyChainController.h"
#include "account/MZPermissionList.h"
#include "media/PLCropViewController.h"
#include "media/PLVelmarImagePicker.h"
#include "media/PhotoModel.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "shop/MZShopFieldEditors.h"
#include "shop/MZUnbundPhone.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"

namespace {

constexpr const char* kUnset = "未设置";
constexpr const char* kUnbound = "未绑定";
const std::string kServerError = PLServiceError::kServerRequestErrorText;

struct RowSpec {
  const char* caption;
};
// Indexed by section and row like labelAt, so the two tables must change together. The last two
// sections fill three of the five places; the rest have null captions, and the loop in viewDidLoad
// stops before them.
const RowSpec kRows[3][5] = {{{"店铺图标"}, {"店铺名称"}, {"主营类目"}, {"店铺介绍"}, {"店铺地址"}},
                             {{"微信公众号"}, {"微博"}, {"客服QQ"}},
                             {{"联系人"}, {"联系电话"}, {"联系QQ"}}};

}  // namespace

// Works only while a shared pointer owns the screen, so it must not be called from a constructor.
std::shared_ptr<MZShopInfoViewController> MZShopInfoViewController::self() {
  return std::static_pointer_cast<MZShopInfoViewController>(shared_from_this());
}

void MZShopInfoViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle(kTitle);
  const double width = view()->bounds().width();
  auto session = MZKeyChainController::sharedInstance();
  // Read once per load: it sets the label width, the row arrows and whether taps are blocked, so a
  // later change of permission does not show on an open screen.
  mayEdit_ = MZPermissionList::hasPermissionWithFunc(1);
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setSeparatorInset({0, 15, 0, 0});
  shopLogoImageView = std::make_shared<platform::ImageView>(platform::Rect(width - 95, 10, 60, 60));
  shopLogoImageView->layer().setCornerRadius(8);
  shopLogoImageView->layer().setBorderWidth(0.5);
  shopLogoImageView->layer().setBorderColor(platform::Color::white(0.75));
  shopLogoImageView->setClipsToBounds(true);
  const auto value = [width, mayEdit = mayEdit_] {
    // With editing, 33 is left on the right for the row's arrow, otherwise 15. On a width of 320
    // the label is 177 or 195 wide.
    auto label = std::make_shared<platform::Label>(platform::Rect(110, 12, width - 110 - (mayEdit ? 33 : 15), 20));
    label->setTag(kValueTag);
    label->setTextAlignment(platform::TextAlignment::Right);
    label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    label->setTextColor(kValueColor);
    return label;
  };
  shopNameLb = value(), mainCategory = value(), introduceLb = value(), addressLabel = value(), wxLb = value();
  wbLb = value(), serviceQQLb = value(), contactNameLb = value(), mobileLb = value(), qqLb = value();
  // The name and logo kept in the session fill the top rows until the record is there.
  shopNameLb->setText(session->shopName().value_or(""));
  if (auto logo = session->fetchTeamLogo()) shopLogoImageView->setImageWithURL(*logo, MZColorManager::imageForDefaultAvatar());
  else shopLogoImageView->setImage(MZColorManager::imageForDefaultAvatar());
  shopId = session->shopId().value_or(0);

  // The cells are built once and kept instead of being reused, so a label can be updated directly
  // without reloading the table.
  cells_.assign(3, {});
  for (long section = 0; section < 3; ++section) {
    for (long row = 0; row < (section == 0 ? 5 : 3); ++row) {
      auto cell = std::make_shared<platform::TableViewCell>();
      auto caption = std::make_shared<platform::Label>(platform::Rect(15, 12, 95, 20));
      caption->setText(kRows[section][row].caption);
      cell->contentView()->addSubview(caption);
      // The logo row must take this branch, because labelAt has no label for it and returns null.
      if (section == 0 && row == 0) {
        cell->contentView()->addSubview(shopLogoImageView);
      } else {
        cell->contentView()->addSubview(labelAt(section, row));
      }
      // The main category never changes here; customer service changes nothing.
      if (mayEdit_ && !(section == 0 && row == 2)) cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
      cells_[static_cast<std::size_t>(section)].push_back(cell);
    }
  }
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self()));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self()));
  view()->addSubview(tableView);
  if (!mayEdit_) {
    // Every tap is caught before a row sees it.
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addAction([](platform::GestureRecognizer&) {
      PLAlertView::showAlertViewWithTitle("暂无权限", "", "好的", {}, nullptr);
    });
    tableView->addGestureRecognizer(tap);
  }

  // A record set by the opener is shown at once and nothing is requested here. `statusLoaded` then
  // stays false, so the first viewWillAppear renews the stored record.
  if (shopInfo) {
    loadShopInfo();
  } else {
    std::weak_ptr<MZShopInfoViewController> weak = self();
    MZShopService::getShopInfoWithAddStatus(true, {[weak](platform::Result<MZShopService::ShopInfo> info, PLReplyOrigin origin) {
      if (auto s = weak.lock()) s->takeRecord(info, origin == PLReplyOrigin::Stored);
    }, "shop record"});
    // Keeps the viewWillAppear that follows this load from sending the same request a second time.
    statusLoaded = true;
  }
}

void MZShopInfoViewController::takeRecord(const platform::Result<MZShopService::ShopInfo>& info, bool fromCache) {
  if (!info) {
    // A failed read of the stored record is passed over silently; only a failure of the server is
    // reported.
    if (!fromCache) MZErrorToast::show(info.error(), kServerError);
    return;
  }
  shopInfo = *info;
  // Must come before loadShopInfo, which takes the logo address from the session and not from the
  // record.
  MZKeyChainController::sharedInstance()->saveTeamLogo(info->logo());
  loadShopInfo();
}

// Asks on each appearance except the one right after a load that already asked, so returning from
// an editor renews the stored record as well.
void MZShopInfoViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (!statusLoaded) {
    // Renews the stored record only; what the screen shows stays.
    MZShopService::getShopInfoWithAddStatus(true,
                                            {[](platform::Result<MZShopService::ShopInfo> info, PLReplyOrigin origin) {
                                               if (!info && origin == PLReplyOrigin::Server)
                                                 MZErrorToast::show(info.error(), kServerError);
                                             },
                                             "shop status"});
  }
  statusLoaded = false;
}

// The logo's place and the unused places of the shorter sections give null even though they pass
// the range check, so a caller must expect null.
std::shared_ptr<platform::Label> MZShopInfoViewController::labelAt(long section, long row) const {
  const std::shared_ptr<platform::Label> labels[3][5] = {{nullptr, shopNameLb, mainCategory, introduceLb, addressLabel},
                                                         {wxLb, wbLb, serviceQQLb},
                                                         {contactNameLb, mobileLb, qqLb}};
  if (section < 0 || section > 2 || row < 0 || row > 4) return nullptr;
  return labels[section][row];
}

// With a null `empty` a missing value is shown as blank text in the normal colour; otherwise the
// placeholder appears in the colour for empty rows.
void MZShopInfoViewController::showText(const std::shared_ptr<platform::Label>& label, const std::string& value,
                                        const char* empty) {
  const bool blank = value.empty() && empty;
  label->setText(blank ? empty : value);
  label->setTextColor(blank ? kEmptyColor : kValueColor);
}

// Called for a new record and after each accepted edit. The logo is refreshed even when there is
// no record yet; the rows then keep their texts.
void MZShopInfoViewController::loadShopInfo() {
  if (auto logo = MZKeyChainController::sharedInstance()->fetchTeamLogo()) {
    shopLogoImageView->setImageWithURL(*logo, MZColorManager::imageForDefaultAvatar());
  }
  if (!shopInfo) return;
  const auto& s = *shopInfo;
  showText(mainCategory, s.text("business"), nullptr);
  showText(shopNameLb, s.text("name"), nullptr);
  showText(introduceLb, s.text("intro"), kUnset);
  // The address row says "未设置" only if the coordinates are missing too. With a lat of "30.1" and
  // an empty address, the row stays blank, since a place has been set.
  const bool noPlace = s.text("lat").empty() && s.text("lng").empty() && s.text("address").empty();
  showText(addressLabel, s.text("address"), noPlace ? kUnset : nullptr);
  showText(wxLb, s.text("bind_weixin"), kUnbound);
  showText(wbLb, s.text("bind_weibo"), kUnbound);
  showText(serviceQQLb, s.text("service_qq"), kUnset);
  showText(contactNameLb, s.text("contact_name"), kUnset);
  showText(mobileLb, s.text("contact_mobile"), kUnset);
  showText(qqLb, s.text("contact_qq"), kUnset);
}

std::shared_ptr<platform::TableViewCell> MZShopInfoViewController::cellForRow(platform::TableView&,
                                                                             platform::IndexPath indexPath) {
  // at() throws for an index path outside the table, so the row counts given to the table must
  // agree with what viewDidLoad built.
  return cells_.at(static_cast<std::size_t>(indexPath.section)).at(static_cast<std::size_t>(indexPath.row));
}

std::optional<double> MZShopInfoViewController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  // The logo is 60 high and starts at 10, so 80 leaves the same 10 below it.
  return indexPath.section == 0 && indexPath.row == 0 ? 80.0 : 44.0;
}

void MZShopInfoViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // A second guard behind the tap recognizer of viewDidLoad, so a selection that still arrives
  // opens no editor.
  if (!mayEdit_) return;
  const long s = indexPath.section, r = indexPath.row;
  if (s == 0 && r == 0) return avatarTapAction();
  if (s == 0 && r == 1) return editField("店铺名称", "name", 5);
  if (s == 0 && r == 3) return openIntro();
  if (s == 0 && r == 4) return openMap();
  // Matters only for the two account rows, where an empty value opens the page for an account not
  // yet bound. A missing record counts as not bound. The main category row also gets this far,
  // matches nothing below and so does nothing.
  const std::string text = [&](const char* f) { return shopInfo ? shopInfo->text(f) : std::string(); }(
      s == 1 && r == 0 ? "bind_weixin" : "bind_weibo");
  if (s == 1 && r == 0) return openPage(text.empty() ? MZURLHelper::notBindWechatURL() : MZURLHelper::bindWechatURL());
  if (s == 1 && r == 1) return openPage(text.empty() ? MZURLHelper::notBindWeiboURL() : MZURLHelper::bindWeiboURL());
  if (s == 1 && r == 2) return editField("QQ", "service_qq", 4);
  if (s == 2 && r == 0) return editField("联系人", "contact_name", 1);
  if (s == 2 && r == 1) return openPhone();
  if (s == 2 && r == 2) return editField("联系QQ", "contact_qq", 2);
}

// `field` is the record's key and `type` the editor's number, and the two must mean the same
// field. They need not be spelled alike: the name is "name" in the record, while type 5 sends
// "team_name".
void MZShopInfoViewController::editField(const std::string& title, const char* field, std::int64_t type) {
  std::optional<std::string> current;
  // A field the record lacks stays absent instead of becoming empty, because the editor treats the
  // two differently when saving.
  if (shopInfo && shopInfo->has(field)) current = shopInfo->text(field);
  auto editor = MZModifyShopInfoViewController::initWithTitle(title, current);
  editor->originValue = current;
  editor->setType(type);
  std::weak_ptr<MZShopInfoViewController> weak = self();
  const std::string key = field;
  editor->modifyBlock = [weak, key, type](const std::string& text) {
    auto s = weak.lock();
    if (!s) return;
    // An edit can be accepted before any record has arrived; an empty one is made so that the new
    // value has a place.
    if (!s->shopInfo) s->shopInfo = MZShopService::ShopInfo{};
    s->shopInfo->set(key, text);
    s->loadShopInfo();
    if (type == 5) {
      // The session keeps the shop's name too: the other screens show it.
      MZKeyChainController::sharedInstance()->shopRenamed(text);
    }
  };
  if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void MZShopInfoViewController::openIntro() {
  auto made = platform::ScreenRegistry::shared().instantiate("ShopManager", MZShopIntroViewController::kIdentifier);
  auto editor = made ? std::dynamic_pointer_cast<MZShopIntroViewController>(*made) : nullptr;
  // Covers both a screen that could not be made and one of another class; either way nothing is
  // pushed.
  if (!editor) return platform::logError("shop information: no introduction editor");
  if (shopInfo) {
    editor->shopInfoModel = shopInfo->shop;
    // Set before the push, because the editor fills its text view from it when its view loads.
    // Without a record it stays absent, and the editor then asks before leaving even if nothing
    // was typed.
    editor->originIntro = shopInfo->shop.intro;
  }
  std::weak_ptr<MZShopInfoViewController> weak = self();
  editor->modifyBlock = [weak](const std::string& text) {
    auto s = weak.lock();
    if (!s || !s->shopInfo) return;
    s->shopInfo->shop.intro = text;
    s->loadShopInfo();
  };
  if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void MZShopInfoViewController::openPhone() {
  auto made = platform::ScreenRegistry::shared().instantiate(MZUnbundPhoneController::kStoryboard,
                                                             MZUnbundPhoneController::kIdentifier);
  auto step = made ? std::dynamic_pointer_cast<MZUnbundPhoneController>(*made) : nullptr;
  if (!step) return platform::logError("shop information: no phone change");
  // Without a record the step opens with its own default for the phone.
  if (shopInfo) step->phone = shopInfo->text("contact_mobile");
  std::weak_ptr<MZShopInfoViewController> weak = self();
  // Changes only the copy shown here; no update is sent from this block.
  step->overBlock = [weak](const std::string& phone) {
    auto s = weak.lock();
    if (!s || !s->shopInfo) return;
    s->shopInfo->shop.contact_mobile = phone;
    s->loadShopInfo();
  };
  if (auto nav = navigationController()) nav->pushViewController(step, true);
}

void MZShopInfoViewController::openPage(const std::string& url) {
  auto page = MZWebViewController::webViewWithUrl(url);
  auto nav = navigationController();
  if (page && nav) nav->pushViewController(page, true);
}

// ---- the map page ----

void MZShopInfoViewController::openMap() {
  // Both coordinates are needed to edit a place. With only one of them, the page opens as for a
  // shop without a position.
  const bool placed = shopInfo && !shopInfo->text("lat").empty() && !shopInfo->text("lng").empty();
  auto page = MZWebViewController::webViewWithUrl(
      MZURLHelper::addTokenToURL(MZURLHelper::storeMapURLWithType(placed ? "edit" : "create")), true);
  if (!page) return;
  // Set before the delegate, since both bridge methods below look the page up here. They lock it
  // on each call, so a page that has closed is not used.
  webController = page;
  page->setJsbridgeDelegate(std::static_pointer_cast<PLSelvaneWebManagerDelegate>(self()));
  if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void MZShopInfoViewController::getDataFromNativeWithDataType(const std::string& dataType, const nlohmann::json& params) {
  auto page = webController.lock();
  if (!page) return;
  // The page answers the data types it knows itself; any other request gets the shop's
  // coordinates, as empty texts when there is no record.
  if (page->isDefaultGetDataFromNativeWithDataType(dataType, params)) {
    return page->defaultGetDataFromNativeWithDataType(dataType, params);
  }
  page->getDataToRemoveWithDataType(
      std::string(kMapDataType),
      {{"lat", shopInfo ? shopInfo->text("lat") : ""}, {"lng", shopInfo ? shopInfo->text("lng") : ""}});
}

// Data types the page handles itself go back to it. Anything else is taken as a chosen place and
// saved to the shop.
void MZShopInfoViewController::setDataToNativeWithDataType(const std::string& dataType, const nlohmann::json& data) {
  if (auto page = webController.lock(); page && page->isDefaultSetDataToNativeWithDataType(dataType, data)) {
    return page->defaultSetDataToNativeWithDataType(dataType, data);
  }
  // Reads a value as text whether the page sends a string or a number: both "30.5" and 30.5 give
  // "30.5". A missing key, a null or data that is no object gives an empty text.
  const auto text = [&data](const char* key) -> std::string {
    if (!data.is_object() || !data.contains(key)) return {};
    const auto& value = data.at(key);
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    return {};
  };
  // The page's "district" is the record's "area". The same object is sent and, once accepted,
  // written into the record, so the two cannot differ.
  const nlohmann::json place = {{"lat", text("lat")},           {"lng", text("lng")},   {"address", text("address")},
                                {"province", text("province")}, {"city", text("city")}, {"area", text("district")}};
  std::weak_ptr<MZShopInfoViewController> weak = self();
  MZShopService::updateShopInfoWithShopId(
      shopId, place,
      {[weak, place](platform::Result<bool> done) {
         auto s = weak.lock();
         if (!s) return;
         auto nav = s->navigationController();
         if (!done) {
           MZErrorToast::show(done.error(), kServerError);
           // Goes back to this screen by name instead of popping once, so anything pushed above
           // the map page is removed too.
           if (nav) nav->popToViewController(s, true);
           return;
         }
         if (!*done) return MZNotificationManager::showNotificationwith("更新失败");  // choose again on the page
         if (!s->shopInfo) s->shopInfo = MZShopService::ShopInfo{};
         // The values were all made text above, so each can be set as a field of the record.
         for (const auto& [field, value] : place.items()) s->shopInfo->set(field, value);
         MZNotificationManager::showNotificationwith("更新成功");
         s->loadShopInfo();
         if (nav) nav->popToViewController(s, true);
       },
       "shop position"});
}

// ---- the logo ----

void MZShopInfoViewController::avatarTapAction() {
  // The camera takes the sheet's destructive slot and the album is the only other button; the
  // handler tells them apart by that slot.
  auto sheet = std::make_shared<platform::ActionSheet>("修改店铺图标", "取消", "拍照", std::vector<std::string>{"从相册中选择"});
  sheet->setTag(kLogoSheetTag);
  sheet->setDelegate(std::static_pointer_cast<platform::ActionSheetDelegate>(self()));
  auto host = view()->superview();
  sheet->showInView(host ? host : view());
}

void MZShopInfoViewController::actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) {
  // The tag keeps answers of other sheets out, and cancelling ends here before a picker is made.
  if (sheet.tag() != kLogoSheetTag || index == sheet.cancelButtonIndex()) return;
  std::weak_ptr<MZShopInfoViewController> weak = self();
  auto picker = PLVelmarImagePicker::initWithViewController(shared_from_this());
  if (!picker) return;
  if (index == sheet.destructiveButtonIndex()) {
    picker->setCameraCompletionBlock([weak](std::shared_ptr<platform::Image> photo) {
      if (auto s = weak.lock()) s->openCrop(photo);
    });
    return picker->showCamera();
  }
  picker->setAlbumCompletionBlock([weak](const std::optional<std::vector<platform::PhotoAsset>>& assets) {
    auto s = weak.lock();
    // No list and an empty list both mean that nothing was picked, so the logo stays.
    if (!s || !assets || assets->empty()) return;
    auto photo = PhotoModel::initWithAsset(assets->back());
    if (!photo) return platform::logWarning("shop logo from the album: " + photo.error().describe());
    s->openCrop((*photo)->photoImage);
  });
  picker->setMaxPickNum(1);
  picker->showAlbum();
}

void MZShopInfoViewController::openCrop(const std::shared_ptr<platform::Image>& image) {
  if (!image) return;
  std::weak_ptr<MZShopInfoViewController> weak = self();
  // The completion needs the crop screen, which exists only after initWithImages returns, so it
  // gets a shared slot that is filled afterwards. The slot holds the screen weakly; otherwise the
  // screen would own a block that owns the screen.
  auto crop = std::make_shared<std::weak_ptr<PLCropViewController>>();
  auto screen = PLCropViewController::initWithImages(
      {image}, [weak, crop](const std::optional<PLCropViewController::Images>& images, bool) {
        auto s = weak.lock();
        // The upload starts only if there is an image, but the crop screen is dismissed in either
        // case.
        if (s && images && !images->empty()) s->uploadLogo(images->back());
        if (auto shown = crop->lock()) shown->dismissViewController(true);
      });
  *crop = screen;
  presentViewController(platform::NavigationController::make(screen), true);
}

// Shrinks a large logo for display only; the upload sends the image as it was cropped. The shorter
// side becomes 200: 800 by 600 gives a factor of 3 and about 267 by 200. If either side is 160 or
// less, or scaling fails, the image is returned as it is.
std::shared_ptr<platform::Image> MZShopInfoViewController::scaleImageToFit(const std::shared_ptr<platform::Image>& image) {
  if (!image) return image;
  const auto size = image->size();
  if (!(size.width > 160 && size.height > 160)) return image;
  const double factor = std::min(size.width, size.height) / 200;
  auto scaled = scaleImageToSize(*image, {size.width / factor, size.height / factor});
  if (!scaled) return image;
  return std::make_shared<platform::Image>(std::move(*scaled));
}

void MZShopInfoViewController::uploadLogo(const std::shared_ptr<platform::Image>& image) {
  uploadImageView = MZUpLoadImageViewWidget::initWithFrame(platform::Rect(0, 0, 100, 100));
  // The completion holds the overlay strongly, so it can be taken off even if the screen has
  // closed during the upload.
  auto overlay = uploadImageView;
  std::weak_ptr<MZShopInfoViewController> weak = self();
  std::shared_ptr<platform::Progress> progress;
  MZShopService::updateShopAvatarWitgShopId(
      shopId, image, &progress,
      {[weak, overlay, image](platform::Result<bool> done) {
         overlay->removeAllViewFormSuperView();
         auto s = weak.lock();
         if (s) {
           // The observer is detached before the progress is let go, so a late report cannot reach
           // an overlay that has been removed.
           if (s->uploadProgress_) s->uploadProgress_->setObserver(nullptr);
           s->uploadProgress_.reset();
           s->uploadImageView.reset();
         }
         // From here on, results are reported even when the screen is gone; only the new image and
         // the second read need it.
         if (!done) return MZErrorToast::show(done.error(), kServerError);
         if (!*done) return MZNotificationManager::showNotificationwith("更新失败");
         if (s) {
           // Shows the image at hand straight away, while updateOver still has to fetch the new
           // address.
           s->shopLogoImageView->setImage(scaleImageToFit(image));
           s->updateOver(true);
         }
         MZNotificationManager::showNotificationwith("更新成功");
       },
       "shop logo upload"});
  // The service fills `progress` through the pointer passed above. If it gives none, the upload
  // goes on without a percentage.
  if (!progress) return;
  uploadProgress_ = progress;
  std::weak_ptr<MZUpLoadImageViewWidget> weakOverlay = overlay;
  progress->setObserver([weakOverlay](const platform::Progress& p) {
    const double fraction = p.fractionCompleted();
    // A fraction that is not finite or not above zero counts as 0, because converting such a value
    // to an integer could be undefined. Others are cut, not rounded: 0.427 gives 42 of 100.
    const auto done = std::isfinite(fraction) && fraction > 0 ? static_cast<std::int32_t>(fraction * 100) : 0;
    if (auto o = weakOverlay.lock()) o->updateImageWithTotalBytes(100, done);
  });
}

// Reads the record again after an upload, since the upload's answer says only whether the logo was
// taken and not where it is stored.
void MZShopInfoViewController::updateOver(bool logoChanged) {
  std::weak_ptr<MZShopInfoViewController> weak = self();
  MZShopService::getShopInfoWithAddStatus(std::nullopt, {[weak, logoChanged](platform::Result<MZShopService::ShopInfo> info, PLReplyOrigin origin) {
    // Only an answer that carries a record says what the logo is: a missing stored record, or a
    // failed read, leaves the stored logo address as it was.
    if (!info) {
      if (origin == PLReplyOrigin::Server) MZErrorToast::show(info.error(), kServerError);
      return;
    }
    // Saved before the notification is posted, so a listener that reads the session finds the new
    // address.
    MZKeyChainController::sharedInstance()->saveTeamLogo(info->logo());
    platform::NotificationCenter::defaultCenter().post(kReloadLeftImg);
    auto s = weak.lock();
    // The session and the listeners are updated even if this screen has closed; only the opener's
    // block depends on it.
    if (s && s->overBlock) s->overBlock(logoChanged, std::nullopt);
  }, "shop logo after the change"});
}
