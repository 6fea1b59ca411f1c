/*
 * Sets up the WeChat card of a voucher: the switch, a colour, a title and subtitle, and a web
 * preview. All of it is written into the shared voucher record, from which cellForRow redraws the
 * rows. The colour starts as the first of the option list, which may be at hand at once or arrive
 * later, and is replaced by the merchant's pick from the colour sheet. Title and subtitle reach
 * the record when their edit ends, so taps and the switch end the edit before they act.
 */
#include "marketing/screens/MZWXCardController.h"

#include "goods/MZGoodsLook.h"
#include "marketing/MZVoucherOptionManager.h"
#include "marketing/screens/MZVoucherFormCells.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZColorManager.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

using namespace MZVoucherFormCells;

void MZWXCardController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle("微信卡包");
  // Both applyDefaultColor and the table callbacks read the record unchecked, so it is made before
  // either can run.
  if (!voucherModel) voucherModel = std::make_shared<MZVoucherModel>();
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  auto self = std::static_pointer_cast<MZWXCardController>(shared_from_this());
  tableView = MZGoodsLook::groupedTable(view()->bounds());
  tableView->setTableHeaderView(std::make_shared<platform::View>(platform::Rect(0, 0, view()->bounds().width(), 20)));
  tableView->setTableFooterView(std::make_shared<platform::View>());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);
  // Runs after the table is built, because applyDefaultColor reloads it.
  if (voucherModel->wxCardColor.empty()) {
    std::weak_ptr<MZWXCardController> weak = self;
    // The default is tried twice: now with whatever getData returns, and again when its callback
    // reports success. If the first try set a colour, the second stops at the check for an empty
    // wxCardColor. The weak pointer lets the screen go while the request is still running.
    applyDefaultColor(MZVoucherOptionManager::sharedInstance().getData({[weak](const platform::Result<void>& took) {
      auto screen = weak.lock();
      if (screen && took) screen->applyDefaultColor(MZVoucherOptionManager::sharedInstance().optionModel());
    }, "card colours"}));
  }
}

void MZWXCardController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  resignActive();
}

void MZWXCardController::applyDefaultColor(const std::shared_ptr<MZVoucherOptionModel>& options) {
  // A late list never replaces a colour the merchant has chosen meanwhile.
  if (!options || options->colors.empty() || !voucherModel->wxCardColor.empty()) return;
  // Value and text belong together: the value fills wxCardColor, whose being empty means that no
  // colour is chosen, and the text fills wxCardColorRGB, which the swatch is drawn from.
  voucherModel->wxCardColor = options->colors.front().value;
  voucherModel->wxCardColorRGB = options->colors.front().text;
  tableView->reloadData();
}

void MZWXCardController::resignActive() {
  if (activedTextField) activedTextField->resignFirstResponder();
}

// Below the table's own 20-point head, a later group without a heading of its own lies 10 points
// below the one before, so the groups read apart.
std::optional<double> MZWXCardController::heightForHeader(platform::TableView&, long section) {
  // This 30 and the 50 of heightForFooter are repeated where the views are built; change them in
  // pairs.
  if (section == 3) return 30;
  return section == 0 ? std::optional<double>() : 10;
}

std::shared_ptr<platform::View> MZWXCardController::viewForHeader(platform::TableView& table, long section) {
  return section == 3 ? footer(table.bounds().width(), 30, "卡券副标题", grey(102)) : nullptr;
}

std::optional<double> MZWXCardController::heightForFooter(platform::TableView&, long section) {
  return section == 2 ? std::optional<double>(50) : std::nullopt;
}

std::shared_ptr<platform::View> MZWXCardController::viewForFooter(platform::TableView& table, long section) {
  return section == 2 ? footer(table.bounds().width(), 50, kTitleFooter, grey(102)) : nullptr;
}

