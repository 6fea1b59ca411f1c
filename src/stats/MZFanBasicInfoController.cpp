/*
 * Draws two donut pies of a shop's fans, one by sex and one by purchase, each with a text view in
 * its hole. Stored and fresh figures both pass through showModel, which fills the raw arrays, and
 * loadPie, which makes slices and reloads the pie. The pie then asks back through the data source
 * and delegate methods for values, colours and selection. The touch mode found in loadPie decides
 * what follows: in mode 2 a touch opens the full list, otherwise the largest slice is selected
 * after drawing and a touch selects a slice. Each pie keeps its own slices, mode and
 * default-selection flag.
 */
#include "stats/MZFanBasicInfoController.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZErrorToast.h"
#include "stats/MZPieSlices.h"
#include "stats/MZStatisticService.h"

namespace {

constexpr long kSexTag = 1, kBehaviorTag = 2;

// Keyed by the type strings showModel writes; "unknown" takes the last colour.
platform::Color sexColour(const std::string& type) {
  if (type == "male") return platform::Color::rgb255(54, 121, 228);
  if (type == "female") return platform::Color::rgb255(252, 101, 147);
  return platform::Color::rgb255(253, 156, 53);
}

platform::Color behaviorColour(const std::string& type) {
  return type == "order" ? platform::Color::rgb255(254, 194, 38) : platform::Color::rgb255(212, 224, 90);
}

}  // namespace

void MZFanBasicInfoController::viewDidLoad() {
  MZStatisticBaseController::viewDidLoad();
  setTitle(kTitle);
  tableView->setTableHeaderView(std::make_shared<platform::View>(platform::Rect(0, 0, 0, 0.1)));
  // The pies must exist before the requests start, because showModel uses them without a null
  // check.
  initPieChart();
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Gives null once the screen is gone, so each answer has to test it before touching any member.
  auto self = [weak] { return std::static_pointer_cast<MZFanBasicInfoController>(weak.lock()); };
  MZStatisticService::getFansInfoFromServer(false, {[self](platform::Result<MZFanInfoModel> stored) {
                                                      auto screen = self();
                                                      // A missing stored copy is passed over silently,
                                                      // since the second request reports its own failure.
                                                      if (!screen || !stored) return;
                                                      screen->fanInfoModel = std::move(*stored);
                                                      screen->showModel();
                                                    },
                                                    "fans pies stored"});
  MZStatisticService::getFansInfoFromServer(true, {[self](platform::Result<MZFanInfoModel> fresh) {
                                                     auto screen = self();
                                                     if (!screen) return;
                                                     if (!fresh) MZErrorToast::show(fresh.error(), "获取数据失败");
                                                     // A failed request empties the model, so both pies
                                                     // go to their no-data state even if stored figures
                                                     // were on show.
                                                     screen->fanInfoModel = fresh ? std::optional(std::move(*fresh)) : std::nullopt;
                                                     screen->showModel();
                                                   },
                                                   "fans pies"});
}

void MZFanBasicInfoController::initPieChart() {
  const double width = platform::Screen::main().bounds().width();
  // The side margin depends on the screen width: at 375 it is 48, which leaves a pie of 279 by
  // 279.
  const double m = width == 320 ? 31 : width == 375 ? 48 : 78;
  auto self = std::dynamic_pointer_cast<MZFanBasicInfoController>(shared_from_this());
  for (auto* pie : {&sexFlowPieChart, &behaviorFlowPieChart}) {
    *pie = std::make_shared<platform::PieChartView>(platform::Rect(m, m + 5, width - 2 * m, width - 2 * m));
    auto& p = **pie;
    // The tag marks which of the two pies this is, since both share one data source and delegate.
    p.setTag(pie == &sexFlowPieChart ? kSexTag : kBehaviorTag);
    p.startAngle = platform::PieChartView::kPi / 2;
    p.animationSpeed = 1;
    p.labelRadius = 160;
    p.showLabel = false;
    p.showPercentage = false;
    p.setUserInteractionEnabled(false);
    p.innerRatio = 0.5;
    const double hole = p.holeRadius();
    const auto centre = p.pieCenter();
    // The square around the hole's circle: its side is twice the hole's radius and it shares the
    // pie's centre. It takes no touches itself.
    auto info = std::make_shared<platform::View>(platform::Rect(centre.x - hole, centre.y - hole, 2 * hole, 2 * hole));
    info->setUserInteractionEnabled(false);
    p.addSubview(info);
    (pie == &sexFlowPieChart ? sexFlowInfoView : behaviorFlowInfoView) = info;
    p.setDataSource(std::static_pointer_cast<platform::PieChartDataSource>(self));
    p.setDelegate(std::static_pointer_cast<platform::PieChartDelegate>(self));
  }
}

