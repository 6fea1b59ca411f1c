#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "service/PLResultCompletion.h"
#include "ui/MZChartTipView.h"
#include "ui/PLSTableViewModel.h"

struct MZCertificateResultModel;

// The revenue hub: the withdrawable balance, the settled and frozen amounts, the rows to the
// balance, the settlement and frozen pages, the payment trades and the invoice request (behind the
// certification gate), the statement button and the server's bottom bar.
class MZShopRevenueController : public platform::ViewController, public platform::LineChartDelegate {
 public:
  static constexpr const char* kStoryboard = "Overview";
  static constexpr const char* kIdentifier = "shopRevenue";
  static constexpr const char* kDetailTitle = "收支明细";
  static constexpr const char* kDetailStoryboard = "WithDrawal";
  static constexpr const char* kDetailIdentifier = "incomeDetail";
  static constexpr long kBottomButtonTag = 11;

  // The settled and frozen amounts as the server writes them; the statistics dashboard supplies
  // them through the start-up hook "revenue fund summary" (it builds after this folder).
  struct FundSummary {
    std::string settled;
    std::string real_freeze;
  };
  using FundSummarySource = std::function<void(PLResultCompletion<std::optional<FundSummary>>)>;
  static void setFundSummarySource(FundSummarySource source);
  // One point of the month chart: "yyyyMMdd" and the revenue in yuan as the server writes it.
  struct FundPoint {
    std::string date;
    std::string pay;
  };
  // The month's points from the store (fromServer false) or the server; no record is nothing.
  using FundPoints = std::optional<std::vector<FundPoint>>;
  using FundDetailSource = std::function<void(bool fromServer, PLResultCompletion<FundPoints>)>;
  static void setFundDetailSource(FundDetailSource source);

  static constexpr std::size_t kChartPoints = 7;
  // "3月8日" from "20150308"; the text itself when it is no date.
  static std::string formatterXlabelDate(const std::string& date);
  // "2015/3/8" from "20150308".
  static std::string formatterDate(const std::string& date);
  // The tooltip's date: the last point alone, else the span to the next point, the next one
  // without its year unless the year changes.
  static std::string dateWithIndex(const std::vector<std::string>& dates, std::size_t index);

  void tryLoadProfitData(const std::string& interval);
  void reloadChart();
  void showToolTip(std::size_t index, double x);
  void dismissToolTip();
  void lineChartTouchedPoint(platform::Point touch, std::size_t pointIndex, double x) override;
  std::shared_ptr<platform::LineChartView> lineChart;
  std::shared_ptr<MZChartTipView> tipView;
  std::vector<std::string> dataArray;
  std::vector<std::string> dateArray;
  FundPoints fundDetailModel;
  // The bubble picture of the tooltip shown: "angleLeft" right of the point, "angleRight" left of it.
  std::string tipBubble;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void loadData();
  void loadBottomData();
  void gotoDetail();
  void gotoSubsidy();
  void pFetchTeamCertificationState();
  // What the gate does with a certification answer: 0 the invoice page, 1 or 2 the need-certification
  // alert with that target, 3 the under-review alert, -1 a toast.
  static int gateDecision(const platform::Result<MZCertificateResultModel>& certification);
  void selectRow(platform::IndexPath indexPath);

  // "￥" and the value as received.

  std::shared_ptr<platform::Label> leaveMoneyLB;
  std::shared_ptr<platform::Label> freezeMoneyLB;
  std::shared_ptr<platform::Label> unusedMoneyLB;
  std::shared_ptr<platform::View> footV;
  std::shared_ptr<platform::TableView> tableView;
  std::string bund_url;

 private:
  void pAlertNeedVerfyToView(int target);
  void pAlertVerfying();
  void getShopConnectInfo(int target);
  void gotoVerify(const std::string& phone, int target);
  void pushPage(std::shared_ptr<platform::ViewController> page);

  std::shared_ptr<PLSTableViewModel> model_ = std::make_shared<PLSTableViewModel>();
  std::shared_ptr<platform::LineChartSeries> chartData_;
};