std::shared_ptr<platform::TableViewCell> MZWXCardController::cellForRow(platform::TableView& table,
                                                                        platform::IndexPath indexPath) {
  const double width = table.bounds().width();
  auto self = std::static_pointer_cast<MZWXCardController>(shared_from_this());
  std::weak_ptr<MZWXCardController> weak = self;
  const auto& v = *voucherModel;
  switch (indexPath.section) {
    case 0: {
      auto cell = settingCell(width, "微信卡包(券)");
      auto toggle = switchOf(*cell);
      toggle->setOn(v.isWXCardOn);
      toggle->setEnabled(isNew());
      // The action holds the screen weakly, since the screen itself holds the table and so this
      // switch.
      toggle->addAction(platform::kValueChanged, [weak](platform::Control& control) {
        if (auto screen = weak.lock()) screen->switchAction(static_cast<platform::Switch&>(control).isOn());
      });
      return cell;
    }
    case 1: {
      auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default,
                                                            isNew() ? "settingsColor" : "settingsColorNotEdit");
      cell->setFrame(platform::Rect(0, 0, width, 44));
      auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, 150, 44));
      label->setTag(kLabelTag);
      label->setText("卡券颜色");
      label->setFont(platform::Font::system(15));
      label->setTextColor(grey(80));
      cell->contentView()->addSubview(label);
      // A new voucher leaves room for the arrow on the right. At a width of 375 the swatch spans
      // 300 to 340 with the arrow and 320 to 360 without it, which keeps a margin of 15.
      auto swatch = std::make_shared<platform::ImageView>(platform::Rect(width - (isNew() ? 75 : 55), 12, 40, 20));
      swatch->setTag(kSwatchTag);
      // The picture is made in the swatch's own size, so the frame has to be set by then.
      swatch->setImage(platform::Image::withColor(MZColorManager::getColorFromColorString(v.wxCardColorRGB),
                                                  swatch->frame().size));
      swatch->layer().setBorderWidth(0.5);
      swatch->layer().setBorderColor(grey(217));
      cell->contentView()->addSubview(swatch);
      if (isNew()) cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
      return cell;
    }
    case 2: {
      auto cell = editCell(width, "卡券标题");
      auto field = fieldOf(*cell);
      field->setText(v.wxCardName);
      field->setAttributedPlaceholder({platform::TextRun{"点击设置", std::nullopt, grey(153)}});
      field->setTextColor(isNew() ? grey(80) : grey(153));
      field->setEnabled(isNew());
      field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
      return cell;
    }
    case 3: {
      // The identifier does more than name the cell: textFieldDidEndEditing recognises the
      // subtitle by "descCell". Under another name the subtitle would be stored as the title.
      auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "descCell");
      cell->setFrame(platform::Rect(0, 0, width, 44));
      auto field = std::make_shared<platform::TextField>(platform::Rect(15, 0, width - 30, 44));
      field->setTag(kLabelTag);
      field->setText(v.wxCardSubName);
      field->setTextColor(grey(80));
      field->setEnabled(isNew());
      field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
      cell->contentView()->addSubview(field);
      cell->setSelectionStyle(platform::CellSelectionStyle::None);
      return cell;
    }
    // Section 4, the number that didSelectRow tests before it opens the preview.
    default: {
      auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "previewCell");
      cell->setFrame(platform::Rect(0, 0, width, 44));
      auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, width - 30, 44));
      label->setTag(kLabelTag);
      label->setText("预览微信卡券");
      label->setTextColor(platform::Color::rgb255(45, 145, 238));
      cell->contentView()->addSubview(label);
      return cell;
    }
  }
}

void MZWXCardController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // Comes first so that a title still being typed is in the record before the preview is made from
  // it.
  resignActive();
  if (indexPath.section == 1 && isNew()) chooseColor();
  if (indexPath.section == 4) previewAction();
}

