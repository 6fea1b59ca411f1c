/*
 * Shows goods, pages, regions and days as bar lists on one shared table base. On the three screens
 * with periods, a period button stores its period and starts a load; the answer's text is parsed
 * into rows, the rows are sorted, their largest values kept, and a table reload is posted. The
 * days come page by page through a list loader instead and keep their order. Cells receive a row
 * together with those largest values, which set the bars' scale, so the maxima have to be ready
 * before the reload runs. `setUp` needs the loaded view and makes the head that the period band
 * and the legends are added to.
 */
#include "stats/MZRankControllers.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "ui/MZBarButtonItem.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/PLServiceError.h"
#include "stats/MZHelperWebController.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

using platform::Color;

// Falls back to a new cell both when the table hands back nothing and when it hands back a cell of
// another class, so callers get a usable cell in either case.
template <class Cell>
std::shared_ptr<Cell> dequeue(platform::TableView& table, const char* identifier) {
  auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCell(identifier));
  return cell ? cell : std::make_shared<Cell>();
}

// The colour dot is a subview placed 14 points left of the label's own frame, so a caller has to
// leave that room. With a label at x 30 the dot covers 16 to 24, and at height 18 it sits 5 from
// the top.
std::shared_ptr<platform::Label> legend(platform::Rect frame, const std::string& text, Color mark) {
  auto label = std::make_shared<platform::Label>(frame);
  label->setText(text);
  label->setFont(platform::Font::system(12));
  label->setTextColor(Color::rgb255(102, 102, 102));
  auto dot = std::make_shared<platform::View>(platform::Rect(-14, (frame.height() - 8) / 2, 8, 8));
  dot->setBackgroundColor(mark);
  label->addSubview(dot);
  return label;
}

}  // namespace

// --- the shared table

void MZRankTableController::loadView() {
  platform::ViewController::loadView();
  view()->setBackgroundColor(Color::whiteColor());
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  // `shared_from_this` works only for a controller already owned by a `shared_ptr`, so these
  // controllers have to be created with `make_shared` before their view loads.
  auto self = std::dynamic_pointer_cast<MZRankTableController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  tableView->registerCell(MZRankCell::kIdentifier, [](const std::string&) { return std::make_shared<MZRankCell>(); });
  tableView->registerCell(MZDoubleRankCell::kIdentifier,
                          [](const std::string&) { return std::make_shared<MZDoubleRankCell>(); });
  view()->addSubview(tableView);
}

// Has to run after `loadView`, which makes `tableView`, and before anything that reads `headView`.
void MZRankTableController::setUp(const std::string& title, double headHeight) {
  setTitle(title);
  const double width = view()->bounds().width();
  headView = std::make_shared<platform::View>(platform::Rect(0, 0, width, headHeight));
  headView->setBackgroundColor(Color::whiteColor());
  // The head can be made shorter than its content, and the period band's box overhangs its edges;
  // clipping keeps both from showing outside it.
  headView->setClipsToBounds(true);
  sectionView = headView;
  tableView->setTableHeaderView(headView);
  tableView->setTableFooterView(std::make_shared<platform::View>(platform::Rect(0, 0, 10, 15)));
  // The controller owns its navigation item and so this action; a strong capture would keep the
  // controller alive for good.
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  navigationItem().setRightBarButtonItem(MZBarButtonItem::pictureItem(
      kHelpPicture, kHelpLabel, platform::BarButtonItem::Style::Bordered, [weak](platform::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<MZRankTableController>(weak.lock())) self->showHelp();
      }));
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
}

// Does nothing when the controller is not in a navigation stack or when no page can be made for
// the help address.
void MZRankTableController::showHelp() {
  auto nav = navigationController();
  if (!nav) return;
  if (auto page = MZWebViewController::webViewWithUrl(MZURLHelper::chartHelpURL())) nav->pushViewController(page, true);
}

// The reload runs from the main loop after the current call has returned, so rows and maxima set
// in that call are complete by then. A controller that is gone in the meantime is skipped.
void MZRankTableController::reloadLater() {
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  platform::RunLoop::main().post([weak] {
    if (auto self = std::dynamic_pointer_cast<MZRankTableController>(weak.lock())) self->tableView->reloadData();
  });
}

// --- periods

