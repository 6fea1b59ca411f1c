/*
 * Edits the tiers of an activity directly in the shared fullCutInfo record. Section 0 of the table
 * holds the form, and section n holds promote_list[n - 1], so changes to the list and to the
 * table's sections have to go together. Amounts are written when a field ends editing, while
 * postage, voucher and gift are written by closures from sheets and pushed screens. Those closures
 * carry a tier index and check it again on return. A change of form or tier count is followed by
 * updateAddControl.
 */
#include "marketing/screens/MZFullCutSettingController.h"

#include <cstdio>
#include <cstdlib>

#include "goods/MZGoodsLook.h"
#include "marketing/MZFullCutService.h"
#include "marketing/screens/MZGiftController.h"
#include "marketing/screens/MZVoucherController.h"
#include "marketing/screens/MZVoucherFormCells.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "service/MZServerConfig.h"
#include "service/MZTextVerify.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

using namespace MZVoucherFormCells;

namespace {

constexpr const char* kSingle = MZFullCutModel::kSingleForm;
constexpr const char* kMulti = MZFullCutModel::kMultiForm;
constexpr const char* kHeaderText = "设置优惠门槛，消费指定金额可享受优惠：";

// Zero becomes an empty text, so the field shows its placeholder instead of "0.00"; 12.5 gives
// "12.50". An emptied field is read back as 0, so the two directions agree.
std::string amountText(double value) {
  if (value == 0) return {};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

}  // namespace

std::string MZFullCutSettingController::giftAlertTitle() {
  return "请至" + MZServerConfig::current().shopWebBase +
         "后台登录您的店铺，“应用营销”—“基础应用中选择”赠品“进行添加和配置。";
}

void MZFullCutSettingController::viewDidLoad() {
  auto self = std::static_pointer_cast<MZFullCutSettingController>(shared_from_this());
  // The opener normally shares its own record. Without one an empty record is made, because the
  // table callbacks and updateAddControl read through this pointer unchecked.
  if (!fullCutInfo) fullCutInfo = std::make_shared<MZFullCutModel>();
  tableView = MZGoodsLook::groupedTable(view()->bounds());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);
  const double width = view()->bounds().width();
  addPromoteV = std::make_shared<platform::View>(platform::Rect(0, 0, width, 70));
  auto inner = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 15, width - 30, 40));
  inner->setTag(110);
  inner->setTitle("添加一级优惠");
  inner->setTitleColor(platform::Color::rgb255(255, 80, 80));
  inner->layer().setBorderWidth(0.5);
  inner->layer().setBorderColor(platform::Color::rgb255(217, 217, 217));
  std::weak_ptr<MZFullCutSettingController> weak = self;
  inner->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->addPromoteLevelAction();
  });
  addPromoteV->addSubview(inner);
  tableView->setTableFooterView(addPromoteV);
  setTitle("优惠设置");
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  // Comes after the footer and the table exist: this call hides or shows the footer, and the gift
  // reply reloads the table.
  updateAddControl();
  loadGifts();
}

void MZFullCutSettingController::viewWillDisappear(bool animated) {
  // The last typed amount is stored before the editor reads the record.
  view()->endEditing(true);
  platform::ViewController::viewWillDisappear(animated);
}

void MZFullCutSettingController::loadGifts() {
  // Gifts are assumed to exist until a reply proves otherwise. A failed request leaves this true,
  // so a network problem does not mark stored gifts as gone or block the chooser.
  isHaveGift = true;
  std::weak_ptr<MZFullCutSettingController> weak =
      std::static_pointer_cast<MZFullCutSettingController>(shared_from_this());
  MZFullCutService::loadGiftProductListWithBlock({[weak](platform::Result<MZFullCutService::Gifts> gifts) {
                                                    auto screen = weak.lock();
                                                    if (!screen) return;
                                                    MZViewControllerLoader::dismissInView(screen->view());
                                                    if (gifts) {
                                                      screen->isHaveGift = !gifts->empty();
                                                    } else if (gifts.error().serverResponse) {
                                                      MZErrorToast::show(gifts.error());
                                                    }
                                                    screen->tableView->reloadData();
                                                  },
                                                  "full-cut gifts"});
}

void MZFullCutSettingController::updateAddControl() {
  // The single form allows one tier, so the button is hidden there whatever the count. Any other
  // form shows it until kMaxTiers is reached.
  addPromoteV->setHidden(fullCutInfo->promoteForm == kSingle || fullCutInfo->promote_list.size() >= kMaxTiers);
}

long MZFullCutSettingController::numberOfSections(platform::TableView&) {
  // One section for the form plus one per tier: two tiers make three sections.
  return 1 + static_cast<long>(fullCutInfo->promote_list.size());
}

