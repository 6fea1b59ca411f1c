/*
 * Shows the shop's goods groups as cards, one table section to a group, and starts what a user can
 * do with one: edit, share, preview or add. Each appearance of the screen fetches the list into
 * groupList_ and reloads the table; cellForRow then hands a group's dictionary to a card, which
 * keeps a copy that its button handlers read. Sending a group to a customer goes round by a
 * notification: the card posts it, the screen observes it and presents the send screen. loadView
 * must have built the table before viewDidLoad connects it.
 */
#include "goods/lists/screens/MZGroupManagementViewController.h"

#include "account/MZKeyChainController.h"
#include "account/MZPermissionList.h"
#include "goods/lists/MZTagService.h"
#include "goods/lists/screens/MZEditCheckMark.h"
#include "goods/lists/screens/MZEditGroupInfoViewController.h"
#include "goods/lists/screens/MZManageGroupViewController.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/PLAlertView.h"
#include "web/MZWebViewController.h"
#include "web/share/MZShareController.h"

namespace {

using nlohmann::json;
using platform::Rect;

// Has to agree with the 120.0 that heightForRow answers in the header, since the buttons are
// placed up from this height and not from the cell's real one.
constexpr double kCardHeight = 120;
constexpr const char* kSendTitle = "发送给客户";

// Shared by all instances of the screen: setSendSetUp fills it and shareToCustomer reads it at the
// moment of sending. With nothing installed the send screen is still presented, only without the
// group's texts.
platform::Hook<void(platform::ViewController&, const MZGroupManagementViewController::SendContent&)> installedSendSetUp(
    "group send to customer");

// A field as text; the gateway sends ids and types as numbers or texts alike.
std::string textOf(const json& group, const char* key) {
  // The guard comes first because at() throws on a missing key.
  if (!group.is_object() || !group.contains(key)) return "";
  const auto& v = group.at(key);
  if (v.is_string()) return v.get<std::string>();
  // Integers are tested before numbers in general, as is_number() holds for both. A fractional
  // value is cut to its whole part, so 12.0 gives "12" and not the "12.000000" that to_string
  // makes of a double.
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  if (v.is_number()) return std::to_string(static_cast<std::int64_t>(v.get<double>()));
  return "";
}

// A field as a whole number: 0 when missing or not a number.
std::int64_t numberOf(const json& group, const char* key) {
  if (!group.is_object() || !group.contains(key)) return 0;
  const auto& v = group.at(key);
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number()) return static_cast<std::int64_t>(v.get<double>());
  if (v.is_string()) {
    try {
      // stoll throws on a text that has no leading number and on one out of range; both end as 0.
      // Digits followed by other characters still count, so "12a" reads as 12.
      return std::stoll(v.get<std::string>());
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

// Takes the screen that does the pushing, not the one pushed; callers run it just before
// pushViewController.
void emptyBackTitle(platform::ViewController& screen) {
  screen.navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
}

void noticeAlert(const std::string& message) { PLAlertView::showAlertViewWithTitle("", message, "好的", {}, nullptr); }

}  // namespace

// --- button

void MZGroupBtn::layoutSubviews() {
  // The base class lays out first, so that the frames set below are the ones that stay. On a
  // button 120 wide and 40 high, y is 10, the icon covers x 30 to 50 and the title 50 to 90: a
  // 60-point pair around the middle at 60.
  Button::layoutSubviews();
  const double w = frame().width();
  const double y = (frame().height() - 20) / 2;
  imageView()->setFrame(Rect(w / 2 - 30, y, 20, 20));
  titleLabel()->setFrame(Rect(w / 2 - 10, y, 40, 20));
}

// --- card

MZGroupCell::MZGroupCell() : TableViewCell(platform::CellStyle::Default, kIdentifier) {
  // A new cell has no useful width yet, so the subviews are measured from the screen.
  const double width = platform::Screen::main().bounds().width();
  setFrame(Rect(0, 0, width, kCardHeight));
  // The two kinds of title share the same area: the system name and description take y 12 to 52,
  // the single custom title sits between them at 22 to 42. They would overlap if both showed, so
  // fill() hides one kind whenever it shows the other.
  systemTitle->setFrame(Rect(15, 12, width - 30, 20));
  systemDetail->setFrame(Rect(15, 36, width - 30, 16));
  customTitle->setFrame(Rect(15, 22, width - 30, 20));
  productNum->setFrame(Rect(15, 56, width - 30, 16));
  selectImageView->setFrame(Rect(width - 35, 22, 20, 20));
  selectImageView->setImage(MZGoodsPicture("list_edit_unselect.png"));
  selectImageView->setHighlightedImage(MZGoodsPicture("list_edit_selected.png"));
  const double third = width / 3;
  struct Part {
    std::shared_ptr<MZGroupBtn> button;
    const char* title;
    const char* icon;
  };
  auto content = contentView();
  for (const std::shared_ptr<platform::View>& part : std::initializer_list<std::shared_ptr<platform::View>>{
           systemTitle, systemDetail, customTitle, productNum, selectImageView})
    content->addSubview(part);
  int i = 0;
  for (const auto& p : {Part{editBtn, "编辑", "icon_tab_edit"}, Part{shareBtn, "推广", "icon_tab_share"},
                        Part{previewBtn, "预览", "icon_tab_view"}}) {
    // The buttons split the width evenly along the card's bottom 40 points. On a 375-point screen
    // third is 125, so they start at x 0, 125 and 250, all at y 80.
    p.button->setFrame(Rect(third * i++, kCardHeight - 40, third, 40));
    p.button->setTitle(p.title);
    // A custom button's titles are white unless told: on the white card they would not show.
    p.button->setTitleColor(platform::Color::rgb255(102, 102, 102));
    p.button->titleLabel()->setFont(platform::Font::system(14));
    p.button->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    p.button->setImage(MZGoodsPicture(p.icon));
    // The pressed state gets the same icon, so a touch changes only the grey background.
    p.button->setImage(MZGoodsPicture(p.icon), platform::kStateHighlighted);
    p.button->setBackgroundImage(MZColorManager::imageWithColor(MZColorManager::getColorFromColorString("#F0F0F0")),
                                 platform::kStateHighlighted);
    content->addSubview(p.button);
  }
}

void MZGroupCell::wireButtons() {
  // fill() runs again each time the table reuses the card. Without this flag every reuse would add
  // another set of actions, and one tap would run its handler several times.
  if (wired_) return;
  wired_ = true;
  std::weak_ptr<platform::View> weak = weak_from_this();
  const auto wire = [&weak](MZGroupBtn& button, void (MZGroupCell::*method)()) {
    // The action copies weak and method because it outlives this function. A strong pointer here
    // would make a cycle: card, button, action, card.
    button.addAction(platform::kTouchUpInside, [weak, method](platform::Control&) {
      if (auto cell = std::dynamic_pointer_cast<MZGroupCell>(weak.lock())) ((*cell).*method)();
    });
  };
  wire(*editBtn, &MZGroupCell::editGroup);
  wire(*shareBtn, &MZGroupCell::shareGroup);
  wire(*previewBtn, &MZGroupCell::previewGroup);
}

void MZGroupCell::fill(const json& group) {
  wireButtons();
  // The handlers read this copy at the tap, so they act on the group the card was last filled
  // with.
  groupInfo = group;
  // A missing or unreadable type counts as 0 and gets the single-title layout.
  const bool system = numberOf(group, "type") >= 2;
  systemTitle->setHidden(!system);
  systemDetail->setHidden(!system);
  customTitle->setHidden(system);
  if (system) {
    systemTitle->setText(textOf(group, "name"));
    systemDetail->setText(textOf(group, "desc"));
  } else {
    customTitle->setText(textOf(group, "name"));
  }
  productNum->setText("共" + std::to_string(numberOf(group, "item_num")) + "件");
}

void MZGroupCell::setSelect(bool on) {
  select_ = on;
  selectImageView->setHighlighted(on);
}

std::shared_ptr<platform::ViewController> MZGroupCell::getRootVC() const {
  // The search starts at the parent and stops at the nearest view that has a controller. A card
  // that is not in a view tree gets nullptr, which is why editing and previewing test the result
  // before they navigate.
  for (auto view = superview(); view; view = view->superview()) {
    if (auto controller = view->viewController()) return controller;
  }
  return nullptr;
}

void MZGroupCell::editGroup() {
  if (!MZPermissionList::hasPermissionWithFunc(1)) return noticeAlert("暂无权限");
  // Read as text so that 0 and "0" compare alike. Type "0" gives false, false, true for the last
  // three arguments below, "4" gives true, true, true, and "2" gives true, true, false. A missing
  // type reads as "" and is locked.
  const auto type = textOf(groupInfo, "type");
  // Set flags lock: only the merchant's own groups ("0") get a new name or are deleted.
  const bool locked = type != "0";
  auto detail = MZEditGroupInfoViewController::make(numberOf(groupInfo, "id"), textOf(groupInfo, "name"),
                                                    numberOf(groupInfo, "item_num"), locked, locked,
                                                    type == "0" || type == "4");
  auto root = getRootVC();
  auto navigation = root ? root->navigationController() : nullptr;
  if (!navigation) return;
  emptyBackTitle(*root);
  navigation->pushViewController(detail, true);
}

void MZGroupCell::shareGroup() {
  auto keychain = MZKeyChainController::sharedInstance();
  const std::string logo = keychain->fetchTeamLogo().value_or("");
  const std::string shop = keychain->shopName().value_or("");
  std::weak_ptr<platform::View> weak = weak_from_this();
  const std::string groupID = textOf(groupInfo, "id");
  MZShareController::shareInstance().showShareSheetWithSort(
      {kSendTitle, "微信", "朋友圈", "QQ好友", "QQ空间", "复制链接", "微博", "短信"}, "发现一些好商品: " + shop,
      "好东西！看过来！", textOf(groupInfo, "share_url"), logo, logo, std::nullopt,
      [weak, groupID](const std::string& channel, const std::string& url) {
        // The title doubles as the channel's key: the same constant heads the list of choices
        // above. Other channels need nothing more from the card.
        if (channel != kSendTitle) return;
        auto cell = std::dynamic_pointer_cast<MZGroupCell>(weak.lock());
        if (!cell) return;
        // Which title is hidden tells the layout fill() chose, and so which label holds the name.
        json info{{"groupName", cell->systemTitle->isHidden() ? cell->customTitle->text() : cell->systemTitle->text()},
                  {"groupID", groupID}};
        // Without a link the key is left out, and shareToCustomer reads it as an empty text.
        if (!url.empty()) info["shareUrl"] = url;
        platform::NotificationCenter::defaultCenter().post(kShareNotification, nullptr, info);
      },
      getRootVC());
}

void MZGroupCell::previewGroup() {
  auto root = getRootVC();
  auto navigation = root ? root->navigationController() : nullptr;
  auto page = MZWebViewController::webViewWithUrl(textOf(groupInfo, "tag_url"));
  if (!navigation || !page) return;
  emptyBackTitle(*root);
  navigation->pushViewController(page, true);
}

// --- screen

void MZGroupManagementViewController::setSendSetUp(SendSetUp setUp) { installedSendSetUp.set(std::move(setUp)); }

// Registers the add screen too, since manageGroup() creates it through the registry by name and
// does nothing when that fails.
void MZGroupManagementViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier, [] {
    auto screen = std::make_shared<MZGroupManagementViewController>();
    screen->setStoryboardOrigin(kStoryboard, kIdentifier);
    return screen;
  });
  MZManageGroupViewController::registerScreens();
}