std::string MZRankPeriodController::periodOf(const platform::Button& button) {
  // The tags come from `buildPeriodBand`, which numbers the buttons 1 to 3 from the left. Tag 1
  // and unknown tags both mean a week.
  switch (button.tag()) {
    case 2: return "month";
    case 3: return "quarter";
    default: return "week";
  }
}

// With no left inset the buttons share the given width: 375 gives three of 125.
void MZRankPeriodController::buildPeriodBand(double width) { buildPeriodBand(0, width); }

// `left` and `width` place only the buttons; the box below them follows the head's full width.
// `headView` must exist already.
void MZRankPeriodController::buildPeriodBand(double left, double width) {
  // The box reaches half a point past the head on the left, top and right. With the head clipped,
  // those borders fall outside and only the bottom one remains, as a thin line ending at
  // `kPeriodBand`.
  auto box = std::make_shared<platform::Layer>(platform::Rect(-0.5, -0.5, headView->frame().width() + 1, kPeriodBand + 0.5));
  box->setBorderWidth(0.5);
  box->setBorderColor(Color::rgb255(211, 211, 211));
  headView->layer().addSublayer(box);
  const char* titles[] = {"7天", "30天", "90天"};
  // Pointers to the members let the loop store each button where `colourButtons` later finds it.
  std::shared_ptr<platform::Button>* buttons[] = {&sevenDayBtn, &thirtyDayBtn, &nightyDayBtn};
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  for (int i = 0; i < 3; ++i) {
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                     platform::Rect(left + width / 3 * i, 0, width / 3, kPeriodBand));
    button->setTag(i + 1);
    button->setTitle(titles[i]);
    button->titleLabel()->setFont(platform::Font::system(14));
    // The chosen period is the selected button, drawn in its own colour for that state.
    button->setTitleColor(kOther);
    button->setTitleColor(kChosen, platform::kStateSelected);
    // This sets only the look of the first button; `filter` is not touched here.
    button->setSelected(i == 0);
    // The static cast holds because this action is attached to nothing but a `Button`.
    button->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
      if (auto self = std::dynamic_pointer_cast<MZRankPeriodController>(weak.lock()))
        self->filterBtnAction(static_cast<platform::Button&>(sender));
    });
    headView->addSubview(button);
    *buttons[i] = button;
  }
}

// Compares addresses, so `chosen` has to be one of the three members; another button would leave
// none selected. The band must have been built, since the pointers are used unchecked.
void MZRankPeriodController::colourButtons(const platform::Button& chosen) {
  for (auto* b : {sevenDayBtn.get(), thirtyDayBtn.get(), nightyDayBtn.get()})
    b->setSelected(b == &chosen);
}

// A tap on the period already shown ends early unless `reloadsSamePeriod` asks for a new load.
// `filter` changes before `load` is called, so whatever reads it from there on sees the new
// period.
void MZRankPeriodController::filterBtnAction(platform::Button& sender) {
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  const std::string period = periodOf(sender);
  if (period == filter && !reloadsSamePeriod()) return;
  filter = period;
  colourButtons(sender);
  load();
}

// --- goods

void MZRankViewController::viewDidLoad() {
  // `setUp` comes first because the widths are taken from the head, and the load comes last
  // because sorting the answer reads the chosen index of `kindSegment`.
  MZRankPeriodController::viewDidLoad();
  setUp(kTitle, kFullHead);
  const double width = headView->frame().width();
  // The measures share the top band with the periods: that band alone stays for sales.
  const double measures = std::floor(width * 0.45);
  // At a width of 375 the measures get floor(168.75) = 168 points, and the periods start at 168
  // with 207 / 3 = 69 points each. The segment below then runs from 10 to 163, 5 short of the
  // first period.
  buildPeriodBand(measures, width - measures);
  kindSegment = std::make_shared<platform::SegmentedControl>(std::vector<std::string>{"曝光", "浏览", "销量"});
  kindSegment->setFrame(platform::Rect(10, 5, measures - 15, 26));
  kindSegment->setSelectedSegmentIndex(0);
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  kindSegment->addAction(platform::kValueChanged, [weak](platform::Control&) {
    if (auto self = std::dynamic_pointer_cast<MZRankViewController>(weak.lock())) self->rankKindChanged();
  });
  headView->addSubview(kindSegment);
  headerLB1 = legend(platform::Rect(30, 55, width / 2 - 30, 18), "商品曝光次数", MZRankCell::kBarColor);
  headerLB2 = legend(platform::Rect(width / 2 + 30, 55, width / 2 - 30, 18), "商品点击次数", MZDoubleRankCell::kSecondBarColor);
  headView->addSubview(headerLB1);
  headView->addSubview(headerLB2);
  loadFilterRank();
}