// Ends the edit, stores the switch, and on switching on resets both member-level fields. Switching
// off again does not bring an earlier level choice back.
void MZWXCardController::switchAction(bool on) {
  resignActive();
  voucherModel->isWXCardOn = on;
  if (on) {
    // A card voucher is open to every member level.
    voucherModel->userLevel = MZVoucherModel::kAllLevels;
    voucherModel->level = 0;
  }
  tableView->reloadData();
}

void MZWXCardController::chooseColor() {
  auto made = platform::ScreenRegistry::shared().instantiate("Market", MZMarketWXColorSheet::kIdentifier);
  // The member keeps the sheet alive while it is shown, as it is not pushed onto a navigation
  // stack. A failed or wrongly typed screen leaves it null and the tap without effect.
  colorSheet = made ? std::dynamic_pointer_cast<MZMarketWXColorSheet>(*made) : nullptr;
  if (!colorSheet) return;
  // A text of any other length, such as the empty one before a colour is known, is not handed
  // over, and the sheet keeps its own initial selection.
  if (platform::utf16Length(voucherModel->wxCardColorRGB) == 7) colorSheet->selectedColor = voucherModel->wxCardColorRGB;
  // The sheet lies over the whole window, not only over this screen.
  colorSheet->view()->setFrame(platform::Screen::main().bounds());
  std::weak_ptr<MZWXCardController> weak = std::static_pointer_cast<MZWXCardController>(shared_from_this());
  colorSheet->finishBlock = [weak](const mzMemberOptionItem& item) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->voucherModel->wxCardColor = item.value;
    screen->voucherModel->wxCardColorRGB = item.text;
    // Row 0 of section 1 is the colour row. Redrawing it alone is enough, as no other row shows
    // the colour.
    screen->tableView->reloadRows({platform::IndexPath::forRow(0, 1)});
  };
  colorSheet->showInWindow();
}

void MZWXCardController::previewAction() {
  // The address is built from the record as it stands now, including changes made on this screen a
  // moment ago.
  auto page = MZWebViewController::webViewWithUrl(MZURLHelper::wechatCardPreviewURLWithVoucher(voucherModel->preview()));
  if (auto navigation = navigationController(); page && navigation) navigation->pushViewController(page, true);
}

void MZWXCardController::scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) {
  // A drag that stops without coasting leaves the edit running.
  if (willDecelerate) resignActive();
}

void MZWXCardController::textFieldDidBeginEditing(platform::TextField& field) {
  activedTextField = std::static_pointer_cast<platform::TextField>(field.shared_from_this());
}

// Works out the length the text would have after the change and refuses it above kTextLimit. With
// 8 units in the field, replacing 3 by 5 gives 8 + 5 - 3 = 10. Lengths are UTF-16 units, so an
// emoji outside the basic plane counts as two.
bool MZWXCardController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                         const std::string& replacement) {
  const std::size_t now = platform::utf16Length(field.text());
  const std::size_t added = platform::utf16Length(replacement);
  // The lengths are unsigned. Without the min, deleting a range of 5 from a text of 2 would give 2
  // + 0 - 5, wrap to a huge number and be refused; with it the result is 0.
  return now + added - std::min(range.length, now) <= kTextLimit;
}

bool MZWXCardController::textFieldShouldReturn(platform::TextField& field) {
  field.resignFirstResponder();
  return true;
}

// Serves both text rows and tells them apart by the cell's reuse identifier. The subtitle is cut
// to kTextLimit units once more as it is stored.
void MZWXCardController::textFieldDidEndEditing(platform::TextField& field) {
  auto cell = cellOf(field);
  if (cell && cell->reuseIdentifier() == "descCell")
    voucherModel->wxCardSubName = platform::utf16Prefix(field.text(), kTextLimit);
  else
    voucherModel->wxCardName = field.text();
  // Let go before the reload, which builds the subtitle row with a new field; the old one should
  // not stay the active one.
  activedTextField = nullptr;
  tableView->reloadData();
}
