/*
 * Runs a grouped-table form for one voucher and sends the result to the voucher service. Loading
 * copies the opened voucher, or starts an empty one, and picks the buttons; from then on the table
 * callbacks draw from that copy. Typed text enters the copy when a field ends editing, dates come
 * from a picker, and the remaining values are set on pushed screens, after which the table
 * reloads. Create, update and preview therefore end editing first, then check the copy, then act
 * on it. Service replies come back through weak pointers, and a success is passed to the opener's
 * block.
 */
#include "marketing/screens/MZVoucherDetailController.h"

#include <cstdio>
#include <cstdlib>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "account/MZTalkingDataManager.h"
#include "goods/MZGoodsLook.h"
#include "marketing/MZVoucherService.h"
#include "marketing/MZVoucherTexts.h"
#include "marketing/screens/MZVoucherFormCells.h"
#include "marketing/screens/MZVoucherSettingScreen.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "ui/PLDatePicker.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

using namespace MZVoucherFormCells;

namespace {

const platform::Color kAccent = platform::Color::rgb255(255, 80, 80);
// More than a label: cellForRow compares row texts with this string to choose the grey colour, so
// the face value text must use the same wording to be greyed when unset.
constexpr const char* kNotSet = "未设置";
constexpr const char* kSet = "已设置";
constexpr const char* kCardFooter = "同步至微信卡包后，需等待微信审核通过，才能领取";

template <class Values, class Text>
std::string joined(const Values& values, Text text) {
  // Each value is followed by a comma and the last comma is then dropped: ids 11 and 12 give
  // "11,12," and then "11,12". An empty list gives an empty string, and the emptiness test matters
  // because pop_back on an empty string is undefined.
  std::string out;
  for (const auto& value : values) out += text(value) + ",";
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace

std::string MZVoucherDetailController::productsText(const MZVoucherModel& v) {
  return joined(v.productArray, [](const MZProductModel& p) { return std::to_string(p.num_iid); });
}

std::string MZVoucherDetailController::tagsText(const MZVoucherModel& v) {
  return joined(v.tagsArray, [](const MZVoucherTagModel& t) { return t.value; });
}

std::string MZVoucherDetailController::claimStatus(const MZVoucherModel& v) {
  // All six conditions must hold for the row to read as not set, so one departure flips it: a
  // limitedNum of 1 is enough, and so is canShare being false.
  const bool fresh = v.tagsArray.empty() && v.canShare && v.isLimitOrderPrice && v.orderPrice.empty() && v.level <= 0 &&
                     v.limitedNum <= 0;
  return fresh ? kNotSet : kSet;
}

std::string MZVoucherDetailController::useStatus(const MZVoucherModel& v) {
  // The reverse of the claim row: any one of these four makes the row read as set.
  const bool set = !v.productArray.empty() || v.isRemindOnTime || !v.usedDesc.empty() || v.isUseOnOriginalPrice;
  return set ? kSet : kNotSet;
}

// False while no permission is held. The answer also moves the last section, since settingsSection
// is 4 with the card row and 3 without, so the table callbacks must all ask here rather than
// assume a fixed number.
bool MZVoucherDetailController::wxCardShown() const {
  const auto& permission = MZShopRights::shared().permission();
  return permission && permission->is_promocard_weixin_cansync;
}

void MZVoucherDetailController::viewDidLoad() {
  auto self = std::static_pointer_cast<MZVoucherDetailController>(shared_from_this());
  tableView = MZGoodsLook::groupedTable(view()->bounds());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  tableView->setTableHeaderView(std::make_shared<platform::View>(platform::Rect(0, 0, 0, 20)));
  view()->addSubview(tableView);

  const double width = platform::Screen::main().applicationFrame().width();
  footerView = std::make_shared<platform::View>(platform::Rect(0, 0, width, 70));
  saveButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 15, width - 30, 40));
  saveButton->setTitle(kSaveTitle);
  saveButton->setTitleColor(platform::Color::whiteColor());
  saveButton->setBackgroundImage(MZColorManager::imageWithColor(kAccent));
  // Placed at y 70, just below a footer 70 high. Only the taller footer of a valid existing
  // voucher, 128, has room for it: the button ends at 110.
  invalidateButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 70, width - 30, 40));
  invalidateButton->setTitle(kInvalidateTitle);
  invalidateButton->setTitleColor(kAccent);
  invalidateButton->setTitleColor(kAccent, platform::kStateHighlighted);
  invalidateButton->setBackgroundImage(MZColorManager::imageWithColor(grey(200)), platform::kStateHighlighted);
  invalidateButton->layer().setBorderWidth(1);
  invalidateButton->layer().setBorderColor(kAccent);
  invalidateButton->layer().setCornerRadius(4);
  footerView->addSubview(saveButton);
  footerView->addSubview(invalidateButton);
  // The screen owns the buttons and the buttons own their actions, so a strong capture would form
  // a cycle and keep the screen alive.
  std::weak_ptr<MZVoucherDetailController> weak = self;
  invalidateButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->invalidateAction();
  });

  isCreateNewVoucher = true;
  originalIsUsedOnAllProducts = true;
  if (voucher) {
    isCreateNewVoucher = false;
    // Taken from the opened voucher because the copy's flag may change during editing; openSetting
    // hands this original value to the setting screens.
    originalIsUsedOnAllProducts = voucher->isUsedOnAllProducts;
    // A separate object, so that edits leave the opened voucher as it was and backAction can
    // compare the two.
    voucherModel = std::make_shared<MZVoucherModel>(*voucher);
    setTitle(voucher->name);
    // An invalid voucher gets no footer at all, and so neither a save nor an invalidate button.
    if (!voucherModel->isInvalid()) {
      footerView->setFrame(platform::Rect(0, 0, width, 128));
      invalidateButton->setHidden(false);
      saveButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->updateAction();
      });
      tableView->setTableFooterView(footerView);
    }
  } else {
    voucherModel = std::make_shared<MZVoucherModel>();
    setTitle("添加优惠券");
    footerView->setFrame(platform::Rect(0, 0, width, 70));
    invalidateButton->setHidden(true);
    saveButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto screen = weak.lock()) screen->createAction();
    });
    tableView->setTableFooterView(footerView);
  }
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZVoucherDetailController::previewAction), "预览", std::nullopt, self));
  navigationItem().setLeftBarButtonItem(
      MZBarButtonItem::initImgLeftBarBtnWithSelector(MZBarButtonItem::action(&MZVoucherDetailController::backAction), self));
  MZShopRights::shared().updatePermission();
}