// Returns a reference into `dataDic`, valid until that entry is replaced or the map cleared. An
// index outside `kinds`, or a measure without an entry, gives the shared empty list, so the
// reference never points at a temporary. Before the segment exists, index 0 is assumed.
const std::vector<MZRankTableController::Row>& MZRankViewController::rows() const {
  static const std::vector<Row> none;
  const long index = kindSegment ? kindSegment->selectedSegmentIndex() : 0;
  if (index < 0 || index >= static_cast<long>(kinds.size())) return none;
  const auto found = dataDic.find(kinds[static_cast<std::size_t>(index)]);
  return found == dataDic.end() ? none : found->second;
}

void MZRankViewController::loadFilterRank() {
  // The old rows go and the table reloads at once, not through `reloadLater`, so rows of the
  // previous period do not stay on screen while the new answer is awaited.
  dataDic.clear();
  tableView->reloadData();
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  // The two lambdas are what sets this load apart from those of the other period screens: the
  // request to send, and the step that takes its answer.
  loadRoad<MZProductRankModel, MZRankViewController>(
      [](bool fromServer, const std::string& interval, PLResultCompletion<MZRankAnswer<MZProductRankModel>> done) {
        return MZRankService::getProductRankFromServer(fromServer, interval, std::move(done));
      },
      [](MZRankViewController& self, MZProductRankModel model) { self.dealData(model); });
}

void MZRankViewController::dealData(const MZProductRankModel& model) {
  dataDic.clear();
  // The names here must equal those in `kinds`, because `rows` and `sortMeasure` look the lists up
  // by them.
  const std::pair<const char*, const std::optional<std::string>*> texts[] = {
      {"曝光", &model.expose_sort}, {"浏览", &model.view_sort}, {"销量", &model.buy_sort}};
  for (const auto& [kind, text] : texts) {
    // `text` is a pointer to the optional, so `*text` passes the optional itself, set or not. A
    // text that gives no list leaves its measure out of the map, which `rows` answers with an
    // empty list.
    if (auto rows = MZRankReplies::rowsFromText(*text)) dataDic[kind] = std::move(*rows);
  }
  // Only the chosen measure is sorted now; the others are sorted when they are chosen. The
  // placeholder likewise depends on the chosen measure alone.
  getRank();
  if (rows().empty()) MZViewControllerLoader::addEmptyIndicatorIn(view(), kEmptyText, "");
}

// The index is used unchecked, so callers must pass 0 to 2. Without rows the maxima keep their
// earlier values.
void MZRankViewController::sortMeasure(long index) {
  const auto at = static_cast<std::size_t>(index);
  auto found = dataDic.find(kinds[at]);
  if (found == dataDic.end() || found->second.empty()) return;
  // A reference, so the sort changes the stored list that `cellForRow` reads.
  auto& rows = found->second;
  MZRankValue::sortDescending(rows, key1s[at]);
  // After the descending sort the first row holds the largest first value, but the second measure
  // follows no order and has to be searched. Rows (40, 9), (90, 3), (60, 5) become (90, 3), (60,
  // 5), (40, 9), giving maxima of 90 and 9.
  maxRank1 = MZRankValue::doubleValue(rows.front(), key1s[at]);
  if (!key2s[at].empty()) maxRank2 = MZRankValue::maximum(rows, key2s[at]);
}

void MZRankViewController::getRank() {
  const long index = kindSegment->selectedSegmentIndex();
  // An index other than 0 or 1 counts as sales, the same rule by which `cellForRow` picks its
  // keys.
  sortMeasure(index == 0 || index == 1 ? index : 2);
  reloadLater();
}

