/*
 * Runs the shop's hub screen: a table fed by two independent sources, the shop record and the
 * certification model, above a bar of three buttons. Each appearance asks for the record again;
 * its arrival redraws the table and may raise the location prompt. Certification groups sit
 * between the fixed sections, so the table methods work out section numbers from
 * certificationGroups. Taps lead to registered screens, to the certification flow or to the
 * server's own row action. Accepting the prompt opens the map page, whose bridge calls come back
 * here to read the stored position and to save a new one.
 */
#include "shop/MZShopManagerController.h"

#include <set>
#include <tuple>

#include "account/MZKeyChainController.h"
#include "account/MZPermissionList.h"
#include "account/MZShopRights.h"
#include "account/MZTalkingDataManager.h"
#include "orders/MZTradeNotifyController.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "shop/MZCertificateScreens.h"
#include "shop/MZReturnAddressController.h"
#include "shop/MZShopInfoViewController.h"
#include "shop/MZShopScreens.h"
#include "shop/TempletController.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "web/MZServerCustomModelActionTool.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"
#include "web/share/MZShareController.h"

namespace {

// The location prompt on screen, forgotten at launch like every other per-run state.
struct LocationAlertSlot {
  std::shared_ptr<platform::AlertView> alert;
};
// Returns a reference, so callers replace or clear the shown alert by assigning through it.
std::shared_ptr<platform::AlertView>& shownLocationAlert() { return platform::resettableSingleton<LocationAlertSlot>().alert; }

const platform::Color kTitleGrey = platform::Color::rgb255(80, 80, 80);
const platform::Color kValueGrey = platform::Color::rgb255(153, 153, 153);

// The prompt's record is written off the main loop, as it is shown.
platform::DispatchQueue& promptQueue() {
  // Allocated once and never deleted, so no destructor tears the queue down at exit while a write
  // is still pending.
  static auto* queue = new platform::DispatchQueue("shop.location-prompt");
  return *queue;
}

// The day as eight digits: four for the year, then two each for month and day. It is read from the
// main run loop's clock, so it follows whatever time that loop runs on, and it is empty if the
// formatter can't be made.
std::string today() {
  auto formatter = platform::DateFormatter::make("yyyyMMdd");
  if (!formatter) return {};
  return (*formatter)->format(platform::RunLoop::main().clock().now());
}

std::shared_ptr<platform::Label> tagged(long tag, platform::Rect frame, double size, platform::Color colour) {
  auto label = std::make_shared<platform::Label>(frame);
  label->setTag(tag);
  label->setFont(platform::Font::system(size));
  label->setTextColor(colour);
  return label;
}

}  // namespace

// ---- MZShopManagerSettingCell

MZShopManagerSettingCell::MZShopManagerSettingCell(const std::string& reuseIdentifier, bool haveIcon,
                                                   bool haveSmallPoint)
    : platform::TableViewCell(platform::CellStyle::Value1, reuseIdentifier) {
  // With an icon the label starts at 45, which is the icon's left edge 15 plus its width 20 plus a
  // gap of 10. Without one the label moves to 15 and widens from 135 to 220.
  imageFrame = haveIcon ? platform::Rect(15, 12, 20, 20) : platform::Rect();
  labelFrame = haveIcon ? platform::Rect(45, 12, 135, 20.5) : platform::Rect(15, 12, 220, 20.5);
  textLblFrameX = labelFrame.origin.x;
  if (haveIcon) {
    iconView = std::make_shared<platform::ImageView>(imageFrame);
    contentView()->addSubview(iconView);
  }
  textLbl = std::make_shared<platform::Label>(labelFrame);
  textLbl->setFont(platform::Font::system(16));
  textLbl->setTextColor(kTitleGrey);
  contentView()->addSubview(textLbl);
  detailTextLabel()->setFont(platform::Font::system(16));
  detailTextLabel()->setTextColor(kValueGrey);
  setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  // The dot is attached to textLbl, so the label has to exist first. It starts hidden, and cells
  // built without it leave unreadPoint null, which the two setSmallPoint methods allow for.
  if (haveSmallPoint) {
    unreadPoint = MZNotificationCircleView::notificationCircleViewWithType(0, MZNotificationCircleView::kRightCentre, textLbl);
    if (unreadPoint) unreadPoint->hiddenNotificationCircleView();
  }
}