void MZVoucherDetailController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // A setting screen may have changed the working copy.
  tableView->reloadData();
}

bool MZVoucherDetailController::navigationShouldPopOnBackButton() {
  // backAction does the popping itself, at once or after the merchant confirms, so the answer is
  // false to stop a second pop by the caller.
  backAction();
  return false;
}

// Ending the edit leads to textFieldDidEndEditing, which writes the typed text into the working
// copy. Code that reads or compares the copy calls this first, or the last typed name or total
// would be missing.
void MZVoucherDetailController::resignActive() {
  if (activedTextField) activedTextField->resignFirstResponder();
}

// The order is name and face value, total, dates, the card row if permitted, then the claim and
// use settings. Row counts, footers, cells and taps all rely on this order and must change
// together.
long MZVoucherDetailController::numberOfSections(platform::TableView&) { return wxCardShown() ? 5 : 4; }

long MZVoucherDetailController::numberOfRows(platform::TableView&, long section) {
  if (section == 0 || section == 2 || section == settingsSection()) return 2;
  return 1;
}

std::optional<double> MZVoucherDetailController::heightForHeader(platform::TableView&, long) { return 10; }

std::optional<std::string> MZVoucherDetailController::stockFooter() const {
  if (!voucher || isInvalidMode()) return std::nullopt;
  // The stock against the total as the platform holds them, not a total being typed.
  const auto& v = *voucher;
  // Shown once a fifth or less is left: with a total of 100, a stock of 20 shows the footer and 21
  // does not. An empty total counts as 0, so then any positive stock hides it.
  if (v.stock > std::atoi(v.quantity.c_str()) * 0.2) return std::nullopt;
  return "剩余张数: " + std::to_string(v.stock);
}

