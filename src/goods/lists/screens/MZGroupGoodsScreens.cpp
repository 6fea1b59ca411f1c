/*
 * Runs the list of one group's goods, with an edit mode for taking goods out. Pages come from
 * `MZProductService` through the bound list, which hands the goods to `showGoods`; `items_` then
 * serves both the cells and the taps. In edit mode a tap changes `selection_` and the count on the
 * remove bar, and outside it a tap opens the item's page. The bars and the edit button exist only
 * when `canRemove_` is set, so it must be settled before the view loads. A removal that succeeds
 * and a change reported by the chooser both reload from page 1.
 */
#include "goods/lists/screens/MZGroupGoodsScreens.h"

#include <algorithm>
#include <span>

#include "goods/MZProductService.h"
#include "goods/lists/MZTagService.h"
#include "goods/lists/screens/MZChooseGoodInTheGroupViewController.h"
#include "goods/lists/screens/MZEditCheckMark.h"
#include "goods/lists/screens/MZGoodCell.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZWebViewController.h"

namespace {

using platform::Rect;

platform::Color hex(const char* text) { return MZColorManager::getColorFromColorString(text); }
constexpr double kBar = 49;

void topLine(platform::View& bar) {
  bar.setBackgroundColor(platform::Color::whiteColor());
  // The width is read once, so the bar must already have its final frame here.
  auto line = std::make_shared<platform::View>(Rect(0, 0, bar.frame().width(), 0.5));
  line->setBackgroundColor(hex("#B0B0B0"));
  bar.addSubview(line);
}

void redButton(platform::Button& button) {
  button.titleLabel()->setFont(platform::Font::boldSystem(16));
  button.setBackgroundImage(MZColorManager::imageWithColor(hex("#FF5050")));
  button.setClipsToBounds(true);
  button.layer().setCornerRadius(4);
}

}  // namespace

// --- selection

bool MZGoodsSelection::contains(std::int32_t id) const { return std::find(ids_.begin(), ids_.end(), id) != ids_.end(); }

// Returns the new state, true when the id is now ticked, which `didSelectRow` passes straight to
// the row.
bool MZGoodsSelection::toggle(std::int32_t id) {
  if (contains(id)) {
    remove(id);
    return false;
  }
  add(id);
  return true;
}

// Keeps each id at most once, so the selection's size can stand as the number of ticked goods.
void MZGoodsSelection::add(std::int32_t id) {
  if (!contains(id)) ids_.push_back(id);
}

void MZGoodsSelection::remove(std::int32_t id) { ids_.erase(std::remove(ids_.begin(), ids_.end(), id), ids_.end()); }

std::string MZGoodsSelection::joined() const {
  std::string out;
  // The comma goes in only once something has been written: ids 7, 3 and 9 give "7,3,9" in the
  // order they were ticked, and an empty selection gives "".
  for (auto id : ids_) out += (out.empty() ? "" : ",") + std::to_string(id);
  return out;
}

// --- bars

MZRemoveGoodsToolbar::MZRemoveGoodsToolbar(Rect frame) : View(frame) {
  topLine(*this);
  const double w = frame.width();
  // The x works out as w / 2 - 10. For a width of 375 the button starts at 177.5, is 187.5 wide
  // and ends at 365, which leaves 10 on the right.
  removeBtn->setFrame(Rect(w * 3 / 4 - 10 - w / 4, (kBar - 34) / 2, w / 2, 34));
  redButton(*removeBtn);
  chooseAllBtn->setFrame(Rect(60 - 50, (kBar - 34) / 2, 100, 34));
  chooseAllBtn->setTitle("全选");
  chooseAllBtn->titleLabel()->setFont(platform::Font::system(14));
  chooseAllBtn->setTitleColor(hex("#666666"));
  chooseAllBtn->setImage(MZGoodsPicture("list_edit_unselect"));
  // The picture follows the button's selected state, so `setSelected` is enough to switch the
  // tick.
  chooseAllBtn->setImage(MZGoodsPicture("list_edit_selected"), platform::kStateSelected);
  chooseAllBtn->setContentHorizontalAlignment(platform::HorizontalAlignment::Left);
  chooseAllBtn->setTitleEdgeInsets({0, 10, 0, 0});
  addSubview(removeBtn);
  addSubview(chooseAllBtn);
  // Gives the remove button its first title, with a count of 0.
  setSelectedCount(0);
}

