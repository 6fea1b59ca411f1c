/*
 * Builds a grouped table of four or five one-row sections from the voucher record and writes each
 * change straight back into that record. Switches write at once, text is written when its edit
 * ends, and the goods range is written by the action sheet or by the chooser's save block. Because
 * text waits for the end of its edit, resignActive() runs before the screen is left or a goods
 * screen opens. Section numbers tie the methods together: 0 reminder, 1 original price, 2 goods, 3
 * description, 4 phone.
 */
#include "marketing/screens/MZVoucherUseSettingController.h"

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "goods/MZGoodsLook.h"
#include "marketing/screens/MZMarketProductController.h"
#include "marketing/screens/MZPreviewProductController.h"
#include "marketing/screens/MZVoucherFormCells.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZBlockActionSheet.h"

using namespace MZVoucherFormCells;

void MZVoucherUseSettingController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle("使用设置");
  // The other methods dereference voucherModel unchecked, starting with phoneShown() when the
  // table asks for its section count. A default record therefore has to exist before the table
  // gets its data source.
  if (!voucherModel) voucherModel = std::make_shared<MZVoucherModel>();
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  // shared_from_this() needs a shared_ptr that already owns the screen, so this setup could not
  // move into a constructor.
  auto self = std::static_pointer_cast<MZVoucherUseSettingController>(shared_from_this());
  tableView = MZGoodsLook::groupedTable(view()->bounds());
  tableView->setTableHeaderView(std::make_shared<platform::View>(platform::Rect(0, 0, view()->bounds().width(), 20)));
  tableView->setTableFooterView(std::make_shared<platform::View>());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);
  MZShopRights::shared().updatePermission();
}

void MZVoucherUseSettingController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  // Ending the edit here makes the end-editing callbacks store the typed text, whichever way the
  // screen is left.
  resignActive();
}

// The two pointers are not cleared here: textViewDidEndEditing and textFieldDidEndEditing set them
// to null themselves. With no edit running both are null and nothing happens.
void MZVoucherUseSettingController::resignActive() {
  if (descTextView) descTextView->resignFirstResponder();
  if (activedTextField) activedTextField->resignFirstResponder();
}

// Decides whether section 4 exists. With the card switch off there is no phone row. An existing
// voucher (groupId not 0) shows it whatever the permission says, while a new one also needs the
// shop's permission; a permission that is still null counts as a no and leaves four sections.
bool MZVoucherUseSettingController::phoneShown() const {
  if (!voucherModel->isWXCardOn) return false;
  if (voucherModel->groupId != 0) return true;
  const auto& permission = MZShopRights::shared().permission();
  return permission && permission->is_promocard_weixin_cansync;
}

// Below the table's own 20-point head, a later group without a heading of its own lies 10 points
// below the one before, so the groups read apart.
std::optional<double> MZVoucherUseSettingController::heightForHeader(platform::TableView&, long section) {
  if (section == 3) return 30;
  return section == 0 ? std::optional<double>() : 10;
}

// The helper named footer also draws this heading. Its height of 30 has to agree with
// heightForHeader, as the 30 in viewForFooter does with heightForFooter.
std::shared_ptr<platform::View> MZVoucherUseSettingController::viewForHeader(platform::TableView& table, long section) {
  return section == 3 ? footer(table.bounds().width(), 30, "使用说明", grey(102)) : nullptr;
}

std::optional<double> MZVoucherUseSettingController::heightForFooter(platform::TableView&, long section) {
  return section == 0 ? std::optional<double>(30) : std::nullopt;
}

std::shared_ptr<platform::View> MZVoucherUseSettingController::viewForFooter(platform::TableView& table, long section) {
  return section == 0 ? footer(table.bounds().width(), 30, "到期前4天提醒客户一次", grey(102)) : nullptr;
}