void MZGroupManagementViewController::loadView() {
  ViewController::loadView();
  const auto bounds = platform::Screen::main().bounds();
  view()->setFrame(bounds);
  tableView_ = std::make_shared<platform::TableView>(Rect(0, 0, bounds.width(), bounds.height() - 64));
  tableView_->setBackgroundColor(MZColorManager::getColorFromColorString("#F3F4F5"));
  tableView_->registerCell(MZGroupCell::kIdentifier, [](const std::string&) { return std::make_shared<MZGroupCell>(); });
  view()->addSubview(tableView_);
}

void MZGroupManagementViewController::viewDidLoad() {
  setTitle(kTitle);
  auto self = std::static_pointer_cast<MZGroupManagementViewController>(shared_from_this());
  std::weak_ptr<MZGroupManagementViewController> weak = self;
  // The screen owns the table, so the table gets only weak pointers back to it.
  tableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
  tableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
  // Decides once, at loading, whether the add button exists; manageGroup() asks again at the tap.
  if (MZPermissionList::hasPermissionWithFunc(1)) {
    navigationItem().setRightBarButtonItem(std::make_shared<platform::BarButtonItem>(
        "添加", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
          if (auto held = weak.lock()) held->manageGroup();
        }));
  }
  shareObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      MZGroupCell::kShareNotification, [weak](const platform::Notification& note) {
        if (auto held = weak.lock()) held->shareToCustomer(note);
      });
}

