/*
 * Shows one take of a card and carries out its refund. buildSections lays the rows out from
 * buyModel and adds the refund row only while isClosed() is false. That row opens showRefundSheet,
 * which either calls refundWithType directly for the card alone or goes through showAmountAlert
 * and amountRefusal for card and money. A refund that succeeds marks the shared buyModel and
 * reloads the rows, which closes the take on screen.
 */
#include "cards/MZGetCardDetailController.h"

#include <cmath>
#include <cstdlib>

#include "cards/MZMemberCardService.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "service/MZErrorToast.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

// Puts value in place of the first "%@"; a format without one comes back unchanged. "实付金额：¥ %@"
// with "25.00" gives "实付金额：¥ 25.00".
std::string filled(const char* format, const std::string& value) {
  std::string out(format);
  const auto at = out.find("%@");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

// A decimal amount as typed: digits with at most one point, nothing else.
std::optional<double> decimal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  bool point = false, digit = false;
  for (char c : text) {
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return std::nullopt;
    }
  }
  // Refuses a lone ".", while "5." and ".5" pass as 5 and 0.5.
  if (!digit) return std::nullopt;
  // The loop has already turned away signs, spaces and exponents such as "1e5", so strtod meets
  // nothing but digits and a point.
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

void MZGetCardDetailController::viewDidLoad() {
  MZCardLogDetailController::viewDidLoad();
  const auto screen = platform::Screen::main().bounds();
  // Places the link by screen size: 375 by 667 gives 553, 320 by 568 gives 462, and a closed take
  // on 320 by 480 gives 400. isClosed() is read here as it stands at load, so buyModel should be
  // set before that.
  double y = screen.width() > 320 ? screen.height() - 114 : 462;
  if (isClosed() && screen.height() < 500) y = 400;
  tableFootV = std::make_shared<platform::View>(platform::Rect(0, y, screen.width(), 44));
  auto questions = std::make_shared<platform::Button>();
  questions->setFrame(platform::Rect(0, 0, screen.width(), 44));
  questions->setTitle("会员卡常见问题");
  questions->setTitleColor(platform::Color::rgb255(45, 145, 238));
  std::weak_ptr<MZGetCardDetailController> weak = std::static_pointer_cast<MZGetCardDetailController>(self());
  questions->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->detailAction();
  });
  tableFootV->addSubview(questions);
  // Added inside the table and not to the view, so the link scrolls with the rows and its y counts
  // from the top of the table's content.
  tableView->addSubview(tableFootV);
}

std::vector<MZCardLogDetailController::Section> MZGetCardDetailController::buildSections() {
  std::vector<Section> sections;
  if (!buyModel) return sections;
  const auto& take = *buyModel;
  // The sale price and the amount paid are both read from price, the same field that limits a
  // refund.
  sections.push_back({20, 10,
                      {customerRow(), recordRow({{"会员卡", take.name},
                                                 {"卡号", take.card_no},
                                                 {"售价", take.price},
                                                 {"实付金额", take.price},
                                                 {"状态", take.status},
                                                 {"领卡时间", take.take_at},
                                                 {"到期时间", take.expire_at}})},
                      ""});
  const bool closed = isClosed();
  // Without the refund section this one is the last, so it takes the 20 that the refund section
  // would otherwise end with.
  sections.push_back({10, closed ? 20.0 : 10.0, {cardDetailRow()}, ""});
  if (closed) return sections;
  std::weak_ptr<MZGetCardDetailController> weak = std::static_pointer_cast<MZGetCardDetailController>(self());
  Row refund{"chooseCell", 44, nullptr, nullptr};
  refund.fill = [](platform::TableViewCell& cell) {
    // If the cell has no label with tag 1 the cast gives null and the cell is left as it is.
    if (auto label = std::dynamic_pointer_cast<platform::Label>(cell.contentView()->viewWithTag(1))) {
      label->setText("退卡");
      label->setTextColor(platform::Color::rgb255(255, 80, 80));
    }
  };
  refund.tap = [weak] {
    if (auto self = weak.lock()) self->showRefundSheet();
  };
  sections.push_back({10, 20, {refund}, ""});
  return sections;
}

