/*
 * Shows two pies for a chosen period, one of page views and one of visit sources, each in its own
 * table section. Picking a period starts one request per pie; the reply fills that pie's entry
 * array, which is sorted into slices that the chart reads back through the data source methods.
 * Once drawn, a pie gets its largest slice selected, or waits for a touch that opens a list,
 * depending on the touch mode worked out for its slices. The selected period button is shared
 * state: replies are checked against it, so it must be set before a load starts.
 */
#include "stats/MZPVFlowController.h"

#include <algorithm>
#include <cstdio>

#include "platform/foundation/RunLoop.h"
#include "ui/MZBarButtonItem.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZErrorToast.h"
#include "stats/MZPieSlices.h"
#include "stats/MZRankService.h"
#include "stats/MZStatisticService.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

constexpr long kPageTag = 1, kVisitTag = 2;

// A value text as a count: its leading integer, 0 for what is no number.
std::uint64_t countOf(const std::string& text) {
  // The text is wrapped in a small JSON object because the shared parser reads a value by key.
  // Negative numbers end up as 0 too, so "-3" cannot wrap round to a huge unsigned count.
  const long value = MZRankValue::integerValue(nlohmann::json{{"v", text}}, "v");
  return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

}  // namespace

// The order matters here: the pies must exist before the loads, whose replies dereference them,
// and the week button must be selected first, or selectedInterval() would be empty and both
// replies would be dropped.
void MZPVFlowController::viewDidLoad() {
  MZStatisticBaseController::viewDidLoad();
  pageFlowArray.clear();
  visitFlowArray.clear();
  setTitle(kTitle);
  const double width = platform::Screen::main().bounds().width();
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, kPeriodBand));
  header->setBackgroundColor(platform::Color::whiteColor());
  const char* titles[] = {"7天", "30天", "90天"};
  std::shared_ptr<platform::Button>* buttons[] = {&weekButton, &monthButton, &quarterButton};
  // The handlers hold the controller weakly, since the controller keeps the buttons and a strong
  // capture would keep both alive for good.
  std::weak_ptr<ViewController> weak = weak_from_this();
  for (int i = 0; i < 3; ++i) {
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                     platform::Rect(width / 3 * i, 0, width / 3, kPeriodBand));
    // Tags run from 1 to 3 in the order of the titles; periodChangedAction turns them back into a
    // period, so titles, tags and its period table must stay in step.
    button->setTag(i + 1);
    button->setTitle(titles[i]);
    button->setTitleColor(platform::Color::rgb255(102, 102, 102));
    button->setTitleColor(platform::Color::rgb255(71, 180, 247), platform::kStateSelected);
    button->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
      if (auto self = std::static_pointer_cast<MZPVFlowController>(weak.lock()))
        self->periodChangedAction(static_cast<platform::Button&>(sender));
    });
    header->addSubview(button);
    *buttons[i] = button;
  }
  tableView->setTableHeaderView(header);
  initPieChart();
  weekButton->setSelected(true);
  tryLoadPageFlowData("week");
  tryLoadVisitFlowData("week");
  auto help = MZBarButtonItem::pictureItem(kHelpPicture, kHelpLabel, platform::BarButtonItem::Style::Bordered,
                                           [weak](platform::BarButtonItem&) {
                                             if (auto self = std::static_pointer_cast<MZPVFlowController>(weak.lock()))
                                               self->pushHelpController();
                                           });
  help->setImageInsets({2, -8, -2, 0});
  navigationItem().setRightBarButtonItem(help);
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
}