long MZFullCutSettingController::numberOfRows(platform::TableView&, long section) {
  if (section == 0) return 1;
  // The first tier has rows 0 to 5; later tiers have a seventh, row 6, for deletion. That keeps
  // the first tier from being removed, which deleteTier also refuses.
  return section == 1 ? 6 : 7;
}

std::optional<double> MZFullCutSettingController::heightForHeader(platform::TableView&, long section) {
  // Section 1 needs 34 points because its caption label runs from 7 to 31; elsewhere the header is
  // just a gap of 10.
  return section == 1 ? 34 : 10;
}

std::shared_ptr<platform::View> MZFullCutSettingController::viewForHeader(platform::TableView& table, long section) {
  if (section != 1) return nullptr;
  const double width = table.bounds().width();
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, 34));
  auto text = std::make_shared<platform::Label>(platform::Rect(15, 7, width - 30, 24));
  text->setText(kHeaderText);
  text->setFont(platform::Font::system(13));
  text->setTextColor(grey(102));
  header->addSubview(text);
  return header;
}

// Row numbers carry the meaning here: 0 reach amount, 1 postage, 2 cut, 3 points, 4 voucher, 5
// gift, 6 delete. didSelectRow and textFieldDidEndEditing rely on the same numbers, so a reordered
// row has to change in all three.
std::shared_ptr<platform::TableViewCell> MZFullCutSettingController::cellForRow(platform::TableView& table,
                                                                                platform::IndexPath indexPath) {
  const double width = table.bounds().width();
  auto self = std::static_pointer_cast<MZFullCutSettingController>(shared_from_this());
  if (indexPath.section == 0) {
    auto cell = textCell(width, "优惠方式", true);
    valueOf(*cell)->setText(fullCutInfo->promoteForm);
    return cell;
  }
  // Section 1 maps to tier 0. at() throws if the table asks for a section the list no longer has,
  // so the list and the sections must change together.
  const auto& tier = fullCutInfo->promote_list.at(static_cast<std::size_t>(indexPath.section - 1));
  auto field = [&](const std::string& caption, long tag, const std::string& text, const char* placeholder) {
    auto cell = editCell(width, caption);
    auto input = fieldOf(*cell);
    (void)tag;  // the row tells which amount a field holds
    input->setText(text);
    input->setPlaceholder(placeholder);
    input->setKeyboardType(platform::KeyboardType::DecimalPad);
    // As the field's delegate, the screen gets the typed text through textFieldDidEndEditing;
    // without this line it would never reach the record.
    input->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
    return cell;
  };
  auto value = [&](const std::string& caption, long tag, const std::string& text) {
    auto cell = textCell(width, caption, true);
    (void)tag;
    valueOf(*cell)->setText(text);
    return cell;
  };
  switch (indexPath.row) {
    case 0:
      return field("满", kPayMoneyTag, amountText(tier.payMoney), "请输入金额");
    case 1:
      return value("免运费", kPostTag, tier.isFreePost ? kFreePost : "");
    case 2:
      return field("减", kCutPayTag, amountText(tier.cutPay), "请输入金额");
    case 3:
      return field("送积分", kScoreTag, tier.giveScore == 0 ? "" : std::to_string(tier.giveScore), "请输入积分");
    case 4: {
      auto cell = value("送优惠", kTicketTag, tier.giveTicketName);
      auto label = valueOf(*cell);
      // The same label shows a hint or a voucher name, so font and colour are set in both
      // branches.
      if (tier.giveTicketName.empty()) {
        label->setText(kVoucherHint);
        label->setFont(platform::Font::system(13));
        label->setTextColor(grey(153));
      } else {
        label->setFont(platform::Font::system(17));
        label->setTextColor(platform::Color::black());
      }
      return cell;
    }
    case 5: {
      auto cell = value("送赠品", kGiftTag, tier.giftName);
      auto label = valueOf(*cell);
      label->setTextColor(grey(34));
      // An id without a name is a gift that was chosen but can no longer be named, unlike id 0,
      // which means none was chosen and leaves the row blank.
      if (tier.giftName.empty() && tier.giftID != 0) {
        label->setText(kGiftGone);
        label->setTextColor(grey(153));
      }
      // When the shop has no gifts at all, even a stored name is replaced, as that gift cannot be
      // given any more.
      if (!isHaveGift && tier.giftID != 0) label->setText(kGiftGone);
      return cell;
    }
    default: {
      auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "deleteCell");
      cell->textLabel()->setText("删除此级优惠");
      cell->textLabel()->setTextColor(platform::Color::rgb255(255, 80, 80));
      return cell;
    }
  }
}

