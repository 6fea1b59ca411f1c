/*
 * Shows a group's name and goods count, and leads to renaming it, editing its goods or deleting
 * it. Changes go to the server first; the fields, the table and the caller's blocks follow only
 * after a success. The name editor is a separate screen that reports back through the delegate
 * methods, while updateGroupNameVC_ holds it. Replies capture this screen weakly, so one that
 * arrives after it has gone changes nothing here.
 */
#include "goods/lists/screens/MZEditGroupInfoViewController.h"

#include "goods/MZProductService.h"
#include "goods/lists/MZTagService.h"
#include "goods/lists/screens/MZEditCheckMark.h"
#include "goods/lists/screens/MZGroupGoodsScreens.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "service/MZErrorToast.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

platform::Color hex(const char* text) { return MZColorManager::getColorFromColorString(text); }

// Title a little left of the standard place, in the list colours.
class MZEditGroupInfoCell : public platform::TableViewCell {
 public:
  MZEditGroupInfoCell() : TableViewCell(platform::CellStyle::Value1, "cell") {}
  void layoutSubviews() override {
    // The base layout runs first, so the shift below starts from the place it gave the title.
    TableViewCell::layoutSubviews();
    auto title = textLabel();
    auto frame = title->frame();
    // On a screen 736 points high or more the title moves 10 to the left, otherwise 5: from x 15
    // to 5 or to 10.
    frame.origin.x -= platform::Screen::main().bounds().height() >= 736 ? 10 : 5;
    title->setFrame(frame);
    title->setTextColor(hex("#505050"));
    detailTextLabel()->setTextColor(hex("#999999"));
  }
};

}  // namespace

// The first two flags act as locks: canChangeGroupName true keeps the name row from opening the
// editor, and canDeleteGroup true leaves out the delete button. canRemoveGoodsInGroup is handed on
// unchanged to the goods screen. The blocks may be empty; they are tested before they are called.
std::shared_ptr<MZEditGroupInfoViewController> MZEditGroupInfoViewController::make(
    std::int64_t groupID, std::string groupName, std::int64_t groupItemNumber, bool canChangeGroupName,
    bool canDeleteGroup, bool canRemoveGoodsInGroup, NameBlock nameChangeBlock, NumberBlock itemNumberChangeBlock,
    DeleteBlock groupDeleteBlock) {
  auto screen = std::make_shared<MZEditGroupInfoViewController>();
  screen->groupID_ = groupID;
  screen->groupName_ = std::move(groupName);
  screen->groupItemNumber_ = groupItemNumber;
  screen->canChangeGroupName_ = canChangeGroupName;
  screen->canDeleteGroup_ = canDeleteGroup;
  screen->canRemoveGoodsInGroup_ = canRemoveGoodsInGroup;
  screen->nameChangeBlock_ = std::move(nameChangeBlock);
  screen->itemNumberChangeBlock_ = std::move(itemNumberChangeBlock);
  screen->groupDeleteBlock_ = std::move(groupDeleteBlock);
  return screen;
}

// The table itself becomes the screen's view, so there is no container around it.
void MZEditGroupInfoViewController::loadView() {
  tableView_ = std::make_shared<platform::TableView>(platform::Screen::main().bounds(), platform::TableViewStyle::Grouped);
  tableView_->setBackgroundColor(hex("#F3F4F5"));
  tableView_->setSeparatorColor(hex("#E8E9EB"));
  tableView_->registerCell("cell", [](const std::string&) { return std::make_shared<MZEditGroupInfoCell>(); });
  setView(tableView_);
}

void MZEditGroupInfoViewController::viewDidLoad() {
  setTitle(kTitle);
  auto self = std::static_pointer_cast<MZEditGroupInfoViewController>(shared_from_this());
  tableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
  tableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
  // The button that leads to deletion is there only while canDeleteGroup_ is false.
  if (!canDeleteGroup_) {
    auto more = std::make_shared<platform::BarButtonItem>(
        MZGoodsPicture(kMorePicture), platform::BarButtonItem::Style::Plain,
        [weak = std::weak_ptr(self)](platform::BarButtonItem&) {
          if (auto held = weak.lock()) held->showDeleteSheet();
        });
    more->setAccessibilityLabel("更多");
    navigationItem().setRightBarButtonItem(more);
  }
}

