/*
 * Runs a form with a goods amount and a postage field, keeps the amounts as whole fen and redraws
 * the total as they are edited. Loading first takes the amounts from the trade, then asks the
 * order service for its last price change, whose answer may replace the original amounts and
 * unlocks the form. Each edit passes through the typing filter and then through
 * textFieldDidChange, which parses the field again and reloads the total row. Confirming sends the
 * goods amount as a difference but the postage as the new amount itself, and the screen closes
 * only when the service accepts them.
 */
#include "orders/MZOrderChangePriceController.h"

#include <cmath>

#include "account/MZTalkingDataManager.h"
#include "goods/MZGoodsLook.h"
#include "goods/MZMoney.h"
#include "orders/MZOrderLook.h"
#include "orders/MZOrderService.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"

namespace {

using MZOrderLook::label;

// The gateway sends these two amounts as numbers.
std::int64_t fen(double yuan) { return static_cast<std::int64_t>(std::llround(yuan * 100)); }

// Refuses a minus sign, spaces and letters, also inside pasted text, since each character is
// tested. Empty text passes, as the loop finds nothing to refuse.
bool digitsAndDots(const std::string& text) {
  for (char c : text) {
    if ((c < '0' || c > '9') && c != '.') return false;
  }
  return true;
}

}  // namespace

// Decides on one change before the field makes it. A text that would hold three or more characters
// after its last dot is refused: "12.34" with "5" typed at the end gives "12.345" and is turned
// down, while "5" typed at the front gives "512.34" and passes. An empty change, which is how a
// deletion arrives, is allowed.
MZOrderChangePriceController::Filtered MZOrderChangePriceController::filter(const std::string& text,
                                                                            platform::TextRange range,
                                                                            const std::string& typed) {
  // A lone "." typed into a text that already has one becomes "0". With "12.3" and the cursor at
  // the end, the candidate is "12.30", which is handed back as the replaced text with the change
  // itself refused. With "12.30" the candidate "12.300" has three decimals, so the check below
  // refuses it and nothing changes.
  const bool secondDot = typed == "." && text.find('.') != std::string::npos;
  const std::string input = secondDot ? "0" : typed;
  const std::string candidate = platform::TextInput::replace(text, {range.location, 0}, input);
  if (const auto dot = candidate.rfind('.'); dot != std::string::npos && candidate.size() - dot - 1 >= 3) return {};
  if (input.empty()) return {true, std::nullopt};
  if (!digitsAndDots(input)) return {};
  if (secondDot) return {false, candidate};
  return {true, std::nullopt};
}

void MZOrderChangePriceController::viewDidLoad() {
  // The price form is laid from the top of the view: the view lies below the navigation bar.
  setExtendsUnderTopBars(false);
  // The trade's payment includes the postage, so the goods amount is what is left: "110.00" with a
  // post fee of "10.00" gives 11000, 1000 and a price of 10000.
  payment = MZMoney::fenFromText(orderModel.payment);
  postfee = MZMoney::fenFromText(orderModel.post_fee);
  price = payment - postfee;
  // Provisional originals, equal to the current amounts. They stand if the last-change read
  // reports no earlier change, otherwise applyLastChange replaces them.
  origin_payment = payment;
  origin_postfee = postfee;
  origin_price = payment - postfee;

  setTitle("修改价格");
  // The controller owns the buttons, fields and table model that hold these callbacks, so a strong
  // pointer in them would form a cycle and keep the screen alive after it closes.
  std::weak_ptr<MZOrderChangePriceController> weak =
      std::static_pointer_cast<MZOrderChangePriceController>(shared_from_this());
  navigationItem().setLeftBarButtonItem(std::make_shared<platform::BarButtonItem>(
      "取消", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
        if (auto self = weak.lock()) self->dismissViewController();
      }));
  view()->setBackgroundColor(MZGoodsLook::background());
  const double width = view()->bounds().width();
  bgView = std::make_shared<platform::View>(platform::Rect(0, 0, width, 240));
  bgView->layer().setBorderWidth(0.5);
  bgView->layer().setBorderColor(platform::Color::rgb255(208, 212, 214));
  view()->addSubview(bgView);
  priceTableView = std::make_shared<platform::TableView>(platform::Rect(0, 0, width, 180), platform::TableViewStyle::Grouped);
  priceTableView->setBackgroundColor(MZGoodsLook::background());
  priceTableView->setSeparatorColor(MZGoodsLook::separator());
  priceTableView->setSeparatorInset({0, 15, 0, 0});
  bgView->addSubview(priceTableView);

  confirmBtn = MZOrderLook::primaryButton(platform::Rect(15, 190, width - 30, 44), "确认", [weak] {
    if (auto self = weak.lock()) self->confirmAction();
  });
  confirmBtn->setEnabled(false);
  bgView->addSubview(confirmBtn);

  // From here the order matters: the fields and header take the amounts set above, buildTable puts
  // these same objects into its rows and needs viewModel to exist, and the reply to readLastChange
  // writes to the header, both fields and the confirm button.
  priceField = makeField(kPriceTag, price);
  postfeeField = makeField(kPostFeeTag, postfee);
  header_ = label(platform::Rect(15, 0, width - 30, 40), headerText(), 16, MZGoodsLook::greyText());
  viewModel = std::make_shared<MZKeyboardDismissingTableModel>();
  priceTableView->setDataSource(viewModel);
  priceTableView->setDelegate(viewModel);
  buildTable();
  readLastChange();
  priceTableView->reloadData();
}