// Ending the edit stores the amount before the field's row starts to move.
void MZFullCutSettingController::scrollViewWillBeginDragging(platform::ScrollView&) { view()->endEditing(true); }

void MZFullCutSettingController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  // Must precede the actions below: ending the edit writes the amount to the tier its row stands
  // for now, and deleting a tier first would shift those positions.
  view()->endEditing(true);
  table.deselectRow(indexPath, true);
  if (indexPath.section == 0) {
    selectedModel.reset();
    return choosePromoteForm();
  }
  const auto tier = static_cast<std::size_t>(indexPath.section - 1);
  if (tier >= fullCutInfo->promote_list.size()) return;
  selectedModel = tier;
  switch (indexPath.row) {
    case 1:
      return chooseFreePost(tier);
    case 4:
      return pickVoucher(tier);
    case 5:
      return pickGift(tier);
    case 6:
      return deleteTier(tier);
    default: {
      // The amount rows: the keyboard on the row's field.
      auto cell = table.cellForRow(indexPath);
      if (auto input = cell ? fieldOf(*cell) : nullptr) input->becomeFirstResponder();
    }
  }
}

void MZFullCutSettingController::choosePromoteForm() {
  std::weak_ptr<MZFullCutSettingController> weak =
      std::static_pointer_cast<MZFullCutSettingController>(shared_from_this());
  auto sheet = MZBlockActionSheet::initWithTitle(
      "请选择优惠方式",
      [weak](long index) {
        auto screen = weak.lock();
        // Index 0 is the single form and 1 the multi form; the cancel button comes after them at 2
        // and changes nothing.
        if (!screen || index > 1) return;
        auto& activity = *screen->fullCutInfo;
        if (index == 0) {
          activity.promoteForm = kSingle;
          // Going to the single form drops all tiers but the first, and going back does not
          // restore them. With three tiers one remains; with none, the next line adds an empty
          // one, so the form always has a tier to fill in.
          activity.promote_list.resize(std::min<std::size_t>(activity.promote_list.size(), 1));
          if (activity.promote_list.empty()) activity.promote_list.emplace_back();
        } else {
          activity.promoteForm = kMulti;
        }
        screen->updateAddControl();
        screen->tableView->reloadData();
      },
      std::nullopt, std::nullopt, std::string(kSingle));
  sheet->addButtonWithTitle(kMulti);
  sheet->setCancelButtonIndex(sheet->addButtonWithTitle("取消"));
  sheet->showInView(view());
}

void MZFullCutSettingController::addPromoteLevelAction() {
  auto& tiers = fullCutInfo->promote_list;
  if (tiers.size() >= kMaxTiers) return;
  // The record grows before insertSections, so numberOfSections already returns the new count when
  // the table asks.
  tiers.emplace_back();
  updateAddControl();
  // The footer's 70 points count only while it will still be shown after this tier. With content
  // 900 high in a view of 568 and room for more tiers, the offset is 900 - 568 + 252 + 70 = 654.
  // Short content can give a negative result, which becomes 0.
  const double offset = tableView->contentSize().height - view()->bounds().height() + 252 +
                        (tiers.size() < kMaxTiers ? 70 : 0);
  tableView->setContentOffset(platform::Point{0, std::max(0.0, offset)}, false);
  // With the form in section 0, the last tier's section number equals the tier count: adding a
  // second tier inserts section 2.
  tableView->insertSections({static_cast<long>(tiers.size())}, platform::TableRowAnimation::Right);
}

void MZFullCutSettingController::deleteTier(std::size_t tier) {
  auto& tiers = fullCutInfo->promote_list;
  if (tier == 0 || tier >= tiers.size()) return;  // the first tier stays
  tiers.erase(tiers.begin() + static_cast<long>(tier));
  selectedModel.reset();
  updateAddControl();
  // The table section is one past the list index, so tier 1 removes section 2. The erase above
  // comes first, so that the count the table asks for already fits.
  tableView->deleteSections({static_cast<long>(tier) + 1}, platform::TableRowAnimation::Automatic);
}

void MZFullCutSettingController::chooseFreePost(std::size_t tier) {
  // Captured when the sheet opens, so that the button's text and its effect agree: a tier with
  // free postage is offered "不免运费", and tapping it stores false.
  const bool free = fullCutInfo->promote_list[tier].isFreePost;
  std::weak_ptr<MZFullCutSettingController> weak =
      std::static_pointer_cast<MZFullCutSettingController>(shared_from_this());
  auto sheet = MZBlockActionSheet::initWithTitle(
      "",
      [weak, tier, free](long index) {
        auto screen = weak.lock();
        // Only the first button acts. The index is checked again because the tier may have been
        // removed while the sheet was open.
        if (!screen || index != 0 || tier >= screen->fullCutInfo->promote_list.size()) return;
        screen->fullCutInfo->promote_list[tier].isFreePost = !free;
        screen->tableView->reloadData();
      },
      std::nullopt, std::nullopt, std::string(free ? "不免运费" : kFreePost));
  sheet->setCancelButtonIndex(sheet->addButtonWithTitle("取消"));
  sheet->showInView(view());
}