void MZGetCardDetailController::showRefundSheet() {
  if (!buyModel) return;
  // can_refund decides both the message and whether the money choice is offered at all; returning
  // the card alone is offered in either case.
  const bool money = buyModel->can_refund != 0;
  const std::string message = money ? "退款方式" : "该会员卡暂不支持在线退款，请协商后人工退款";
  std::weak_ptr<MZGetCardDetailController> weak = std::static_pointer_cast<MZGetCardDetailController>(self());
  auto cardOnly = [weak] {
    // Type 1 returns the card alone, so its amount is a fixed "0" and skips the amount check.
    if (auto self = weak.lock()) self->refundWithType(1, "0");
  };
  auto withMoney = [weak] {
    if (auto self = weak.lock()) self->showAmountAlert();
  };
  // A system version of exactly 8 still takes the block action sheet further down; both branches
  // offer the same choices.
  if (platform::Application::shared().systemVersionNumber() > 8) {
    using Action = platform::AlertAction;
    auto sheet = std::make_shared<platform::AlertController>(std::nullopt, message, platform::AlertController::Style::ActionSheet);
    sheet->addAction(std::make_shared<Action>("仅退卡，不退款", Action::Style::Default, [cardOnly](Action&) { cardOnly(); }));
    if (money) sheet->addAction(std::make_shared<Action>("退卡并退款", Action::Style::Default, [withMoney](Action&) { withMoney(); }));
    sheet->addAction(std::make_shared<Action>("取消", Action::Style::Cancel));
    presentViewController(sheet, true);
    return;
  }
  auto sheet = MZBlockActionSheet::initWithTitle(
      message,
      [cardOnly, withMoney, money](long index) {
        if (index == 0) cardOnly();
        // Index 1 means the money refund only when that button was added, so without it the same
        // index must start nothing.
        if (index == 1 && money) withMoney();
      },
      std::string("取消"), std::string("仅退卡，不退款"), money ? std::optional<std::string>("退卡并退款") : std::nullopt);
  sheet->showInView(view());
}

// Returns nullopt when the amount may go out. With a price of "25.00", "25" passes (2500 against
// 2500 cents), "25.01" is refused as 2501 and "0" gets kBadAmount. Whole cents are compared so
// that binary fractions cannot tip an equal amount over the limit.
std::optional<std::string> MZGetCardDetailController::amountRefusal(const std::string& amount, const std::string& price) {
  const auto value = decimal(amount);
  if (!value || !(*value > 0)) return std::string(kBadAmount);
  const auto paid = decimal(price);
  // The price paid bounds the refund, to the cent.
  if (paid && std::llround(*value * 100) > std::llround(*paid * 100)) return filled("退卡金额不能高于%@元", price);
  return std::nullopt;
}

void MZGetCardDetailController::showAmountAlert() {
  if (!buyModel) return;
  // Copied once, so the limit shown in the title and placeholder is the same one checked on
  // confirm.
  const std::string price = buyModel->price;
  auto alert = PLAlertView::alertViewWithTitle(filled("实付金额：¥ %@", price), "退款至：买家信用卡付款账户");
  alert->addTextFieldWithType(PLAlertTextFieldTypePlain, [price](const PLAlertView::FieldList& fields) {
    if (fields.empty() || !fields[0]) return;
    fields[0]->setKeyboardType(platform::KeyboardType::DecimalPad);
    fields[0]->setPlaceholder(filled("退卡金额不能高于%@元", price));
  });
  alert->setCancelButtonWithTitle("取消", nullptr);
  std::weak_ptr<MZGetCardDetailController> weak = std::static_pointer_cast<MZGetCardDetailController>(self());
  // The alert holds the handler below, so the handler must not hold the alert strongly or neither
  // would be released.
  std::weak_ptr<PLAlertView> weakAlert = alert;
  alert->addButtonWithTitle("确定", [weak, weakAlert, price] {
    auto self = weak.lock();
    auto shown = weakAlert.lock();
    if (!self || !shown) return;
    const auto& fields = shown->textFields();
    // A missing field reads as empty text, which amountRefusal turns down.
    const std::string amount = !fields.empty() && fields[0] ? fields[0]->text() : std::string();
    // An amount that is no money, or more than was paid, never goes out.
    if (auto refusal = amountRefusal(amount, price)) return MZNotificationManager::showNotificationwith(*refusal);
    // Sends the text as typed, not the number parsed from it.
    self->refundWithType(2, amount);
  });
  alert->show();
}

void MZGetCardDetailController::refundWithType(std::int64_t type, const std::string& amount) {
  if (!buyModel) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZGetCardDetailController> weak = std::static_pointer_cast<MZGetCardDetailController>(self());
  MZMemberCardService::refundMemberCardWithRefundType(
      type, amount, buyModel->take_id, {[weak](platform::Result<bool> done) {
                                          // Comes before the check on the controller, so the
                                          // loading cover goes away even if the screen was left
                                          // during the call.
                                          MZViewControllerLoader::dismiss();
                                          // A failed call and an answer of false are treated
                                          // alike: the take stays unmarked and its refund row
                                          // remains.
                                          if (!done || !*done) {
                                            return MZErrorToast::show(done, std::string("退卡失败"));
                                          }
                                          MZNotificationManager::showNotificationwith(std::string("退卡成功"));
                                          auto self = weak.lock();
                                          if (!self) return;
                                          // Must be set before the reload, because buildSections
                                          // asks isClosed() whether to show the refund row.
                                          self->buyModel->is_refund = 1;
                                          self->reloadRows();
                                        },
                                        "card refund"});
}

void MZGetCardDetailController::detailAction() {
  auto page = MZWebViewController::webViewWithUrl(MZURLHelper::frequentQuestionsOfMemberCardURL());
  auto navigation = navigationController();
  if (page && navigation) navigation->pushViewController(page, true);
}