// The tag ties the field to its amount: textFieldDidChange looks at it to decide whether to update
// price or postfee.
std::shared_ptr<platform::TextField> MZOrderChangePriceController::makeField(long tag, std::int64_t fen) {
  auto field = std::make_shared<platform::TextField>();
  field->setTag(tag);
  field->setKeyboardType(platform::KeyboardType::DecimalPad);
  field->setText(MZMoney::textFromFen(fen));
  // Editable only once the amounts they change are known.
  field->setEnabled(false);
  field->setDelegate(std::dynamic_pointer_cast<platform::TextFieldDelegate>(shared_from_this()));
  std::weak_ptr<MZOrderChangePriceController> weak =
      std::static_pointer_cast<MZOrderChangePriceController>(shared_from_this());
  field->addAction(platform::kEditingChanged, [weak](platform::Control& sender) {
    if (auto self = weak.lock()) self->textFieldDidChange(static_cast<platform::TextField&>(sender));
  });
  return field;
}

void MZOrderChangePriceController::buildTable() {
  const double width = priceTableView->bounds().width();
  std::weak_ptr<MZOrderChangePriceController> weak =
      std::static_pointer_cast<MZOrderChangePriceController>(shared_from_this());
  auto fieldRow = [weak, width](const char* caption, std::shared_ptr<platform::TextField> field) {
    auto row = std::make_shared<PLSTableViewCellModel>();
    row->height = 44;
    // The block makes a new cell on each call but puts the same field into it, so the typed text
    // and the field's delegate outlast a reload of the table.
    row->renderBlock = [caption, field, width](platform::IndexPath, platform::TableView&) {
      auto cell = std::make_shared<platform::TableViewCell>();
      cell->setFrame(platform::Rect(0, 0, width, 44));
      cell->setSelectionStyle(platform::CellSelectionStyle::None);
      auto title = label(platform::Rect(15, 0, 80, 44), caption, 16, MZGoodsLook::darkText());
      title->setTag(1);
      cell->contentView()->addSubview(title);
      field->setFrame(platform::Rect(100, 0, width - 115, 44));
      cell->contentView()->addSubview(field);
      return cell;
    };
    return row;
  };
  auto amounts = std::make_shared<PLSTableViewSectionModel>();
  amounts->headerHeight = 40;
  amounts->footerHeight = 0;
  auto headerView = std::make_shared<platform::View>(platform::Rect(0, 0, width, 40));
  headerView->addSubview(header_);
  amounts->headerView = headerView;
  amounts->cellModelArray.push_back(fieldRow("现价", priceField));
  amounts->cellModelArray.push_back(fieldRow("现运费", postfeeField));

  auto totals = std::make_shared<PLSTableViewSectionModel>();
  totals->headerHeight = 0.5;
  totals->footerHeight = 0;
  auto totalRow = std::make_shared<PLSTableViewCellModel>();
  totalRow->height = 44;
  // Reads payment at the time of drawing, so reloading this row is enough to show a new total. If
  // the controller is already gone, the cell carries only its caption.
  totalRow->renderBlock = [weak, width](platform::IndexPath, platform::TableView&) {
    auto cell = std::make_shared<platform::TableViewCell>();
    cell->setFrame(platform::Rect(0, 0, width, 44));
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    auto caption = label(platform::Rect(15, 0, 80, 44), "总价:", 16, MZGoodsLook::darkText());
    caption->setTag(1);
    cell->contentView()->addSubview(caption);
    if (auto self = weak.lock()) {
      self->total_ = label(platform::Rect(100, 0, width - 115, 44), "￥" + MZMoney::textFromFen(self->payment), 16,
                           MZGoodsLook::accent());
      self->total_->setTag(2);
      cell->contentView()->addSubview(self->total_);
    }
    return cell;
  };
  totals->cellModelArray.push_back(totalRow);
  viewModel->sectionModelArray = {amounts, totals};
}