// A group added on the pushed screen shows up through this read once that screen pops, with no
// callback between the two.
void MZGroupManagementViewController::viewWillAppear(bool) { getGroupList(); }

void MZGroupManagementViewController::getGroupList() {
  std::weak_ptr<MZGroupManagementViewController> weak =
      std::static_pointer_cast<MZGroupManagementViewController>(shared_from_this());
  MZTagService::getTagsWithCompletionBlock({[weak](platform::Result<json> groups) {
                                              auto self = weak.lock();
                                              if (!self) return;
                                              // A failed read leaves the groups already on the
                                              // cards in place; the notice with its retry appears
                                              // only when there are none.
                                              if (!groups) {
                                                MZErrorToast::show(groups.error(), "服务器请求错误");
                                                if (self->groupList_.empty())
                                                  self->failedNotice_.show(self->view(), [weak] {
                                                    if (auto held = weak.lock()) held->getGroupList();
                                                  });
                                                return;
                                              }
                                              self->failedNotice_.hide();
                                              // Only objects are kept, so [{…}, null, {…}] makes
                                              // two sections and each card gets a dictionary. An
                                              // answer that is not an array empties the list.
                                              self->groupList_ = json::array();
                                              if (groups.value().is_array())
                                                for (const auto& g : groups.value())
                                                  if (g.is_object()) self->groupList_.push_back(g);
                                              self->tableView_->reloadData();
                                            },
                                            "groups to manage"});
}