// Does nothing on a cell built without an icon, because iconView is then null.
void MZShopManagerSettingCell::setImageWithUrl(const std::string& url) {
  if (iconView) iconView->setImageWithURL(url, MZColorManager::imageForDefaultImage());
}

void MZShopManagerSettingCell::setTextLabel(const std::string& text) { textLbl->setText(text); }

void MZShopManagerSettingCell::setDetailLabel(const std::string& text) { detailTextLabel()->setText(text); }

// Shows the dot just behind the title: its x is the title's width plus a gap of 10, so a title 64
// wide gives 74. The font measured here must stay the one given to textLbl in the constructor, or
// the dot would no longer follow the end of the text.
void MZShopManagerSettingCell::setSmallPointWithCellTitle(const std::string& title) {
  if (!unreadPoint) return;
  unreadPoint->showNotificationCircleView();
  unreadPoint->setCircleFrameByX(platform::FontMetrics::width(title, platform::Font::system(16)) + 10);
}

// Hides the dot but keeps the object, so setSmallPointWithCellTitle can show it again.
void MZShopManagerSettingCell::setSmallPointNil() {
  if (unreadPoint) unreadPoint->hiddenNotificationCircleView();
}

// ---- MZShopManagerController

std::string MZShopManagerController::promptKey(std::int64_t shopId) { return "shopaddr/" + std::to_string(shopId); }

// Reads the certification state from the end of a row's tool_type. For example,
// goto_native:x:CERTIFICATION_STORE gives CERTIFICATION_STORE. The result is empty when the type
// is absent, lacks the goto_native: prefix or ends in none of the listed kinds.
std::string MZShopManagerController::certificationKind(const MZServerCustomPageModel& row) {
  static const char* const kinds[] = {"CERTIFICATION_NOT_APPLY",         "CERTIFICATION_COMPANY",
                                      "CERTIFICATION_PERSON",            "CERTIFICATION_WORKING",
                                      "CERTIFICATION_COMPANY_NOT_PASS",  "CERTIFICATION_PERSON_NOT_PASS",
                                      "CERTIFICATION_QUICK_NOT_PASS",    "CERTIFICATION_STORE"};
  const std::string type = row.tool_type.value_or("");
  if (type.rfind("goto_native:", 0) != 0) return {};
  for (const char* kind : kinds) {
    // The colon forces a match on the whole last segment, so a type ending in
    // :CERTIFICATION_COMPANY_NOT_PASS cannot match :CERTIFICATION_COMPANY, and the order of the
    // table does not matter. The size test below keeps the unsigned subtraction from wrapping on a
    // short type.
    const std::string ending = std::string(":") + kind;
    if (type.size() >= ending.size() && type.compare(type.size() - ending.size(), ending.size(), ending) == 0) return kind;
  }
  return {};
}

