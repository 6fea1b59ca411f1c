/*
 * Lets the user mark one gift or none and hands the choice back through selectBlock. The opener
 * sets giftId, giftname and selectBlock before the view loads, since viewDidLoad turns the first
 * two into the starting selectedDict. loadGifts then fills giftArray, and cellForRow marks the row
 * whose id equals that of selectedDict. A tap changes selectedDict and redraws the table;
 * confirmAction reports it and leaves the screen. Gifts stay raw JSON throughout, so the helpers
 * below read missing or mistyped fields as 0, empty text or null instead of throwing.
 */
#include "marketing/screens/MZGiftController.h"

#include <cstdio>
#include <cstdlib>

#include "marketing/MZFullCutService.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

// A number of a gift as the platform sends it: a number or numeric text; anything else is 0.
double numberOf(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  // strtod reads as far as the text is numeric: "12.50" gives 12.5, "3x" gives 3 and "abc" gives
  // 0.
  if (value.is_string()) return std::strtod(value.get<std::string>().c_str(), nullptr);
  return 0;
}

// The nested "item" object, which holds price, stock and picture, while title and present_id sit
// on the gift itself. The result refers into the gift, so it must not outlive it; without an item
// it is a shared null, which at and textOf accept.
const nlohmann::json& itemOf(const nlohmann::json& gift) {
  static const nlohmann::json none;
  if (!gift.is_object()) return none;
  const auto found = gift.find("item");
  return found != gift.end() && found->is_object() ? *found : none;
}

// The value at `key`; null when `object` is not an object or lacks it.
const nlohmann::json& at(const nlohmann::json& object, const char* key) {
  // Static because the function returns a reference: a local null would be gone once the caller
  // read it.
  static const nlohmann::json none;
  if (!object.is_object()) return none;
  const auto found = object.find(key);
  return found != object.end() ? *found : none;
}

// Takes text only: a number under the key gives an empty string, unlike numberOf, which accepts
// both forms.
std::string textOf(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

MZGiftCell::MZGiftCell() : platform::TableViewCell(platform::CellStyle::Default, kIdentifier) {
  setSelectionStyle(platform::CellSelectionStyle::None);
  auto unticked = platform::ImageCodec::named("list_edit_unselect");
  auto ticked = platform::ImageCodec::named("list_edit_selected");
  // Holds both pictures, so marking a row only flips the highlighted state; an image that fails to
  // load is passed as null.
  selectedIV = std::make_shared<platform::ImageView>(unticked ? *unticked : nullptr, ticked ? *ticked : nullptr);
  selectedIV->setFrame(platform::Rect(15, 30, 20, 20));
  iconIV = std::make_shared<platform::ImageView>(platform::Rect(45, 10, 60, 60));
  iconIV->layer().setCornerRadius(2);
  titleLB = std::make_shared<platform::Label>(platform::Rect(115, 10, 190, 20));
  priceLB = std::make_shared<platform::Label>(platform::Rect(115, 50, 90, 20));
  priceLB->setTextColor(platform::Color::rgb255(255, 80, 80));
  quantityLB = std::make_shared<platform::Label>(platform::Rect(210, 50, 90, 20));
  quantityLB->setTextColor(platform::Color::rgb255(153, 153, 153));
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{selectedIV, iconIV, titleLB, priceLB,
                                                                                  quantityLB})
    contentView()->addSubview(part);
}

std::string MZGiftCell::priceText(const nlohmann::json& gift) {
  char buffer[64];
  // The price is narrowed to float and then rounded to two decimals, so 12.5 and "12.50" both
  // print ￥12.50. A finite float has at most 39 digits before the point, so the text fits the
  // buffer.
  std::snprintf(buffer, sizeof buffer, "￥%.2f", static_cast<double>(static_cast<float>(numberOf(at(itemOf(gift), "price")))));
  return buffer;
}

std::string MZGiftCell::quantityText(const nlohmann::json& gift) {
  // The cast drops a fraction rather than rounding it: a num of "3.9" reads 库存3件.
  return "库存" + std::to_string(static_cast<long long>(numberOf(at(itemOf(gift), "num")))) + "件";
}

// Set isSelected before calling this, because the last step draws the mark from it.
void MZGiftCell::setViewsByGiftDict(const nlohmann::json& gift) {
  const auto& item = itemOf(gift);
  const auto picture = textOf(item, "pic_url");
  // Both branches set an image: a reused cell would otherwise keep the picture of the gift it
  // showed before.
  if (picture.empty())
    iconIV->setImage(MZColorManager::imageForDefaultImage());
  else
    iconIV->setImageWithURL(picture, MZColorManager::imageForDefaultImage());
  titleLB->setText(textOf(gift, "title"));
  priceLB->setText(priceText(gift));
  quantityLB->setText(quantityText(gift));
  setSelectImage();
}

void MZGiftCell::setSelectImage() {
  selectedIV->setHighlighted(isSelected);
}

