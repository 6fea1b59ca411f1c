/*
 * Runs a form that shows one customer's points total and lets it be raised or lowered. viewDidLoad
 * lays out a table of three fixed cells and ends by asking readPoints for the total; until that
 * read succeeds pointsKnown stays false, the confirm button stays disabled and giveAction returns
 * at once. After a successful change the new total is computed from currentPoint and the amount
 * sent, not read again, and both paths display it through showPoints. The opener has to set
 * fans_id, buyer_id and fans_name before the view loads, because the title and the first read use
 * them there.
 */
#include "customers/screens/MZContactPointsViewController.h"

#include <climits>
#include <cstdio>

#include "customers/MZContactService.h"
#include "customers/screens/MZContactPointListController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextInput.h"
#include "service/MZErrorToast.h"
#include "service/MZServiceEnvironment.h"
#include "service/MZVAddition.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZFormSave.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

using Self = MZContactPointsViewController;
constexpr const char* kServerError = "服务器请求错误";

// The cast makes the argument match %lld where std::int64_t is plain long. The longest value, a
// minus sign and 19 digits, needs 21 bytes with its terminator, so 32 are enough.
std::string totalText(std::int64_t total) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(total));
  return text;
}

std::shared_ptr<platform::Label> caption(const std::string& text) {
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 11, 70, 22));
  label->setFont(platform::Font::system(15));
  label->setText(text);
  return label;
}

// The caption ends at x = 85 and the text fields start at x = 90, so the two do not overlap. The
// cell takes no selection, as it only carries its control.
std::shared_ptr<platform::TableViewCell> staticCell(const std::string& title, const std::shared_ptr<platform::View>& control) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "static");
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  cell->contentView()->addSubview(caption(title));
  cell->contentView()->addSubview(control);
  return cell;
}

// Tested before an id is narrowed to 32 bits: 2147483648 does not fit and would otherwise turn
// into a different, negative id.
bool fitsId(std::int64_t id) { return id >= INT32_MIN && id <= INT32_MAX; }

}  // namespace

// Has to run before showHistory, which finds the history by the same storyboard and identifier
// pair. Each factory makes a fresh controller, so no state carries over from one opening to the
// next.
void MZContactPointsViewController::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(kStoryboard, kIdentifier, [] { return std::make_shared<Self>(); });
  registry.registerScreen(MZContactPointListController::kStoryboard, MZContactPointListController::kIdentifier,
                          [] { return std::make_shared<MZContactPointListController>(); });
  registry.registerScreen(MZContactPointDetailController::kStoryboard, MZContactPointDetailController::kIdentifier,
                          [] { return std::make_shared<MZContactPointDetailController>(); });
}

// Judges the text as it would stand after the edit, so swapping a selection inside a full field
// still works. The sign counts towards the limit of 10: a minus and nine digits fill the field.
bool MZContactPointsViewController::amountChangeAllowed(const std::string& text, platform::TextRange range, const std::string& typed) {
  if (platform::TextInput::utf16Length(platform::TextInput::replace(text, range, typed)) > kAmountLimit) return false;
  // A lone minus is accepted only as an insertion at the very start: before "50" it gives "-50",
  // after the 5 it is refused. Typing it over a selected first character is refused too, since the
  // range then has a length.
  if (typed == "-") return range.location == 0 && range.length == 0;
  // A deletion arrives as an empty string and the Return key as a newline; neither is put to the
  // number test.
  if (typed.empty() || typed == "\n") return true;
  return MZVAddition::isNumberString(typed);
}

bool MZContactPointsViewController::reasonChangeAllowed(const std::string& text, platform::TextRange range, const std::string& typed) {
  return platform::TextInput::utf16Length(platform::TextInput::replace(text, range, typed)) <= kReasonLimit;
}

// Stops at the first character that is not a digit and keeps what came before: "-50" gives -50 and
// "12a3" gives 12. Numbers too large for 64 bits stop at the end of the range on their side of
// zero.
std::int64_t MZContactPointsViewController::amountValue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  bool negative = false;
  // The increment steps past either sign, while only a minus sets the flag.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Tests before multiplying, because signed overflow is undefined. With value
    // 922337203685477580 a next digit 7 still passes and yields LLONG_MAX, while an 8 makes the
    // bound 922337203685477579 and returns the limit.
    if (value > (LLONG_MAX - digit) / 10) return negative ? LLONG_MIN : LLONG_MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

void MZContactPointsViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  const double width = platform::Screen::main().bounds().width();
  auto self = std::static_pointer_cast<Self>(shared_from_this());
  // The button actions capture this weak pointer: the screen owns the buttons, so a strong capture
  // would form a cycle and keep the screen alive.
  std::weak_ptr<Self> weak = self;
  setTitle(fans_name + "的积分");
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  navigationItem().setRightBarButtonItem(
      MZBarButtonItem::initRightBarBtnWithSelector(MZBarButtonItem::action(&Self::showHistory), "积分明细", std::nullopt, self));

  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, 90));
  header->setBackgroundColor(platform::Color::whiteColor());
  auto title = std::make_shared<platform::Label>(platform::Rect(15, 12, 120, 20));
  title->setFont(platform::Font::system(14));
  title->setText("当前积分");
  pointsLabel = std::make_shared<platform::Label>(platform::Rect(15, 38, width - 150, 36));
  pointsLabel->setFont(platform::Font::system(28));
  pointsLabel->setTextColor(platform::Color::rgb255(255, 80, 80));
  // Nothing read yet: no figure that could pass for the customer's total.
  pointsLabel->setText("--");
  retryButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(width - 115, 40, 100, 32));
  retryButton->setTitle(std::string(kRetryTitle));
  // Red words on the white header, as the figure it reads again: a plain button's are white.
  retryButton->setTitleColor(platform::Color::rgb255(255, 80, 80));
  // Stays hidden until a read fails, so it is not offered while the first one is still running.
  retryButton->setHidden(true);
  retryButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->readPoints();
  });
  header->addSubview(title);
  header->addSubview(pointsLabel);
  header->addSubview(retryButton);

  amountTextField = std::make_shared<platform::TextField>(platform::Rect(90, 7, width - 105, 30));
  amountTextField->setPlaceholder(std::string("正数发放，负数扣除"));
  amountTextField->setKeyboardType(platform::KeyboardType::NumbersAndPunctuation);
  reasonTextField = std::make_shared<platform::TextField>(platform::Rect(90, 7, width - 105, 30));
  reasonTextField->setPlaceholder(std::string("请输入原因（选填）"));
  // Both fields report to the screen, and textFieldShouldChangeCharacters tells them apart by
  // address.
  for (const auto& field : {amountTextField, reasonTextField}) field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
  notifySwitch = std::make_shared<platform::Switch>(platform::Rect(width - 66, 6, 51, 31));
  amountCell_ = staticCell("积分", amountTextField);
  reasonCell_ = staticCell("原因", reasonTextField);
  notifyCell_ = staticCell("通知客户", notifySwitch);

  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 80));
  giveButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 20, width - 30, 44));
  giveButton->setTitle(std::string("确定"));
  giveButton->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
  giveButton->layer().setCornerRadius(4);
  // Enabled by showPoints once a total has been read.
  giveButton->setEnabled(false);
  giveButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->giveAction();
  });
  footer->addSubview(giveButton);

  tableView = std::make_shared<platform::TableView>(view()->bounds());
  tableView->setTableHeaderView(header);
  tableView->setTableFooterView(footer);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);

  // Comes after all controls are built: an id outside 32 bits makes readPoints fail before it
  // returns, and that path already touches retryButton and giveButton.
  readPoints();
  view()->endEditing(true);
}

// Returns the cells the screen holds instead of recycled ones, so typed text and the switch
// survive a reload. With three rows, the default case is row 2.
std::shared_ptr<platform::TableViewCell> MZContactPointsViewController::cellForRow(platform::TableView&, platform::IndexPath indexPath) {
  switch (indexPath.row) {
    case 0: return amountCell_;
    case 1: return reasonCell_;
    default: return notifyCell_;
  }
}

bool MZContactPointsViewController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                                     const std::string& typed) {
  if (&field == amountTextField.get()) return amountChangeAllowed(field.text(), range, typed);
  if (&field == reasonTextField.get()) return reasonChangeAllowed(field.text(), range, typed);
  return true;
}

