#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "shop/MZCertificateService.h"
#include "shop/MZShopService.h"
#include "ui/MZNotificationCircleView.h"
#include "web/PLSelvaneWebManager.h"

class MZWebViewController;

// A certification row of the hub: icon, title, value and the dot of a row the merchant has not seen.
class MZShopManagerSettingCell : public platform::TableViewCell {
 public:
  MZShopManagerSettingCell(const std::string& reuseIdentifier, bool haveIcon, bool haveSmallPoint);
  std::shared_ptr<platform::ImageView> iconView;
  std::shared_ptr<platform::Label> textLbl;
  std::shared_ptr<MZNotificationCircleView> unreadPoint;
  platform::Rect imageFrame;
  platform::Rect labelFrame;
  double textLblFrameX = 0;

  void setImageWithUrl(const std::string& url);
  void setTextLabel(const std::string& text);
  void setDetailLabel(const std::string& text);
  // The dot right after the title's text.
  void setSmallPointWithCellTitle(const std::string& title);
  void setSmallPointNil();
};

// Everything a merchant sets about the current shop: the shop with the server's menu rows, the
// decoration and door-shop areas, the certification rows as the platform sends them, five fixed
// settings rows and a tool bar (home page, QR code, share). Once a day it asks an administrator to
// place a shop that has no position on the map.
class MZShopManagerController : public platform::ViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate,
                                public platform::AlertViewDelegate,
                                public PLSelvaneWebManagerDelegate {
 public:
  static constexpr const char* kStoryboard = "ShopManager";
  static constexpr const char* kIdentifier = "shopManager";
  static constexpr const char* kTitle = "店铺管理";
  static constexpr const char* kShopInfoIdentifier = "shopinfosettings";
  static constexpr const char* kPaySettingSegue = "gotoPaySetting";
  static constexpr const char* kPaySettingIdentifier = "paySetting";
  static constexpr const char* kTradeNoticeSegue = "gotoTradeNotice";
  static constexpr const char* kCustomerSettingSegue = "gotoCustomerSetting";
  static constexpr const char* kCustomerSettingIdentifier = "customerSetting";
  static constexpr const char* kAdminListSegue = "gotoAdminList";
  static constexpr const char* kAdminListIdentifier = "adminList";
  static constexpr const char* kPromptTitle = "设置店铺位置\n便于买家光顾你的实体店";
  static constexpr const char* kPaintRefused = "客服账号无法装修店铺\n（仅高级管理员、普通管理员可以）";
  static constexpr const char* kMapDataType = "baidu_map_store_address";
  enum ToolTag : long { kHomePageTag = 10, kQRTag = 11, kShareTag = 12 };

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::ImageView> toolBarIV;
  std::vector<nlohmann::json> sectionArray;
  std::string verifyStatus;
  bool shouldReload = false;
  std::shared_ptr<platform::Label> shopDescLB;
  std::shared_ptr<platform::Label> shopNameLB;
  std::optional<MZShopService::ShopInfo> shopInfo;
  std::shared_ptr<MZShopCertificationInfo> certifyModel;
  std::shared_ptr<MZWebViewController> webController;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void toolBarAction(long tag);
  void shareAction();
  void gotoShopPaint();
  void gotoDoor();
  void getShopInfo();
  void setShopAddress();
  void handleDataChanged();
  void gotoWebviewWithModel(const MZServerCustomPageModel& row);
  std::string getShopMobile() const;
  void gotoVerify(const std::string& mobile);
  // The kind a certification row's `tool_type` names by its ending; empty for any other row.
  static std::string certificationKind(const MZServerCustomPageModel& row);
  // The location prompt's record of the shop: its key in user defaults.
  static std::string promptKey(std::int64_t shopId);

  long numberOfSections(platform::TableView&) override;
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override;

  void alertViewClickedButtonAtIndex(platform::AlertView& alert, long index) override;
  // The location prompt while it is on screen (null otherwise); the root screen closes it when
  // the merchant is back there.
  static std::shared_ptr<platform::AlertView> locationAlert();
  static void dismissLocationAlert();

  void getDataFromNativeWithDataType(const std::string& dataType, const nlohmann::json& params) override;
  void setDataToNativeWithDataType(const std::string& dataType, const nlohmann::json& data) override;

 private:
  void push(std::shared_ptr<platform::ViewController> screen, bool animated = true);
  void pushRegistered(const std::string& storyboard, const std::string& identifier);
  void openShopInfo();
  long certificationGroups() const;
  platform::ObserverToken download_;
};
