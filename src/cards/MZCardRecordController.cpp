/*
 * Lists card takes and refunds in one table, with a segmented control choosing between them. A
 * change of tab restarts the list binding, whose fetch reads the selected tab, asks the service
 * for a page and wraps each log in a Record; showRecords then copies the rows into recordsArray,
 * which feeds the table and the taps. The table, the control and the binding must all exist before
 * the first load, which is why viewDidLoad starts it last.
 */
#include "cards/MZCardRecordController.h"

#include "cards/MZCardRecordCell.h"
#include "cards/MZGetCardDetailController.h"
#include "cards/MZMemberCardScreens.h"
#include "cards/MZMemberCardService.h"
#include "cards/MZQuitCardDetailController.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZViewControllerLoader.h"

// Needs the controller to be owned by a shared_ptr already; the cast only restores the derived
// type.
std::shared_ptr<MZCardRecordController> MZCardRecordController::self() {
  return std::static_pointer_cast<MZCardRecordController>(shared_from_this());
}

void MZCardRecordController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto me = self();
  // The closures below are kept by objects this controller holds, so they take the weak pointer to
  // avoid a cycle.
  std::weak_ptr<MZCardRecordController> weak = me;
  recordsArray.clear();
  // The bar shows the tabs; the title names the screen where no bar shows it (the text display).
  setTitle("会员卡记录");
  MZMemberCardScreens::setEmptyBackItem(*this);
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  tableView->registerCell(MZCardRecordCell::kIdentifier,
                          [](const std::string& id) { return std::make_shared<MZCardRecordCell>(id); });
  view()->addSubview(tableView);
  initNavigationTitle();

  List::Source source;
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto self = weak.lock();
    // Once the screen is gone no request is sent, and the completion is given up instead of
    // answered.
    if (!self) return done.abandon();
    // The tab is read at each fetch, so a further page asks for the kind now selected: type 0 for
    // the first tab, takes, and 1 for refunds.
    MZMemberCardService::getMemberCardRecordListWithType(
        self->selectedTab() != 0 ? 1 : 0, static_cast<std::int64_t>(request.page),
        {[done](platform::Result<MZCardRecords> records) {
           if (!records) return done(List::Reply(records.error()));
           List::Items items;
           // Each record gets one pointer and leaves the other null; the rows and the taps tell
           // the two kinds apart by testing `refund`.
           for (auto& log : records->buyLogs) items.push_back({std::move(log), nullptr});
           for (auto& log : records->refundLogs) items.push_back({nullptr, std::move(log)});
           done(List::Reply(std::move(items)));
         },
         "card records page"});
  };
  list_ = List::bind(me, tableView, std::move(source), &MZCardRecordController::showRecords,
                     MZListLook().pull().empty("记录", "没有任何").noMore("").endMoreOnFailure());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(me));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  tableView->setTableFooterView(std::make_shared<platform::View>());
  initDataFromServer();
}

void MZCardRecordController::initNavigationTitle() {
  titleSegControl = std::make_shared<platform::SegmentedControl>(std::vector<std::string>{"领卡记录", "退卡记录"});
  titleSegControl->setFrame(platform::Rect(0, 0, 200, 29));
  // The order of the titles matters: index 0 must stay the takes, as the fetch maps it to type 0.
  titleSegControl->setSelectedSegmentIndex(0);
  std::weak_ptr<MZCardRecordController> weak = self();
  titleSegControl->addAction(platform::kValueChanged, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->valueChanged();
  });
  navigationItem().setTitleView(titleSegControl);
}

void MZCardRecordController::selectTab(long index) {
  // Choosing the tab already shown does not reload it. Before the view is loaded selectedTab()
  // answers 0, so any other index needs viewDidLoad to have made the control.
  if (index == selectedTab()) return;
  // The index is set before valueChanged, because the fetch that follows reads it to choose the
  // kind of record.
  titleSegControl->setSelectedSegmentIndex(index);
  valueChanged();
}

void MZCardRecordController::valueChanged() { initDataFromServer(); }

void MZCardRecordController::initDataFromServer() {
  // The rows of the other tab go at once; a reply still on its way for them is dropped.
  tableView->setContentOffset(tableView->contentOffset());
  // Removes the former tab's empty notice, which would otherwise stay over the view while the new
  // records load.
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  // The list has no search words; an empty search serves to start it afresh for the selected tab.
  list_->search("");
}

void MZCardRecordController::tryLoadMoreData() { list_->loadMore(); }

void MZCardRecordController::showRecords(const std::vector<Record>& records) { recordsArray = records; }

std::shared_ptr<platform::TableViewCell> MZCardRecordController::cellForRow(platform::TableView& table,
                                                                            platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<MZCardRecordCell>(table.dequeueReusableCell(MZCardRecordCell::kIdentifier));
  if (!cell) cell = std::make_shared<MZCardRecordCell>();
  // numberOfRows answers this array's size, so the row is expected to exist; at() throws if the
  // two ever disagree.
  const auto& record = recordsArray.at(static_cast<std::size_t>(indexPath.row));
  if (record.refund) {
    cell->setViewsByRefundLog(record.refund);
  } else {
    cell->setViewsByBuyLog(record.buy);
  }
  return cell;
}

void MZCardRecordController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  // Done before the checks, so the row does not stay highlighted when nothing opens.
  table.deselectRow(indexPath, true);
  const auto index = static_cast<std::size_t>(indexPath.row);
  auto navigation = navigationController();
  // A tap on a row the array no longer has, or outside a navigation controller, opens nothing.
  if (index >= recordsArray.size() || !navigation) return;
  const auto& record = recordsArray[index];
  if (record.refund) {
    auto detail = MZMemberCardScreens::make<MZQuitCardDetailController>();
    if (!detail) return;
    // The detail gets its record before the push, so it has it by the time it is shown.
    detail->setRefundModel(record.refund);
    navigation->pushViewController(detail, true);
    return;
  }
  auto detail = MZMemberCardScreens::make<MZGetCardDetailController>();
  // A record with neither a refund nor a take opens nothing.
  if (!detail || !record.buy) return;
  detail->setBuyModel(record.buy);
  navigation->pushViewController(detail, true);
}
