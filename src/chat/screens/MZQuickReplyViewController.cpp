/*
 * Manages the stored quick replies, or lets the user choose one when a choose block is set. The
 * view model is data source and delegate for both the main table and the search results, and
 * reports taps, edits, empty lists and failures through blocks that the controller sets in
 * setUpHandlers. Loading runs from getReplysWithUpdate through the view model to the service,
 * which may answer from the local copy or the server. Adding and editing share one segue, and
 * infoState and selectQuickReply tell the editor which of the two it is.
 */
#include "chat/screens/MZQuickReplyViewController.h"

#include <algorithm>
#include <utility>

#include "chat/MZQuickReplyService.h"
#include "chat/screens/MZReplyInfoViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZViewControllerLoader.h"

// ---- QuickReplyViewModel

std::string QuickReplyViewModel::messageFor(const platform::Error& error) {
  // The server's own text is shown only if the server did answer and wrote something; other
  // failures, such as a lost connection, get the default wording.
  return error.serverResponse && !error.message.empty() ? error.message : std::string(kDefaultError);
}

std::size_t QuickReplyViewModel::localReplyCount() { return MZQuickReplyService::localReplyCount(); }

// Passes the reply's origin on, so the caller can tell a local answer from the server's.
void QuickReplyViewModel::getReplysWithBlock(PLCachedCompletion<void> block, bool needUpdate) {
  std::weak_ptr<QuickReplyViewModel> weak = weak_from_this();
  MZQuickReplyService::getReplyListAndUpdateCache(
      needUpdate, PLCachedCompletionStep<MZQuickReplyService::Replies>(
                      std::move(block), "quick reply list",
                      [weak](platform::Result<MZQuickReplyService::Replies> replies, PLReplyOrigin origin,
                             const PLCachedCompletion<void>& loaded) {
                        // A failed load leaves replysArray alone, so replies already shown stay on
                        // screen.
                        if (!replies) return loaded(replies.error(), origin);
                        if (auto self = weak.lock()) {
                          // Stored before the caller is told, because the caller reloads the table
                          // and the table reads this array.
                          self->replysArray = *replies;
                          self->postEmpty();
                        }
                        loaded(platform::success(), origin);
                      }));
}

void QuickReplyViewModel::deleteQuickReply(const QuickReplyModel& reply, PLResultCompletion<void> block) {
  MZQuickReplyService::deleteReply(reply.replyId, std::move(block));
}

void QuickReplyViewModel::postEmpty() {
  if (!tableEmptyBlock) return;
  // After the current step, as the list's own reload comes first.
  std::weak_ptr<QuickReplyViewModel> weak = weak_from_this();
  // Taken now, not when the posted step runs, so the block hears the state that led to this call.
  const bool empty = replysArray.empty();
  platform::RunLoop::main().post([weak, empty] {
    if (auto self = weak.lock(); self && self->tableEmptyBlock) self->tableEmptyBlock(empty);
  });
}

// Finds plain substrings, with upper and lower case kept apart: "Hi" does not find "hi there". An
// empty search text gives no results rather than the whole list. The results are copies of the
// replies.
void QuickReplyViewModel::filterForSearchText(const std::string& text) {
  searchResultArray.clear();
  if (text.empty()) return;
  for (const auto& reply : replysArray) {
    if (reply.content.find(text) != std::string::npos) searchResultArray.push_back(reply);
  }
}

// Both tables share this data source, so every row lookup has to go through here to read the array
// that belongs to the asking table.
const std::vector<QuickReplyModel>& QuickReplyViewModel::listOf(const platform::TableView& table) const {
  return isMain(table) ? replysArray : searchResultArray;
}

long QuickReplyViewModel::numberOfRows(platform::TableView& table, long) { return static_cast<long>(listOf(table).size()); }