std::shared_ptr<platform::TableViewCell> MZVoucherUseSettingController::cellForRow(platform::TableView& table,
                                                                                   platform::IndexPath indexPath) {
  const double width = table.bounds().width();
  auto self = std::static_pointer_cast<MZVoucherUseSettingController>(shared_from_this());
  // The switch keeps its action and the table keeps the switch, so a strong pointer in the action
  // would close a circle and the screen would never be freed.
  std::weak_ptr<MZVoucherUseSettingController> weak = self;
  auto& v = *voucherModel;
  switch (indexPath.section) {
    case 0:
    case 1: {
      // Both switch rows share this code; remind picks the label, the field and the lock. The
      // reminder can be changed until the voucher is invalid, the original-price rule only while
      // the voucher is being created.
      const bool remind = indexPath.section == 0;
      auto cell = settingCell(width, remind ? "优惠券到期提醒" : "仅原价购买时可用");
      auto toggle = switchOf(*cell);
      toggle->setOn(remind ? v.isRemindOnTime : v.isUseOnOriginalPrice);
      toggle->setEnabled(remind ? !v.isInvalid() : isCreateNewVoucher);
      // The action reaches the record through the screen rather than through v, a reference that
      // could dangle once this method has returned.
      toggle->addAction(platform::kValueChanged, [weak, remind](platform::Control& control) {
        auto screen = weak.lock();
        if (!screen) return;
        const bool on = static_cast<platform::Switch&>(control).isOn();
        (remind ? screen->voucherModel->isRemindOnTime : screen->voucherModel->isUseOnOriginalPrice) = on;
      });
      return cell;
    }
    case 2: {
      // True for an existing voucher that applied to all goods when it opened. didSelectRow tests
      // the same condition, so row and tap agree.
      const bool fixedAll = !isCreateNewVoucher && originalIsUsedOnAllProducts;
      auto cell = textCell(width, "可使用商品", !fixedAll);
      // The flag wins over the list: with three goods still in productArray, the row reads "全部商品"
      // while the flag is set and "共3件" once it is cleared.
      valueOf(*cell)->setText(v.isUsedOnAllProducts ? std::string("全部商品")
                                                    : "共" + std::to_string(v.productArray.size()) + "件");
      valueOf(*cell)->setTextColor(fixedAll && v.isUsedOnAllProducts ? grey(153) : grey(80));
      return cell;
    }
    case 3: {
      auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "descCell");
      cell->setFrame(platform::Rect(0, 0, width, 100));
      auto text = std::make_shared<platform::TextView>(platform::Rect(10, 5, width - 20, 90));
      text->setTag(kTextTag);
      // The hint is ordinary text inside the view, so a record that holds exactly this sentence is
      // treated as having no description.
      if (v.usedDesc.empty() || v.usedDesc == kPlaceholder) {
        text->setText(kPlaceholder);
        text->setTextColor(platform::Color::lightGray());
      } else {
        text->setText(v.usedDesc);
        text->setTextColor(grey(80));
      }
      text->setEditable(!v.isInvalid());
      text->setDelegate(std::static_pointer_cast<platform::TextViewDelegate>(self));
      cell->contentView()->addSubview(text);
      cell->setSelectionStyle(platform::CellSelectionStyle::None);
      return cell;
    }
    // Section 4, which the table asks for only when phoneShown() made the count five.
    default: {
      auto cell = editCell(width, "客服电话");
      auto field = fieldOf(*cell);
      field->setText(v.servicePhone);
      field->setKeyboardType(platform::KeyboardType::PhonePad);
      field->setEnabled(!v.isInvalid());
      field->setTextColor(v.isInvalid() ? grey(153) : grey(80));
      if (v.isInvalid()) field->setPlaceholder("未设置");
      field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
      return cell;
    }
  }
}

// The order of the tests matters. An invalid voucher only previews its chosen goods, a running one
// goes straight to the chooser, and what is left gets the sheet unless its range is fixed to all
// goods. In the first two cases a voucher for all goods does nothing, as there is no list to open.
void MZVoucherUseSettingController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.section != 2) return;
  // Stores text still being typed in the description or phone before another screen covers this
  // one.
  resignActive();
  const auto& v = *voucherModel;
  if (v.isInvalid()) {
    if (!v.isUsedOnAllProducts) previewProducts();
    return;
  }
  if (v.isOnGoing) {
    if (!v.isUsedOnAllProducts) chooseProducts();
    return;
  }
  // This tests the range at opening, not the present one. A voucher opened with chosen goods and
  // just switched to all can still be switched back.
  if (!isCreateNewVoucher && originalIsUsedOnAllProducts) return;
  std::weak_ptr<MZVoucherUseSettingController> weak =
      std::static_pointer_cast<MZVoucherUseSettingController>(shared_from_this());
  // Index 2, the cancel button, matches neither branch and changes nothing.
  auto handler = [weak](long index) {
    auto screen = weak.lock();
    if (!screen) return;
    if (index == 0) {
      // The chosen goods stay in the record but no longer count.
      screen->voucherModel->isUsedOnAllProducts = true;
      screen->tableView->reloadSections({2});
    } else if (index == 1) {
      // The all-goods flag stays as it is until the chooser saves, so backing out of the chooser
      // keeps the earlier range.
      screen->chooseProducts();
    }
  };
  // "全部商品" 0, "部分商品" 1, then the cancel button.
  auto sheet = MZBlockActionSheet::initWithTitle("请选择商品", handler, std::nullopt, std::nullopt, std::string("全部商品"));
  sheet->addButtonWithTitle("部分商品");
  // addButtonWithTitle returns the new button's index, which is passed on at once as the cancel
  // index.
  sheet->setCancelButtonIndex(sheet->addButtonWithTitle("取消"));
  sheet->showInView(view());
}