void MZFullCutSettingController::pickVoucher(std::size_t tier) {
  auto made = platform::ScreenRegistry::shared().instantiate(MZVoucherController::kStoryboard,
                                                             MZVoucherController::kIdentifier);
  auto list = made ? std::dynamic_pointer_cast<MZVoucherController>(*made) : nullptr;
  auto navigation = navigationController();
  if (!list || !navigation) return;
  list->selectedId = static_cast<int>(fullCutInfo->promote_list[tier].giveTicketID);
  list->voucherViewType = 1;
  std::weak_ptr<MZFullCutSettingController> weak =
      std::static_pointer_cast<MZFullCutSettingController>(shared_from_this());
  // The closure keeps the index, not a reference to the tier, since the vector may move its
  // elements before the choice comes back. A null voucher clears id and name, which brings back
  // the hint in this screen and drops the voucher from the list card.
  list->finishedBlock = [weak, tier](const std::shared_ptr<MZVoucherModel>& voucher) {
    auto screen = weak.lock();
    if (!screen || tier >= screen->fullCutInfo->promote_list.size()) return;
    auto& chosen = screen->fullCutInfo->promote_list[tier];
    chosen.giveTicketID = voucher ? voucher->groupId : 0;
    chosen.giveTicketName = voucher ? voucher->name : "";
    screen->tableView->reloadData();
  };
  navigation->pushViewController(list, true);
}

void MZFullCutSettingController::pickGift(std::size_t tier) {
  // Without gifts the merchant is told where to add them, and the chooser does not open. Before
  // the gift reply arrives isHaveGift is still true, so an early tap does open it.
  if (!isHaveGift) {
    PLAlertView::showAlertViewWithTitle(giftAlertTitle(), "", "知道了", {}, nullptr);
    return;
  }
  auto made = platform::ScreenRegistry::shared().instantiate(MZGiftController::kStoryboard, MZGiftController::kIdentifier);
  auto chooser = made ? std::dynamic_pointer_cast<MZGiftController>(*made) : nullptr;
  auto navigation = navigationController();
  if (!chooser || !navigation) return;
  chooser->giftId = fullCutInfo->promote_list[tier].giftID;
  chooser->giftname = fullCutInfo->promote_list[tier].giftName;
  std::weak_ptr<MZFullCutSettingController> weak =
      std::static_pointer_cast<MZFullCutSettingController>(shared_from_this());
  chooser->selectBlock = [weak, tier](std::int64_t giftId, const std::string& name) {
    auto screen = weak.lock();
    if (!screen || tier >= screen->fullCutInfo->promote_list.size()) return;
    // Id and name are stored together; an id left with an empty name would show as kGiftGone.
    screen->fullCutInfo->promote_list[tier].giftID = giftId;
    screen->fullCutInfo->promote_list[tier].giftName = name;
    screen->tableView->reloadData();
  };
  navigation->pushViewController(chooser, true);
}

bool MZFullCutSettingController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                                 const std::string& replacement) {
  return MZTextVerify::shouldChangeCharactersWithTextField(field, {range.location, range.length}, replacement, 2);
}

// Finds the tier by position: the field's cell gives the index path, section - 1 the tier, and the
// row the amount. A field whose cell is no longer in the table is dropped without storing
// anything. The table is not reloaded, so a typed "12.5" stays as it is until the next reload
// shows "12.50".
void MZFullCutSettingController::textFieldDidEndEditing(platform::TextField& field) {
  auto cell = cellOf(field);
  auto indexPath = cell ? tableView->indexPathForCell(*cell) : std::nullopt;
  if (!indexPath || indexPath->section < 1) return;
  const auto index = static_cast<std::size_t>(indexPath->section - 1);
  if (index >= fullCutInfo->promote_list.size()) return;
  auto& tier = fullCutInfo->promote_list[index];
  const std::string text = field.text();
  // strtod returns 0 for empty or non-numeric text, so clearing a field removes the amount.
  if (indexPath->row == 0) tier.payMoney = std::strtod(text.c_str(), nullptr);
  if (indexPath->row == 2) tier.cutPay = std::strtod(text.c_str(), nullptr);
  // Points are whole numbers: strtoll stops at a decimal point, so "12.5" is stored as 12.
  if (indexPath->row == 3) tier.giveScore = std::strtoll(text.c_str(), nullptr, 10);
}