std::shared_ptr<platform::TableViewCell> QuickReplyViewModel::cellForRow(platform::TableView& table, platform::IndexPath path) {
  const char* identifier = isMain(table) ? kReplyCell : kSearchCell;
  // Its swipe buttons are the table's row actions; a table that has no cell to reuse gets a new one.
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
  auto label = cell->textLabel();
  auto frame = label->frame();
  frame.size.height = 59;
  label->setFrame(frame);
  label->setNumberOfLines(0);
  label->setLineBreakMode(platform::LineBreakMode::CharWrap);
  const auto& list = listOf(table);
  const auto row = static_cast<std::size_t>(path.row);
  // A row beyond the list gets a cell without content instead of a read past the end.
  if (row < list.size() && cellDataSourceBlock) cellDataSourceBlock(*cell, list[row], path);
  return cell;
}

void QuickReplyViewModel::didSelectRow(platform::TableView& table, platform::IndexPath path) {
  table.deselectRow(path, true);
  const auto& list = listOf(table);
  const auto row = static_cast<std::size_t>(path.row);
  // Checked again here, since the list may have become shorter since the table was last loaded.
  if (row < list.size() && tableChooseBlock) tableChooseBlock(list[row]);
}

// Both buttons end in swipe(), told apart by its second argument. They hold the view model weakly,
// as the table may keep the actions.
std::vector<platform::TableViewRowAction> QuickReplyViewModel::editActionsForRow(platform::TableView&, platform::IndexPath) {
  std::weak_ptr<QuickReplyViewModel> weak = weak_from_this();
  platform::TableViewRowAction edit;
  edit.style = platform::TableViewRowAction::Style::Normal;
  edit.title = kEditTitle;
  edit.backgroundColor = platform::Color::rgb255(200, 199, 205);
  edit.handler = [weak](const platform::TableViewRowAction&, platform::IndexPath path) {
    if (auto self = weak.lock()) self->swipe(path, true);
  };
  platform::TableViewRowAction remove;
  remove.style = platform::TableViewRowAction::Style::Destructive;
  remove.title = kDeleteTitle;
  remove.backgroundColor = platform::Color::rgb255(255, 58, 49);
  remove.handler = [weak](const platform::TableViewRowAction&, platform::IndexPath path) {
    if (auto self = weak.lock()) self->swipe(path, false);
  };
  return {edit, remove};
}

// The handlers get a path but no table, so results being present is what marks a swipe in the
// search table. This depends on the results being cleared when a search ends.
void QuickReplyViewModel::swipe(platform::IndexPath path, bool edit) {
  const bool searching = !searchResultArray.empty();
  const auto& list = searching ? searchResultArray : replysArray;
  const auto row = static_cast<std::size_t>(path.row);
  if (row >= list.size()) return;
  // A copy, not a reference: the edit block closes the search, which can empty searchResultArray,
  // and a deletion finishes after the lists may have changed.
  const auto reply = list[row];
  if (edit) {
    if (cellDidChooseBlock) cellDidChooseBlock(reply);
    return;
  }
  std::weak_ptr<QuickReplyViewModel> weak = weak_from_this();
  deleteQuickReply(reply, {[weak, reply, searching, path](platform::Result<void> done) {
    auto self = weak.lock();
    if (!self) return;
    if (!done) {
      // Nothing is removed before the server agrees, so after a failure there is nothing to put
      // back.
      if (self->deleteFailedBlock) self->deleteFailedBlock(messageFor(done.error()));
      return;
    }
    // The lists may have changed while the request ran: the reply is found again by its id.
    const auto sameId = [&](const QuickReplyModel& r) { return r.replyId == reply.replyId; };
    // Returns the place the reply had, for the row animation: with ids 4, 7 and 9, erasing 7 gives
    // 1. An id no longer in the list gives nothing, and no row is then deleted.
    const auto erase = [&](std::vector<QuickReplyModel>& from) -> std::optional<long> {
      auto at = std::find_if(from.begin(), from.end(), sameId);
      if (at == from.end()) return std::nullopt;
      const long index = static_cast<long>(at - from.begin());
      from.erase(at);
      return index;
    };
    // The results hold copies, so the reply has to go from both arrays or it would come back once
    // the search closes.
    const auto fromResults = searching ? erase(self->searchResultArray) : std::nullopt;
    const auto fromMain = erase(self->replysArray);
    if (searching) {
      // The array is already shorter at this point, which the table needs, as its row count must
      // match after the deletion. Just the table that was swiped is animated; after a search the
      // main table catches up through tableReloadBlock.
      if (auto table = self->searchTable.lock(); table && fromResults) {
        table->deleteRows({platform::IndexPath::forRow(*fromResults, path.section)}, platform::TableRowAnimation::Left);
      }
    } else if (auto table = self->myTable.lock(); table && fromMain) {
      table->deleteRows({platform::IndexPath::forRow(*fromMain, path.section)}, platform::TableRowAnimation::Left);
    }
    // Deleting the last reply brings up the empty placeholder this way.
    self->postEmpty();
  }, "delete quick reply"});
}

