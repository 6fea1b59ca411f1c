#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "stats/MZSeriesChartController.h"

// The fans chart: new, lost and net fans of the period over an orange gradient, the shop's WeChat
// and phone fans with links to their pages, a row to the fans' basic information and a help
// button under the table. A shop without a bound WeChat service or subscription account sees the
// phone total alone, no basic-information row, and an overlay leading to the binding page.
class MZFansChartController : public MZSeriesChartController {
 public:
  static constexpr const char* kStoryboard = "Statistics";
  static constexpr const char* kIdentifier = "fanschart";
  static constexpr const char* kHelpTitle = "学习如何高效吸粉";
  static constexpr const char* kBasicInfoRow = "粉丝基本信息";

  std::shared_ptr<platform::View> fansInfoView, wxFansView, phoneFansView, bingWXView;
  std::shared_ptr<platform::Label> totalWXFansLabel, totalPhoneFansLabel, totalPhoneNumLabel;
  std::shared_ptr<platform::Button> bingWXButton, helpButton;
  std::shared_ptr<platform::TapGestureRecognizer> wxFansTap, phoneFansTap;
  std::optional<MZFanDashboardModel> fanModel;
  std::optional<MZFanInfoModel> fanInfoModel;
  // Phone-only until the WeChat settings say a service or subscription account is bound.
  bool bOnlyWebImModel = true;

  void getWeixinSettings();
  void loadFansCache();
  void tryLoadFanInfoData();
  void tryLoadFanData(const std::string& interval) { tryLoadData(interval); }
  void wxFansAction();
  void phoneFansAction();
  void bindWXAction();
  void openHelpPage();
  // The help page: the mobile web's showcase page over http, without the access token.
  static std::string helpPageURL();

  long numberOfSections(platform::TableView&) override { return 2; }
  long numberOfRows(platform::TableView&, long section) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 protected:
  Look look() const override;
  double buildBelowLegend(double top) override;
  void beforeFirstLoad() override;
  void tryLoadData(const std::string& interval) override;
  bool fillFromModel() override;
  void showEmptyFigures() override;

 private:
  void fillTotals();
  void buildFooter();
};