void MZPVFlowController::initPieChart() {
  const double width = platform::Screen::main().bounds().width();
  // The side margin sets the pie's size: a width of 320 gives a pie of 258, 375 gives 279, and any
  // other width uses 78, so 414 gives 258.
  const double m = width == 320 ? 31 : width == 375 ? 48 : 78;
  pageFlowSlices.clear();
  visitFlowSlices.clear();
  // This needs a controller already owned by a shared_ptr, so it cannot run from a constructor.
  auto self = std::dynamic_pointer_cast<MZPVFlowController>(shared_from_this());
  for (auto* pie : {&pageFlowPieChart, &visitFlowPieChart}) {
    *pie = std::make_shared<platform::PieChartView>(platform::Rect(m, m + 5, width - 2 * m, width - 2 * m));
    auto& p = **pie;
    p.startAngle = platform::PieChartView::kPi / 2;
    p.animationSpeed = 1;
    p.labelRadius = 160;
    p.showLabel = false;
    p.showPercentage = false;
    p.setUserInteractionEnabled(false);
    p.innerRatio = 0.5;
    const double hole = p.holeRadius();
    const auto centre = p.pieCenter();
    // A square laid over the hole of the ring: with a hole radius of 60 it is 120 wide and starts
    // 60 left of and above the pie's centre.
    auto info = std::make_shared<platform::View>(platform::Rect(centre.x - hole, centre.y - hole, 2 * hole, 2 * hole));
    info->setUserInteractionEnabled(false);
    info->setHidden(true);  // until the first load
    p.addSubview(info);
    (pie == &pageFlowPieChart ? pageFlowInfoView : visitFlowInfoView) = info;
    p.setDataSource(std::static_pointer_cast<platform::PieChartDataSource>(self));
    p.setDelegate(std::static_pointer_cast<platform::PieChartDelegate>(self));
  }
}

// With no button selected the result is empty, which matches no requested period, so a reply
// arriving then is ignored.
std::string MZPVFlowController::selectedInterval() const {
  if (monthButton->isSelected()) return "month";
  if (quarterButton->isSelected()) return "quarter";
  if (weekButton->isSelected()) return "week";
  return {};
}

void MZPVFlowController::tryLoadPageFlowData(const std::string& interval) { loadOne(true, interval); }
void MZPVFlowController::tryLoadVisitFlowData(const std::string& interval) { loadOne(false, interval); }

// Loads one pie in up to two steps. The first call passes false, and its success ends the load;
// its failure is silent and leads to a second call with true. Only when that fails too does the
// user see an error, and the pie goes to its no-data state.
void MZPVFlowController::loadOne(bool page, const std::string& interval) {
  using Call = MZStatisticService::Task (*)(const std::string&, bool, PLResultCompletion<MZFlowPageDashboardModel>);
  const Call call = page ? &MZStatisticService::getFlowPageByInterval : &MZStatisticService::getFlowVisitByInterval;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // A reply for a period no longer chosen would draw under the period now chosen: dropped.
  auto current = [weak, interval]() -> std::shared_ptr<MZPVFlowController> {
    auto self = std::static_pointer_cast<MZPVFlowController>(weak.lock());
    // The period is compared, not the request: after week, month and week again, a late month
    // reply is dropped, but both week replies are accepted and the later one redraws the pie.
    return self && self->selectedInterval() == interval ? self : nullptr;
  };
  auto take = [page](MZPVFlowController& self, const std::optional<MZFlowPageDashboardModel>& model) {
    auto& array = page ? self.pageFlowArray : self.visitFlowArray;
    // Cleared before the model is looked at, so a failure or a reply without a list cannot leave
    // the entries of the former period on screen.
    array.clear();
    if (model && model->types_list) array = *model->types_list;
    self.loadPie(page ? *self.pageFlowPieChart : *self.visitFlowPieChart);
  };
  call(interval, false,
       {[current, take, call, interval](platform::Result<MZFlowPageDashboardModel> stored) {
          auto self = current();
          if (!self) return;
          if (stored) return take(*self, *stored);
          call(interval, true,
               {[current, take](platform::Result<MZFlowPageDashboardModel> fresh) {
                  // Checked again because the screen may have closed or the period changed while
                  // the second call was running.
                  auto self = current();
                  if (!self) return;
                  if (!fresh) {
                    MZErrorToast::show(fresh.error(), "获取数据失败");
                    return take(*self, std::nullopt);
                  }
                  take(*self, *fresh);
                },
                "page-view pie"});
        },
        "page-view pie stored"});
}

