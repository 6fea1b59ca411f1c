/*
 * Shows the shop's goods in pages, with a search beside the whole list, and lets the user change
 * which of them belong to one group. Ticks are not written into the goods: a tap records the
 * num_iid in add_ or remove_, and isTicked works out the state of a row from those sets and the
 * item's own groups. Finishing sends the additions, then the removals, and closes the screen once
 * both are through. The two lists have their own source and total but share goods_, the table and
 * the pending sets.
 */
#include "goods/lists/screens/MZChooseGoodInTheGroupViewController.h"

#include <algorithm>

#include "goods/MZProductService.h"
#include "goods/lists/MZTagService.h"
#include "goods/lists/screens/MZGoodCell.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {
constexpr const char* kEditFailed = "编辑商品失败";
platform::Color hex(const char* text) { return MZColorManager::getColorFromColorString(text); }
}  // namespace

// The tap handler gets the item itself and casts it back, so it captures nothing. setCount runs in
// the body because it needs itemTitle_; no delegate is set by then, so the starting count is not
// announced.
MZFinishChangeGoodBarItem::MZFinishChangeGoodBarItem(std::string itemTitle, std::size_t count)
    : BarButtonItem("", Style::Done,
                    [](platform::BarButtonItem& item) {
                      auto& self = static_cast<MZFinishChangeGoodBarItem&>(item);
                      if (auto delegate = self.delegate_.lock()) delegate->finishChangeBarItemClickedWithCount(self.count_);
                    }),
      itemTitle_(std::move(itemTitle)) {
  setCount(count);
}

void MZFinishChangeGoodBarItem::setCount(std::size_t count) {
  count_ = count;
  setTitle(itemTitle_ + "(" + std::to_string(count) + ")");
  if (auto delegate = delegate_.lock()) delegate->finishChangeBarItemChangeToCount(*this, count);
}

// A negative total is raised to 0 before the cast, since -1 turned into std::size_t would be a
// huge count.
std::shared_ptr<MZChooseGoodInTheGroupViewController> MZChooseGoodInTheGroupViewController::make(
    std::int64_t groupID, const MZGroupTotalModel& existsGoodModel, std::function<void()> changeGoodBlock) {
  auto screen = std::make_shared<MZChooseGoodInTheGroupViewController>();
  screen->groupID_ = groupID;
  screen->goodCountInGroup_ = static_cast<std::size_t>(std::max<std::int64_t>(existsGoodModel.total_results, 0));
  screen->changeGoodBlock_ = std::move(changeGoodBlock);
  return screen;
}

// `total` must be a member of this chooser, because the callbacks keep its address. The reply
// writes through it only after locking the weak pointer. shared_from_this needs the chooser to be
// owned by a shared_ptr already, as make arranges.
MZChooseGoodInTheGroupViewController::List::Source MZChooseGoodInTheGroupViewController::goodsSource(std::int32_t& total) {
  std::weak_ptr<MZChooseGoodInTheGroupViewController> weak =
      std::static_pointer_cast<MZChooseGoodInTheGroupViewController>(shared_from_this());
  auto* held = &total;
  List::Source source;
  // More follows while the pages taken cover less than the total of the latest reply.
  auto pages = std::make_shared<std::size_t>(0);
  source.fetch = [weak, held, pages](const MZListRequest& request, platform::Completion<List::Reply> done) {
    MZProductService::getProductsByQueryString(
        request.keyword, request.page, request.pageSize,
        {[weak, held, pages, page = request.page, done = std::move(done)](platform::Result<MZProductResponse> reply) mutable {
           auto self = weak.lock();
           if (!self) return;  // the lists went with the chooser: nobody waits for this page
           // A failed page leaves the total and the page count as they were, so hasMoreAfter
           // answers as before and the page can be asked for again.
           if (!reply) return done(reply.error());
           *held = reply.value().total_results;
           *pages = page;
           done(std::move(reply.value().items));
         },
         "goods to choose"});
  };
  // Counts whole pages and ignores the two numbers passed in. With pages of 20 and a total of 45,
  // two pages cover 40 and more follows; three cover 60 and the list ends. Before the first reply
  // 0 < 0 is false, so nothing more is expected.
  source.hasMoreAfter = [held, pages](std::size_t, std::size_t) {
    return static_cast<std::int64_t>(*pages * Loader::kPageSize) < *held;
  };
  // The error is not looked at, so the spinner ends for a failed first page too. Later pages leave
  // it alone.
  source.answered = [weak](const MZListRequest& request, std::span<const MZProductModel>, const std::optional<platform::Error>&) {
    auto self = weak.lock();
    if (self && request.page == 1) self->refreshControl_->endRefreshing();
  };
  return source;
}