void MZShopManagerController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  // The order is a contract with didSelectRow, which picks the target by row index: 0 to 3 go
  // through its segue table and 4 opens the return address. Move an entry here and it must move
  // there too.
  sectionArray = {{{"icon", "icon_pay"}, {"title", "支付方式"}},
                  {{"icon", "icon_notice"}, {"title", "交易和物流通知"}},
                  {{"icon", "icon_service"}, {"title", "客服消息设置"}},
                  {{"icon", "icon_administrator"}, {"title", "店铺管理员"}},
                  {{"icon", "icon_return_address"}, {"title", "退货地址"}}};
  const auto bounds = view()->bounds();
  // The table gets what the bar leaves: in a view 667 high, the table is 618 high and the bar
  // starts at 618.
  const double barHeight = 49;
  tableView = std::make_shared<platform::TableView>(
      platform::Rect(0, 0, bounds.width(), bounds.height() - barHeight), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  // Needs the screen to be owned by a shared_ptr already when its view loads.
  auto self = std::static_pointer_cast<MZShopManagerController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);

  // The tool bar: home page, QR code, share.
  toolBarIV = std::make_shared<platform::ImageView>(platform::Rect(0, bounds.height() - barHeight, bounds.width(), barHeight));
  toolBarIV->setBackgroundColor(platform::Color::rgb255(248, 248, 248));
  toolBarIV->setUserInteractionEnabled(true);
  view()->addSubview(toolBarIV);
  // The closures below hold the screen weakly. The screen owns the bar and the bar its buttons, so
  // a strong capture would form a cycle and keep the screen alive for good.
  std::weak_ptr<MZShopManagerController> weak = self;
  const std::pair<long, const char*> tools[] = {{kHomePageTag, "店铺主页"}, {kQRTag, "二维码"}, {kShareTag, "分享"}};
  // Three equal slots: a width of 375 gives buttons 125 wide at 0, 125 and 250.
  const double w = bounds.width() / 3;
  for (std::size_t i = 0; i < std::size(tools); ++i) {
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(w * i, 0, w, barHeight));
    button->setTag(tools[i].first);
    button->setTitle(std::string(tools[i].second));
    button->setTitleColor(kTitleGrey);
    button->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
      if (auto screen = weak.lock()) screen->toolBarAction(sender.tag());
    });
    toolBarIV->addSubview(button);
  }

  // The settings rows' screens.
  addSegue(kPaySettingSegue, platform::SegueKind::Push, [] {
    auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kPaySettingIdentifier);
    return made ? *made : nullptr;
  });
  addSegue(kTradeNoticeSegue, platform::SegueKind::Push, [] { return std::make_shared<MZTradeNotifyController>(); });
  addSegue(kCustomerSettingSegue, platform::SegueKind::Push, [] {
    auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kCustomerSettingIdentifier);
    return made ? *made : nullptr;
  });
  addSegue(kAdminListSegue, platform::SegueKind::Push, [] {
    auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kAdminListIdentifier);
    return made ? *made : nullptr;
  });

  // The observer goes in before the model is made, so a change announced while the model is being
  // set up is already heard.
  download_ = platform::NotificationCenter::defaultCenter().addObserver(
      MZShopCertificationInfo::kDownloadNotification, [weak](const auto&) {
        if (auto screen = weak.lock()) screen->handleDataChanged();
      });
  certifyModel = MZShopCertificationInfo::make();
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
}

// Asks for the record on each appearance, so edits made on a pushed screen show up on return. If a
// certification row was opened meanwhile, shouldReload is set and the upload notification goes out
// once; the flag is cleared before the post so that the next appearance does not repeat it.
void MZShopManagerController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  getShopInfo();
  // Null until cellForRow has built the first row.
  if (shopNameLB) shopNameLB->setText(MZKeyChainController::sharedInstance()->shopName().value_or(""));
  if (shouldReload) {
    shouldReload = false;
    platform::NotificationCenter::defaultCenter().post(MZShopCertificationInfo::kUploadNotification);
  }
}

void MZShopManagerController::viewDidLayoutSubviews() {
  platform::ViewController::viewDidLayoutSubviews();
  // An inset of 15 lines the separators up with the icons, which also start at x 15.
  if (tableView) tableView->setSeparatorInset({0, 15, 0, 0});
}

void MZShopManagerController::getShopInfo() {
  // The reply may arrive after the screen has gone, so the closure must not own it.
  std::weak_ptr<MZShopManagerController> weak = std::static_pointer_cast<MZShopManagerController>(shared_from_this());
  MZShopService::getShopInfoWithAddStatus(true, {[weak](platform::Result<MZShopService::ShopInfo> info, PLReplyOrigin origin) {
    auto screen = weak.lock();
    if (!screen) return;
    if (!info) {
      // Failures from any other origin stay silent, and in either case the record and rows already
      // shown are kept.
      if (origin == PLReplyOrigin::Server) MZErrorToast::show(info.error(), std::string("服务器请求错误"));
      return;
    }
    // The record is stored first because both setShopAddress and the table reload read shopInfo.
    // The reload uses tableView unchecked, so getShopInfo may only be called once viewDidLoad has
    // built it.
    screen->shopInfo = std::move(info).value();
    if (screen->shopDescLB) screen->shopDescLB->setText(screen->shopInfo->text("intro"));
    screen->setShopAddress();
    screen->tableView->reloadData();
  }, "shop record"});
}

// Redraws with the new certification data and withdraws the request left by a tapped certification
// row, so the next appearance does not post the upload notification.
void MZShopManagerController::handleDataChanged() {
  if (tableView) tableView->reloadData();
  shouldReload = false;
}

// The k of the table methods: sections 2 to k + 1 are certification groups and k + 2 holds the
// fixed settings. With two groups, section 0 is the shop, 1 the two areas, 2 and 3 the groups and
// 4 the settings, five in all. Without a model k is 0 and the settings move up to section 2.
long MZShopManagerController::certificationGroups() const {
  return certifyModel ? static_cast<long>(certifyModel->certifiedInfoArr.size()) : 0;
}