std::string MZOrderChangePriceController::headerText() const {
  return "订单原价（含运费）：￥" + MZMoney::textFromFen(origin_payment);
}

// Works in fen against the original goods amount, not the one shown on opening. If the goods first
// cost 100.00, were already lowered to 90.00 and are now set to 80.00, then 8000 - 10000 = -2000
// and the text is "-20.00".
std::string MZOrderChangePriceController::changePrice() const { return MZMoney::textFromFen(price - origin_price); }

void MZOrderChangePriceController::readLastChange() {
  std::weak_ptr<MZOrderChangePriceController> weak =
      std::static_pointer_cast<MZOrderChangePriceController>(shared_from_this());
  MZOrderService::getLastUpdateOfOrderPriceWithOrderId(
      orderModel.tid, {[weak](platform::Result<MZOrderPriceLastUpdateModel> reply) {
                         auto self = weak.lock();
                         if (!self) return;
                         if (!reply) {
                           // Confirm stays disabled: the base of the difference is unknown.
                           MZErrorToast::show(reply.error());
                           return;
                         }
                         self->applyLastChange(*reply);
                       },
                       "last price change"});
}

// Completes the form's start. An operation_id of 0 leaves the originals from viewDidLoad in place;
// any other value brings the amounts from before the change. In the model origin_payment is taken
// as the goods amount without postage, so the controller's own origin_payment is the sum: 100 and
// 10 yuan give 11000 fen and a header of 110.00.
void MZOrderChangePriceController::applyLastChange(const MZOrderPriceLastUpdateModel& model) {
  if (model.operation_id != 0) {
    origin_postfee = fen(model.origin_post_fee.value_or(0));
    origin_price = fen(model.origin_payment.value_or(0));
    origin_payment = origin_postfee + origin_price;
    header_->setText(headerText());
  }
  originKnown_ = true;
  priceField->setEnabled(true);
  postfeeField->setEnabled(true);
  confirmBtn->setEnabled(true);
}

// When the filter supplies a text, it is set here and the typed characters are refused, so they
// are not inserted as well. The amounts are then brought up to date by the direct call to
// textFieldDidChange.
bool MZOrderChangePriceController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                                   const std::string& typed) {
  const auto result = filter(field.text(), range, typed);
  if (result.replacedText) {
    field.setText(*result.replacedText);
    textFieldDidChange(field);
  }
  return result.allowed;
}

// Also runs when editing ends. Only the edited amount is parsed again, and payment is their sum:
// 9000 and 1000 give 10000.
void MZOrderChangePriceController::textFieldDidChange(platform::TextField& field) {
  if (field.tag() == kPriceTag) price = MZMoney::fenFromText(field.text());
  if (field.tag() == kPostFeeTag) postfee = MZMoney::fenFromText(field.text());
  payment = price + postfee;
  // Section 1, row 0 is the total. The rows with the fields are left alone, so the field being
  // typed in is not moved to a new cell in the middle of editing.
  priceTableView->reloadRows({platform::IndexPath{1, 0}});
}

// The check on originKnown_ holds even if this is called by something other than the button. On
// failure the error is shown and the screen stays open with its amounts, so the user can confirm
// again.
void MZOrderChangePriceController::confirmAction() {
  if (!originKnown_) return;
  std::weak_ptr<MZOrderChangePriceController> weak =
      std::static_pointer_cast<MZOrderChangePriceController>(shared_from_this());
  MZOrderService::updateOrderPriceWithOrderId(orderModel.tid, changePrice(), MZMoney::textFromFen(postfee),
                                              {[weak](platform::Result<bool> done) {
                                                 auto self = weak.lock();
                                                 if (!self) return;
                                                 if (!done) {
                                                   MZErrorToast::show(done.error());
                                                   return;
                                                 }
                                                 MZTalkingDataManager::sendOrderEventType("change_price");
                                                 MZNotificationManager::showNotificationwith(std::string("改价成功"));
                                                 self->dismissViewController(true);
                                               },
                                               "price change"});
}

// Puts the keyboard away before closing through the base class's overload that takes the animation
// flag.
void MZOrderChangePriceController::dismissViewController() {
  view()->endEditing(true);
  dismissViewController(true);
}

void MZOrderChangePriceController::hideKeyboard() { view()->endEditing(true); }