void MZChooseGoodInTheGroupViewController::loadView() {
  ViewController::loadView();
  const auto bounds = platform::Screen::main().bounds();
  view()->setFrame(bounds);
  tableView_ = std::make_shared<platform::TableView>(platform::Rect(0, 0, bounds.width(), bounds.height() - 64));
  tableView_->setBackgroundColor(hex("#F3F4F5"));
  tableView_->setSeparatorColor(hex("#E8E9EB"));
  tableView_->setTableFooterView(std::make_shared<platform::View>());
  tableView_->registerCell(MZGoodCell::kIdentifier, [](const std::string&) { return std::make_shared<MZGoodCell>(); });
  searchBar_ = std::make_shared<platform::SearchBar>(platform::Rect(0, 0, bounds.width(), 44));
  searchBar_->setPlaceholder("搜索商品名称");
  searchBar_->setTintColor(hex("#FF5050"));
  tableView_->setTableHeaderView(searchBar_);
  view()->addSubview(tableView_);
}

// The order matters towards the end: refreshControl_ has to exist before a reply can end its
// spinning, and list_ before refresh() uses it.
void MZChooseGoodInTheGroupViewController::viewDidLoad() {
  setTitle(kTitle);
  // The list starts below the navigation bar and clips its rows there, so the search field heading
  // it goes out of sight when scrolled away rather than lying under the bar.
  setExtendsUnderTopBars(false);
  tableView_->setClipsToBounds(true);
  auto self = std::static_pointer_cast<MZChooseGoodInTheGroupViewController>(shared_from_this());
  std::weak_ptr<MZChooseGoodInTheGroupViewController> weak = self;
  tableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
  tableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
  tableView_->setEditing(true, false);
  searchBar_->setDelegate(std::weak_ptr<platform::SearchBarDelegate>(self));
  // The handlers here hold the chooser weakly: it owns these controls, and a strong capture would
  // keep both alive in a circle.
  navigationItem().setLeftBarButtonItem(
      std::make_shared<platform::BarButtonItem>("取消", platform::BarButtonItem::Style::Done, [weak](platform::BarButtonItem&) {
        if (auto held = weak.lock()) held->cancelChangeGoodBarButtonItemClick();
      }));
  doneItem_ = std::make_shared<MZFinishChangeGoodBarItem>("完成", goodCountInGroup_);
  doneItem_->setDelegate(std::weak_ptr<MZFinishChangeGoodBarItemDelegate>(self));
  navigationItem().setRightBarButtonItem(doneItem_);
  refreshControl_ = std::make_shared<platform::RefreshControl>();
  refreshControl_->addAction(platform::kValueChanged, [weak](platform::Control&) {
    if (auto held = weak.lock()) held->refresh();
  });
  tableView_->setRefreshControl(refreshControl_);
  // The list bound here is number 0 and the one added next is number 1; search and cancelSearch
  // pass these numbers to show.
  list_ = List::bind(self, tableView_, goodsSource(normalTotal_), &MZChooseGoodInTheGroupViewController::showGoods,
                     MZListLook().empty("商品哦～", "没有任何").inTable().noMore("").waitOnMore());
  list_->addList(goodsSource(searchTotal_));
  refresh();
}

void MZChooseGoodInTheGroupViewController::refresh() { list_->refresh(); }

void MZChooseGoodInTheGroupViewController::loadMore() { list_->loadMore(); }

void MZChooseGoodInTheGroupViewController::search(const std::string& text) {
  // Set before the keyboard goes away, because searchBarTextDidEndEditing reads it to keep the
  // cancel button visible during a search.
  searchMode_ = true;
  searchBar_->textField()->resignFirstResponder();
  // The search list is put in front before it gets the text, so the whole list stays as it was for
  // cancelSearch.
  list_->show(1);
  list_->search(text);
}

void MZChooseGoodInTheGroupViewController::cancelSearch() {
  // The flag and the text are both cleared before editing ends; either one left set would make
  // searchBarTextDidEndEditing keep the cancel button.
  searchMode_ = false;
  searchBar_->setText("");
  searchBar_->textField()->resignFirstResponder();
  list_->show(0);
}

// Goes by the groups that came with the item, not by pending ticks. An item without item_tags
// counts as outside the group.
bool MZChooseGoodInTheGroupViewController::belongs(const MZProductModel& item) const {
  if (!item.item_tags) return false;
  return std::any_of(item.item_tags->begin(), item.item_tags->end(), [this](const auto& t) { return t.id == groupID_; });
}

// Which set counts depends on where the item started. One of the group is ticked unless it is in
// remove_; another is ticked only if it is in add_. That is how a tick survives paging and the
// switch between the lists.
bool MZChooseGoodInTheGroupViewController::isTicked(const MZProductModel& item) const {
  return belongs(item) ? !remove_.contains(item.num_iid) : add_.contains(item.num_iid);
}