long MZShopManagerController::numberOfSections(platform::TableView&) { return certificationGroups() + 3; }

long MZShopManagerController::numberOfRows(platform::TableView&, long section) {
  const long k = certificationGroups();
  // The shop row is there even without a record. Menu entries follow it, so entry n sits in row n
  // + 1 and a menu of three makes four rows.
  if (section == 0) return 1 + (shopInfo ? static_cast<long>(shopInfo->menu.size()) : 0);
  if (section == 1) return 1;
  // Reached only when k is above 0, so certifyModel cannot be null here. Taking off 2 turns the
  // section into a group index.
  if (section >= 2 && section < k + 2) return static_cast<long>(certifyModel->certifiedInfoArr[section - 2].size());
  if (section == k + 2) return static_cast<long>(sectionArray.size());
  return 0;
}

std::optional<double> MZShopManagerController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  // 80 fits the logo, 60 high with 10 above and below; the 44 of the other rows fits an icon of 20
  // with 12 on each side.
  if ((indexPath.section == 0 && indexPath.row == 0) || indexPath.section == 1) return 80;
  return 44;
}

std::shared_ptr<platform::TableViewCell> MZShopManagerController::cellForRow(platform::TableView& table,
                                                                           platform::IndexPath indexPath) {
  (void)table;
  // Cells are built anew on each call instead of being taken from the table for reuse, so no state
  // from an earlier row can linger in them.
  const double width = view()->bounds().width();
  const long k = certificationGroups();
  // Shared by the menu rows, whose icon is a URL, and the fixed settings, whose icon is a bundled
  // picture name. A name that can't be found leaves the image empty.
  auto settingsCell = [width](const std::string& icon, bool iconIsUrl, const std::string& title, const std::string& value) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "settingsCell");
    auto image = std::make_shared<platform::ImageView>(platform::Rect(15, 12, 20, 20));
    image->setTag(11);
    if (iconIsUrl) {
      image->setImageWithURL(icon, MZColorManager::imageForDefaultImage());
    } else {
      if (auto picture = platform::ImageCodec::named(icon)) image->setImage(*picture);
    }
    cell->contentView()->addSubview(image);
    auto name = tagged(12, platform::Rect(45, 12, 160, 20), 16, kTitleGrey);
    name->setText(title);
    cell->contentView()->addSubview(name);
    // Starts at width - 175 and is 140 wide, so it ends 35 short of the right edge and leaves that
    // space to the arrow.
    auto detail = tagged(13, platform::Rect(width - 175, 12, 140, 20), 16, kValueGrey);
    detail->setTextAlignment(platform::TextAlignment::Right);
    detail->setText(value);
    cell->contentView()->addSubview(detail);
    cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
    return cell;
  };
  if (indexPath.section == 0 && indexPath.row == 0) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "shopInfoCell");
    auto logo = std::make_shared<platform::ImageView>(platform::Rect(15, 10, 60, 60));
    logo->setTag(11);
    logo->setImageWithURL(MZKeyChainController::sharedInstance()->fetchTeamLogo().value_or(""),
                          MZColorManager::imageForDefaultImage());
    cell->contentView()->addSubview(logo);
    // Kept in a member, like shopDescLB below, so that viewWillAppear and getShopInfo can change
    // the text without rebuilding the row. Both members point at the labels of the row built last.
    shopNameLB = tagged(12, platform::Rect(85, 16, width - 120, 22), 16, kTitleGrey);
    shopNameLB->setText(MZKeyChainController::sharedInstance()->shopName().value_or(""));
    cell->contentView()->addSubview(shopNameLB);
    shopDescLB = tagged(13, platform::Rect(85, 44, width - 120, 20), 13, kValueGrey);
    shopDescLB->setText(shopInfo ? shopInfo->text("intro") : std::string());
    cell->contentView()->addSubview(shopDescLB);
    cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
    return cell;
  }
  if (indexPath.section == 0) {
    // Row 0 is the shop row, hence the minus one. Reading shopInfo needs no test, since
    // numberOfRows gives this section a single row while there is no record.
    const auto& item = shopInfo->menu.at(indexPath.row - 1);
    return settingsCell(item.tool_icon, true, item.tool_title, item.tool_value);
  }
  if (indexPath.section == 1) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "commonFunctionCell");
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    // The two areas answer their own taps; the row itself does nothing.
    std::weak_ptr<MZShopManagerController> weak = std::static_pointer_cast<MZShopManagerController>(shared_from_this());
    // Pairs each area with its handler so one loop can build both. The halves come from width / 2
    // below, so a third entry would need that divisor changed as well.
    const std::tuple<long, const char*, void (MZShopManagerController::*)()> areas[] = {
        {11, "店铺装修", &MZShopManagerController::gotoShopPaint}, {12, "门店管理", &MZShopManagerController::gotoDoor}};
    for (std::size_t i = 0; i < std::size(areas); ++i) {
      const auto& [tag, caption, action] = areas[i];
      auto area = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                     platform::Rect(width / 2 * static_cast<double>(i), 0, width / 2, 80));
      area->setTag(tag);
      area->setTitle(std::string(caption));
      area->setTitleColor(kTitleGrey);
      // The init-capture copies the member pointer, because a C++17 lambda cannot capture a
      // structured binding by its name.
      area->addAction(platform::kTouchUpInside, [weak, action = action](platform::Control&) {
        if (auto screen = weak.lock()) ((*screen).*action)();
      });
      cell->contentView()->addSubview(area);
    }
    return cell;
  }
  if (indexPath.section < k + 2) {
    const auto& row = certifyModel->certifiedInfoArr[indexPath.section - 2].at(indexPath.row);
    auto cell = std::make_shared<MZShopManagerSettingCell>("cellRemote", true, true);
    // An empty address leaves the picture blank; going through setImageWithUrl would bring in the
    // default image.
    if (row.tool_icon.empty()) {
      cell->iconView->setImage(nullptr);
    } else {
      cell->setImageWithUrl(row.tool_icon);
    }
    cell->setTextLabel(row.tool_title);
    cell->setDetailLabel(row.tool_value);
    // Only -1 shows the dot; any other value hides it.
    if (row.new_sign == -1) {
      cell->setSmallPointWithCellTitle(row.tool_title);
    } else {
      cell->setSmallPointNil();
    }
    return cell;
  }
  // What remains is section k + 2, the fixed settings, which have no value to show on the right.
  const auto& setting = sectionArray.at(indexPath.row);
  return settingsCell(setting.value("icon", ""), false, setting.value("title", ""), "");
}

