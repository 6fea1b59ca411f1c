/*
 * Lets the user tick goods groups and confirms the choice in one of three ways. With
 * productTagType 0 the groups go to all of theProducts; otherwise they go to theProduct, or
 * straight back to the caller when there is none. These fields must be set before the view loads,
 * since viewDidLoad takes titles and first ticks from them. The ticks live in selectGroupList_
 * apart from the fetched rows in groupList_ and are matched by id, so they outlast every refetch.
 */
#include "goods/lists/screens/MZTagSettingController.h"

#include <algorithm>

#include "account/MZPermissionList.h"
#include "goods/MZProductService.h"
#include "goods/lists/MZProductDataManager.h"
#include "goods/lists/MZTagService.h"
#include "goods/lists/screens/MZEditCheckMark.h"
#include "goods/lists/screens/MZManageGroupViewController.h"
#include "platform/foundation/JsonMapper.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZColorManager.h"
#include "ui/PLAlertView.h"

namespace {
constexpr const char* kCell = "tagCell";
constexpr const char* kServerError = "服务器请求错误";
}  // namespace

// The two names give different things: the batch name a bare screen to push, the one-item name a
// navigation controller around the screen, which callers must unwrap to fill it in. The group
// management screen is registered here too because manageGroup asks for it by name.
void MZTagSettingController::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(kStoryboard, kBatchIdentifier, [] { return std::make_shared<MZTagSettingController>(); });
  registry.registerScreen(kStoryboard, kOneItemIdentifier, [] {
    auto screen = std::make_shared<MZTagSettingController>();
    screen->productTagType = 1;
    return platform::NavigationController::make(screen);
  });
  MZManageGroupViewController::registerScreens();
}

void MZTagSettingController::loadView() {
  ViewController::loadView();
  const auto bounds = platform::Screen::main().bounds();
  // The screen's full size is set first so that the flexible masks below start from matching
  // numbers. On a screen 568 high the table takes 0 to 508 and the bar 508 to 568, and a later
  // resize stretches the table and moves the bar.
  view()->setFrame(bounds);
  // The confirm bar lies at the screen's foot, however tall the navigation leaves the screen.
  groupsTableView_ = std::make_shared<platform::TableView>(platform::Rect(0, 0, bounds.width(), bounds.height() - 60));
  groupsTableView_->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  groupsTableView_->registerCell(kCell, platform::CellStyle::Subtitle);
  groupsTableView_->setTableFooterView(std::make_shared<platform::View>());
  groupsTableView_->setSeparatorInset({0, 0, 0, 0});
  groupsTableView_->setLayoutMargins({0, 0, 0, 0});
  view()->addSubview(groupsTableView_);
  auto bar = std::make_shared<platform::View>(platform::Rect(0, bounds.height() - 60, bounds.width(), 60));
  bar->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleTopMargin);
  bar->layer().setBorderWidth(0.5);
  bar->layer().setBorderColor(MZColorManager::getColorFromColorString("#D0D4D6"));
  confirmBtn_ = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 10, bounds.width() - 30, 40));
  confirmBtn_->setBackgroundImage(MZColorManager::imageWithColor(MZColorManager::getColorFromColorString("#FF5050")));
  confirmBtn_->layer().setCornerRadius(4);
  confirmBtn_->setClipsToBounds(true);
  bar->addSubview(confirmBtn_);
  view()->addSubview(bar);
}

void MZTagSettingController::viewDidLoad() {
  auto self = std::static_pointer_cast<MZTagSettingController>(shared_from_this());
  // The table and the buttons are owned by this screen, so they get weak pointers to it; strong
  // ones would keep it alive for good.
  std::weak_ptr<MZTagSettingController> weak = self;
  groupsTableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
  groupsTableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
  confirmBtn_->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto held = weak.lock()) held->confirmAction();
  });
  if (productTagType != 0) {
    setTitle("设置商品分组");
    confirmBtn_->setTitle("完成");
    navigationItem().setLeftBarButtonItem(std::make_shared<platform::BarButtonItem>(
        "取消", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
          if (auto held = weak.lock()) held->dismissViewController(true);
        }));
    // Without the permission the add item is left out, and manageGroup checks again for anyone who
    // calls it directly.
    if (MZPermissionList::hasPermissionWithFunc(1)) {
      navigationItem().setRightBarButtonItem(std::make_shared<platform::BarButtonItem>(
          "添加", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
            if (auto held = weak.lock()) held->manageGroup();
          }));
    }
  } else {
    setTitle("修改分组");
    confirmBtn_->setTitle("确定");
  }
  // The item's own groups win over selectedTags. An item without groups starts with nothing
  // ticked.
  if (theProduct) {
    selectGroupList_ = theProduct->item_tags.value_or(std::vector<MZTagModel>{});
  } else {
    selectGroupList_ = selectedTags;
  }
}