// Opens the goods chooser with the present list. If the screen cannot be made, has another type,
// or there is no navigation controller, the tap has no effect.
void MZVoucherUseSettingController::chooseProducts() {
  auto made = platform::ScreenRegistry::shared().instantiate(MZMarketProductBaseController::kStoryboard,
                                                             MZMarketProductController::kIdentifier);
  auto chooser = made ? std::dynamic_pointer_cast<MZMarketProductController>(*made) : nullptr;
  auto navigation = navigationController();
  if (!chooser || !navigation) return;
  chooser->productUsedType = kMarketProductVoucher;
  chooser->productArray = voucherModel->productArray;
  std::weak_ptr<MZVoucherUseSettingController> weak =
      std::static_pointer_cast<MZVoucherUseSettingController>(shared_from_this());
  // List and flag are written together, since cellForRow would go on showing "全部商品" if the list
  // alone changed. The weak pointer keeps the chooser from holding this screen alive.
  chooser->saveBlock = [weak](const std::vector<MZProductModel>& chosen) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->voucherModel->productArray = chosen;
    screen->voucherModel->isUsedOnAllProducts = false;
    screen->tableView->reloadSections({2});
  };
  navigation->pushViewController(chooser, true);
}

// Shows the chosen goods of an invalid voucher. No save block is handed over, so nothing comes
// back into the record from here.
void MZVoucherUseSettingController::previewProducts() {
  auto made = platform::ScreenRegistry::shared().instantiate(MZMarketProductBaseController::kStoryboard,
                                                             MZPreviewProductController::kIdentifier);
  auto preview = made ? std::dynamic_pointer_cast<MZPreviewProductController>(*made) : nullptr;
  auto navigation = navigationController();
  if (!preview || !navigation) return;
  preview->originalSelectedProducts = voucherModel->productArray;
  preview->previewType = 1;
  navigation->pushViewController(preview, true);
}

void MZVoucherUseSettingController::scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) {
  // Only a drag that leaves the list coasting ends the edit; a slow drag keeps the keyboard open.
  if (willDecelerate) resignActive();
}

// Takes the hint out before typing starts, or it would become part of the description. Text that
// is already there stays.
void MZVoucherUseSettingController::textViewDidBeginEditing(platform::TextView& text) {
  if (text.text() == kPlaceholder) {
    text.setText("");
    text.setTextColor(platform::Color::black());
  }
  descTextView = std::static_pointer_cast<platform::TextView>(text.shared_from_this());
}

void MZVoucherUseSettingController::textViewDidEndEditing(platform::TextView& text) {
  if (text.text().empty()) {
    text.setText(kPlaceholder);
    text.setTextColor(platform::Color::lightGray());
    // The view gets the hint back while the record gets an empty string, so the hint itself is not
    // stored as a description.
    voucherModel->usedDesc = "";
  } else {
    voucherModel->usedDesc = text.text();
  }
  descTextView = nullptr;
}

void MZVoucherUseSettingController::textFieldDidBeginEditing(platform::TextField& field) {
  activedTextField = std::static_pointer_cast<platform::TextField>(field.shared_from_this());
}

void MZVoucherUseSettingController::textFieldDidEndEditing(platform::TextField& field) {
  voucherModel->servicePhone = field.text();
  // Cleared before the reload, so that the screen no longer holds a field whose cell the reload
  // may replace.
  activedTextField = nullptr;
  tableView->reloadData();
}

bool MZVoucherUseSettingController::textFieldShouldReturn(platform::TextField& field) {
  // Giving up focus leads to textFieldDidEndEditing, which does the storing.
  field.resignFirstResponder();
  return true;
}
