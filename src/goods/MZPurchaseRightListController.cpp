/*
 * Lets the user tick several entries, such as member levels or customer tags, and returns the
 * chosen ids and names through saveBlock. The bound list calls fetch for entries and showEntries
 * with the result; rebuild then turns the list's items into table rows. A tap goes to toggle,
 * which edits selectedIds() and selectedNames() in place and redraws that row. The two fetch
 * methods at the end differ only in the service they ask and how they map its reply to entries.
 */
#include "goods/MZPurchaseRightListController.h"

#include <algorithm>

#include "customers/MZCustomerSettingService.h"
#include "customers/MZUserLevelService.h"
#include "goods/MZGoodsLook.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "service/PLServiceError.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/PLAlertView.h"

namespace {

// Used for both the table's height and the bar's position, so the table ends exactly where the bar
// begins.
constexpr double kBarHeight = 49;

}  // namespace

void MZPurchaseRightListController::viewDidLoad() {
  setTitle(screenTitle());
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZPurchaseRightListController::backAction), shared_from_this()));
  view()->setBackgroundColor(MZGoodsLook::background());
  const auto bounds = view()->bounds();
  tableView = std::make_shared<platform::TableView>(
      platform::Rect(0, 0, bounds.width(), bounds.height() - kBarHeight), platform::TableViewStyle::Plain);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setBackgroundColor(MZGoodsLook::background());
  tableView->setSeparatorColor(MZGoodsLook::separator());
  viewModel = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(viewModel);
  tableView->setDelegate(viewModel);
  view()->addSubview(tableView);

  // One point wider than the screen on each side, which puts the side borders out of view and
  // leaves the horizontal ones.
  auto bar = std::make_shared<platform::View>(platform::Rect(-1, bounds.height() - kBarHeight, bounds.width() + 2, kBarHeight));
  bar->setBackgroundColor(platform::Color::rgb255(255, 255, 255));
  bar->layer().setBorderWidth(1);
  bar->layer().setBorderColor(platform::Color::rgb255(208, 212, 214));
  bar->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleTopMargin);
  completeBtn = std::make_shared<platform::Button>();
  const double buttonWidth = (bounds.width() - 40) / 2;
  // Centred in the bar: on a screen 320 wide the button is 140 wide and the bar 322, so x is 91 in
  // the bar and 90 on screen, with y at 7.5.
  completeBtn->setFrame(platform::Rect((bar->bounds().width() - buttonWidth) / 2, (kBarHeight - 34) / 2, buttonWidth, 34));
  completeBtn->setTitle(std::string("完成"));
  completeBtn->setTitleColor(platform::Color::rgb255(255, 255, 255));
  completeBtn->titleLabel()->setFont(platform::Font::boldSystem(16));
  completeBtn->layer().setCornerRadius(4);
  completeBtn->setClipsToBounds(true);
  completeBtn->setBackgroundImage(MZColorManager::imageWithColor(MZGoodsLook::accent()));
  std::weak_ptr<MZPurchaseRightListController> weak =
      std::static_pointer_cast<MZPurchaseRightListController>(shared_from_this());
  completeBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->completeAction();
  });
  bar->addSubview(completeBtn);
  view()->addSubview(bar);

  List::Source source;
  source.paged = paged();
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    if (auto self = weak.lock()) self->fetch(request, std::move(done));
  };
  // Bound only after the table, view model and button exist, because showEntries uses all three.
  list_ = List::bind(std::static_pointer_cast<MZPurchaseRightListController>(shared_from_this()), tableView,
                     std::move(source), &MZPurchaseRightListController::showEntries, MZListLook().noMore("").network());
  // Draws the table from whatever the list holds before loading starts, so the data source already
  // has its section when the first reply comes.
  rebuild();
  list_->load();
}

// Returns a reference, so a static empty vector stands in until list_ is bound. That lets rebuild
// and the row blocks run at any time without testing list_.
const std::vector<MZPurchaseRightListController::Entry>& MZPurchaseRightListController::dataArray() const {
  static const std::vector<Entry> none;
  return list_ ? list_->items() : none;
}

// The argument only decides whether the button is enabled. The rows come from dataArray(), so
// list_ must already hold the same entries when this runs.
void MZPurchaseRightListController::showEntries(const std::vector<Entry>& entries) {
  rebuild();
  completeBtn->setEnabled(!entries.empty());
}

// Compares ids by their numeric value, as the stored MZRightId is not a plain number. The iterator
// points into selectedIds() and is no longer valid once that vector grows or loses the entry.
std::vector<MZRightId>::iterator MZPurchaseRightListController::findTick(std::int64_t id) {
  auto& ids = selectedIds();
  return std::find_if(ids.begin(), ids.end(), [id](const MZRightId& entry) { return MZRightIdValue(entry) == id; });
}

bool MZPurchaseRightListController::isTicked(std::int64_t id) { return findTick(id) != selectedIds().end(); }