bool QuickReplyViewModel::searchDisplayControllerShouldReloadForSearchString(platform::SearchDisplayController&,
                                                                            const std::string& text) {
  // Must run before the reload, which reads searchResultArray.
  filterForSearchText(text);
  // The results table may have loaded before the filter ran (the first letter shows it).
  if (auto table = searchTable.lock()) table->reloadData();
  return true;
}

void QuickReplyViewModel::searchDisplayControllerWillBeginSearch(platform::SearchDisplayController&) {
  auto window = platform::Application::shared().keyWindow();
  // The tag shows that the strip is already there, so a second start of a search does not lay
  // another on top.
  if (!window || window->viewWithTag(kTopBarTag)) return;
  // Covers the status bar's strip while the search bar sits at the top.
  auto bar = std::make_shared<platform::View>(platform::Rect(0, 0, platform::Screen::main().bounds().width(), 20));
  bar->setBackgroundColor(platform::Color::whiteColor());
  bar->setTag(kTopBarTag);
  window->addSubview(bar);
}

void QuickReplyViewModel::searchDisplayControllerWillEndSearch(platform::SearchDisplayController&) {
  auto window = platform::Application::shared().keyWindow();
  if (!window) return;
  // Found again by its tag in the key window, since no pointer to the strip is kept.
  if (auto bar = window->viewWithTag(kTopBarTag)) {
    bar->setHidden(true);
    bar->removeFromSuperview();
  }
}

// The results must be emptied here, because swipe() takes a filled array for a running search and
// would look up main table rows in it. The reload then drops rows that were deleted during the
// search.
void QuickReplyViewModel::searchDisplayControllerWillHideResultsTable(platform::SearchDisplayController&, platform::TableView&) {
  searchResultArray.clear();
  if (tableReloadBlock) tableReloadBlock();
}

// ---- MZQuickReplyViewController

void MZQuickReplyViewController::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(kStoryboard, kIdentifier, [] { return std::make_shared<MZQuickReplyViewController>(); });
  // The editor is registered along with this screen, under its own storyboard and identifier.
  registry.registerScreen(MZReplyInfoViewController::kStoryboard, MZReplyInfoViewController::kIdentifier,
                          [] { return std::make_shared<MZReplyInfoViewController>(); });
}

// Call it before the view loads: the title is chosen once, in viewDidLoad. Taps check the state at
// the time they happen.
void MZQuickReplyViewController::setChooseMode(ChooseBlock chosen) {
  state = 1;
  chooseBlock = std::move(chosen);
}