// Uses the same tests and heights as viewForFooter, 30 for the stock and 42 or 30 for the card
// note depending on screen width, so a change to one needs the same change in the other.
std::optional<double> MZVoucherDetailController::heightForFooter(platform::TableView&, long section) {
  if (section == 1 && stockFooter()) return 30;
  if (wxCardShown() && section == 3) return platform::Screen::main().applicationFrame().width() <= 320 ? 42 : 30;
  return 0.01;
}

std::shared_ptr<platform::View> MZVoucherDetailController::viewForFooter(platform::TableView& table, long section) {
  const double width = table.bounds().width();
  if (section == 1) {
    if (auto text = stockFooter()) return footer(width, 30, *text, kAccent);
  }
  if (wxCardShown() && section == 3)
    return footer(width, platform::Screen::main().applicationFrame().width() <= 320 ? 42 : 30, kCardFooter, grey(102));
  return nullptr;
}

std::shared_ptr<platform::TableViewCell> MZVoucherDetailController::cellForRow(platform::TableView& table,
                                                                               platform::IndexPath indexPath) {
  const double width = table.bounds().width();
  const auto& v = *voucherModel;
  auto self = std::static_pointer_cast<MZVoucherDetailController>(shared_from_this());
  const long section = indexPath.section;
  // The two rows typed in place. Both stay editable for an existing valid voucher, unlike the face
  // value and the dates, which lock once the voucher has a group id.
  if ((section == 0 && indexPath.row == 0) || section == 1) {
    const bool name = section == 0;
    auto cell = editCell(width, name ? "优惠券名称" : "发放总量");
    auto field = fieldOf(*cell);
    field->setText(name ? v.name : v.quantity);
    if (name) {
      field->setPlaceholder("用优惠亮点，吸引客户领取");
    } else {
      field->setKeyboardType(platform::KeyboardType::NumberPad);
      field->setClearButtonMode(platform::ViewMode::Never);
    }
    field->setEnabled(!isInvalidMode());
    field->setTextColor(isInvalidMode() ? grey(153) : grey(80));
    // Without the delegate the typed text would never reach the working copy.
    field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
    return cell;
  }
  auto valueCell = [&](const std::string& label, const std::string& text, bool indicator, platform::Color colour) {
    auto cell = textCell(width, label, indicator);
    auto value = valueOf(*cell);
    value->setText(text);
    value->setTextColor(colour);
    return cell;
  };
  // A nonzero group id marks a voucher the platform already holds. Its face value and dates are
  // drawn grey without an indicator, matching didSelectRow, which ignores taps on them.
  const bool existing = v.groupId != 0;
  if (section == 0) {
    const std::string text = MZVoucherTexts::faceValueText(v);
    const auto colour = existing ? grey(153) : (text == kNotSet ? grey(153) : grey(34));
    return valueCell("面值", text, !existing, colour);
  }
  if (section == 2) {
    const std::string& date = indexPath.row == 0 ? v.startDate : v.expireDate;
    const auto colour = existing || date.empty() ? grey(153) : grey(80);
    return valueCell(indexPath.row == 0 ? "生效时间" : "过期时间", date.empty() ? kNotSet : date, !existing, colour);
  }
  if (wxCardShown() && section == 3) return valueCell("微信卡包", "", true, grey(80));
  // Only the settings section is left here, whichever number it has, because the earlier returns
  // have taken the others.
  const std::string status = indexPath.row == 0 ? claimStatus(v) : useStatus(v);
  return valueCell(indexPath.row == 0 ? "领取设置" : "使用设置", status, true, status == kNotSet ? grey(153) : grey(80));
}

// Editing ends first, so a pushed screen or a reload starts from a copy that includes the typed
// text. The face value and dates open only while the group id is 0; the card and settings rows
// open in every mode.
void MZVoucherDetailController::didSelectRow(platform::TableView&, platform::IndexPath indexPath) {
  resignActive();
  const bool fresh = voucherModel->groupId == 0;
  const long section = indexPath.section;
  if (section == 0 && indexPath.row == 1) {
    if (fresh) openSetting("voucherValue");
  } else if (section == 2) {
    if (fresh) pickDate(indexPath.row == 0);
  } else if (wxCardShown() && section == 3) {
    openSetting("voucherCard");
  } else if (section == settingsSection()) {
    openSetting(indexPath.row == 0 ? "voucherGet" : "voucherUse");
  }
}

