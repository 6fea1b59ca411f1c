#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "finance/MZArrearsView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "chat/MZUserMessageModel.h"
#include "ui/MZListBinding.h"
#include "ui/MZTabbarProtocol.h"
#include "ui/UIViewController+Search.h"

class MZCustomerViewModel;
class MZCustomerSearchViewController;

// The customers tab ("我的客户"), the chat inbox: the conversations of the inbox model, the
// desktop-client notice, the quick links, the waiting row, the reception-state button, the
// customer search over the table and the arrears cover. It decides when the list comes from the
// server (the first appearance, and whenever the chat connection has not stayed up since) and
// confirms a quit of reception, which acts on the conversation swiped.
class MZCustomerViewController : public platform::ViewController,
                                 public MZTabbarProtocol,
                                 public platform::TableViewDelegate,
                                 public platform::SearchBarDelegate,
                                 public ViewControllerSearch,
                                 public MZArrearsCoveredRoot {
 public:
  static constexpr const char* kStoryboard = "Customers";
  static constexpr const char* kIdentifier = "customers";
  static constexpr const char* kTitle = "我的客户";
  static constexpr const char* kHideBarItem = "customerViewHideBarItem";
  static constexpr const char* kReloadBarItem = "customerViewReloadBarItem";
  static constexpr const char* kQuitQuestion = "确定要退出接待吗?";
  static constexpr const char* kQuitDone = "退出接待成功";
  static constexpr const char* kUpgradeTitle = "您是认证订阅号哦，升级成为认证服务号，即可开启会员卡和积分功能";
  static constexpr const char* kUpgradeGuide = "查看升级教程";
  static constexpr const char* kUpgradeLater = "暂不升级";
  static constexpr double kSearchBarHeight = 44;
  static constexpr double kStatusBarHeight = 20;
  static void registerScreens();

  std::shared_ptr<platform::TableView> tableview;
  std::shared_ptr<MZCustomerViewModel> viewModel;
  std::shared_ptr<platform::SearchBar> searchBar;
  std::shared_ptr<platform::SearchDisplayController> searchDisplay;
  std::shared_ptr<MZCustomerSearchViewController> searchViewController;
  std::shared_ptr<platform::BarButtonItem> onlineBtn;
  std::shared_ptr<platform::Button> onBtn;
  // The picture `onBtn` shows: "topbar_CustomerService_" and the state's word.
  std::string onBtnPicture;
  std::uint64_t receiverState = 0;
  bool isFirstLoaded = true;
  bool isSearching = false;

  // --- tab bar
  std::optional<std::string> titleForTabbarNav() override { return kTitle; }
  std::vector<std::shared_ptr<platform::BarButtonItem>> rightButtonsForTabbarNav() override;

  // --- arrears cover
  std::optional<std::string> arrearsHideNotification() const override { return kHideBarItem; }
  std::optional<std::string> arrearsReloadNotification() const override { return kReloadBarItem; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void updateScrollViewInsets() override;

  // From the server (page 1, the stored conversations first), or only from the store.
  void loadDataFromServer(bool fromServer, bool clean);
  void loadMore();
  void fetchReceiverState();
  void setOverlayerWithState(std::uint64_t state);
  static std::string pictureWordForState(std::uint64_t state);
  void onlineBtnAction();
  // Asks before quitting the reception of that conversation.
  void quitConversation(const std::string& uid);
  void showAlert();
  void initProhibitView();
  void hideRightBarItem();
  void reloadRightBarItem();
  void refreshLocalState();
  void cleanAndReload();
  void initSocketAndApns();
  void jumpToQuickLink(long kind);

  // --- table
  std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::vector<platform::TableViewRowAction> editActionsForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;

  // --- search
  bool searchBarShouldBeginEditing(platform::SearchBar& bar) override;
  void searchBarSearchButtonClicked(platform::SearchBar& bar) override;
  void searchDisplayControllerDidBeginSearch(platform::SearchDisplayController& controller) override;
  void searchDisplayControllerDidEndSearch(platform::SearchDisplayController& controller) override;
  void searchDisplayControllerWillShowResultsTable(platform::SearchDisplayController& controller, platform::TableView& table) override;
  bool searchDisplayControllerShouldReloadForSearchString(platform::SearchDisplayController& controller,
                                                          const std::string& text) override;

 private:
  // The rows are the inbox model's own list, which pushes change between pages: the binding
  // pages, waits and tells, and the table asks the model.
  using List = MZListBinding<std::shared_ptr<MZUserMessageModel>, std::monostate>;

  std::shared_ptr<MZCustomerViewController> self();
  void bindList();
  void showConversations(const std::monostate&);
  void makeOnlineButton();
  void layoutTable();
  std::shared_ptr<List> list_;
  std::vector<platform::ObserverToken> observers_;
  // The model's and the dispatcher's signals the tab hears, for as long as it lives.
  platform::Subscriptions subscriptions_;
  // The inbox shown to the dispatcher, while the tab is in front.
  platform::Subscriptions shown_;
};