// The count is read again on each appearance, since the goods may have changed while another
// screen, such as the group's goods, was in front.
void MZEditGroupInfoViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  readCount();
}

void MZEditGroupInfoViewController::readCount() {
  std::weak_ptr<MZEditGroupInfoViewController> weak =
      std::static_pointer_cast<MZEditGroupInfoViewController>(shared_from_this());
  // Only the total is wanted, so the request asks for page 1 with a single item. On failure the
  // old count stays on show.
  MZProductService::getProductsByTagId(groupID_, 1, 1,
                                       {[weak](platform::Result<MZGroupTotalModel> page) {
                                          auto self = weak.lock();
                                          if (!self) return;
                                          if (!page) {
                                            MZErrorToast::show(page.error());
                                            return;
                                          }
                                          const auto count = page.value().total_results;
                                          // Compared before the field is overwritten, so the
                                          // caller hears of real changes only. With 12 on hand, a
                                          // reply of 12 is silent and a reply of 11 calls the
                                          // block with 11.
                                          if (count != self->groupItemNumber_ && self->itemNumberChangeBlock_)
                                            self->itemNumberChangeBlock_(count);
                                          self->groupItemNumber_ = count;
                                          self->tableView_->reloadData();
                                        },
                                        "group goods count"});
}

// Both branches set the texts and the arrow, because a reused cell may still carry those of the
// other row. The arrow on the name row follows the same condition as didSelectRow: shown while
// canChangeGroupName_ is false.
std::shared_ptr<platform::TableViewCell> MZEditGroupInfoViewController::cellForRow(platform::TableView& table,
                                                                                   platform::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell("cell", indexPath);
  if (indexPath.section == 0) {
    cell->textLabel()->setText("分组名称");
    cell->detailTextLabel()->setText(groupName_);
    cell->setAccessoryType(canChangeGroupName_ ? platform::CellAccessory::None
                                               : platform::CellAccessory::DisclosureIndicator);
  } else {
    cell->textLabel()->setText("分组下的商品");
    cell->detailTextLabel()->setText(std::to_string(groupItemNumber_) + " 件");
    cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  }
  return cell;
}

// The back button of a pushed screen takes its title from the screen below it, so this has to run
// before the push.
void MZEditGroupInfoViewController::clearBackTitle() {
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
}

void MZEditGroupInfoViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  auto navigation = navigationController();
  if (indexPath.section == 0 && !canChangeGroupName_ && navigation) {
    // Kept in a field because saving needs the editor again after the push, to cover it and place
    // the loading view.
    updateGroupNameVC_ = MZBaseSettingModifyController::initWithTitle("分组名称", groupName_);
    updateGroupNameVC_->setDelegate(std::weak_ptr<MZBaseSettingModifyControllerDelegate>(
        std::static_pointer_cast<MZEditGroupInfoViewController>(shared_from_this())));
    clearBackTitle();
    navigation->pushViewController(updateGroupNameVC_, true);
  } else if (indexPath.section == 1 && navigation) {
    clearBackTitle();
    navigation->pushViewController(
        MZEditGoodsInTheGroupViewController::make(groupID_, groupName_, canRemoveGoodsInGroup_), true);
  }
  // Runs for a locked name row or a missing navigation controller too, so the row does not stay
  // highlighted.
  table.deselectRow(indexPath, true);
}