// Switches between lists that came with one answer, so nothing is requested. An index other than 1
// or 2 gets the full head and the exposure legends.
void MZRankViewController::rankKindChanged() {
  const long index = kindSegment->selectedSegmentIndex();
  double height = kFullHead;
  if (index == 2) {
    height = kPeriodBand;
  } else if (index == 1) {
    headerLB1->setText("商品浏览PV");
    headerLB2->setText("商品浏览UV");
  } else {
    headerLB1->setText("商品曝光次数");
    headerLB2->setText("商品点击次数");
  }
  // Sales has no second measure: its legends go with the band they lay in, not just cut off.
  headerLB1->setHidden(index == 2);
  headerLB2->setHidden(index == 2);
  headView->setFrame(platform::Rect(0, 0, view()->bounds().width(), height));
  tableView->setTableHeaderView(headView);  // the table lays its rows out below the new height
  // Back to the top below the bar: the top of the content alone would lie under it.
  tableView->setContentOffset({0, -tableView->contentInset().top}, false);
  // Runs last: it sorts the newly chosen list and takes its maxima before the posted reload fills
  // cells with them.
  getRank();
}

// Has to agree with the cell class picked in `cellForRow`: 74 for the single bar of sales, 114 for
// the two bars of the other measures.
std::optional<double> MZRankViewController::heightForRow(platform::TableView&, platform::IndexPath) {
  return kindSegment->selectedSegmentIndex() == 2 ? MZRankCell::kRowHeight : MZDoubleRankCell::kRowHeight;
}

std::shared_ptr<platform::TableViewCell> MZRankViewController::cellForRow(platform::TableView& table,
                                                                        platform::IndexPath indexPath) {
  const long index = kindSegment->selectedSegmentIndex();
  const auto measure = static_cast<std::size_t>(index == 0 || index == 1 ? index : 2);
  std::shared_ptr<MZRankCell> cell;
  if (measure == 2) {
    cell = dequeue<MZRankCell>(table, MZRankCell::kIdentifier);
  } else {
    cell = dequeue<MZDoubleRankCell>(table, MZDoubleRankCell::kIdentifier);
  }
  const auto& all = rows();
  const auto row = static_cast<std::size_t>(indexPath.row);
  // A row past the end of the list gets its cell back unfilled instead of reading outside the
  // vector.
  if (row >= all.size()) return cell;
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  // Set on each fill because a reused cell would otherwise keep its earlier block. The weak
  // pointer keeps cells, which the controller holds through its table, from holding the controller
  // in turn.
  cell->tapBlock = [weak](const std::string& link) {
    auto self = weak.lock();
    auto nav = self ? self->navigationController() : nullptr;
    if (!nav) return;
    if (auto page = MZWebViewController::webViewWithUrl(link)) nav->pushViewController(page, true);
  };
  // Ranks count from 1, so table row 0 shows 1. The call is virtual: a two-bar cell also uses the
  // second key and maximum.
  cell->setViewByGoods(all[row], indexPath.row + 1, maxRank1, maxRank2, key1s[measure], key2s[measure]);
  return cell;
}

void MZRankViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // A tap anywhere on the row acts like one on the name. The cell may no longer be available, in
  // which case the cast gives null and nothing opens.
  if (auto cell = std::dynamic_pointer_cast<MZRankCell>(table.cellForRow(indexPath))) cell->nametap();
}

// --- pages

void MZRankBrowseController::viewDidLoad() {
  MZRankPeriodController::viewDidLoad();
  setUp(kTitle, kPeriodBand);
  buildPeriodBand(headView->frame().width());
  loadFilterRank();
}

void MZRankBrowseController::loadFilterRank() {
  dataArray.clear();
  tableView->reloadData();
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  loadRoad<std::string, MZRankBrowseController>(
      [](bool fromServer, const std::string& interval, PLResultCompletion<MZRankAnswer<std::string>> done) {
        return MZRankService::getPageBrowseRankFromServer(fromServer, interval, std::move(done));
      },
      [](MZRankBrowseController& self, std::string text) { self.dealData(text); });
}

void MZRankBrowseController::dealData(const std::string& text) {
  auto rows = MZRankReplies::rowsFromText(text);
  // Tested before the move below, since a list that has been moved from is empty and would bring
  // up the placeholder for good data. A text without a list and an empty list are treated alike.
  if (!rows || rows->empty()) MZViewControllerLoader::addEmptyIndicatorIn(view(), kEmptyText, "");
  dataArray = rows ? std::move(*rows) : std::vector<Row>{};
  getBrowseRank();
}

