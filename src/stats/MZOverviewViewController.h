#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "finance/MZArrearsView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverMenu.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "stats/MZOverviewGridView.h"
#include "stats/MZOverviewLineChart.h"
#include "stats/MZOverviewModel.h"
#include "stats/MZOverviewService.h"
#include "ui/MZAutoCarouselView.h"
#include "ui/MZTabbarProtocol.h"
#include "ui/PLSmartTableModel.h"

// The shop overview, the first tab: the shop's figures of the dashboard, this month's income with
// its line or the newcomer banner, the emergency notice, order shortcuts, advertisement banners and
// the function grid. The header has two forms by the administrator's level: figures for levels 1
// and 2, the shop's own actions for customer service (level 0).
class MZOverviewViewController : public platform::ViewController,
                                 public MZTabbarProtocol,
                                 public platform::PopoverMenuDelegate,
                                 public MZAutoCarouselViewDelegate,
                                 public MZArrearsCoveredRoot {
 public:
  static constexpr const char* kStoryboard = "Overview";
  static constexpr const char* kIdentifier = "overview";
  static constexpr const char* kHideBarItem = "overViewHideBarItem";
  static constexpr const char* kReloadBarItem = "overViewReloadBarItem";
  static constexpr const char* kReloadLeftImg = "reloadLeftImg";
  static constexpr const char* kCustomerServiceTitle = "店铺主页";
  static constexpr const char* kDefaultError = "服务器请求错误";
  // The figures form: the header's height is width x 390 / 640 + 20 + the notice; the figures strip
  // takes its last 75 points, the income panel the rest below the notice.
  static constexpr double kFiguresStripHeight = 75;
  static constexpr double kCustomerServiceHeight = 172;
  static constexpr double kNoticeHeight = 35;
  static constexpr double kChartTop = 63;
  static constexpr double kGridHeight = 228;
  static constexpr long kGridTag = 100;
  // Tags of the header: figure labels, figure buttons, customer-service buttons.
  static constexpr long kVisitorsLabel = 100, kNewCustomersLabel = 101, kOrdersLabel = 102;
  static constexpr long kFlowButton = 11, kCustomerButton = 12, kOrderButton = 13;
  static constexpr long kHomePageButton = 21, kShareButton = 22, kShopQRButton = 23;

  static void registerScreens();

  // --- what the storyboard lays out (made in loadView)
  std::shared_ptr<platform::TableView> overviewTable;
  std::shared_ptr<platform::View> headView;
  std::shared_ptr<platform::ImageView> shopIconIV;
  std::shared_ptr<platform::Label> shopNameLB;
  std::shared_ptr<platform::View> notCustomerServiceView;
  std::shared_ptr<platform::View> isCustomerServiceView;
  std::shared_ptr<platform::View> incomeView;
  std::shared_ptr<platform::Label> incomeLb;
  std::shared_ptr<platform::View> customServiceBottomView;
  std::shared_ptr<platform::View> nonCustomServiceBottomView;
  std::shared_ptr<platform::View> hintHostView;
  double noticeHeightConstraint = 0;

  // --- what the screen makes itself
  std::optional<MZOverviewModel> overviewModel;
  std::shared_ptr<platform::RefreshControl> refreshControl;
  std::shared_ptr<MZOverviewLineChart> lineChart;
  std::shared_ptr<platform::View> newcomerHostView;
  std::shared_ptr<platform::ImageView> newcomerImageView;
  std::shared_ptr<MZNoticeView> noticeView;
  std::string noticeUrl;
  bool isShowNotice = false;
  std::shared_ptr<MZAutoCarouselView> headerADsScrollView;
  std::shared_ptr<MZAutoCarouselView> footerADsScrollView;
  std::shared_ptr<MZOverviewGridView> naviHostView;
  std::shared_ptr<PLSmartTableModel> tableModel;
  std::shared_ptr<platform::Button> leftBtn;
  std::shared_ptr<platform::Button> rightBtn;
  std::shared_ptr<platform::PopoverMenu> menu;

  // --- life cycle
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // --- actions of the header
  void notCustomerServicePermissionJumpAction(long tag);
  void customerServicePermissionAction(long tag);
  void hintTapAction();
  void incomeAction();

  // --- the screen's steps
  void initialize();
  void updateHeadView();
  void initData();
  void applyDashboard(const MZOverviewService::DashboardAnswer& answer);
  void addSevenDayRevenue();
  void loadNewcomerInfo();
  void loadNotice();
  void showNoticeWithDict(const nlohmann::json& dict);
  void showNotice(bool show);
  void initProhibitView();
  void loadGuaranteeInfo();

  // --- the table (MZOverviewViewController+DataSource.cpp)
  void initGridView();
  void initTableDataSource();
  bool needOrderDelivery() const;
  bool needOrderFeedback() const;
  bool needOrderCell() const { return needOrderDelivery() || needOrderFeedback(); }
  bool needHeadAdvertise() const;
  bool needFootAdvertise() const;
  void gotoDeliveryOrder();
  void gotoFeedbackOrder();
  // One picture address per advertisement with a usable "item_pic"; the others are left out.
  static std::vector<std::string> getAdsImageUrlArray(const nlohmann::json& ads);
  // The advertisements a banner shows, in the order of its pictures.
  static std::vector<nlohmann::json> shownAds(const nlohmann::json& ads);
  void autoCarouselView(MZAutoCarouselView& view, unsigned long didClick) override;

  // --- bar items and shop actions (MZOverviewViewController+BarItems.cpp)
  std::shared_ptr<platform::View> titleViewForTabbarNav() override { return nullptr; }
  std::optional<std::string> titleForTabbarNav() override;
  std::vector<std::shared_ptr<platform::BarButtonItem>> leftButtonsForTabbarNav() override;
  std::vector<std::shared_ptr<platform::BarButtonItem>> rightButtonsForTabbarNav() override;
  void hideBarItemWhenProhibit();
  void reloadBarItem();
  void showMenu();
  void popoverMenuDidChoose(platform::PopoverMenu& menu, std::size_t index) override;
  void createProductAction();
  void shareAction();
  void shareShopQR();
  void gotoShop();

  // --- MZArrearsCoveredRoot
  std::optional<std::string> arrearsHideNotification() const override { return kHideBarItem; }
  std::optional<std::string> arrearsReloadNotification() const override { return kReloadBarItem; }

 private:
  bool figuresForm() const;
  bool overviewTabSelected() const;
  void setTabTitle(const std::string& title) const;
  void layoutHeader(double height);
  void push(std::shared_ptr<platform::ViewController> screen);
  std::shared_ptr<platform::View> makeFiguresForm();
  std::shared_ptr<platform::View> makeCustomerServiceForm();
  // The bar items are shown only to administrators (levels 1 and 2) while the balance is enough.
  bool showsBarItems() const;
  void loadLogo();
  void makeMenuButton();
  std::shared_ptr<platform::TableViewCell> orderCell(platform::TableView& table);
  std::shared_ptr<platform::TableViewCell> advertisementCell(bool head);

  std::vector<platform::ObserverToken> observers_;
};