void MZFanBasicInfoController::showModel() {
  // Without a model both arrays stay empty, and loadPie takes an empty array as no data. With one
  // there are always three and two entries, even when their counts are 0.
  sexFlowArray.clear();
  behaviorFlowArray.clear();
  if (fanInfoModel) {
    const auto& m = *fanInfoModel;
    sexFlowArray = {{"female", "女", std::to_string(m.female_fans)},
                    {"male", "男", std::to_string(m.male_fans)},
                    {"unknown", "未知", std::to_string(m.unknown_fans)}};
    behaviorFlowArray = {{"order", "已购买粉丝", std::to_string(m.order_fans)},
                         {"not_order", "未购买粉丝", std::to_string(m.not_order_fans)}};
  }
  loadPie(*behaviorFlowPieChart);
  loadPie(*sexFlowPieChart);
}

// Works on a local list and replaces the kept slices only once the shares could be computed.
// Touches stay off while the pie is drawn, except in mode 2.
void MZFanBasicInfoController::loadPie(platform::PieChartView& pie) {
  const bool sex = isSex(pie);
  const auto& raw = sex ? sexFlowArray : behaviorFlowArray;
  std::vector<MZPieItemData> made;
  for (const auto& item : raw) {
    MZPieItemData slice;
    slice.name = item.name;
    slice.unit = "人数";
    // The counts were written as decimal text in showModel and are read back here.
    slice.value = std::strtoull(item.value.c_str(), nullptr, 10);
    slice.color = sex ? sexColour(item.type) : behaviorColour(item.type);
    made.push_back(slice);
  }
  auto& slices = slicesOf(pie);
  if (made.empty()) {
    slices.clear();
    infoOf(pie)->setHidden(false);
    // Negative indices stand for no slice: -2 is passed when there is no data, -1 when none is
    // selected.
    setContentOfChart(pie, -2);
    pie.setUserInteractionEnabled(false);
    pie.showsPlaceholder = true;
    pie.clearSlices();
    return;
  }
  // Counts that add up to 0 leave the pie as it was drawn, its slices kept with it, so a touch on
  // the drawing still finds the slice it shows.
  if (!MZPieSlices::share(made)) return;
  slices = std::move(made);
  infoOf(pie)->setHidden(false);
  pie.showsPlaceholder = false;
  // The centre names the largest slice at once, ahead of its selection, which follows only after
  // the drawing has finished.
  setContentOfChart(pie, static_cast<long>(MZPieSlices::largest(slices)));
  pie.setUserInteractionEnabled(false);
  // Stored before reloadData, because the delegate methods the pie calls read it.
  const int mode = MZPieSlices::touchMode(slices);
  (sex ? sexChartAction : behaviorChartAction) = mode;
  pie.reloadData();
  // This mode makes no default selection, so a flag left from an earlier load is cleared;
  // otherwise the next touch would select a slice instead of opening the list.
  if (mode == 2) {
    (sex ? defaultSexSelected : defaultBehaviorSelected) = false;
    pie.setUserInteractionEnabled(true);
  }
}

void MZFanBasicInfoController::setContentOfChart(platform::PieChartView& pie, long index) {
  MZPieSlices::showCentre(*infoOf(pie), slicesOf(pie), index, kPrompt, kNoData);
}

std::vector<std::string> MZFanBasicInfoController::centreTexts(const platform::PieChartView& pie) const {
  return MZPieSlices::centreTexts(*infoOf(pie));
}