// Fetches on each appearance, not once at load, so groups changed on the management screen show up
// on the way back.
void MZTagSettingController::viewWillAppear(bool) { getGroupList(); }

// Clearing theProduct is what makes confirmAction hand the choice back without a request. The
// ticks are set here as well as in viewDidLoad, so the call works whether or not the view has
// loaded.
void MZTagSettingController::chooseTags(std::vector<MZTagModel> selected, Finish finish) {
  productTagType = 1;
  theProduct.reset();
  selectedTags = std::move(selected);
  selectGroupList_ = selectedTags;
  finishBlock = std::move(finish);
}

void MZTagSettingController::getGroupList() {
  std::weak_ptr<MZTagSettingController> weak = std::static_pointer_cast<MZTagSettingController>(shared_from_this());
  MZTagService::getTagsWithCompletionBlock({[weak](platform::Result<nlohmann::json> groups) {
                                              auto self = weak.lock();
                                              if (!self) return;
                                              // A failed fetch keeps the rows already on screen;
                                              // the list is emptied only once a good reply is in
                                              // hand.
                                              if (!groups) {
                                                MZErrorToast::show(groups.error(), kServerError);
                                                return;
                                              }
                                              self->groupList_.clear();
                                              if (groups.value().is_array()) {
                                                for (const auto& entry : groups.value()) {
                                                  auto tag = platform::fromJson<MZTagModel>(entry);
                                                  if (!tag) continue;  // a group that does not read is left out
                                                  const auto type = tag.value().type;
                                                  // Types 1 to 3 are offered in batch mode only. If
                                                  // the item already has such a group it stays in
                                                  // selectGroupList_ without a row here, and is sent
                                                  // again on confirm.
                                                  if (self->productTagType != 0 && type >= 1 && type <= 3) continue;
                                                  self->groupList_.push_back(std::move(tag).value());
                                                }
                                              }
                                              // Must follow every change of groupList_: the table
                                              // asks for rows by index and cellForRow does not
                                              // check the range.
                                              self->groupsTableView_->reloadData();
                                            },
                                            "groups to choose"});
}

// Compares ids alone, because a ticked copy may come from the item or an earlier fetch and differ
// in name or count from the fresh row.
bool MZTagSettingController::isChosen(std::int64_t id) const {
  return std::any_of(selectGroupList_.begin(), selectGroupList_.end(), [id](const auto& t) { return t.id == id; });
}

std::shared_ptr<platform::TableViewCell> MZTagSettingController::cellForRow(platform::TableView& table,
                                                                            platform::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCell, indexPath);
  const auto& tag = groupList_[static_cast<std::size_t>(indexPath.row)];
  cell->imageView()->setImage(MZGoodsPicture("list_edit_unselect.png"));
  cell->imageView()->setHighlightedImage(MZGoodsPicture("list_edit_selected.png"));
  cell->imageView()->setHighlighted(isChosen(tag.id));
  cell->textLabel()->setText(tag.name);
  cell->detailTextLabel()->setText("共" + std::to_string(tag.item_num) + "件商品");
  return cell;
}

void MZTagSettingController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  const auto& tag = groupList_[static_cast<std::size_t>(indexPath.row)];
  if (isChosen(tag.id)) {
    // Removes every entry with this id, so a group that stood twice in the starting choice is
    // unticked by one tap.
    std::erase_if(selectGroupList_, [&](const auto& t) { return t.id == tag.id; });
  } else {
    selectGroupList_.push_back(tag);
  }
  table.deselectRow(indexPath, false);
  table.reloadData();
}

// Groups 5 and 12 give "5,12", in the order they were ticked; no groups give an empty text.
std::string MZTagSettingController::formatGroupIDs() const {
  std::string out;
  for (const auto& tag : selectGroupList_) out += (out.empty() ? "" : ",") + std::to_string(tag.id);
  return out;
}