void MZRemoveGoodsToolbar::setSelectedCount(std::size_t count) {
  selectnumber_ = count;
  removeBtn->setTitle("移除商品(" + std::to_string(count) + ")");
}

// Resets only what the bar shows; the screen has to clear its own selection alongside.
void MZRemoveGoodsToolbar::clearSelectState() {
  setSelectedCount(0);
  chooseAllBtn->setSelected(false);
}

MZChooseGoodsToolbar::MZChooseGoodsToolbar(Rect frame) : View(frame) {
  topLine(*this);
  chooseBtn->setFrame(Rect((frame.width() - 180) / 2, (kBar - 34) / 2, 180, 34));
  chooseBtn->setTitle("选择商品");
  redButton(*chooseBtn);
  addSubview(chooseBtn);
}

// --- screen

std::shared_ptr<MZEditGoodsInTheGroupViewController> MZEditGoodsInTheGroupViewController::make(
    std::int64_t groupID, std::string groupName, bool canRemoveGoodsInGroup) {
  auto screen = std::make_shared<MZEditGoodsInTheGroupViewController>();
  screen->groupID_ = groupID;
  screen->groupName_ = std::move(groupName);
  screen->canRemove_ = canRemoveGoodsInGroup;
  // The screen comes in as an argument instead of being captured, because a strong capture in a
  // function the screen itself stores would keep it alive for good.
  screen->openChooser = [](MZEditGoodsInTheGroupViewController& self, std::function<void()> changed) {
    MZGroupTotalModel held;
    held.total_results = self.totalResults_;
    auto chooser = MZChooseGoodInTheGroupViewController::make(self.groupID_, held, std::move(changed));
    self.presentViewController(platform::NavigationController::make(chooser), true);
  };
  return screen;
}

void MZEditGoodsInTheGroupViewController::loadView() {
  ViewController::loadView();
  const Rect bounds = platform::Screen::main().bounds();
  view()->setFrame(bounds);
  tableView_ = std::make_shared<platform::TableView>(
      Rect(0, 0, bounds.width(), bounds.height() - (canRemove_ ? 113 : 64)));
  tableView_->setBackgroundColor(hex("#F3F4F5"));
  tableView_->setSeparatorColor(hex("#E8E9EB"));
  tableView_->registerCell(MZGoodCell::kIdentifier, [](const std::string&) { return std::make_shared<MZGoodCell>(); });
  view()->addSubview(tableView_);
  if (canRemove_) {
    // Both bars share this frame and start where the list ends. The choose bar is added last and
    // so lies on top at first; `toggleEditMode` swaps them by bringing one to the front.
    const Rect barFrame(0, bounds.height() - 113, bounds.width(), kBar);
    removeBar_ = std::make_shared<MZRemoveGoodsToolbar>(barFrame);
    chooseBar_ = std::make_shared<MZChooseGoodsToolbar>(barFrame);
    view()->addSubview(removeBar_);
    view()->addSubview(chooseBar_);
  }
}