void MZVoucherDetailController::openSetting(const char* identifier) {
  auto made = platform::ScreenRegistry::shared().instantiate("Market", identifier);
  auto navigation = navigationController();
  if (!made || !navigation) return;
  if (auto* setting = dynamic_cast<MZVoucherSettingScreen*>(made->get())) {
    // Setting screens receive the working copy, not the opened voucher, so what they change shows
    // up when viewWillAppear reloads the table.
    setting->setVoucherModel(voucherModel);
    setting->setOpening(isCreateNewVoucher, originalIsUsedOnAllProducts);
  }
  navigation->pushViewController(*made, true);
}

void MZVoucherDetailController::pickDate(bool start) {
  std::weak_ptr<MZVoucherDetailController> weak = std::static_pointer_cast<MZVoucherDetailController>(shared_from_this());
  // The start flag is captured by value and selects which date the choice is written to, the same
  // one the picker opened with. If the screen has gone by then, the choice is dropped.
  auto picker = PLDatePicker::initWithTitle(start ? "请选择生效时间" : "请选择过期时间",
                                            start ? voucherModel->startDate : voucherModel->expireDate,
                                            [weak, start](const std::string& chosen) {
                                              auto self = weak.lock();
                                              if (!self) return;
                                              (start ? self->voucherModel->startDate : self->voucherModel->expireDate) = chosen;
                                              self->tableView->reloadData();
                                            });
  picker->showInView();
}

void MZVoucherDetailController::scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) {
  // Only a drag that goes on scrolling after release ends the edit; a slow drag that stops under
  // the finger leaves the field active.
  if (willDecelerate) resignActive();
}

void MZVoucherDetailController::textFieldDidBeginEditing(platform::TextField& field) {
  activedTextField = std::static_pointer_cast<platform::TextField>(field.shared_from_this());
}

bool MZVoucherDetailController::textFieldShouldReturn(platform::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void MZVoucherDetailController::textFieldDidEndEditing(platform::TextField& field) {
  // Clears the field only if it is still the remembered one, as another field may already have
  // begun editing and taken its place.
  if (activedTextField.get() == &field) activedTextField = nullptr;
  auto cell = cellOf(field);
  auto indexPath = cell ? tableView->indexPathForCell(*cell) : std::nullopt;
  // Falls back to the row at the cell's position when the table no longer gives an index for the
  // cell. With neither, there is no telling name from total, and the text is not stored.
  if (!indexPath && cell) indexPath = tableView->indexPathForRowAtPoint(cell->frame().origin);
  if (!indexPath) return;
  if (indexPath->section == 0) {
    voucherModel->name = field.text();
  } else if (indexPath->section == 1) {
    const std::string& text = field.text();
    // A negative count is ignored; the total stays.
    if (text.empty() || std::atoi(text.c_str()) >= 0) voucherModel->quantity = text;
  }
}

void MZVoucherDetailController::showCheck(const std::string& message) {
  PLAlertView::showAlertViewWithTitle("", message, "知道了", {}, nullptr);
}

// Pairs with finishSaving, which the reply handlers call before looking at the result, so the
// loading view is gone before an error or alert appears.
void MZVoucherDetailController::startSaving() {
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
}

void MZVoucherDetailController::finishSaving() {
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  MZViewControllerLoader::dismiss();
}

void MZVoucherDetailController::createAction() {
  resignActive();
  if (auto failure = MZVoucherTexts::creationFailure(*voucherModel)) return showCheck(*failure);
  startSaving();
  std::weak_ptr<MZVoucherDetailController> weak = std::static_pointer_cast<MZVoucherDetailController>(shared_from_this());
  // Reached only when the local check finds nothing wrong. The reply has three outcomes: an error
  // shows a toast, false shows an alert, and true logs the event and calls voucherBlock. This
  // screen does not pop itself on success; that is left to the block.
  MZVoucherService::createVoucher(voucherModel, productsText(*voucherModel), tagsText(*voucherModel),
                                  {[weak](platform::Result<bool> created) {
                                     auto self = weak.lock();
                                     if (!self) return;
                                     self->finishSaving();
                                     if (!created) return MZErrorToast::show(created.error());
                                     // A reply without the new voucher made nothing: the editor stays.
                                     if (!*created) return self->showCheck("创建失败，请重试");
                                     MZTalkingDataManager::sendEvent(kCreatedEvent);
                                     if (self->voucherBlock) self->voucherBlock();
                                   },
                                   "create voucher"});
}

// Shared end of updating and invalidating. An error and a false answer are told apart, and both
// leave the editor open without calling voucherBlock.
void MZVoucherDetailController::handleChange(platform::Result<bool> answer, const std::string& defaultMessage) {
  finishSaving();
  if (!answer) return MZErrorToast::show(answer.error(), defaultMessage);
  if (!*answer) return showCheck("更新失败，请重试");
  if (voucherBlock) voucherBlock();
}

void MZVoucherDetailController::updateAction() {
  // With no opened voucher there is nothing to update, so the call becomes a creation, with the
  // creation checks.
  if (!voucher) return createAction();
  resignActive();
  if (auto failure = MZVoucherTexts::updateFailure(*voucherModel)) return showCheck(*failure);
  startSaving();
  std::weak_ptr<MZVoucherDetailController> weak = std::static_pointer_cast<MZVoucherDetailController>(shared_from_this());
  MZVoucherService::updateVoucher(voucherModel, productsText(*voucherModel), tagsText(*voucherModel),
                                  {[weak](platform::Result<bool> updated) {
                                     if (auto self = weak.lock()) self->handleChange(std::move(updated), "获取数据失败");
                                   },
                                   "update voucher"});
}

void MZVoucherDetailController::invalidateAction() {
  std::weak_ptr<MZVoucherDetailController> weak = std::static_pointer_cast<MZVoucherDetailController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", "优惠券失效后不可恢复", "取消", {"确定"}, [weak](const PLPlatformAlert&, long index) {
    auto self = weak.lock();
    // Index 0 is the first button of the list, the confirming one, not the cancel button;
    // backAction reads its alert the same way.
    if (self && index == 0) self->confirmInvalidate();
  });
}

