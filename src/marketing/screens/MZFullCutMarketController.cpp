/*
 * Shows the shop's activities by state, with useStatus as the one value that ties tabs, requests
 * and cards together. Taps, swipes and a finished save all go through setScrollSeperateLocation,
 * which stores the state, moves the marker and starts a new search. The list binding asks the
 * service through the fetch closure and hands the results to showActivities, whose copy in
 * fullCut_list feeds the table. Tapping a row or the add button opens the editor, which reports
 * back through two callbacks.
 */
#include "marketing/screens/MZFullCutMarketController.h"

#include "marketing/MZFullCutService.h"
#include "marketing/screens/MZCreateFullCutController.h"
#include "marketing/screens/MZFullCutCell.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Button.h"
#include "service/MZService.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZViewControllerLoader.h"

namespace {

const platform::Color kAccent = platform::Color::rgb255(255, 80, 80);
const platform::Color kTabText = platform::Color::rgb255(85, 85, 85);
constexpr const char* kTabTitles[] = {"未开始", "进行中", "已结束"};
constexpr const char* kLoadFailed = "获取数据失败";

}  // namespace

void MZFullCutMarketController::viewDidLoad() {
  MZMarketBaseController::viewDidLoad();
  // The state tabs start below the navigation bar.
  setExtendsUnderTopBars(false);
  auto self = std::static_pointer_cast<MZFullCutMarketController>(shared_from_this());
  // The closures below are kept by objects this screen owns, such as its tabs; a strong pointer in
  // them would form a cycle and keep the screen alive.
  std::weak_ptr<MZFullCutMarketController> weak = self;

  List::Source source;
  source.pageSize = MZFullCutService::kPageSize;
  // useStatus is read when a page is requested, not when the closure is made, so a single binding
  // serves the three tabs. If the screen is already gone, done is still called, with an unchanged
  // reply, so the request does not stay open.
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto screen = weak.lock();
    if (!screen) return done(List::unchanged());
    if (request.page <= 1)
      MZFullCutService::refreshFullCutModelListWithUseStatus(static_cast<int>(screen->useStatus), std::move(done));
    else
      MZFullCutService::loadMoreFullCutModelListWithUseStatus(static_cast<int>(screen->useStatus),
                                                              static_cast<std::int64_t>(request.page), std::move(done));
  };
  list_ = List::bind(self, tableView, std::move(source), &MZFullCutMarketController::showActivities,
                     MZListLook().pull().empty(kEmptyText, kEmptyPrefix).error(kLoadFailed).noMore("").endMoreOnFailure());

  const double width = platform::Screen::main().applicationFrame().width();
  headView = std::make_shared<platform::View>(platform::Rect(0, 0, width, kHeaderHeight));
  headView->setBackgroundColor(platform::Color::whiteColor());
  auto hairline = std::make_shared<platform::View>(platform::Rect(0, kHeaderHeight - 0.5, width, 0.5));
  hairline->setBackgroundColor(platform::Color::rgb255(232, 233, 235));
  headView->addSubview(hairline);
  std::vector<std::shared_ptr<platform::Button>> tabs;
  for (unsigned state = 0; state < 3; ++state) {
    // Three equal columns: at a width of 320 they start at 0, 106.67 and 213.33. The height is 36
    // - 2 = 34, which leaves the bottom two points to the sliding marker.
    auto tab = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                  platform::Rect(width / 3 * state, 0, width / 3, kHeaderHeight - 2));
    tab->setTitle(kTabTitles[state]);
    tab->setTitleColor(kTabText);
    tab->addAction(platform::kTouchUpInside, [weak, state](platform::Control&) {
      if (auto screen = weak.lock()) screen->setScrollSeperateLocation(state);
    });
    headView->addSubview(tab);
    tabs.push_back(tab);
  }
  // The order has to match the state numbers, because tabLabel maps 0, 1 and 2 back to these
  // members.
  notUsedLB = tabs[0];
  beingUsedLB = tabs[1];
  haveUsedLB = tabs[2];
  // One recognizer is made per direction, and each closure captures its own, so swipedAction is
  // told which way the finger went.
  for (auto direction :
       {platform::SwipeGestureRecognizer::Direction::Left, platform::SwipeGestureRecognizer::Direction::Right}) {
    auto swipe = std::make_shared<platform::SwipeGestureRecognizer>(direction);
    swipe->addAction([weak, direction](platform::GestureRecognizer&) {
      if (auto screen = weak.lock()) screen->swipedAction(direction);
    });
    tableView->addGestureRecognizer(swipe);
  }

  setTitle("满减满送");
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZFullCutMarketController::createActivity), "添加", std::nullopt, self));
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  tableView->setTableFooterView(std::make_shared<platform::View>());

  // 34 + 2 equals kHeaderHeight, so the marker sits on the header's lower edge; a change of that
  // constant has to be carried over here. It is added after the hairline and the tabs and so draws
  // over them.
  scrollSeperateV = std::make_shared<platform::View>(platform::Rect(0, 34, width / 3, 2));
  scrollSeperateV->setBackgroundColor(kAccent);
  headView->addSubview(scrollSeperateV);
  // The tabs stay above the rows, where a person can always reach them.
  const auto bounds = view()->bounds();
  view()->addSubview(headView);
  // The table gives up the header's height and moves down by as much, so its first row is not
  // hidden under the tabs.
  tableView->setFrame(platform::Rect(0, kHeaderHeight, bounds.width(), bounds.height() - kHeaderHeight));
  // Has to stay last: it uses the marker and the tabs and starts the first load through list_, all
  // of which are set above.
  setScrollSeperateLocation(0);
}