// Both callers arrive with pointsKnown set: readPoints sets it just before, and giveAction returns
// early without it.
void MZContactPointsViewController::showPoints() {
  pointsLabel->setText(totalText(currentPoint));
  retryButton->setHidden(pointsKnown);
  giveButton->setEnabled(pointsKnown);
}

void MZContactPointsViewController::readPoints() {
  // Hidden at once, so a second tap cannot start another read while this one is pending.
  retryButton->setHidden(true);
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  // Serves both the refused id, which has no error to pass, and a failed request. The toast
  // appears even if the screen has gone; the buttons are touched only while it exists.
  auto failed = [weak](const std::optional<platform::Error>& error) {
    MZErrorToast::show(error, std::string(kServerError));
    auto self = weak.lock();
    // Once a total is known, a later failure leaves it and the enabled button as they are.
    if (!self || self->pointsKnown) return;
    // The total stays unknown: the merchant may read it again, and no change is offered meanwhile.
    self->retryButton->setHidden(false);
    self->giveButton->setEnabled(false);
  };
  // The read takes 32-bit ids; an id beyond them would name another customer.
  if (!fitsId(fans_id) || !fitsId(buyer_id)) return failed(std::nullopt);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  MZContactService::getFansPoint(static_cast<std::int32_t>(fans_id), static_cast<std::int32_t>(buyer_id),
                                 {[weak, failed](platform::Result<std::int64_t> points) {
                                    // Runs before the result and the screen are checked, so the
                                    // loading view also goes away after a failure or when the
                                    // screen has been closed.
                                    MZViewControllerLoader::dismiss();
                                    if (!points) return failed(points.error());
                                    auto self = weak.lock();
                                    if (!self) return;
                                    self->currentPoint = *points;
                                    // Set before showPoints, which derives the state of both
                                    // buttons from it.
                                    self->pointsKnown = true;
                                    self->showPoints();
                                  },
                                  "customer points"});
}

void MZContactPointsViewController::giveAction() {
  if (!pointsKnown) return;
  if (amountTextField->text().empty()) {
    PLAlertView::showAlertViewWithTitle("", "积分不能为空", "知道了", {}, nullptr);
    return;
  }
  view()->endEditing(true);
  // Parsed once and captured by value, so the success handler adds the amount that was sent even
  // if the field has been edited since.
  const std::int64_t amount = amountValue(amountTextField->text());
  MZContactService::addFansPoint(fans_id, buyer_id, amount, reasonTextField->text(), notifySwitch->isOn(),
                                 MZFormSave::start<Self>(std::static_pointer_cast<Self>(shared_from_this()), kServerError,
                                                         [amount](Self& screen) {
                                                           std::int64_t total = 0;
                                                           // A sum can overflow only when both numbers have the
                                                           // same sign, so the sign of the amount tells which
                                                           // end of the range to stop at.
                                                           if (__builtin_add_overflow(screen.currentPoint, amount, &total)) {
                                                             total = amount < 0 ? LLONG_MIN : LLONG_MAX;
                                                           }
                                                           screen.currentPoint = total;
                                                           // currentPoint is already updated here, so a
                                                           // listener that looks back at this screen finds the
                                                           // same total it is told.
                                                           if (screen.updateBlock) screen.updateBlock(total);
                                                           screen.showPoints();
                                                           MZServiceEnvironment::showToast("积分操作成功");
                                                         },
                                                         "give points"));
}

void MZContactPointsViewController::showHistory() {
  auto navigation = navigationController();
  auto made = platform::ScreenRegistry::shared().instantiate(MZContactPointListController::kStoryboard, MZContactPointListController::kIdentifier);
  auto history = made ? std::dynamic_pointer_cast<MZContactPointListController>(*made) : nullptr;
  // Without a navigation stack, or if the registry yields no screen of the expected type, the tap
  // does nothing.
  if (!navigation || !history) return;
  history->fans_id = fans_id;
  history->buyer_id = buyer_id;
  history->fans_name = fans_name;
  history->pointCount = currentPoint;
  navigation->pushViewController(history, true);
}