std::int64_t MZGiftController::idOf(const nlohmann::json& gift) {
  // Number and numeric text give the same id, so 42 from one source matches "42" from another. The
  // value passes through a double, which is exact for integers up to 2^53.
  return static_cast<std::int64_t>(numberOf(at(gift, "present_id")));
}

void MZGiftController::viewDidLoad() {
  auto self = std::static_pointer_cast<MZGiftController>(shared_from_this());
  setTitle("赠品列表");
  const auto bounds = view()->bounds();
  // The lowest 60 points belong to the confirm bar: in a view 568 high the table ends at 508,
  // where the bar starts. On resizing the table stretches, while the bar keeps its height and
  // stays at the bottom.
  myTableview = std::make_shared<platform::TableView>(platform::Rect(0, 0, bounds.width(), bounds.height() - 60),
                                                      platform::TableViewStyle::Plain);
  myTableview->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  myTableview->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  myTableview->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  myTableview->setTableFooterView(std::make_shared<platform::View>());
  myTableview->setSeparatorInset(platform::EdgeInsets{0, 0, 0, 0});
  view()->addSubview(myTableview);
  confirmV = std::make_shared<platform::View>(platform::Rect(0, bounds.height() - 60, bounds.width(), 60));
  confirmV->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleTopMargin);
  confirmV->layer().setBorderWidth(0.5);
  confirmV->layer().setBorderColor(platform::Color::rgb255(217, 217, 217));
  auto confirm = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                    platform::Rect(15, 10, bounds.width() - 30, 40));
  confirm->setTag(110);
  confirm->layer().setCornerRadius(2);
  confirm->setTitle("确定");
  confirm->setTitleColor(platform::Color::whiteColor());
  confirm->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
  // The screen owns the button through confirmV, so a strong pointer in the action would form a
  // cycle and keep the screen alive.
  std::weak_ptr<MZGiftController> weak = self;
  confirm->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->confirmAction();
  });
  confirmV->addSubview(confirm);
  view()->addSubview(confirmV);
  // Confirming without a tap hands back the tier's present gift.
  selectedDict = nlohmann::json{{"present_id", giftId}, {"title", giftname}};
  // Comes last because the reply reloads myTableview and the rows compare themselves with
  // selectedDict.
  loadGifts();
}

void MZGiftController::loadGifts() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  // The reply may come after the screen is closed; the weak pointer lets the screen go, and the
  // reply is then ignored.
  std::weak_ptr<MZGiftController> weak = std::static_pointer_cast<MZGiftController>(shared_from_this());
  MZFullCutService::loadGiftProductListWithBlock({[weak](platform::Result<MZFullCutService::Gifts> gifts) {
                                                    auto screen = weak.lock();
                                                    if (!screen) return;
                                                    // Dismissed before the result is examined, so the
                                                    // loading view goes away on failure too. A failed
                                                    // load leaves giftArray as it was.
                                                    MZViewControllerLoader::dismissInView(screen->view());
                                                    if (!gifts)
                                                      return MZErrorToast::show(gifts.error(), "获取数据失败");
                                                    screen->giftArray = std::move(gifts).value();
                                                    screen->myTableview->reloadData();
                                                  },
                                                  "gift list"});
}

long MZGiftController::numberOfRows(platform::TableView&, long) { return static_cast<long>(giftArray.size()); }

std::shared_ptr<platform::TableViewCell> MZGiftController::cellForRow(platform::TableView& table,
                                                                      platform::IndexPath indexPath) {
  // The cast gives null when the table has no cell to reuse, and a new one is built then.
  auto reused = std::dynamic_pointer_cast<MZGiftCell>(table.dequeueReusableCell(MZGiftCell::kIdentifier));
  auto cell = reused ? reused : std::make_shared<MZGiftCell>();
  const auto& gift = giftArray.at(static_cast<std::size_t>(indexPath.row));
  // The mark follows the choice, never the reused cell.
  cell->isSelected = selectedDict && idOf(gift) == idOf(*selectedDict);
  cell->setViewsByGiftDict(gift);
  return cell;
}

// Tapping the marked gift clears the choice, tapping another replaces it, so two gifts are not
// chosen together.
void MZGiftController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= giftArray.size()) return;
  const bool wasMarked = selectedDict && idOf(giftArray[row]) == idOf(*selectedDict);
  if (wasMarked) {
    selectedDict.reset();
  } else {
    // A copy, so the choice does not depend on giftArray staying unchanged.
    selectedDict = giftArray[row];
  }
  // The whole table is redrawn because the row that loses its mark has to change as well as the
  // tapped one.
  table.reloadData();
}

void MZGiftController::confirmAction() {
  if (!selectBlock) return;
  // No choice is reported as id 0 with an empty name, which is how the receiver learns that the
  // gift was removed.
  const std::int64_t id = selectedDict ? idOf(*selectedDict) : 0;
  const std::string name = selectedDict ? textOf(*selectedDict, "title") : std::string();
  selectBlock(id, name);
  if (auto navigation = navigationController()) navigation->popViewController(true);
}