void MZEditGoodsInTheGroupViewController::viewDidLoad() {
  setTitle(groupName_);
  // Laid out from the screen's height, the list and its bars stand below the navigation bar: the
  // bars end at the screen's foot.
  setExtendsUnderTopBars(false);
  auto self = std::static_pointer_cast<MZEditGoodsInTheGroupViewController>(shared_from_this());
  // The screen owns the table, the buttons and the list, so their handlers hold it weakly; a
  // strong hold would form a cycle and it would never be freed.
  std::weak_ptr<MZEditGoodsInTheGroupViewController> weak = self;
  tableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
  tableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
  auto refresh = std::make_shared<platform::RefreshControl>();
  refresh->addAction(platform::kValueChanged, [weak](platform::Control&) {
    if (auto held = weak.lock()) held->loadFirstPage();
  });
  tableView_->setRefreshControl(refresh);
  List::Source source;
  source.pageSize = kPageSize;
  source.pagedFetch = [weak](const MZListRequest& request, List::Loader::CachedSink, platform::Completion<List::Loader::PageReply> done) {
    auto held = weak.lock();
    // The request is answered even when the screen is gone, so that the loader gets its reply.
    if (!held) return done(List::unchanged().error());
    MZProductService::getProductsByTagId(
        held->groupID_, static_cast<std::int32_t>(request.page), kPageSize,
        {[weak, pageNo = request.page, done = std::move(done)](platform::Result<MZGroupTotalModel> page) mutable {
           if (!page) return done(page.error());
           auto& got = page.value();
           auto held = weak.lock();
           // The group's total as page 1 tells it decides whether more pages follow.
           if (held && pageNo == 1) held->totalResults_ = got.total_results;
           const std::int64_t total = held ? held->totalResults_ : got.total_results;
           // More pages follow while the goods covered so far are fewer than the total. If the
           // page size were 20 and the total 45, pages 1 and 2 would have a successor (20 and 40
           // are below 45) and page 3 would not (60).
           done(List::Loader::Page{std::move(got.items), static_cast<std::int64_t>(pageNo * kPageSize) < total});
         },
         request.page == 1 ? "goods of the group" : "more goods of the group"});
  };
  source.answered = [weak](const MZListRequest& request, std::span<const MZProductModel>, const std::optional<platform::Error>&) {
    auto held = weak.lock();
    // Only page 1 can come from a pull to refresh. The error is not looked at, so the spinner
    // stops after a failure too.
    if (!held || request.page != 1) return;
    if (auto refresh = held->tableView_->refreshControl()) refresh->endRefreshing();
  };
  list_ = List::bind(self, tableView_, std::move(source), &MZEditGoodsInTheGroupViewController::showGoods,
                     MZListLook().empty("商品哦～", "没有任何").inTable().noMore("").endMoreOnFailure());
  if (canRemove_) {
    editButton_ = std::make_shared<platform::Button>();
    editButton_->setTitle(kEditTitle);
    editButton_->titleLabel()->setFont(platform::Font::system(16));
    editButton_->setTitleColor(hex("#505050"));
    editButton_->setFrame(Rect(0, 0, 32, 20));
    editButton_->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto held = weak.lock()) held->toggleEditMode();
    });
    editItem_ = std::make_shared<platform::BarButtonItem>(editButton_);
    removeBar_->removeBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto held = weak.lock()) held->removeSelectedGoods();
    });
    removeBar_->chooseAllBtn->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
      auto held = weak.lock();
      if (!held) return;
      // Flipped first, because `chooseAll` is then given the button's new state.
      sender.setSelected(!sender.isSelected());
      held->chooseAll(sender.isSelected());
    });
    chooseBar_->chooseBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      auto held = weak.lock();
      if (!held || !held->openChooser) return;
      // The callback travels with the chooser and may be called after this screen has gone, hence
      // the weak hold here as well.
      held->openChooser(*held, [weak] {
        if (auto again = weak.lock()) again->loadFirstPage();
      });
    });
  }
  // Has to come after the list is bound, since loading goes through `list_`.
  loadFirstPage();
}

void MZEditGoodsInTheGroupViewController::loadFirstPage() { list_->refresh(); }

void MZEditGoodsInTheGroupViewController::loadMore() { list_->loadMore(); }

void MZEditGoodsInTheGroupViewController::showGoods(const std::vector<MZProductModel>& goods) {
  const auto state = list_->loader()->state();
  // Ticks are dropped only when page 1 has really arrived, with goods or empty. Loading further
  // pages keeps them, and so does a first page that is in any other state.
  if (list_->loader()->page() == 1 && (state == MZListState::Content || state == MZListState::Empty)) {
    // Rows are new: ticks on the old ones mean nothing now.
    selection_.clear();
    if (removeBar_) removeBar_->clearSelectState();
  }
  // Replaces the rows outright instead of appending, and the edit button then depends on whether
  // any are left.
  items_ = goods;
  showEditItem();
}

void MZEditGoodsInTheGroupViewController::showEditItem() {
  navigationItem().setRightBarButtonItem(canRemove_ && !items_.empty() ? editItem_ : nullptr);
}

std::shared_ptr<platform::TableViewCell> MZEditGoodsInTheGroupViewController::cellForRow(platform::TableView& table,
                                                                                         platform::IndexPath indexPath) {
  // The unchecked cast relies on the factory registered in `loadView`, which makes only
  // `MZGoodCell` rows.
  auto cell = std::static_pointer_cast<MZGoodCell>(table.dequeueReusableCell(MZGoodCell::kIdentifier, indexPath));
  const auto& item = items_[static_cast<std::size_t>(indexPath.row)];
  // The mode and the tick are read from the screen, not the cell, because a reused cell still
  // carries another row's state. `fill` comes second, so the tick from `selection_` is the one
  // that stays.
  cell->setEditing(editing_, false);
  cell->fill(item, selection_.contains(item.num_iid));
  return cell;
}

void MZEditGoodsInTheGroupViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  const auto& item = items_[static_cast<std::size_t>(indexPath.row)];
  if (!editing_) {
    table.deselectRow(indexPath, true);
    auto navigation = navigationController();
    auto page = MZWebViewController::webViewWithUrl(MZGoodsPreviewAddress(item.detail_url));
    if (navigation && page) {
      navigationItem().setBackBarButtonItem(
          std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
      navigation->pushViewController(page, true);
    }
    return;
  }
  const bool ticked = selection_.toggle(item.num_iid);
  // The row may have no cell on screen. The selection is already updated by then, and `cellForRow`
  // shows the tick when the row is next drawn.
  if (auto cell = std::dynamic_pointer_cast<MZGoodCell>(table.cellForRow(indexPath))) cell->setChecked(ticked);
  refreshCount();
  // One tick taken away ends "choose all", and ticking the last loaded row brings it on: with 3
  // rows loaded, the third tick does it. Goods on pages not yet loaded do not count.
  if (!ticked) {
    removeBar_->setChooseAllButtonSelectedStatue(false);
  } else if (selection_.size() >= items_.size()) {
    removeBar_->setChooseAllButtonSelectedStatue(true);
  }
  table.deselectRow(indexPath, false);
}

void MZEditGoodsInTheGroupViewController::refreshCount() {
  if (removeBar_) removeBar_->setSelectedCount(selection_.size());
}

void MZEditGoodsInTheGroupViewController::toggleEditMode() {
  if (!canRemove_) return;
  editing_ = !editing_;
  editButton_->setTitle(editing_ ? kCancelTitle : kEditTitle);
  tableView_->setEditing(editing_, true);
  // Only the visible rows need the animated change; the others get their mode from `editing_` when
  // `cellForRow` next prepares them.
  for (const auto& cell : tableView_->visibleCells()) {
    if (auto row = std::dynamic_pointer_cast<MZGoodCell>(cell)) row->setEditing(editing_, true);
  }
  if (editing_) {
    view()->bringSubviewToFront(*removeBar_);
    selection_.clear();
    removeBar_->clearSelectState();
  } else {
    view()->bringSubviewToFront(*chooseBar_);
  }
}

// Covers only the goods loaded so far. Goods already ticked are not doubled, because `add` skips
// known ids, and the reload redraws the ticks from `selection_`.
void MZEditGoodsInTheGroupViewController::chooseAll(bool on) {
  for (const auto& item : items_) {
    if (on) {
      selection_.add(item.num_iid);
    } else {
      selection_.remove(item.num_iid);
    }
  }
  refreshCount();
  tableView_->reloadData();
}

void MZEditGoodsInTheGroupViewController::removeSelectedGoods() {
  if (selection_.size() == 0) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(tableView_);
  std::weak_ptr<MZEditGoodsInTheGroupViewController> weak =
      std::static_pointer_cast<MZEditGoodsInTheGroupViewController>(shared_from_this());
  MZTagService::deleteTagGoodsWithTagId(
      groupID_, selection_.joined(),
      {[weak](platform::Result<bool> done) {
         // Comes before the check on the screen, so the loading view is taken down even if the
         // screen has closed meanwhile.
         MZViewControllerLoader::dismiss();
         auto self = weak.lock();
         if (!self) return;
         // A failed request and a reply of false are handled alike: the ticks and the edit mode
         // stay, so the removal can be tried again.
         if (!done || !done.value()) {
           MZErrorToast::show(done, "商品删除失败");
           return;
         }
         // `toggleEditMode` flips the mode, so it is called only if editing is still on. If the
         // user had cancelled while waiting, an unguarded call would switch editing back on.
         if (self->editing_) self->toggleEditMode();
         // Leaving edit mode does not empty the selection, so it is cleared here before the rows
         // are redrawn.
         self->selection_.clear();
         self->loadFirstPage();
         self->tableView_->reloadData();
       },
       "take goods out of the group"});
}