std::shared_ptr<platform::TableViewCell> MZGroupManagementViewController::cellForRow(platform::TableView& table,
                                                                                     platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<MZGroupCell>(table.dequeueReusableCell(MZGroupCell::kIdentifier, indexPath));
  if (!cell) cell = std::make_shared<MZGroupCell>();
  // Each section has a single row, so the section number is the index into groupList_;
  // numberOfSections keeps it in range.
  cell->fill(groupList_[static_cast<std::size_t>(indexPath.section)]);
  return cell;
}

void MZGroupManagementViewController::manageGroup() {
  if (!MZPermissionList::hasPermissionWithFunc(1)) return noticeAlert("请联系高级管理员进行操作");
  auto made = platform::ScreenRegistry::shared().instantiate(MZManageGroupViewController::kStoryboard,
                                                             MZManageGroupViewController::kIdentifier);
  auto navigation = navigationController();
  if (!made || !navigation) return;
  emptyBackTitle(*this);
  navigation->pushViewController(made.value(), true);
}

void MZGroupManagementViewController::shareToCustomer(const platform::Notification& notification) {
  const auto& info = notification.userInfo;
  const std::string url = textOf(info, "shareUrl");
  SendContent content;
  // A group named "A" with id "12" and no link gives "【A】" here and "12" as content; sendType
  // keeps its default.
  content.customerContent = "【" + textOf(info, "groupName") + "】" + url;
  content.content = textOf(info, "groupID");
  auto made = platform::ScreenRegistry::shared().instantiate(kSendStoryboard, kSendIdentifier);
  if (!made) {
    platform::logError("no send-to-customer screen: " + made.error().message);
    return;
  }
  // The texts are handed over before the screen is presented, so they are there when it appears.
  if (auto setUp = installedSendSetUp.get()) setUp(*made.value(), content);
  presentViewController(platform::NavigationController::make(made.value()), true);
}