// The list is held in a member so that it outlives this call while it is shown.
void MZFanBasicInfoController::showListInPieChart(platform::PieChartView& pie) {
  listController = std::make_shared<MZPieListController>();
  listController->pieItemsArray = slicesOf(pie);
  listController->pieTitle = isSex(pie) ? "粉丝性别统计" : "粉丝购买统计";
  listController->isAll = true;
  listController->view()->setFrame(view()->bounds());
  listController->showInWindow();
}

// These three answer from the slices loadPie stored, so they have to be in place before
// reloadData. at() throws for an index past the end.
std::size_t MZFanBasicInfoController::numberOfSlicesInPieChart(platform::PieChartView& pie) { return slicesOf(pie).size(); }
double MZFanBasicInfoController::valueForSliceAtIndex(platform::PieChartView& pie, std::size_t index) {
  return static_cast<double>(slicesOf(pie).at(index).value);
}
platform::Color MZFanBasicInfoController::colorForSliceAtIndex(platform::PieChartView& pie, std::size_t index) {
  return slicesOf(pie).at(index).color;
}

// The answer decides whether the pie selects the slice. In mode 2 it is false, as the list opens
// instead.
bool MZFanBasicInfoController::shouldSelectSliceAtIndex(platform::PieChartView& pie, std::size_t index) {
  bool& defaultSelected = isSex(pie) ? defaultSexSelected : defaultBehaviorSelected;
  // Lets through one selection, meant for the one made after loading, and uses the flag up. The
  // centre text is left alone, since loadPie has already set it to that slice.
  if (defaultSelected) {
    defaultSelected = false;
    return true;
  }
  if ((isSex(pie) ? sexChartAction : behaviorChartAction) == 2) {
    showListInPieChart(pie);
    return false;
  }
  setContentOfChart(pie, static_cast<long>(index));
  return true;
}

void MZFanBasicInfoController::didDeselectSliceAtIndex(platform::PieChartView& pie, std::size_t) {
  setContentOfChart(pie, -1);
}

// Finishes what loadPie began: mode 2 shows the centre for no selection and takes touches at once,
// while the other modes wait for the largest slice to be selected. A pie without slices stays
// untouchable.
void MZFanBasicInfoController::didFinishLoading(platform::PieChartView& pie) {
  if (slicesOf(pie).empty()) return;
  if ((isSex(pie) ? sexChartAction : behaviorChartAction) == 2) {
    pie.setUserInteractionEnabled(true);
    setContentOfChart(pie, -1);
    return;
  }
  std::weak_ptr<ViewController> weak = weak_from_this();
  const bool sex = isSex(pie);
  // Runs 100 ms later, when the screen may be gone or the data changed. It therefore holds the
  // screen weakly, looks the pie up again and stops if the slices have been emptied.
  platform::RunLoop::main().schedule(std::chrono::milliseconds(100), [weak, sex] {
    auto self = std::static_pointer_cast<MZFanBasicInfoController>(weak.lock());
    if (!self) return;
    auto& chart = sex ? *self->sexFlowPieChart : *self->behaviorFlowPieChart;
    if (self->slicesOf(chart).empty()) return;
    (sex ? self->defaultSexSelected : self->defaultBehaviorSelected) = true;
    chart.setSliceSelectedAtIndex(MZPieSlices::largest(self->slicesOf(chart)));
    chart.setUserInteractionEnabled(true);
  });
}

// A title row takes 45; a pie row takes the screen's width plus 10 up to 320 and plus 20 above, so
// 330 at 320 and 395 at 375.
std::optional<double> MZFanBasicInfoController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  if (indexPath.row == 0) return 45;
  const double width = platform::Screen::main().bounds().width();
  return width + (width <= 320 ? 10 : 20);
}

std::shared_ptr<platform::TableViewCell> MZFanBasicInfoController::cellForRow(platform::TableView&,
                                                                            platform::IndexPath indexPath) {
  if (indexPath.row == 0) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "InfoCell");
    cell->textLabel()->setText(indexPath.section == 0 ? "粉丝性别统计" : "粉丝购买统计");
    return cell;
  }
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "PieCell");
  // The cell is new on each call but the pie is the screen's own, so its drawing and slices
  // outlast the cell.
  cell->contentView()->addSubview(indexPath.section == 0 ? sexFlowPieChart : behaviorFlowPieChart);
  return cell;
}