void MZRankBrowseController::getBrowseRank() {
  if (!dataArray.empty()) {
    MZRankValue::sortDescending(dataArray, "value");
    // The sort has put the largest value first, so no search is needed.
    maxRank1 = MZRankValue::doubleValue(dataArray.front(), "value");
  }
  reloadLater();
}

std::shared_ptr<platform::TableViewCell> MZRankBrowseController::cellForRow(platform::TableView& table,
                                                                          platform::IndexPath indexPath) {
  auto cell = dequeue<MZRankCell>(table, MZRankCell::kIdentifier);
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row < dataArray.size()) cell->setViewByBrowse(dataArray[row], indexPath.row + 1, maxRank1, 0, "value", "");
  return cell;
}

// --- regions

void MZRankRegionController::viewDidLoad() {
  MZRankPeriodController::viewDidLoad();
  // The extra 26 points hold the legends: 4 above, 18 for the label and 4 below.
  setUp(kTitle, kPeriodBand + 26);
  const double width = headView->frame().width();
  buildPeriodBand(width);
  headView->addSubview(legend(platform::Rect(30, kPeriodBand + 4, width / 2 - 30, 18), "浏览量PV", MZRankCell::kBarColor));
  headView->addSubview(
      legend(platform::Rect(width / 2 + 30, kPeriodBand + 4, width / 2 - 30, 18), "访客数UV", MZDoubleRankCell::kSecondBarColor));
  loadRank();
}

void MZRankRegionController::loadRank() {
  regionArray.clear();
  tableView->reloadData();
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  loadRoad<std::string, MZRankRegionController>(
      [](bool fromServer, const std::string& interval, PLResultCompletion<MZRankAnswer<std::string>> done) {
        return MZRankService::getRegionRankFromServer(fromServer, interval, std::move(done));
      },
      [](MZRankRegionController& self, std::string text) { self.dealData(text); });
}

void MZRankRegionController::dealData(const std::string& text) {
  auto rows = MZRankReplies::rowsFromText(text);
  if (!rows || rows->empty()) MZViewControllerLoader::addEmptyIndicatorIn(view(), kEmptyText, "");
  regionArray = rows ? std::move(*rows) : std::vector<Row>{};
  getRegionRank();
}

void MZRankRegionController::getRegionRank() {
  if (!regionArray.empty()) {
    MZRankValue::sortDescending(regionArray, "pv");
    maxRank1 = MZRankValue::doubleValue(regionArray.front(), "pv");
    // The rows are ordered by `pv`, so the largest `uv` may sit in any of them: with 5, 12 and 7
    // from the top, the scale is 12.
    maxRank2 = MZRankValue::maximum(regionArray, "uv");
  }
  reloadLater();
}

std::shared_ptr<platform::TableViewCell> MZRankRegionController::cellForRow(platform::TableView& table,
                                                                          platform::IndexPath indexPath) {
  auto cell = dequeue<MZDoubleRankCell>(table, MZDoubleRankCell::kIdentifier);
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row < regionArray.size())
    cell->setViewByRegion(regionArray[row], indexPath.row + 1, maxRank1, maxRank2, "pv", "uv");
  return cell;
}

// --- days