std::shared_ptr<platform::TableViewCell> MZChooseGoodInTheGroupViewController::cellForRow(platform::TableView& table,
                                                                                          platform::IndexPath indexPath) {
  auto cell = std::static_pointer_cast<MZGoodCell>(table.dequeueReusableCell(MZGoodCell::kIdentifier, indexPath));
  const auto& item = goods_[static_cast<std::size_t>(indexPath.row)];
  cell->setEditing(true, false);
  cell->fill(item, isTicked(item));
  return cell;
}

void MZChooseGoodInTheGroupViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  const auto& item = goods_[static_cast<std::size_t>(indexPath.row)];
  // Read before the sets change, since isTicked depends on them; the steps below all need the
  // state before the tap.
  const bool wasTicked = isTicked(item);
  // A second tap undoes the first instead of recording the opposite. In a group of 5, unticking a
  // member puts it in remove_ and shows 4; ticking it again takes it out and shows 5, with nothing
  // left to send.
  if (belongs(item)) {
    wasTicked ? remove_.add(item.num_iid) : remove_.remove(item.num_iid);
  } else {
    wasTicked ? add_.remove(item.num_iid) : add_.add(item.num_iid);
  }
  wasTicked ? doneItem_->minusSelectedCount() : doneItem_->addSelectedCount();
  // No cell may be there for the row. The sets already hold the change, and cellForRow draws the
  // tick from them.
  if (auto cell = std::dynamic_pointer_cast<MZGoodCell>(table.cellForRow(indexPath))) cell->setChecked(!wasTicked);
  table.deselectRow(indexPath, false);
}

// The count is ignored, as what to send comes from the two sets. The loading view covers both
// requests, so a successful add leaves it up for sendRemovals to take down.
void MZChooseGoodInTheGroupViewController::finishChangeBarItemClickedWithCount(std::size_t) {
  MZViewControllerLoader::showBaseLoadingWithSuperView(tableView_);
  if (add_.size() == 0) return sendRemovals();
  std::weak_ptr<MZChooseGoodInTheGroupViewController> weak =
      std::static_pointer_cast<MZChooseGoodInTheGroupViewController>(shared_from_this());
  MZTagService::updateGoodsTagWithTags(std::to_string(groupID_), add_.joined(), {[weak](platform::Result<bool> done) {
                                         auto self = weak.lock();
                                         if (!self) return MZViewControllerLoader::dismiss();
                                         // A reply that arrives but says false is treated as a
                                         // failure, like an error.
                                         if (!done || !done.value()) {
                                           MZViewControllerLoader::dismiss();
                                           MZErrorToast::show(done, kEditFailed);
                                           return;
                                         }
                                         if (self->changeGoodBlock_) self->changeGoodBlock_();
                                         // Emptied before the removals start: if those fail, the
                                         // next tap skips the add and sends the removals alone.
                                         self->add_.clear();
                                         self->sendRemovals();
                                       },
                                       "add goods to the group"});
}

// With nothing to remove this just closes, so finishing without a change sends no request and does
// not call changeGoodBlock_. When there were both additions and removals, the block runs twice,
// once after each success.
void MZChooseGoodInTheGroupViewController::sendRemovals() {
  if (remove_.size() == 0) {
    MZViewControllerLoader::dismiss();
    return close();
  }
  std::weak_ptr<MZChooseGoodInTheGroupViewController> weak =
      std::static_pointer_cast<MZChooseGoodInTheGroupViewController>(shared_from_this());
  MZTagService::deleteTagGoodsWithTagId(groupID_, remove_.joined(), {[weak](platform::Result<bool> done) {
                                          MZViewControllerLoader::dismiss();
                                          auto self = weak.lock();
                                          if (!self) return;
                                          if (!done || !done.value()) {
                                            // Stays open with the unticks, as a failed add does.
                                            MZErrorToast::show(done, kEditFailed);
                                            return;
                                          }
                                          if (self->changeGoodBlock_) self->changeGoodBlock_();
                                          self->remove_.clear();
                                          self->close();
                                        },
                                        "take goods out of the group"});
}

// Sends nothing; the pending ticks live only in this screen and are dropped with it.
void MZChooseGoodInTheGroupViewController::cancelChangeGoodBarButtonItemClick() { close(); }

// Inside a navigation controller, that controller is what gets dismissed; otherwise the screen
// dismisses itself.
void MZChooseGoodInTheGroupViewController::close() {
  if (auto navigation = navigationController()) {
    navigation->dismissViewController(true);
  } else {
    dismissViewController(true);
  }
}
