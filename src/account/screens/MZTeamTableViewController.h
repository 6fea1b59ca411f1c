#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/MZCompanyModel.h"
#include "account/MZTeamModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/ArrayDataSource.h"
#include "ui/MZListBinding.h"
#include "ui/UIViewController+Search.h"

// The account's shops grouped by company, where the shop to work in is chosen: right after sign-in
// (sign-in mode) or from the More tab. Choosing a shop runs the shop switch.
class MZTeamTableViewController : public platform::ViewController,
                                  public platform::TableViewDelegate,
                                  public platform::SearchBarDelegate,
                                  public ViewControllerSearch,
                                  public SearchCellSource {
 public:
  using TeamDataSource = ArrayDataSource<std::shared_ptr<MZTeamModel>>;
  using Companies = std::vector<std::shared_ptr<MZCompanyModel>>;
  // Companies from the server, a section of shops each; one unpaged reply.
  using TeamList = MZListBinding<std::shared_ptr<MZCompanyModel>, TeamDataSource::Sections>;

  static constexpr const char* kStoryboard = "Message";
  static constexpr const char* kListIdentifier = "teamlist";
  // The list inside its own navigation controller, as the More tab presents it.
  static constexpr const char* kEntryIdentifier = "team";
  static constexpr long kEmptyViewTag = 887766;
  static constexpr long kSwitchSnapshotTag = 998866;
  static constexpr double kRowHeight = 56;
  static constexpr double kHeaderHeight = 20;
  static constexpr std::size_t kSearchBarFromShops = 30;
  static constexpr const char* kJoinTitle = "加入别人的店铺";
  static constexpr const char* kAddTitle = "添加";
  static constexpr const char* kCancelTitle = "取消";
  static constexpr const char* kThumbnailSuffix = "!160x160.jpg";

  ~MZTeamTableViewController() override;

  bool isNewLogin = false;
  std::shared_ptr<TeamDataSource> itemsArrayDataSource;
  Companies companyArr;
  Companies searchCompanyArr;
  std::shared_ptr<platform::Button> footBtn;
  std::weak_ptr<platform::SearchBar> searchBar;
  bool isInSelecting = false;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setTheProperty();
  void initTableDataSource();
  void initData();
  void initDataWithKeyword(const std::string& keyword);
  void needRefreshFromCreateShopVC();
  void needRefresh();

  void cancelButtonPress();
  void addBtn_Clicked();
  void footBtn_Clicked();
  void addEmptyTeamView();
  void removeEmptyTeamView();
  void showSearchBar(bool shown);
  void configureCell(platform::TableViewCell& cell, const std::shared_ptr<MZTeamModel>& team) const;

  // The shop choice and switch.
  void refreshToShop(const nlohmann::json& info);
  void jumpToTemplet(const nlohmann::json& info);

  // A logo as the list loads it: the thumbnail of a picture on the image host, a picture on the
  // static-file host as it is, and never a second suffix.
  static std::string thumbnailLogo(const std::string& logo);

  // Table delegate
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  std::optional<double> heightForHeader(platform::TableView&, long) override { return kHeaderHeight; }
  std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, long section) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  // Search bar and search display
  void searchBarSearchButtonClicked(platform::SearchBar& bar) override;
  void searchBarCancelButtonClicked(platform::SearchBar& bar) override;
  bool searchDisplayControllerShouldReloadForSearchString(platform::SearchDisplayController& controller,
                                                          const std::string& text) override;
  void searchDisplayControllerWillShowResultsTable(platform::SearchDisplayController&, platform::TableView&) override {}
  void searchDisplayControllerDidHideResultsTable(platform::SearchDisplayController&, platform::TableView&) override {}

  // SearchCellSource
  std::shared_ptr<platform::TableView> tableview() override { return tableview_; }

 private:
  bool isSearchTable(const platform::TableView& table) const;
  void chooseTeam(const std::shared_ptr<MZCompanyModel>& company, const std::shared_ptr<MZTeamModel>& team);
  void switchToTeam(const std::shared_ptr<MZCompanyModel>& company, const std::shared_ptr<MZTeamModel>& team);
  void showAddButton(bool shown);
  static std::size_t shopCount(const TeamDataSource::Sections& sections);
  // The account's shops, and the shops a search found; a reply to an older request is dropped.
  const std::shared_ptr<TeamList>& teamList();
  const std::shared_ptr<TeamList>& searchList();
  std::shared_ptr<TeamList> makeList(std::function<void(const MZListRequest&, platform::Completion<TeamList::Reply>)> fetch,
                                     const std::shared_ptr<platform::TableView>& table,
                                     void (MZTeamTableViewController::*show)(const TeamDataSource::Sections&),
                                     void (MZTeamTableViewController::*answered)(const std::optional<platform::Error>&));
  void showTeams(const TeamDataSource::Sections& sections);
  void showFound(const TeamDataSource::Sections& sections);
  void teamsAnswered(const std::optional<platform::Error>& failure);
  void searchAnswered(const std::optional<platform::Error>& failure);

  std::shared_ptr<platform::TableView> tableview_;
  std::shared_ptr<platform::SearchBar> searchBar_;
  std::shared_ptr<platform::SearchDisplayController> search_;
  std::shared_ptr<TeamList> teams_;
  std::shared_ptr<TeamList> found_;
};