// Sends the new name while the editor is covered against further input. The reply holds the editor
// strongly, so the cover comes off even if this screen has gone or the field was reset meanwhile.
// On failure the editor stays open with the typed text.
void MZEditGroupInfoViewController::saveBtnClickInMZBaseSettingModifyVC(const std::string& text) {
  auto editor = updateGroupNameVC_;
  if (editor) editor->showProtectView(true);
  MZViewControllerLoader::showBaseLoadingWithSuperView(editor ? editor->view() : view());
  std::weak_ptr<MZEditGroupInfoViewController> weak =
      std::static_pointer_cast<MZEditGroupInfoViewController>(shared_from_this());
  MZTagService::updateTagNameWithTagId(
      groupID_, text,
      {[weak, editor, text](platform::Result<bool> done) {
         MZViewControllerLoader::dismiss();
         if (editor) editor->showProtectView(false);
         auto self = weak.lock();
         if (!self) return;
         if (!done || !done.value()) {
           // The stored name stays: the screen never shows a name the server refused.
           MZErrorToast::show(done, "更新分组名失败");
           return;
         }
         // Stored before the row is reloaded below, as cellForRow draws the name from this field.
         self->groupName_ = text;
         if (auto navigation = self->navigationController()) navigation->popViewController(true);
         self->updateGroupNameVC_.reset();
         if (self->nameChangeBlock_) self->nameChangeBlock_(text);
         self->tableView_->reloadRows({platform::IndexPath::forRow(0, 0)}, platform::TableRowAnimation::Automatic);
       },
       "rename the group"});
}

// An unchanged text leaves the editor at once; a changed one asks first. Without a navigation
// controller there is nothing to go back in, so it does nothing.
void MZEditGroupInfoViewController::backBtnClickInMZBaseSettingModifyVC(const std::string& text) {
  auto navigation = navigationController();
  if (!navigation) return;
  if (text == groupName_) {
    navigation->popViewController(true);
    updateGroupNameVC_.reset();
    return;
  }
  std::weak_ptr<MZEditGroupInfoViewController> weak =
      std::static_pointer_cast<MZEditGroupInfoViewController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", "您的修改还未保存，返回后将会丢失", "继续", {"放弃"},
                                      [weak](const PLPlatformAlert&, long index) {
                                        auto self = weak.lock();
                                        // Index 0 drops the edit and goes back; with another
                                        // answer the editor stays as it is. groupName_ is not
                                        // touched in either case.
                                        if (!self || index != 0) return;
                                        if (auto nav = self->navigationController()) nav->popViewController(true);
                                        self->updateGroupNameVC_.reset();
                                      });
}

void MZEditGroupInfoViewController::showDeleteSheet() {
  // With 12 goods the question names the 12; with 0 it is the plain one. The count is the last one
  // read, not asked for again here.
  const std::string title = groupItemNumber_ != 0
                                ? "该分组下有 " + std::to_string(groupItemNumber_) + " 件商品，你确定删除吗"
                                : std::string("是否确认删除分组");
  std::weak_ptr<MZEditGroupInfoViewController> weak =
      std::static_pointer_cast<MZEditGroupInfoViewController>(shared_from_this());
  // The handler must be passed in before the sheet exists, but the cancel index is known only
  // afterwards. The shared value bridges this: it is filled in before the sheet is shown, and the
  // handler reads it when a button is tapped.
  auto cancelIndex = std::make_shared<long>(-1);
  auto sheet = MZBlockActionSheet::initWithTitle(
      title,
      [weak, cancelIndex](long index) {
        auto self = weak.lock();
        if (self && index != *cancelIndex) self->deleteGroup();
      },
      "取消", "删除分组", std::nullopt);
  *cancelIndex = sheet->cancelButtonIndex();
  sheet->showInView(view());
}

// Called once the sheet is confirmed. The loading view goes away before the reply is examined, so
// it does not linger after a failure or when the screen has gone.
void MZEditGroupInfoViewController::deleteGroup() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(tableView_);
  std::weak_ptr<MZEditGroupInfoViewController> weak =
      std::static_pointer_cast<MZEditGroupInfoViewController>(shared_from_this());
  MZTagService::deleteTagWithTagId(groupID_, {[weak](platform::Result<bool> done) {
                                                MZViewControllerLoader::dismiss();
                                                auto self = weak.lock();
                                                if (!self) return;
                                                if (!done || !done.value()) {
                                                  MZErrorToast::show(done, "分组删除失败");
                                                  return;
                                                }
                                                // The caller is told before the screen leaves, so it
                                                // can drop the group before it comes back into view.
                                                // A refusal returns above, with the screen still
                                                // open.
                                                if (self->groupDeleteBlock_) self->groupDeleteBlock_();
                                                if (auto nav = self->navigationController()) nav->popViewController(true);
                                              },
                                              "delete the group"});
}