// Wires the tables, the search and the blocks together before asking for the replies, so that an
// answer coming at once finds them in place.
void MZQuickReplyViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(state == 1 ? kChooseTitle : kManageTitle);
  auto self = std::static_pointer_cast<MZQuickReplyViewController>(shared_from_this());
  std::weak_ptr<MZQuickReplyViewController> weak = self;

  table_ = std::make_shared<platform::TableView>(view()->bounds());
  table_->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  table_->setTag(QuickReplyViewModel::kMainTableTag);
  table_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(viewModel));
  table_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(viewModel));
  view()->addSubview(table_);
  // A second reference to the table held in table_; the search bar below is kept in the same two
  // ways.
  replysTableView = table_;

  bar_ = std::make_shared<platform::SearchBar>(platform::Rect(0, 0, view()->bounds().width(), 44));
  bar_->setDelegate(std::weak_ptr<platform::SearchBarDelegate>(viewModel));
  searchBar = bar_;
  // The results table belongs to the search controller, yet takes its rows and taps from the same
  // view model as the main one.
  search_ = platform::SearchDisplayController::make(bar_, self);
  search_->setDelegate(std::weak_ptr<platform::SearchDisplayDelegate>(viewModel));
  search_->setSearchResultsDataSource(std::weak_ptr<platform::TableViewDataSource>(viewModel));
  search_->setSearchResultsDelegate(std::weak_ptr<platform::TableViewDelegate>(viewModel));
  // As the table's header the bar scrolls with the rows, which lets viewWillAppear tuck it away.
  table_->setTableHeaderView(bar_);

  // Both the add button and the edit swipe go through this segue, and prepareForSegue sets the
  // editor up.
  addSegue(kEditorSegue, platform::SegueKind::Push, [] { return std::make_shared<MZReplyInfoViewController>(); });
  navigationItem().setRightBarButtonItem(std::make_shared<platform::BarButtonItem>(
      platform::BarButtonItem::SystemItem::Add, [weak](platform::BarButtonItem&) {
        if (auto me = weak.lock()) me->addAction();
      }));

  setUpHandlers();
  table_->setTableFooterView(std::make_shared<platform::View>(platform::Rect()));
  auto results = search_->searchResultsTableView();
  results->setTableFooterView(std::make_shared<platform::View>(platform::Rect()));
  // The view model needs both tables to take out a deleted row and to reload the results while the
  // user types.
  viewModel->myTable = table_;
  viewModel->searchTable = results;
  getReplysWithUpdate(true);
}

// The controller holds the view model and the view model holds these blocks, so they keep the
// controller weakly to avoid a cycle.
void MZQuickReplyViewController::setUpHandlers() {
  std::weak_ptr<MZQuickReplyViewController> weak = std::static_pointer_cast<MZQuickReplyViewController>(shared_from_this());
  viewModel->tableChooseBlock = [weak](const QuickReplyModel& reply) {
    auto self = weak.lock();
    // When managing replies, a tap does no more than clear the selection; editing is reached by
    // swiping.
    if (!self || self->state != 1) return;
    if (self->chooseBlock) self->chooseBlock(reply.content);
    if (auto nav = self->navigationController()) nav->popViewController(true);
  };
  viewModel->cellDidChooseBlock = [weak](const QuickReplyModel& reply) {
    auto self = weak.lock();
    if (!self) return;
    // The search is closed without animation before the editor is pushed. This may empty the
    // results, which is why swipe() passes a copy of the reply.
    self->search_->setActive(false, false);
    // 0 means an existing reply and 1, set in addAction, a new one. Both fields must be set before
    // performSegue, since prepareForSegue copies them into the editor.
    self->infoState = 0;
    self->selectQuickReply = reply;
    if (auto shown = self->performSegue(kEditorSegue); !shown) platform::logError("quick reply: " + shown.error().describe());
  };
  viewModel->cellDataSourceBlock = [](platform::TableViewCell& cell, const QuickReplyModel& reply, platform::IndexPath) {
    auto label = cell.textLabel();
    label->setText(reply.content);
    label->setFont(platform::Font::system(16));
    label->setTextColor(platform::Color::rgb255(34, 34, 34));
  };
  viewModel->tableReloadBlock = [weak] {
    if (auto self = weak.lock()) self->table_->reloadData();
  };
  viewModel->tableEmptyBlock = [weak](bool empty) {
    auto self = weak.lock();
    if (!self) return;
    if (empty) {
      // The search has to end before the header goes, because the search bar is that header.
      self->search_->setActive(false, true);
      MZViewControllerLoader::addEmptyIndicatorIn(self->view(), kEmptySubject, kEmptyPrefix);
      self->table_->setTableHeaderView(nullptr);
    } else {
      MZViewControllerLoader::removeEmptyIndicatorFromView(self->view());
      // bar_ keeps the search bar alive while it is out of the table, so the same one can be put
      // back.
      self->table_->setTableHeaderView(self->bar_);
    }
  };
  viewModel->deleteFailedBlock = [](const std::string& message) { MZServiceEnvironment::showToast(message); };
}