void MZShopManagerController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const long k = certificationGroups();
  if (indexPath.section == 0 && indexPath.row == 0) return openShopInfo();
  if (indexPath.section == 0) {
    // The row is checked against the record held now, so a tap beyond the end of the menu is
    // ignored.
    if (shopInfo && indexPath.row - 1 < static_cast<long>(shopInfo->menu.size())) {
      MZServerCustomModelActionTool::actionFromVC(*this, shopInfo->menu[indexPath.row - 1]);
    }
    return;
  }
  if (indexPath.section == 1) return;
  if (indexPath.section < k + 2) {
    // Notes that the certification data may change on the screen about to open; viewWillAppear
    // acts on it when the user comes back.
    shouldReload = true;
    // A copy, not a reference, so the row stays valid even if certifiedInfoArr is replaced while
    // the action runs.
    const auto row = certifyModel->certifiedInfoArr[indexPath.section - 2].at(indexPath.row);
    return gotoWebviewWithModel(row);
  }
  // Same order as the first four entries of sectionArray.
  static const char* const segues[] = {kPaySettingSegue, kTradeNoticeSegue, kCustomerSettingSegue, kAdminListSegue};
  if (indexPath.row < 4) {
    if (auto done = performSegue(segues[indexPath.row]); !done) platform::logError("shop hub: " + done.error().describe());
  } else if (indexPath.row == 4) {
    pushRegistered(MZReturnAddressController::kStoryboard, MZReturnAddressController::kIdentifier);
  }
}

// Ignores a null screen and a missing navigation controller, so callers can pass on a factory's
// result untested.
void MZShopManagerController::push(std::shared_ptr<platform::ViewController> screen, bool animated) {
  auto nav = navigationController();
  if (screen && nav) nav->pushViewController(std::move(screen), animated);
}

void MZShopManagerController::pushRegistered(const std::string& storyboard, const std::string& identifier) {
  auto made = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  if (!made) return platform::logError("shop hub: " + made.error().describe());
  push(*made);
}