void MZVoucherDetailController::confirmInvalidate() {
  resignActive();
  startSaving();
  std::weak_ptr<MZVoucherDetailController> weak = std::static_pointer_cast<MZVoucherDetailController>(shared_from_this());
  // Sends only the group id of the opened voucher, so unsaved edits in the copy are neither
  // checked nor saved.
  MZVoucherService::invalidateVoucher(voucher ? voucher->groupId : 0,
                                      {[weak](platform::Result<bool> done) {
                                         if (auto self = weak.lock()) self->handleChange(std::move(done), "获取数据失败");
                                       },
                                       "invalidate voucher"});
}

void MZVoucherDetailController::previewAction() {
  resignActive();
  // Applies the check that saving would apply, chosen by group id, and then previews the working
  // copy, so unsaved edits are included.
  const auto failure = voucherModel->groupId == 0 ? MZVoucherTexts::creationFailure(*voucherModel)
                                                  : MZVoucherTexts::updateFailure(*voucherModel);
  if (failure) return showCheck(*failure);
  auto page = MZWebViewController::webViewWithUrl(MZURLHelper::voucherPreviewURLWithVoucher(voucherModel->preview()));
  if (auto navigation = navigationController(); page && navigation) navigation->pushViewController(page, true);
}

void MZVoucherDetailController::backAction() {
  resignActive();
  // A new voucher is compared with an empty model, so an untouched form leaves without a question.
  const MZVoucherModel reference = voucher ? *voucher : MZVoucherModel();
  auto navigation = navigationController();
  if (voucherModel->isEqualToVoucher(reference)) {
    if (navigation) navigation->popViewController(true);
    return;
  }
  // The alert needs only the navigation stack, held weakly so that a waiting alert does not keep
  // it alive.
  std::weak_ptr<platform::NavigationController> weakNavigation = navigation;
  PLAlertView::showAlertViewWithTitle("", kUnsavedMessage, "取消", {"确定返回"},
                                      [weakNavigation](const PLPlatformAlert&, long index) {
                                        auto stack = weakNavigation.lock();
                                        if (stack && index == 0) stack->popViewController(true);
                                      });
}
