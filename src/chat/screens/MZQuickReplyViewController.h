#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/QuickReplyModel.h"
#include "chat/screens/MZChatInput.h"
#include "platform/foundation/Result.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/SearchDisplayDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "service/PLCachedCompletion.h"

// The data of the quick-reply list and of its search results: the replies newest first, the
// filter, the swipe buttons "编辑" and "删除" and the service calls behind them. It tells the screen
// through the handlers below.
class QuickReplyViewModel : public platform::TableViewDataSource,
                            public platform::TableViewDelegate,
                            public platform::SearchBarDelegate,
                            public platform::SearchDisplayDelegate,
                            public std::enable_shared_from_this<QuickReplyViewModel> {
 public:
  // The main list is told from the results list by this tag.
  static constexpr long kMainTableTag = 190;
  static constexpr long kTopBarTag = 10010;
  static constexpr const char* kReplyCell = "ReplyCell";
  static constexpr const char* kSearchCell = "SearchCell";
  static constexpr const char* kEditTitle = "编辑";
  static constexpr const char* kDeleteTitle = "删除";
  static constexpr const char* kDefaultError = "服务器请求错误";
  static constexpr double kRowHeight = 70;

  // The server's text for its own errors, else the fixed default.
  static std::string messageFor(const platform::Error& error);

  std::weak_ptr<platform::TableView> myTable;
  std::weak_ptr<platform::TableView> searchTable;
  std::vector<QuickReplyModel> replysArray;
  std::vector<QuickReplyModel> searchResultArray;

  std::function<void(const QuickReplyModel&)> tableChooseBlock;
  std::function<void(const QuickReplyModel&)> cellDidChooseBlock;
  std::function<void(platform::TableViewCell&, const QuickReplyModel&, platform::IndexPath)> cellDataSourceBlock;
  std::function<void()> tableReloadBlock;
  std::function<void(bool empty)> tableEmptyBlock;
  // A swipe delete the server refused: its message.
  std::function<void(const std::string& message)> deleteFailedBlock;

  // The service's list with the local copy; the handler runs once or twice (copy, then server).
  // The local copy first (as the stored answer), then the server's.
  void getReplysWithBlock(PLCachedCompletion<void> block, bool needUpdate);
  void deleteQuickReply(const QuickReplyModel& reply, PLResultCompletion<void> block);
  static std::size_t localReplyCount();
  // The replies whose content holds the text (exact, case-sensitive); an empty text finds none.
  void filterForSearchText(const std::string& text);

  long numberOfRows(platform::TableView& table, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  bool canEditRow(platform::TableView&, platform::IndexPath) override { return true; }
  void didSelectRow(platform::TableView& table, platform::IndexPath path) override;
  std::vector<platform::TableViewRowAction> editActionsForRow(platform::TableView& table, platform::IndexPath path) override;

  bool searchDisplayControllerShouldReloadForSearchString(platform::SearchDisplayController&, const std::string& text) override;
  void searchDisplayControllerWillBeginSearch(platform::SearchDisplayController&) override;
  void searchDisplayControllerWillEndSearch(platform::SearchDisplayController&) override;
  void searchDisplayControllerWillHideResultsTable(platform::SearchDisplayController&, platform::TableView&) override;

 private:
  bool isMain(const platform::TableView& table) const { return table.tag() == kMainTableTag; }
  const std::vector<QuickReplyModel>& listOf(const platform::TableView& table) const;
  void postEmpty();
  void swipe(platform::IndexPath path, bool edit);
};

// The shop's quick replies: in choose mode (state 1) a tap hands the reply's text to the chat and
// closes the list; in manage mode (state 0) a tap does nothing. Swiping edits or deletes; "+" adds
// (at most 50 from here). The chat opens it by name ("QuickReply"/"QuickReply") and calls
// `setChooseMode` before pushing it.
class MZQuickReplyViewController : public platform::ViewController, public MZQuickReplyChoosing {
 public:
  static constexpr const char* kStoryboard = "QuickReply";
  static constexpr const char* kIdentifier = "QuickReply";
  static constexpr const char* kEditorSegue = "ReplyList2Detail";
  static constexpr const char* kChooseTitle = "选择快捷回复";
  static constexpr const char* kManageTitle = "设置快捷回复";
  static constexpr const char* kLimitText = "已经达到快捷回复数量上限50个";
  static constexpr std::size_t kLimit = 50;
  static constexpr const char* kEmptySubject = "快捷回复";
  static constexpr const char* kEmptyPrefix = "按\"+\"添加一个";
  using ChooseBlock = std::function<void(const std::string& content)>;

  static void registerScreens();

  std::int64_t state = 0;
  ChooseBlock chooseBlock;
  std::weak_ptr<platform::TableView> replysTableView;
  std::weak_ptr<platform::SearchBar> searchBar;
  std::shared_ptr<QuickReplyViewModel> viewModel = std::make_shared<QuickReplyViewModel>();
  std::int64_t infoState = 0;
  std::optional<QuickReplyModel> selectQuickReply;

  // Choose mode: a tapped reply's content goes to `chosen`, then the list closes.
  void setChooseMode(ChooseBlock chosen);
  // The chat opens the list through these.
  void setState(int newState) override { state = newState; }
  void setChooseBlock(std::function<void(const std::string& reply)> block) override { chooseBlock = std::move(block); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void getReplysWithUpdate(bool update);
  void addAction();
  void prepareForSegue(platform::StoryboardSegue& segue, const std::any& sender) override;

 private:
  void setUpHandlers();
  std::shared_ptr<platform::TableView> table_;
  std::shared_ptr<platform::SearchBar> bar_;
  std::shared_ptr<platform::SearchDisplayController> search_;
  bool searchBarTucked_ = false;
};