std::shared_ptr<platform::Button> MZFullCutMarketController::tabLabel(unsigned state) const {
  return state == 0 ? notUsedLB : (state == 1 ? beingUsedLB : haveUsedLB);
}

// The one place where the tab changes. States above 2 are clamped to 2, and useStatus is stored
// before loadData because the fetch closure reads it. Choosing the tab already shown loads it
// again, which is how a saved activity appears in its list.
void MZFullCutMarketController::setScrollSeperateLocation(unsigned state) {
  useStatus = std::min(state, 2u);
  const double x = platform::Screen::main().applicationFrame().width() / 3 * useStatus;
  // The closure holds the marker itself, not the screen, and changes only x: state 2 at a width of
  // 320 moves it to 213.33.
  platform::View::animate(0.2, [bar = scrollSeperateV, x] {
    auto frame = bar->frame();
    bar->setFrame(platform::Rect(x, frame.y(), frame.width(), frame.height()));
  });
  for (unsigned i = 0; i < 3; ++i) {
    tabLabel(i)->setTitleColor(i == useStatus ? kAccent : kTabText);
    tabLabel(i)->setAccessibilitySelected(i == useStatus);
  }
  loadData();
}

// A left swipe goes to the next state and a right swipe to the previous one. The ends do not wrap,
// and a swipe past them does not reload.
void MZFullCutMarketController::swipedAction(platform::SwipeGestureRecognizer::Direction direction) {
  using Direction = platform::SwipeGestureRecognizer::Direction;
  if (direction == Direction::Left && useStatus < 2) setScrollSeperateLocation(useStatus + 1);
  if (direction == Direction::Right && useStatus > 0) setScrollSeperateLocation(useStatus - 1);
}

void MZFullCutMarketController::loadData() {
  // A new tab starts empty, asked as a new search of the whole list: the reply of the tab left
  // behind is dropped.
  tableView->scrollToTop();
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  list_->search({});
}

void MZFullCutMarketController::tryLoadMoreData() { list_->loadMore(); }

// Replaces the whole list, so the vector given has to hold all the pages loaded so far, not just
// the newest.
void MZFullCutMarketController::showActivities(const std::vector<MZFullCutModel>& activities) {
  fullCut_list = activities;
}

void MZFullCutMarketController::createActivity() { openEditor(0, std::nullopt); }

// Id 0 without a row opens the editor for a new activity. The row's number is not used, only
// whether there is one: it decides if the editor gets a deleteBlock. The id, state and callbacks
// are set before the push, so they are in place when the editor appears.
void MZFullCutMarketController::openEditor(std::int64_t activityId, std::optional<std::size_t> row) {
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kEditorIdentifier);
  auto editor = made ? std::dynamic_pointer_cast<MZCreateFullCutController>(*made) : nullptr;
  auto navigation = navigationController();
  if (!editor || !navigation) return;
  std::weak_ptr<MZFullCutMarketController> weak =
      std::static_pointer_cast<MZFullCutMarketController>(shared_from_this());
  editor->fullcut_id = activityId;
  editor->useStaus = useStatus;
  if (row) {
    editor->deleteBlock = [weak, activityId](bool deleted) {
      auto screen = weak.lock();
      if (!screen || !deleted) return;
      // Found by its id: the list may have been reloaded while the editor was open.
      auto& list = screen->fullCut_list;
      const auto found = std::find_if(list.begin(), list.end(),
                                      [&](const MZFullCutModel& a) { return a.activity_id == activityId; });
      if (found == list.end()) return;
      list.erase(found);
      // The binding keeps its own items, so it is given the shortened list as well; otherwise the
      // two would disagree about which rows exist.
      screen->list_->loader()->setItems(list);
    };
  }
  // The state handed back picks the tab, not the tab the editor was opened from, so an activity
  // whose dates moved it to another state is shown where it now belongs.
  editor->saveBackBlock = [weak](bool saved, unsigned state) {
    auto screen = weak.lock();
    if (screen && saved) screen->setScrollSeperateLocation(state);
  };
  navigation->pushViewController(editor, true);
}

long MZFullCutMarketController::numberOfRows(platform::TableView&, long) {
  return static_cast<long>(fullCut_list.size());
}

std::shared_ptr<platform::TableViewCell> MZFullCutMarketController::cellForRow(platform::TableView& table,
                                                                               platform::IndexPath indexPath) {
  auto reused = std::dynamic_pointer_cast<MZFullCutCell>(table.dequeueReusableCell(MZFullCutCell::kIdentifier));
  auto cell = reused ? reused : std::make_shared<MZFullCutCell>();
  // The state goes first, because filling the cell uses it to choose the form picture.
  cell->setUseStatus(useStatus);
  cell->setViewByFullCutModel(fullCut_list.at(static_cast<std::size_t>(indexPath.row)));
  return cell;
}

std::optional<double> MZFullCutMarketController::heightForRow(platform::TableView&, platform::IndexPath) {
  return MZFullCutCell::kHeight;
}

// The tabs are a subview of the screen, not a section header, so the table is told to leave no
// space and show no view for one.
std::optional<double> MZFullCutMarketController::heightForHeader(platform::TableView&, long) { return 0; }

std::shared_ptr<platform::View> MZFullCutMarketController::viewForHeader(platform::TableView&, long) {
  return nullptr;
}

void MZFullCutMarketController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const auto row = static_cast<std::size_t>(indexPath.row);
  // A tap on a row that the list no longer has is ignored, where indexing would read past the end.
  if (row >= fullCut_list.size()) return;
  openEditor(fullCut_list[row].activity_id, row);
}