// Rebuilds the slices of one pie from its entry array and sets its centre text and touch
// behaviour. Slice positions are the indexes the chart later passes to the data source and
// delegate methods, so the list must not be reordered after reloadData.
void MZPVFlowController::loadPie(platform::PieChartView& pie) {
  const bool page = isPage(pie);
  auto& slices = slicesOf(pie);
  auto& array = page ? pageFlowArray : visitFlowArray;
  slices.clear();
  infoOf(pie)->setHidden(false);
  // Values are compared as numbers, since as text "9" would rank above "10". Equal counts keep the
  // order they arrived in, and the colours given below follow this ranking.
  std::stable_sort(array.begin(), array.end(), [](const MZFlowPageModel& a, const MZFlowPageModel& b) {
    return countOf(a.value) > countOf(b.value);
  });
  for (std::size_t i = 0; i < array.size(); ++i) {
    MZPieItemData slice;
    slice.name = array[i].name;
    slice.unit = "PV";
    slice.value = countOf(array[i].value);
    slice.color = colorForSlice(i, array.size());
    slices.push_back(slice);
  }
  // No entries, or values that add up to 0: the no-data state, so a touch never reaches a
  // slice list that the drawing does not show.
  if (!MZPieSlices::share(slices)) {
    slices.clear();
    pie.showsPlaceholder = true;
    setContentOfChart(pie, -2);
    pie.setUserInteractionEnabled(false);
    pie.clearSlices();
    return;
  }
  pie.showsPlaceholder = false;
  setContentOfChart(pie, static_cast<long>(MZPieSlices::largest(slices)));
  // Mode 2 makes a touch on any slice open the full list; mode 1 does so only for slices under
  // kThinShare, listing just those; otherwise a touch selects the slice.
  const int mode = MZPieSlices::touchMode(slices);
  (page ? pageChartAction : visitChartAction) = mode;
  // Touches stay off until didFinishLoading has made the default selection, so a tap cannot get in
  // before it.
  pie.setUserInteractionEnabled(false);
  pie.reloadData();
  // This mode has no default selection, so a flag left from an earlier load is cleared; otherwise
  // the first touch would be taken for the default one and open no list.
  if (mode == 2) {
    (page ? defaultPageSelected : defaultVisitSelected) = false;
    pie.setUserInteractionEnabled(true);
  }
}

// An index from 0 up names a slice; -1 is passed when no slice is selected and -2 when there is no
// data.
void MZPVFlowController::setContentOfChart(platform::PieChartView& pie, long index) {
  MZPieSlices::showCentre(*infoOf(pie), slicesOf(pie), index, kPrompt, kNoData);
}

std::vector<std::string> MZPVFlowController::centreTexts(const platform::PieChartView& pie) const {
  return MZPieSlices::centreTexts(*infoOf(pie));
}

// Mode 2 hands over every slice; otherwise only those under kThinShare are copied, in their ranked
// order. The list gets copies, so a later reload of the pie does not change it.
void MZPVFlowController::showListInPieChart(platform::PieChartView& pie) {
  const int mode = isPage(pie) ? pageChartAction : visitChartAction;
  listController = std::make_shared<MZPieListController>();
  if (mode == 2) {
    listController->pieItemsArray = slicesOf(pie);
    listController->pieTitle = isPage(pie) ? "页面访问PV" : "访问来源PV";
    listController->isAll = true;
  } else {
    for (const auto& s : slicesOf(pie)) {
      if (s.percent < MZPieSlices::kThinShare) listController->pieItemsArray.push_back(s);
    }
    listController->pieTitle = "更多";
    listController->isAll = false;
  }
  listController->view()->setFrame(platform::Screen::main().bounds());
  listController->showInWindow();
}

std::size_t MZPVFlowController::numberOfSlicesInPieChart(platform::PieChartView& pie) { return slicesOf(pie).size(); }
double MZPVFlowController::valueForSliceAtIndex(platform::PieChartView& pie, std::size_t index) {
  const auto& slices = slicesOf(pie);
  // An index past the end gets 0 here and a clear colour below instead of reading outside the
  // list.
  return index < slices.size() ? static_cast<double>(slices[index].value) : 0;
}
platform::Color MZPVFlowController::colorForSliceAtIndex(platform::PieChartView& pie, std::size_t index) {
  const auto& slices = slicesOf(pie);
  return index < slices.size() ? slices[index].color : platform::Color::clear();
}

// Decides whether a slice becomes selected. Returning false after opening the list leaves the
// slice unselected, and the centre text as it was.
bool MZPVFlowController::shouldSelectSliceAtIndex(platform::PieChartView& pie, std::size_t index) {
  const auto& slices = slicesOf(pie);
  if (index >= slices.size()) return false;
  bool& defaultSelected = isPage(pie) ? defaultPageSelected : defaultVisitSelected;
  // The flag is used up by one call, so the selection made by didFinishLoading only updates the
  // centre, while the next call follows the touch mode.
  if (defaultSelected) {
    defaultSelected = false;
    setContentOfChart(pie, static_cast<long>(index));
    return true;
  }
  const int mode = isPage(pie) ? pageChartAction : visitChartAction;
  if (mode == 2 || (mode == 1 && slices[index].percent < MZPieSlices::kThinShare)) {
    showListInPieChart(pie);
    return false;
  }
  setContentOfChart(pie, static_cast<long>(index));
  return true;
}