void MZPurchaseRightListController::rebuild() {
  viewModel->sectionModelArray.clear();
  auto section = std::make_shared<PLSTableViewSectionModel>();
  section->headerHeight = 0;
  section->footerHeight = 0;
  std::weak_ptr<MZPurchaseRightListController> weak =
      std::static_pointer_cast<MZPurchaseRightListController>(shared_from_this());
  for (std::size_t index = 0; index < dataArray().size(); ++index) {
    auto row = std::make_shared<PLSTableViewCellModel>();
    row->height = 44;
    // Blocks keep the row's index rather than its entry, so drawing and tapping read the list as
    // it is at that moment.
    row->renderBlock = [weak, index](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = table.dequeueReusableCell(kCellIdentifier);
      if (!cell) {
        cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(platform::CellSelectionStyle::None);
        // The second picture is the highlighted one, so a tick is shown or cleared by the
        // highlighted flag alone.
        auto check = std::make_shared<platform::ImageView>(MZGoodsLook::picture("list_edit_unselect"),
                                                           MZGoodsLook::picture("list_edit_selected"));
        check->setFrame(platform::Rect(10, 12, 20, 20));
        check->setTag(kCheckTag);
        cell->contentView()->addSubview(check);
        auto name = std::make_shared<platform::Label>();
        name->setFrame(platform::Rect(40, 7, 200, 30));
        name->setTag(kNameTag);
        name->setFont(platform::Font::system(14));
        name->setTextColor(MZGoodsLook::darkText());
        cell->contentView()->addSubview(name);
      }
      (void)indexPath;
      auto self = weak.lock();
      // The list may have become shorter since the rows were built; such a row returns its cell
      // without filling it.
      if (!self || index >= self->dataArray().size()) return cell;
      const auto& entry = self->dataArray()[index];
      // The unchecked casts rely on every cell under this identifier having been built above, with
      // an image view and a label under these two tags.
      std::static_pointer_cast<platform::ImageView>(cell->contentView()->viewWithTag(kCheckTag))->setHighlighted(self->isTicked(entry.id));
      std::static_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(kNameTag))->setText(entry.name);
      return cell;
    };
    row->selectionBlock = [weak, index](platform::IndexPath indexPath, platform::TableView& table) {
      if (auto self = weak.lock()) self->toggle(index, table, indexPath);
    };
    section->cellModelArray.push_back(row);
  }
  viewModel->sectionModelArray.push_back(section);
  tableView->reloadData();
}

// Turns one entry on or off. With ids 7 and 9 ticked, a tap on 9 leaves 7, and another tap appends
// 9 at the end. selectedIds() must return the same vector on each call, since the iterator from
// findTick is compared with ids.end() and erased from ids.
void MZPurchaseRightListController::toggle(std::size_t index, platform::TableView& table, platform::IndexPath indexPath) {
  if (index >= dataArray().size()) return;
  const Entry entry = dataArray()[index];
  // Nothing here sets this back, so ticking and unticking the same row still counts as a change
  // when going back.
  isChanged = true;
  auto& ids = selectedIds();
  auto& names = selectedNames();
  if (auto found = findTick(entry.id); found != ids.end()) {
    ids.erase(found);
    // The name is looked up by its text, not by the id's position; if it is absent, only the id is
    // removed.
    if (auto name = std::find(names.begin(), names.end(), entry.name); name != names.end()) names.erase(name);
  } else {
    ids.push_back(MZRightIdText(entry.id));
    names.push_back(entry.name);
  }
  // Drawing the row again runs its render block, which asks isTicked afresh, so the selection must
  // be updated first.
  table.reloadRows({indexPath}, platform::TableRowAnimation::None);
}

void MZPurchaseRightListController::completeAction() {
  // Runs before the pop and also when nothing was changed, so the receiver gets the full current
  // selection, possibly empty, rather than a difference.
  if (saveBlock) saveBlock(selectedIds(), selectedNames());
  if (auto nav = navigationController()) nav->popViewController(true);
}

// Leaves without calling saveBlock. An unchanged screen pops at once; after a toggle the pop
// happens only from the alert's callback, which holds the controller weakly because it may run
// later.
void MZPurchaseRightListController::backAction() {
  if (!isChanged) {
    if (auto nav = navigationController()) nav->popViewController(true);
    return;
  }
  std::weak_ptr<MZPurchaseRightListController> weak =
      std::static_pointer_cast<MZPurchaseRightListController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", kLeaveQuestion, "取消", {"确定"}, [weak](const PLPlatformAlert&, long index) {
    if (index != 0) return;
    if (auto self = weak.lock()) {
      if (auto nav = self->navigationController()) nav->popViewController(true);
    }
  });
}

// Loads the requested page of levels. Each path ends in a single call of done: the service error,
// the missing-list error, or the entries. A list that is present but empty is a success and
// disables the complete button through showEntries.
void MZProductUserLevelViewController::fetch(const MZListRequest& request,
                                             platform::Completion<platform::Result<std::vector<Entry>>> done) {
  MZUserLevelService::getTeamInfoWithPage(
      static_cast<std::int64_t>(request.page), false,
      PLResultCompletion<MZUserLevelService::LevelList>{[done](platform::Result<MZUserLevelService::LevelList> levels) {
         if (!levels) return done(levels.error());
         // A reply without its list is a failure said as one, never a shop without levels.
         if (!*levels) return done(PLServiceError::replyWithoutFields("member levels: the reply holds no list"));
         std::vector<Entry> entries;
         for (const auto& level : **levels) entries.push_back({level.membercard_id, level.name});
         done(std::move(entries));
       },
       "member levels"});
}

// Ignores the request, page number included, so every call asks for the same tags; paged loading
// would add them again.
void MZProductUserTagViewController::fetch(const MZListRequest&,
                                           platform::Completion<platform::Result<std::vector<Entry>>> done) {
  MZCustomerSettingService::getTagRulesWithResult(
      {[done](platform::Result<MZCustomerSettingService::Tags> tags) {
         if (!tags) return done(tags.error());
         std::vector<Entry> entries;
         for (const auto& tag : *tags) entries.push_back({tag.tagId, tag.name});
         done(std::move(entries));
       },
       "customer tags"});
}