// Opens the record's own screen and has it redraw this table when it reports back. The first row
// reads name and logo from the session each time it is built, so a reload is enough and the
// callback ignores its arguments. A screen of another type is still pushed, just without the
// callback.
void MZShopManagerController::openShopInfo() {
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kShopInfoIdentifier);
  if (!made) return platform::logError("shop hub: " + made.error().describe());
  if (auto info = std::dynamic_pointer_cast<MZShopInfoViewController>(*made)) {
    std::weak_ptr<MZShopManagerController> weak = std::static_pointer_cast<MZShopManagerController>(shared_from_this());
    info->overBlock = [weak](bool, const std::optional<MZShopService::ShopInfo>&) {
      if (auto screen = weak.lock()) screen->tableView->reloadData();
    };
  }
  push(*made);
}

void MZShopManagerController::toolBarAction(long tag) {
  if (tag == kHomePageTag) {
    push(MZShopHomeWebController::webViewWithUrl(MZURLHelper::shareShopURL()));
  } else if (tag == kQRTag) {
    pushRegistered(MZShopScreens::kQRStoryboard, MZShopScreens::kQRIdentifier);
  } else if (tag == kShareTag) {
    shareAction();
  }
}

void MZShopManagerController::shareAction() { MZShopScreens::showShopShareSheet(shared_from_this()); }

void MZShopManagerController::gotoShopPaint() {
  // Level 0 is told that it may not decorate the shop; any other level goes on to the templates.
  if (MZShopRights::shared().level() == 0) {
    auto alert = std::make_shared<platform::AlertView>("", kPaintRefused, std::nullopt, std::vector<std::string>{"确认"});
    alert->show();
    return;
  }
  pushRegistered(TempletController::kStoryboard, TempletController::kIdentifier);
}

void MZShopManagerController::gotoDoor() { pushRegistered("CreateCard", "doorShop"); }

// Empty both when no record has loaded and when the record has no number; gotoWebviewWithModel
// treats the two alike.
std::string MZShopManagerController::getShopMobile() const {
  return shopInfo ? shopInfo->contact_mobile().value_or("") : std::string();
}

// Routes a tapped certification row by its kind. Six kinds need the contact number and go through
// gotoVerify, COMPANY and WORKING open the result screen, and the rest, including a row with no
// kind, run the server's action. The kind is stored in verifyStatus before anything else because
// gotoVerify reads it from there.
void MZShopManagerController::gotoWebviewWithModel(const MZServerCustomPageModel& row) {
  verifyStatus = certificationKind(row);
  static const std::set<std::string> needPhone = {"CERTIFICATION_NOT_APPLY", "CERTIFICATION_STORE",
                                                  "CERTIFICATION_COMPANY_NOT_PASS", "CERTIFICATION_PERSON_NOT_PASS",
                                                  "CERTIFICATION_QUICK_NOT_PASS", "CERTIFICATION_PERSON"};
  if (needPhone.count(verifyStatus)) {
    const auto mobile = getShopMobile();
    // Without a contact number the tap ends here and no screen opens.
    if (!mobile.empty()) gotoVerify(mobile);
    return;
  }
  if (verifyStatus == "CERTIFICATION_COMPANY" || verifyStatus == "CERTIFICATION_WORKING") {
    auto made = platform::ScreenRegistry::shared().instantiate(MZCertifiedResultController::kStoryboard,
                                                               MZCertifiedResultController::kIdentifier);
    if (!made) return platform::logError("shop hub: " + made.error().describe());
    if (auto result = std::dynamic_pointer_cast<MZCertifiedResultController>(*made)) {
      result->type = verifyStatus == "CERTIFICATION_COMPANY" ? 1 : 0;
    }
    return push(*made);
  }
  MZServerCustomModelActionTool::actionFromVC(*this, row);
}

