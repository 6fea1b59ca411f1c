/*
 * Declares the screen for one shop's record, which acts as its own table data source, table
 * delegate, action sheet delegate and web bridge delegate. The record is optional, so whatever
 * reads it has to cope with its absence. The opener can install a callback to hear back from the
 * screen; MZShopManagerController does so to redraw its own table. Section and row counts are
 * fixed here, while cell contents and tap handling are defined out of line.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/MZUpLoadImageViewWidget.h"
#include "platform/net/Progress.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "shop/MZShopService.h"
#include "web/MZWebViewController.h"
#include "web/PLSelvaneWebManager.h"

// The shop record's information ("ShopManager"/"shopinfosettings"): eleven rows, each opening its
// editor, a platform page, the map page or the logo change. Customer service (level 0) may only look.
class MZShopInfoViewController : public platform::ViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public platform::ActionSheetDelegate,
                                 public PLSelvaneWebManagerDelegate {
 public:
  static constexpr const char* kTitle = "店铺信息";
  static constexpr const char* kMapDataType = "baidu_map_store_address";
  static constexpr const char* kReloadLeftImg = "reloadLeftImg";
  static constexpr long kLogoSheetTag = 333;
  static constexpr long kValueTag = 2;
  static inline const platform::Color kValueColor = platform::Color::rgb255(80, 80, 80);
  static inline const platform::Color kEmptyColor = platform::Color::rgb255(153, 153, 153);

  std::int64_t shopId = 0;
  // Starts empty; test it before reading a field.
  std::optional<MZShopService::ShopInfo> shopInfo;
  // Set by the opener. It takes a logo-changed flag and the record, which may be empty.
  // MZShopManagerController captures itself weakly in the one it installs, so this screen does not
  // keep its opener alive.
  std::function<void(bool logoChanged, const std::optional<MZShopService::ShopInfo>&)> overBlock;
  bool statusLoaded = false;
  std::shared_ptr<MZUpLoadImageViewWidget> uploadImageView;
  // Weakly: the page holds this screen as its bridge delegate.
  std::weak_ptr<MZWebViewController> webController;
  // The view pointers from here on start out null, so code that may run before the views are built
  // must check them.
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::ImageView> shopLogoImageView;
  std::shared_ptr<platform::Label> shopNameLb, mainCategory, introduceLb, addressLabel, wxLb, wbLb, serviceQQLb,
      contactNameLb, mobileLb, qqLb;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void loadShopInfo();
  // Reads the record again after the logo changed; only an answer with a record changes anything.
  void updateOver(bool logoChanged);
  void avatarTapAction();
  void uploadLogo(const std::shared_ptr<platform::Image>& image);
  static std::shared_ptr<platform::Image> scaleImageToFit(const std::shared_ptr<platform::Image>& image);
  // The label of a row (section, row), or none for the logo row.
  std::shared_ptr<platform::Label> labelAt(long section, long row) const;
  // Null until an upload has stored its progress object. The caller shares ownership, so the
  // object stays valid after the screen lets go of it.
  std::shared_ptr<platform::Progress> uploadProgress() const { return uploadProgress_; }

  long numberOfSections(platform::TableView&) override { return 3; }
  // 5 + 3 + 3 = 11 rows. A row added here needs its counterpart in cellForRow, didSelectRow and
  // labelAt.
  long numberOfRows(platform::TableView&, long section) override { return section == 0 ? 5 : 3; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long) override { return 20.0; }
  // Added to the header of the section below, this puts 20 + 20 = 40 between two neighbouring
  // groups.
  std::optional<double> heightForFooter(platform::TableView&, long) override { return 20.0; }
  void didSelectRow(platform::TableView&, platform::IndexPath indexPath) override;
  void actionSheetClickedButtonAtIndex(platform::ActionSheet&, long index) override;
  void getDataFromNativeWithDataType(const std::string& dataType, const nlohmann::json& params) override;
  void setDataToNativeWithDataType(const std::string& dataType, const nlohmann::json& data) override;

 private:
  // Receives the whole Result, so a failed load arrives here too and has to be handled inside.
  void takeRecord(const platform::Result<MZShopService::ShopInfo>& info, bool fromCache);
  void editField(const std::string& title, const char* field, std::int64_t type);
  void openIntro();
  void openPhone();
  void openPage(const std::string& url);
  void openMap();
  void openCrop(const std::shared_ptr<platform::Image>& image);
  void showText(const std::shared_ptr<platform::Label>& label, const std::string& value, const char* empty);
  std::shared_ptr<MZShopInfoViewController> self();

  std::vector<std::vector<std::shared_ptr<platform::TableViewCell>>> cells_;
  std::shared_ptr<platform::Progress> uploadProgress_;
  // Starts out true: a restriction takes effect only once some code clears it.
  bool mayEdit_ = true;
};