void MZTagSettingController::manageGroup() {
  if (!MZPermissionList::hasPermissionWithFunc(1)) {
    PLAlertView::showAlertViewWithTitle("", "请联系高级管理员进行操作", "好的", {}, nullptr);
    return;
  }
  auto made = platform::ScreenRegistry::shared().instantiate(MZManageGroupViewController::kStoryboard,
                                                             MZManageGroupViewController::kIdentifier);
  auto navigation = navigationController();
  // Pushing needs a navigation around this screen; without one the tap does nothing.
  if (!made || !navigation) return;
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  navigation->pushViewController(made.value(), true);
}

// Pops when the screen lies on top of others in its navigation. As the first or only screen it
// cannot be popped, so it is dismissed.
void MZTagSettingController::close() {
  if (auto navigation = navigationController(); navigation && navigation->viewControllers().size() > 1 &&
                                                navigation->topViewController().get() == this) {
    navigation->popViewController(true);
  } else {
    dismissViewController(true);
  }
}

void MZTagSettingController::confirmAction() {
  // An empty choice is refused in all three modes, so this screen cannot take an item out of its
  // last group.
  if (selectGroupList_.empty()) {
    PLAlertView::showAlertViewWithTitle("请选择分组", "", "确定", {}, nullptr);
    return;
  }
  std::weak_ptr<MZTagSettingController> weak = std::static_pointer_cast<MZTagSettingController>(shared_from_this());
  // The user can go on ticking while the request runs. The copy makes sure that the lists and
  // finishBlock hear of the groups that were sent.
  const auto chosen = selectGroupList_;
  if (productTagType != 0 && !theProduct) {
    // The caller has the choice before the screen goes away, and no server call is made in this
    // mode.
    if (finishBlock) finishBlock(chosen);
    dismissViewController(true);
    return;
  }
  if (productTagType != 0) {
    MZProductService::updateProductById(
        std::to_string(theProduct->num_iid), chosen, {[weak, chosen](platform::Result<bool> done) {
          auto self = weak.lock();
          if (!self) return;
          if (!done || !done.value()) {
            MZErrorToast::show(done, kServerError);
            return;
          }
          MZServiceEnvironment::showToast("设置成功");
          // Only finishBlock learns of the change here; no event is sent to the lists in this
          // mode, so that is up to the caller, as the goods page does in its block.
          if (self->finishBlock) self->finishBlock(chosen);
          self->dismissViewController(true);
        },
        "groups of one goods item"});
    return;
  }
  std::string ids;
  // Items 101 and 102 give "101,102", the same form as formatGroupIDs.
  for (const auto& row : theProducts) ids += (ids.empty() ? "" : ",") + std::to_string(row.num_iid);
  // The goods this request is about, fixed now, as the batch bar's other actions fix them.
  MZTagService::updateGoodsTagWithTags(
      formatGroupIDs(), ids, {[weak, chosen, rows = theProducts](platform::Result<bool> done) {
                                // An error and a plain refusal get different toasts, and neither
                                // is shown once the screen has gone. No event is sent in either
                                // case, so the lists keep the old groups.
                                if (!done) {
                                  if (weak.lock()) MZErrorToast::show(done.error(), kServerError);
                                  return;
                                }
                                if (!done.value()) {
                                  if (weak.lock()) MZServiceEnvironment::showToast("修改失败");
                                  return;
                                }
                                // The server holds the new groups: every list and cached page follows,
                                // one event per item, even if this screen has gone.
                                auto& goods = MZProductDataManager::sharedInstance();
                                for (auto row : rows) {
                                  // The tick belongs to the batch list the row was copied from, so
                                  // it is taken off before the row goes out to all lists.
                                  row.checked.reset();
                                  // The item's old groups are replaced, not added to: an item in
                                  // groups 1 and 2 given group 3 is told as being in 3 alone.
                                  row.item_tags = chosen;
                                  goods.notifyItemChanged({MZProductDataManager::ItemChange::Kind::Edited, row});
                                }
                                auto self = weak.lock();
                                if (!self) return;
                                MZServiceEnvironment::showToast("修改成功");
                                // Runs before close, so the caller can finish its batch work while
                                // this screen is still in place.
                                if (self->finishBlock) self->finishBlock(chosen);
                                self->close();
                              },
                              "groups of the ticked goods"});
}