// Spreads the six kinds over three screens: NOT_APPLY gets the application form, PERSON and STORE
// the upgrade, and the three NOT_PASS kinds the reasons for failure. It depends on verifyStatus
// being set by the caller and does nothing for other kinds.
void MZShopManagerController::gotoVerify(const std::string& mobile) {
  auto& registry = platform::ScreenRegistry::shared();
  if (verifyStatus == "CERTIFICATION_NOT_APPLY") {
    auto made = registry.instantiate(VerifierViewController::kStoryboard, VerifierViewController::kIdentifier);
    if (!made) return platform::logError("shop hub: " + made.error().describe());
    // Filled in before the push, so the form has its data by the time it is shown.
    if (auto form = std::dynamic_pointer_cast<VerifierViewController>(*made)) {
      const auto session = MZKeyChainController::sharedInstance();
      form->teamName = session->shopName();
      form->teamId = session->shopId();
      form->companyName = session->companyName();
      form->companyId = session->companyId();
      form->connectNum = mobile;
      form->updateType = 2;
      form->isLater = true;
    }
    return push(*made);
  }
  if (verifyStatus == "CERTIFICATION_PERSON" || verifyStatus == "CERTIFICATION_STORE") {
    auto made = registry.instantiate(MZUpgradeVerifyController::kStoryboard, MZUpgradeVerifyController::kIdentifier);
    if (!made) return platform::logError("shop hub: " + made.error().describe());
    if (auto upgrade = std::dynamic_pointer_cast<MZUpgradeVerifyController>(*made)) {
      upgrade->connectNum = mobile;
      upgrade->isNetCertification = verifyStatus == "CERTIFICATION_STORE";
    }
    return push(*made);
  }
  if (verifyStatus == "CERTIFICATION_COMPANY_NOT_PASS" || verifyStatus == "CERTIFICATION_PERSON_NOT_PASS" ||
      verifyStatus == "CERTIFICATION_QUICK_NOT_PASS") {
    auto made = registry.instantiate(MZFailedReasonController::kStoryboard, MZFailedReasonController::kIdentifier);
    if (!made) return platform::logError("shop hub: " + made.error().describe());
    if (auto reasons = std::dynamic_pointer_cast<MZFailedReasonController>(*made)) reasons->setConnectNum(mobile);
    push(*made);
  }
}

// ---- the location prompt

void MZShopManagerController::setShopAddress() {
  // The prompt appears only if the record has no position, the account has permission 1, the
  // session names a shop and no prompt is noted for that shop today. Each test returns early, so
  // the note is written only for a prompt that is really shown.
  if (!shopInfo) return;
  // One coordinate alone counts as a position: with lat filled and lng empty there is no prompt.
  if (!shopInfo->text("lat").empty() || !shopInfo->text("lng").empty()) return;
  if (!MZPermissionList::hasPermissionWithFunc(1)) return;
  const auto shopId = MZKeyChainController::sharedInstance()->shopId();
  if (!shopId) return;
  const std::string key = promptKey(*shopId);
  const std::string day = today();
  const auto record = platform::UserDefaults::standard().object(key);
  // Each shop has one entry holding just the latest day. An entry from another day does not count,
  // and the write below replaces it, so entries do not pile up.
  if (record.is_object() && record.value("date", nlohmann::json()) == day) {
    // Written below as the number 1, but true is accepted as well; a value of another type counts
    // as not yet shown.
    const auto popped = record.value("isPopped", nlohmann::json());
    if ((popped.is_number() && popped.get<double>() != 0) || (popped.is_boolean() && popped.get<bool>())) return;
  }
  // Key and day are captured by value, since the block may run after this method has returned.
  promptQueue().async([key, day] {
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(key, {{"isPopped", 1}, {"date", day}});
    (void)defaults.synchronize();
  });
  MZTalkingDataManager::sendEvent("shop_location_guide_window");
  // The button order matters: alertViewClickedButtonAtIndex takes index 1, the second title, as
  // the wish to set the position now.
  auto alert = std::make_shared<platform::AlertView>(kPromptTitle, "", std::nullopt,
                                                     std::vector<std::string>{"稍后设置", "现在设置"});
  alert->setDelegate(std::static_pointer_cast<platform::AlertViewDelegate>(
      std::static_pointer_cast<MZShopManagerController>(shared_from_this())));
  // Kept in the slot so that locationAlert and dismissLocationAlert can reach the prompt without
  // knowing this screen.
  shownLocationAlert() = alert;
  alert->show();
}

void MZShopManagerController::alertViewClickedButtonAtIndex(platform::AlertView&, long index) {
  if (index == 1) {
    MZTalkingDataManager::sendEvent("shop_location_goto_set");
    auto url = MZURLHelper::addTokenToURL(MZURLHelper::storeMapURLWithType("create"));
    webController = MZWebViewController::webViewWithUrl(url, true);
    if (webController) {
      // Connected before the push, so the page's first request for the position already finds its
      // delegate.
      webController->setJsbridgeDelegate(std::static_pointer_cast<PLSelvaneWebManagerDelegate>(
          std::static_pointer_cast<MZShopManagerController>(shared_from_this())));
      push(webController);
    }
  }
  // Whichever button was pressed, the prompt is over and the slot must not go on naming it.
  shownLocationAlert() = nullptr;
}