// With update true the server is asked; false is used after an edit, when the local copy is
// already up to date.
void MZQuickReplyViewController::getReplysWithUpdate(bool update) {
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  // The loading view comes up only if there is nothing to show, neither rows in the table nor
  // replies stored locally.
  if (table_->numberOfRows(0) == 0 && QuickReplyViewModel::localReplyCount() == 0) {
    MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  }
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  std::weak_ptr<MZQuickReplyViewController> weak = std::static_pointer_cast<MZQuickReplyViewController>(shared_from_this());
  viewModel->getReplysWithBlock(
      {[weak](platform::Result<void> loaded, PLReplyOrigin origin) {
         auto self = weak.lock();
         if (!self) return;
         platform::Application::shared().setNetworkActivityIndicatorVisible(false);
         // An answer from the local copy leaves the loading view up, as the server's may still
         // follow.
         if (origin == PLReplyOrigin::Server) MZViewControllerLoader::dismissInView(self->view());
         // A failure is told in a toast, and the rows on screen are not reloaded.
         if (!loaded) return MZServiceEnvironment::showToast(QuickReplyViewModel::messageFor(loaded.error()));
         self->table_->reloadData();
       },
       "quick replies"},
      update);
}

void MZQuickReplyViewController::addAction() {
  // The limit is checked against the local copy before the editor opens: with kLimit replies
  // stored, the alert is shown instead.
  if (QuickReplyViewModel::localReplyCount() >= kLimit) {
    std::make_shared<platform::AlertView>("", kLimitText, std::string("知道了"))->show();
    return;
  }
  // Clears the reply left from an earlier edit, which the editor would otherwise receive as its
  // content.
  selectQuickReply.reset();
  infoState = 1;
  if (auto shown = performSegue(kEditorSegue); !shown) platform::logError("quick reply: " + shown.error().describe());
}

void MZQuickReplyViewController::prepareForSegue(platform::StoryboardSegue& segue, const std::any& sender) {
  platform::ViewController::prepareForSegue(segue, sender);
  // Another segue, or a destination of another type, passes through without being set up.
  if (segue.identifier() != kEditorSegue) return;
  auto editor = std::dynamic_pointer_cast<MZReplyInfoViewController>(segue.destinationViewController());
  if (!editor) return;
  editor->state = infoState;
  editor->quickReply = selectQuickReply;
  std::weak_ptr<MZQuickReplyViewController> weak = std::static_pointer_cast<MZQuickReplyViewController>(shared_from_this());
  // The service has already written the saved reply into the local copy.
  editor->disappearBlock = [weak] {
    if (auto self = weak.lock()) self->getReplysWithUpdate(false);
  };
}

void MZQuickReplyViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // exchange returns the old value, so just the first appearance goes on and a return from the
  // editor keeps the scroll position. With a bar 44 high and a top inset of 64, the offset is 44 -
  // 64 = -20, which puts the first row right below the bars.
  if (std::exchange(searchBarTucked_, true)) return;
  // The search bar starts hidden above the first row, which lies just below the bars over the
  // list: the offset counts from the top inset the bars gave the list once it was shown.
  table_->setContentOffset(platform::Point(0, bar_->frame().height() - table_->contentInset().top));
}

void MZQuickReplyViewController::viewWillDisappear(bool animated) {
  // The indicator belongs to the whole application, so leaving during a request would otherwise
  // keep it turning over the next screen.
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
  MZViewControllerLoader::dismissInView(view());
  platform::ViewController::viewWillDisappear(animated);
}