void MZRankFlowController::viewDidLoad() {
  // Goes straight to the table base, as the days have no periods to choose from. The head's 36
  // points are a legend of 18 with 9 above and below.
  MZRankTableController::viewDidLoad();
  setUp(kTitle, 36);
  const double width = headView->frame().width();
  headView->addSubview(legend(platform::Rect(30, 9, width / 2 - 30, 18), "浏览量PV", MZRankCell::kBarColor));
  headView->addSubview(legend(platform::Rect(width / 2 + 30, 9, width / 2 - 30, 18), "访客数UV", MZDoubleRankCell::kSecondBarColor));
  dataArray.clear();

  // The fetch ends up inside `list_`, a member of this controller, so it may hold the controller
  // only weakly.
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  Loader::Source source;
  source.pageSize = static_cast<std::size_t>(MZRankService::kDailyPageSize);
  // Each page: its stored answer while fresh, else the server's under the loading indicator; a pull
  // asks the server.
  source.fetch = [weak](const MZListRequest& request, platform::Completion<Loader::Reply> done) {
    const auto number = static_cast<std::int64_t>(request.page);
    MZRankService::getEveryDayFlowRankFromServer(
        false, number,
        {[weak, done, number, again = request.again](platform::Result<MZRankAnswer<std::vector<Row>>> stored) {
           // The stored answer is used only if it carries a list and the request is not a repeat;
           // a stored failure is not reported but leads on to the server.
           if (!again && stored && stored->value) return done(std::move(*stored->value));
           auto self = std::dynamic_pointer_cast<MZRankFlowController>(weak.lock());
           // With the controller gone there is no view for the indicator or the answer, so the
           // request is dropped without an error.
           if (!self) return done.abandon();
           MZViewControllerLoader::showBaseLoadingWithSuperView(self->view());
           MZRankService::getEveryDayFlowRankFromServer(
               true, number,
               {[done](platform::Result<MZRankAnswer<std::vector<Row>>> fresh) {
                  // Comes before the checks, so the indicator goes away on failure as well as on
                  // success.
                  MZViewControllerLoader::dismiss();
                  if (!fresh) return done(std::move(fresh).error());
                  // A reply without its list of days is a failure, never the end of the days:
                  // only an empty list ends them.
                  if (!fresh->value) return done(PLServiceError::replyWithoutFields("daily traffic: the reply holds no list"));
                  done(std::move(*fresh->value));
                },
                "daily traffic"});
         },
         "daily traffic stored"});
  };
  // The loading indicator is the server's alone: a stored page shows without it. There is no
  // placeholder, and a page with no days ends the list quietly.
  list_ = List::bind(std::static_pointer_cast<MZRankFlowController>(shared_from_this()), tableView, std::move(source),
                     &MZRankFlowController::showDays,
                     MZListLook().pull().error("服务器请求错误").noMore("").noHud().ownPlaceholder());
  list_->load();
}

void MZRankFlowController::loadRank() {
  if (list_->loader()->page() == 0) return list_->refresh();  // the first page failed: asked again
  list_->loadMore();
}

// Replaces the whole array, so `days` must hold the days loaded so far and not just the newest
// page, or the earlier rows would leave the table.
void MZRankFlowController::showDays(const std::vector<Row>& days) {
  dataArray = days;
  getflowRank();
}

// The days are not sorted, so both maxima are searched for over the full list. A later page can
// change the scale: if 800 was the largest and 1000 arrives, the bar for 800 shrinks from full
// length to 0.8.
void MZRankFlowController::getflowRank() {
  if (!dataArray.empty()) {
    maxRank1 = MZRankValue::maximum(dataArray, "total_pv");
    maxRank2 = MZRankValue::maximum(dataArray, "total_uv");
  }
  reloadLater();
}

std::shared_ptr<platform::TableViewCell> MZRankFlowController::cellForRow(platform::TableView& table,
                                                                        platform::IndexPath indexPath) {
  auto cell = dequeue<MZDoubleRankCell>(table, MZDoubleRankCell::kIdentifier);
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= dataArray.size()) return cell;
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  cell->tapBlock = [weak](const std::string& link) {
    auto self = weak.lock();
    auto nav = self ? self->navigationController() : nullptr;
    if (!nav) return;
    auto page = MZHelperWebController::webViewWithUrl(link);
    if (!page) return;
    // These links open in the helper page class, which is given its help address before it is
    // pushed.
    page->helpUrl = MZURLHelper::chartHelpURL();
    nav->pushViewController(page, true);
  };
  // The plain row index is passed, without the 1 added elsewhere, because a day's row shows no
  // rank number.
  cell->setViewByFlow(dataArray[row], indexPath.row, maxRank1, maxRank2, "total_pv", "total_uv");
  return cell;
}

// Has to run before a screen is asked for by name. The four share one storyboard name and differ
// by identifier, and each factory builds a new controller, owned by a `shared_ptr` as `loadView`
// requires.
void MZRankScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(MZRankTableController::kStoryboard, MZRankViewController::kIdentifier,
                          [] { return std::make_shared<MZRankViewController>(); });
  registry.registerScreen(MZRankTableController::kStoryboard, MZRankBrowseController::kIdentifier,
                          [] { return std::make_shared<MZRankBrowseController>(); });
  registry.registerScreen(MZRankTableController::kStoryboard, MZRankRegionController::kIdentifier,
                          [] { return std::make_shared<MZRankRegionController>(); });
  registry.registerScreen(MZRankTableController::kStoryboard, MZRankFlowController::kIdentifier,
                          [] { return std::make_shared<MZRankFlowController>(); });
}