void MZPVFlowController::didDeselectSliceAtIndex(platform::PieChartView& pie, std::size_t) { setContentOfChart(pie, -1); }

void MZPVFlowController::didFinishLoading(platform::PieChartView& pie) {
  if (slicesOf(pie).empty()) return;
  const bool page = isPage(pie);
  if ((page ? pageChartAction : visitChartAction) == 2) {
    pie.setUserInteractionEnabled(true);
    setContentOfChart(pie, -1);
    return;
  }
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The controller may be gone, or a newer load may have emptied the pie, within these 100 ms, so
  // both are checked again. The largest slice is also looked up at this point, from the slices
  // then present.
  platform::RunLoop::main().schedule(std::chrono::milliseconds(100), [weak, page] {
    auto self = std::static_pointer_cast<MZPVFlowController>(weak.lock());
    if (!self) return;
    auto& chart = page ? *self->pageFlowPieChart : *self->visitFlowPieChart;
    if (self->slicesOf(chart).empty()) return;
    (page ? self->defaultPageSelected : self->defaultVisitSelected) = true;
    // The flag above must be set before this call, so that shouldSelectSliceAtIndex treats it as
    // the default selection and not as a touch.
    chart.setSliceSelectedAtIndex(MZPieSlices::largest(self->slicesOf(chart)));
    chart.setUserInteractionEnabled(true);
  });
}

void MZPVFlowController::periodChangedAction(platform::Button& sender) {
  for (auto* b : {weekButton.get(), monthButton.get(), quarterButton.get()}) b->setSelected(false);
  // The selection changes before the loads start, because replies are accepted only for the period
  // selected when they arrive.
  sender.setSelected(true);
  const char* periods[] = {"week", "month", "quarter"};
  // Keeps the index inside the table: tag 2 reads entry 1, "month".
  if (sender.tag() < 1 || sender.tag() > 3) return;
  tryLoadPageFlowData(periods[sender.tag() - 1]);
  tryLoadVisitFlowData(periods[sender.tag() - 1]);
}

void MZPVFlowController::pushHelpController() {
  auto nav = navigationController();
  if (!nav) return;
  if (auto page = MZWebViewController::webViewWithUrl(MZURLHelper::chartHelpURL())) nav->pushViewController(page, true);
}

std::optional<double> MZPVFlowController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  if (indexPath.row == 0) return 45;
  const double width = platform::Screen::main().bounds().width();
  // The pie's row is a little taller than the screen is wide: 330 for a width of 320, 395 for 375.
  return width + (width <= 320 ? 10 : 20);
}

// Section 0 holds the page pie and any other the visit pie; row 0 is the caption. Cells are built
// anew on each call, while the pie view belongs to the controller and is placed into the new cell,
// keeping its slices and state.
std::shared_ptr<platform::TableViewCell> MZPVFlowController::cellForRow(platform::TableView&, platform::IndexPath indexPath) {
  const bool page = indexPath.section == 0;
  if (indexPath.row == 0) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "InfoCell");
    auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, 280, 45));
    label->setTag(1);
    label->setText(page ? "店铺页面PV" : "访问来源PV");
    cell->contentView()->addSubview(label);
    cell->setSeparatorInset({0, 15, 0, 0});
    cell->setLayoutMargins({0, 15, 0, 0});
    return cell;
  }
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "PieCell");
  auto host = std::make_shared<platform::View>(cell->contentView()->bounds());
  host->setTag(1);
  cell->contentView()->addSubview(host);
  auto pie = page ? pageFlowPieChart : visitFlowPieChart;
  // Must be read before addSubview below, which gives the pie a superview.
  const bool firstShown = !pie->superview();
  pie->setTag(page ? kPageTag : kVisitTag);
  host->addSubview(pie);
  // Shown for the first time after a scroll, the visit pie draws again where it can be seen.
  if (!page && firstShown && didScrolled && !visitFlowSlices.empty()) visitFlowPieChart->reloadData();
  cell->setSeparatorInset({0, 15, 0, 0});
  cell->setLayoutMargins({0, 15, 0, 0});
  return cell;
}