// ---- the map page's bridge

void MZShopManagerController::getDataFromNativeWithDataType(const std::string& dataType, const nlohmann::json& params) {
  // Answers the page's requests for data. Kinds that the page handles by default go back to it;
  // the rest get the stored position.
  if (!webController) return;
  if (webController->isDefaultGetDataFromNativeWithDataType(dataType, params)) {
    return webController->defaultGetDataFromNativeWithDataType(dataType, params);
  }
  // The answer goes out under kMapDataType, whatever kind was asked for. Empty strings stand for a
  // missing record or coordinate.
  webController->getDataToRemoveWithDataType(
      std::string(kMapDataType),
      {{"lat", shopInfo ? shopInfo->text("lat") : ""}, {"lng", shopInfo ? shopInfo->text("lng") : ""}});
}

void MZShopManagerController::setDataToNativeWithDataType(const std::string& dataType, const nlohmann::json& data) {
  // Saves the place chosen on the map. Kinds that the page handles by default go back to it; other
  // data is reduced to six text fields and sent as an update of the shop, and the reply decides
  // which screen the user ends up on.
  if (webController && webController->isDefaultSetDataToNativeWithDataType(dataType, data)) {
    return webController->defaultSetDataToNativeWithDataType(dataType, data);
  }
  // Gives text for a string or a number alike, so 31.5 becomes "31.5". A missing key, another type
  // or data that is no object gives an empty string.
  auto text = [&data](const char* key) -> std::string {
    if (!data.is_object() || !data.contains(key)) return {};
    const auto& value = data.at(key);
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    return {};
  };
  // The page says district where the record says area; the other five names are the same on both
  // sides.
  const nlohmann::json place = {{"lat", text("lat")},   {"lng", text("lng")},   {"address", text("address")},
                                {"province", text("province")}, {"city", text("city")}, {"area", text("district")}};
  std::weak_ptr<MZShopManagerController> weak = std::static_pointer_cast<MZShopManagerController>(shared_from_this());
  const auto shopId = shopInfo ? shopInfo->shopId() : std::nullopt;
  if (!shopId) {
    // Without the record's shop id the update would name no shop: it ends as a refused update does.
    MZErrorToast::show(PLServiceError::argumentError(), std::string("服务器请求错误"));
    if (auto nav = navigationController()) nav->popToViewController(shared_from_this(), true);
    webController.reset();
    return;
  }
  // The closure keeps its own copy of place, so that an accepted update can be written into the
  // local record.
  MZShopService::updateShopInfoWithShopId(
      *shopId, place,
      {[weak, place](platform::Result<bool> done) {
         auto screen = weak.lock();
         // A failed request is reported even when this screen has gone, and it leaves the map page
         // open. A reply of false, further down, closes the page instead.
         if (!done) return MZErrorToast::show(done.error(), std::string("服务器请求错误"));
         if (!screen) return;
         auto nav = screen->navigationController();
         if (*done) {
           // Brings the local record up to date at once, so the new position is known here before
           // the next load.
           if (screen->shopInfo) {
             for (const auto& [field, value] : place.items()) screen->shopInfo->set(field, value);
           }
           MZNotificationManager::showNotificationwith("更新成功");
           // The pop has to come before openShopInfo: it removes everything above this screen,
           // which would include the one just pushed. It is not animated because that push follows
           // straight away.
           if (nav) nav->popToViewController(screen, false);
           screen->webController.reset();
           screen->openShopInfo();
           MZTalkingDataManager::sendEvent("shop_location_set_success");
         } else {
           MZNotificationManager::showNotificationwith("更新失败");
           if (nav) nav->popToViewController(screen, true);
           screen->webController.reset();
         }
       },
       "shop position"});
}

// Null while no prompt is on screen.
std::shared_ptr<platform::AlertView> MZShopManagerController::locationAlert() { return shownLocationAlert(); }

void MZShopManagerController::dismissLocationAlert() {
  // The slot is emptied before the alert is dismissed, so code run by the dismissal finds no
  // prompt there and a second call does nothing.
  if (auto alert = std::exchange(shownLocationAlert(), nullptr)) alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), true);
}
