/*
 * Lets the merchant set a sale start on two wheels and passes the chosen moment to a callback. A
 * given moment is split into a day text and a time text, which set the wheels and later serve as
 * the starting point for telling whether a wheel was moved. Confirming joins the wheels' texts and
 * parses them back into a moment; going back compares them with the starting texts and asks when
 * they differ. Both directions rely on the text patterns of MZSaleTimeText.
 */
#include "goods/MZSellingTimeController.h"

#include "goods/MZGoodsLook.h"
#include "goods/MZSaleTimeText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/PLAlertView.h"

namespace {

// The compact wheel height: both wheels, their headers and the confirm button fit a 568-point
// screen below the bar, so the confirm button is seen without scrolling.
constexpr double kWheelHeight = 162;
// In seconds ahead of UTC: 8 * 3600 = 28800.
constexpr int kShanghaiOffset = 8 * 3600;

platform::TimePoint now() { return platform::RunLoop::main().clock().now(); }

}  // namespace

void MZSellingTimeController::viewDidLoad() {
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZSellingTimeController::backClick), shared_from_this()));
  initUI();
}

void MZSellingTimeController::initUI() {
  setTitle("开始出售时间");
  view()->setBackgroundColor(MZGoodsLook::background());
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setBackgroundColor(MZGoodsLook::background());
  viewModel = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(viewModel);
  tableView->setDelegate(viewModel);
  view()->addSubview(tableView);

  const double width = view()->bounds().width();
  datePicker = std::make_shared<platform::DatePicker>(platform::Rect(0, 0, width, kWheelHeight));
  datePicker->setMode(platform::DatePicker::Mode::Date);
  // The wheel shows Shanghai days, as the texts it is compared with are Shanghai days.
  datePicker->setTimeZoneOffset(kShanghaiOffset);
  datePicker->setMinimumDate(now());
  datePicker->setDate(now());
  timePicker = MZHoursMinutesSecondsPicker::initWithCoder(platform::Rect(0, 0, width, kWheelHeight));

  confirmBtn = std::make_shared<platform::Button>();
  confirmBtn->setFrame(platform::Rect(15, 20, width - 30, 44));
  confirmBtn->setTitle(std::string("确定"));
  confirmBtn->layer().setCornerRadius(4);
  confirmBtn->setClipsToBounds(true);
  confirmBtn->setBackgroundImage(MZColorManager::imageWithColor(MZGoodsLook::accent()));
  std::weak_ptr<MZSellingTimeController> weak = std::static_pointer_cast<MZSellingTimeController>(shared_from_this());
  confirmBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->confirmClick();
  });
  // 84 points high: 20 above the button, 44 for the button and 20 below.
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 84));
  footer->addSubview(confirmBtn);
  tableView->setTableFooterView(footer);

  // Must come before the wheels are set, because it fills date and time, which the next lines
  // read. Without a sellingDate, texts already placed in those fields are used as they are.
  if (sellingDate) separateSellingDate(*sellingDate);
  if (date) {
    if (auto day = MZSaleTimeText::parseDay(*date)) datePicker->setDate(*day);
  }
  // The same midnight default as in backClick; if the two differed, leaving an untouched screen
  // would raise the question.
  timePicker->initTime(time ? *time : std::string(kMidnight));

  for (long section = 0; section < 2; ++section) {
    auto sectionModel = std::make_shared<PLSTableViewSectionModel>();
    sectionModel->headerHeight = 39;
    sectionModel->footerHeight = section == 1 ? 20 : 0;
    sectionModel->headerViewRenderBlock = [width](long s, platform::TableView&) -> std::shared_ptr<platform::View> {
      auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, 39));
      auto label = std::make_shared<platform::Label>();
      label->setFrame(platform::Rect(15, 10, 320, 20));
      label->setFont(platform::Font::system(14));
      label->setTextColor(platform::Color::rgb255(102, 102, 102));
      label->setText(s == 0 ? "选择日期" : "选择时间");
      header->addSubview(label);
      return header;
    };
    auto row = std::make_shared<PLSTableViewCellModel>();
    row->height = kWheelHeight;
    // The wheels belong to the controller and are put into a new cell at each render, so their
    // positions do not depend on a cell's life.
    row->renderBlock = [weak, section](platform::IndexPath, platform::TableView&) {
      auto cell = std::make_shared<platform::TableViewCell>();
      if (auto self = weak.lock()) {
        // The two wheels have different pointer types, and the conditional needs one common type,
        // hence the casts to View.
        cell->contentView()->addSubview(section == 0 ? std::static_pointer_cast<platform::View>(self->datePicker)
                                                     : std::static_pointer_cast<platform::View>(self->timePicker));
      }
      return cell;
    };
    sectionModel->cellModelArray.push_back(row);
    viewModel->sectionModelArray.push_back(sectionModel);
  }
  tableView->reloadData();
}

// A moment of 8:30 on 6 May 2024 in Shanghai becomes "2024年05月06日" in date and "08时30分00秒" in
// time; the space itself is dropped.
void MZSellingTimeController::separateSellingDate(platform::TimePoint when) {
  const std::string text = MZSaleTimeText::fullText(when);
  const auto space = text.find(' ');
  if (space == std::string::npos) return;
  date = text.substr(0, space);
  time = text.substr(space + 1);
}

std::optional<platform::TimePoint> MZSellingTimeController::combineSellingDateWithDate(const std::string& day,
                                                                                      const std::string& timeText) {
  return MZSaleTimeText::parseFull(day + " " + timeText);
}

// Written with the day pattern that also forms the first half of the full text, so the result can
// be compared with date and joined with a time for parsing.
std::string MZSellingTimeController::wheelDay() const {
  return MZSaleTimeText::dayText(datePicker->date().value_or(now()));
}

void MZSellingTimeController::confirmClick() {
  const auto chosen = combineSellingDateWithDate(wheelDay(), timePicker->selectTime());
  // The callback runs before the pop, and only for texts that parse to a moment.
  if (chosen && SellingTimeBlcok) SellingTimeBlcok(*chosen);
  if (auto nav = navigationController()) nav->popViewController(true);
}

void MZSellingTimeController::backClick() {
  // Rebuilds what the wheels showed at the start: the handed-in texts, or today at midnight where
  // there were none.
  const std::string startDay = date ? *date : MZSaleTimeText::dayText(now());
  const std::string startTime = time ? *time : std::string(kMidnight);
  if (wheelDay() == startDay && timePicker->selectTime() == startTime) {
    if (auto nav = navigationController()) nav->popViewController(true);
    return;
  }
  std::weak_ptr<MZSellingTimeController> weak = std::static_pointer_cast<MZSellingTimeController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", kLeaveQuestion, "取消", {"放弃"}, [weak](const PLPlatformAlert&, long index) {
    // Index 0 is "放弃", the sole entry in the list of other buttons; a different index leaves the
    // screen and its wheels as they are.
    if (index != 0) return;
    if (auto self = weak.lock()) {
      if (auto nav = self->navigationController()) nav->popViewController(true);
    }
  });
}
