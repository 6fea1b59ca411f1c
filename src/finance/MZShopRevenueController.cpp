/*
 * Runs the shop income hub: a month chart, two totals, a balance row, links to further pages and
 * an optional bottom bar. Building the view also starts the chart and bottom bar loads, while the
 * totals and the balance are fetched again at each appearance. Chart points are copied into two
 * parallel arrays, which the chart series and the tooltip read by index. A tap on a row goes
 * through selectRow, and most pages open through pushPage; the invoice row first passes a
 * certification check that may lead to an alert and a verification screen instead. Asynchronous
 * answers hold the controller weakly and do nothing to it once it is gone.
 */
#include "finance/MZShopRevenueController.h"

#include "finance/MZMoney.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "finance/MZAccountBalanceController.h"
#include "finance/MZFinanceTable.h"
#include "finance/MZTradeRecordController.h"
#include "finance/MZUIElementService.h"
#include "finance/MZWithDrawService.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "shop/MZCertificateScreens.h"
#include "shop/MZCertificateService.h"
#include "shop/MZShopService.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

// Both sources are installed from outside through the static setters. The loads test for an absent
// one: without a summary source the two totals are not requested, and without a detail source the
// chart is drawn empty.
platform::Hook<void(PLResultCompletion<std::optional<MZShopRevenueController::FundSummary>>)> fundSummarySource(
    "revenue fund summary");
platform::Hook<void(bool, PLResultCompletion<MZShopRevenueController::FundPoints>)> fundDetailSource(
    "revenue fund detail");

// Year, month and day of a "yyyyMMdd" text.
std::optional<std::array<int, 3>> dayOf(const std::string& date) {
  // Requiring exactly eight digits keeps stoi from throwing. It also drops leading zeros, so
  // "20240305" gives 2024, 3 and 5.
  if (date.size() != 8 || date.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::array<int, 3>{std::stoi(date.substr(0, 4)), std::stoi(date.substr(4, 2)), std::stoi(date.substr(6, 2))};
}

constexpr const char* kNotCertifiedTitle = "店铺尚未认证";

// The outcomes of gateDecision, which pFetchTeamCertificationState switches on. kToast stands for
// a failed request and is the one case where the result carries an error to show.
enum Gate { kToast = -1, kInvoice = 0, kCertify = 1, kRefused = 2, kReviewing = 3 };

std::shared_ptr<platform::ViewController> screen(const char* storyboard, const char* identifier) {
  auto made = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  // A screen that cannot be made is logged and returned as null. Callers need no check of their
  // own before pushPage, which ignores null.
  if (!made) platform::logError(std::string("revenue hub: ") + made.error().describe());
  return made ? *made : nullptr;
}

// Adds a caption and an amount below it to the header, but returns just the amount label, the one
// that changes later. It reads "..." until loadData has an answer.
std::shared_ptr<platform::Label> amountLabel(const char* caption, double x, double width,
                                             const std::shared_ptr<platform::View>& header) {
  auto title = std::make_shared<platform::Label>(platform::Rect(x, 12, width, 16));
  title->setText(caption);
  title->setFont(platform::Font::system(12));
  title->setTextAlignment(platform::TextAlignment::Center);
  auto amount = std::make_shared<platform::Label>(platform::Rect(x, 32, width, 24));
  amount->setTextAlignment(platform::TextAlignment::Center);
  amount->setText("...");
  header->addSubview(title);
  header->addSubview(amount);
  return amount;
}

}  // namespace

void MZShopRevenueController::setFundSummarySource(FundSummarySource source) { fundSummarySource.set(std::move(source)); }
void MZShopRevenueController::setFundDetailSource(FundDetailSource source) { fundDetailSource.set(std::move(source)); }

std::string MZShopRevenueController::formatterXlabelDate(const std::string& date) {
  // "20240305" becomes "3月5日"; text that is not eight digits is shown as received.
  auto day = dayOf(date);
  if (!day) return date;
  return std::to_string((*day)[1]) + "月" + std::to_string((*day)[2]) + "日";
}

std::string MZShopRevenueController::formatterDate(const std::string& date) {
  auto day = dayOf(date);
  if (!day) return date;
  return std::to_string((*day)[0]) + "/" + std::to_string((*day)[1]) + "/" + std::to_string((*day)[2]);
}

// Names the period a point covers: from its own date to the next point's date. The last point has
// no next one and shows its date alone, and an index past the end gives empty text.
std::string MZShopRevenueController::dateWithIndex(const std::vector<std::string>& dates, std::size_t index) {
  if (index >= dates.size()) return "";
  if (index + 1 == dates.size()) return formatterDate(dates[index]);
  // With "20240301" and "20240308" the next date "2024/3/8" loses its first five characters,
  // giving "2024/3/1-3/8". Across a year, "20231229" and "20240105" keep both years:
  // "2023/12/29-2024/1/5".
  std::string next = formatterDate(dates[index + 1]);
  // The same year (or an earlier next one, as the old rule compares): the next date loses it.
  if (dates[index].substr(0, 4) >= dates[index + 1].substr(0, 4) && next.size() > 5) next = next.substr(5);
  return formatterDate(dates[index]) + "-" + next;
}

void MZShopRevenueController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("店铺收入");
  MZFinanceTable::emptyBackTitle(*this);
  // The closures below are stored in views and models that this controller owns. Capturing it
  // strongly would form a cycle and keep it alive for good, so each one locks the weak pointer
  // when it runs.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<MZShopRevenueController>(weak.lock()); };

  auto detail = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, 70, 20));
  detail->setTitle(std::string(kDetailTitle));
  detail->titleLabel()->setFont(platform::Font::system(16));
  detail->setTitleColor(platform::Color::white(0.3137));
  // Equal and opposite side insets move the title two points to the right without narrowing its
  // space.
  detail->setTitleEdgeInsets({0, 2, 0, -2});
  detail->sizeToFit();
  detail->addAction(platform::kTouchUpInside, [self](platform::Control&) {
    if (auto me = self()) me->gotoDetail();
  });
  navigationItem().setRightBarButtonItem(std::make_shared<platform::BarButtonItem>(detail));

  tableView = MZFinanceTable::make(*this, platform::TableViewStyle::Grouped);
  // The model is attached while its sections are still to be built; the reloadData at the end of
  // this method makes the table read them.
  tableView->setDataSource(model_);
  tableView->setDelegate(model_);
  const double width = tableView->bounds().width();
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, 68));
  header->setBackgroundColor(MZFinanceTable::kRed);
  // The captions, not the member names, tell what is shown: freezeMoneyLB stands under "已结算" and
  // receives the settled sum, while unusedMoneyLB stands under "冻结中" and receives real_freeze.
  // Swapping them to suit the names would mislabel the money.
  freezeMoneyLB = amountLabel("已结算", 0, width / 2, header);
  unusedMoneyLB = amountLabel("冻结中", width / 2, width / 2, header);

  // Builds one row around a single cell that the model hands out each time. Because the cell is
  // not recreated, a detail label passed out through detailOut stays the one on screen and can be
  // updated later.
  auto row = [self](const std::string& title, platform::IndexPath indexPath, std::shared_ptr<platform::Label>* detailOut) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Value1, "");
    cell->textLabel()->setText(title);
    cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
    if (detailOut) *detailOut = cell->detailTextLabel();
    auto model = PLSTableViewCellModel::make(44, [cell] { return cell; });
    // The tap is routed by the index path given when the row was built, so that path must match
    // the row's place in sectionModelArray.
    model->selectionBlock = [self, indexPath](platform::IndexPath at, platform::TableView& table) {
      table.deselectRow(at, true);
      if (auto me = self()) me->selectRow(indexPath);
    };
    return model;
  };
  auto money = PLSTableViewSectionModel::make(10, 0.5);
  // Building this row is what fills leaveMoneyLB, so the label can be used from the next line on
  // and not before.
  money->cellModelArray = {row("可提现余额", {0, 0}, &leaveMoneyLB)};
  leaveMoneyLB->setText("...");
  auto pages = PLSTableViewSectionModel::make(10, 0.5);
  pages->cellModelArray = {row("待结算", {1, 0}, nullptr), row("冻结资金", {1, 1}, nullptr)};
  auto records = PLSTableViewSectionModel::make(10, 10);
  records->cellModelArray = {row("交易记录", {2, 0}, nullptr), row("索取发票", {2, 1}, nullptr)};
  model_->sectionModelArray = {money, pages, records};

  // The bottom bar: over the table's bottom on wide screens, the table's footer on a 320 one.
  footV = std::make_shared<platform::View>(platform::Rect(0, 0, width, 44));
  footV->setBackgroundColor(platform::Color::whiteColor());
  auto bottom = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, width, 44));
  bottom->setTag(kBottomButtonTag);
  bottom->setTitleColor(MZFinanceTable::kRed);
  bottom->addAction(platform::kTouchUpInside, [self](platform::Control&) {
    if (auto me = self()) me->gotoSubsidy();
  });
  footV->addSubview(bottom);
  // Stays hidden until loadBottomData receives an element that is to be shown.
  footV->setHidden(true);
  if (width > 320) {
    // The bar is placed in the controller's view, so it does not scroll with the list. With a
    // table 667 points high its top lies at 667 - 44 - 64 = 559. As a table footer, in the other
    // branch, it scrolls along with the rows.
    footV->setFrame(platform::Rect(0, tableView->bounds().height() - 44 - 64, width, 44));
    view()->addSubview(footV);
  } else {
    tableView->setTableFooterView(footV);
  }
  // The month chart above the totals; a tap outside it closes the tooltip.
  auto chartHolder = std::make_shared<platform::View>(platform::Rect(0, 0, width, 180));
  chartHolder->setBackgroundColor(MZFinanceTable::kRed);
  lineChart = std::make_shared<platform::LineChartView>(platform::Rect(0, 0, width, 180));
  lineChart->setBackgroundColor(platform::Color::clear());
  lineChart->setShowsCoordinateAxis(false);
  lineChart->setShowsLabels(true);
  lineChart->setChartMargin(20);
  lineChart->setSeparatorColor(platform::Color::rgb(1.0, 0.706, 0.706));
  lineChart->setAxisColor(platform::Color::whiteColor());
  // The figures and dates lie on the red, as the axis does: white (the chart's grey was lost there).
  lineChart->setLabelColor(platform::Color::whiteColor());
  // shared_from_this yields the base controller type, so the pointer is cast down to this class
  // first and then up to its delegate interface. This requires the controller to be owned by a
  // shared_ptr already.
  lineChart->setDelegate(std::static_pointer_cast<platform::LineChartDelegate>(
      std::static_pointer_cast<MZShopRevenueController>(shared_from_this())));
  chartData_ = std::make_shared<platform::LineChartSeries>();
  chartData_->color = platform::Color::whiteColor();
  chartData_->pointColor = platform::Color::rgb(0.996, 0.333, 0.318);
  chartData_->pointSize = 5;
  chartData_->circlePoints = true;
  // Values are read from dataArray at the time the chart asks, not copied into the series. An
  // index past the end, a controller that is gone or text that is not a number counts as 0.
  chartData_->valueAt = [self](std::size_t i) {
    auto me = self();
    return me && i < me->dataArray.size() ? std::strtod(me->dataArray[i].c_str(), nullptr) : 0.0;
  };
  chartHolder->addSubview(lineChart);
  // Moves the totals below the 180-point chart; 180 + 68 makes the 248 points of the combined
  // header.
  header->setFrame(platform::Rect(0, 180, width, 68));
  auto top = std::make_shared<platform::View>(platform::Rect(0, 0, width, 248));
  top->addSubview(chartHolder);
  top->addSubview(header);
  tableView->setTableHeaderView(top);
  // Comes after the chart, its series and the table exist, because an answer may draw the chart
  // and place a tooltip in the list.
  tryLoadProfitData("month");
  tableView->reloadData();
  loadBottomData();
}

// Asks the source for stored points first and goes on to fetch them only when that fails or has
// none. Stored points that are found are drawn without a second request.
void MZShopRevenueController::tryLoadProfitData(const std::string& interval) {
  (void)interval;  // the hub shows the month only
  auto source = fundDetailSource.get();
  if (!source) return reloadChart();
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<MZShopRevenueController>(weak.lock()); };
  source(false, {[self, source](platform::Result<FundPoints> stored) {
                   auto me = self();
                   if (!me) return;
                   // Two separate tests: the first is whether the request succeeded, the second
                   // whether it held any points model. A success without a model therefore still
                   // leads to the fetch.
                   if (stored && *stored) {
                     me->fundDetailModel = *stored;
                     return me->reloadChart();
                   }
                   source(true, {[self](platform::Result<FundPoints> fetched) {
                                   auto again = self();
                                   if (!again) return;
                                   if (!fetched || !*fetched) {
                                     MZErrorToast::show(fetched, "获取数据失败");
                                   }
                                   // A failed fetch clears the model, so reloadChart then shows
                                   // the empty state rather than earlier points.
                                   again->fundDetailModel = fetched ? *fetched : std::nullopt;
                                   again->reloadChart();
                                 },
                                 "revenue month chart"});
                 },
                 "revenue stored month chart"});
}

// Rebuilds the arrays from fundDetailModel and brings the chart in line with them. The arrays end
// up holding either exactly kChartPoints entries or none: a shorter list is treated as no data,
// and entries beyond that count are not used.
void MZShopRevenueController::reloadChart() {
  dataArray.clear();
  dateArray.clear();
  std::vector<std::string> labels;
  if (fundDetailModel && fundDetailModel->size() >= kChartPoints) {
    for (std::size_t i = 0; i < kChartPoints; ++i) {
      dataArray.push_back((*fundDetailModel)[i].pay);
      dateArray.push_back((*fundDetailModel)[i].date);
      labels.push_back(formatterXlabelDate((*fundDetailModel)[i].date));
    }
  }
  // The arrays are already filled at this point, but drawing needs the views made in viewDidLoad.
  if (!lineChart || !chartData_) return;
  chartData_->itemCount = dataArray.size();
  lineChart->setXLabels(labels);
  // How the chart is updated depends on its present state. A first drawing, or a change from empty
  // to filled, sets the data and strokes the line; a filled chart is just updated; one that has
  // lost its data is updated and then marked empty.
  if (!lineChart->hasDrawn()) {
    lineChart->setChartData({chartData_});
    lineChart->strokeChart(true);
  } else if (dataArray.empty()) {
    lineChart->updateChartData({chartData_});
    lineChart->setEmpty(true);
  } else if (!lineChart->isEmpty()) {
    lineChart->updateChartData({chartData_});
  } else {
    lineChart->setChartData({chartData_});
    lineChart->strokeChart(true);
  }
  // Opens the tooltip on the last point without a tap. That point lies one chart margin from the
  // right edge, so 20 is subtracted: on a chart 375 wide, x is 355. Changing the margin in
  // viewDidLoad means changing this too.
  if (dateArray.size() >= kChartPoints) showToolTip(kChartPoints - 1, lineChart->bounds().width() - 20);
}

void MZShopRevenueController::lineChartTouchedPoint(platform::Point, std::size_t pointIndex, double x) {
  showToolTip(pointIndex, x);
}

// Replaces the current bubble with one for the given point. The old one goes first, so at most one
// is shown, and an index without data leaves none.
void MZShopRevenueController::showToolTip(std::size_t index, double x) {
  dismissToolTip();
  if (index >= dataArray.size()) return;
  const auto centred = [](std::string title, double size) {
    return MZChartTipView::Item{std::move(title), platform::Font::system(size), platform::TextAlignment::Center};
  };
  // Three centred lines: the period, the caption and the amount exactly as the server sent it. The
  // date and the amount share one index, which holds because reloadChart fills both arrays
  // together.
  tipView = MZChartTipView::initWithItems(
      {centred(dateWithIndex(dateArray, index), 12), centred("营收(日均)", 12), centred("￥ " + dataArray[index], 14)});
  // Past the right edge the bubble opens to the left of the point.
  tipView->placeAt(x, 37, view()->bounds().width());
  tipBubble = tipView->backgroundImageName;
  // In the list, beside the chart it points at: the list starts below the navigation bar.
  tableView->addSubview(tipView);
}

void MZShopRevenueController::dismissToolTip() {
  // The list holds the bubble as a subview too, so it has to be taken out there; dropping the
  // pointer alone would leave it on screen.
  if (tipView) tipView->removeFromSuperview();
  tipView.reset();
}

void MZShopRevenueController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Loading here rather than in viewDidLoad refreshes the sums when the user comes back from a
  // pushed page, such as the balance screen.
  loadData();
}

// Starts two independent requests, one for the totals and one for the withdrawable balance. They
// may answer in either order, and a failure of one leaves the other's labels alone.
void MZShopRevenueController::loadData() {
  auto& application = platform::Application::shared();
  application.setNetworkActivityIndicatorVisible(true);
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<MZShopRevenueController>(weak.lock()); };
  if (auto summary = fundSummarySource.get()) {
    summary({[self](platform::Result<std::optional<FundSummary>> answer) {
               // Done before the check on the controller, because the indicator belongs to the
               // application and would otherwise stay on after the screen is closed.
               platform::Application::shared().setNetworkActivityIndicatorVisible(false);
               auto me = self();
               if (!me) return;
               // An answer can succeed and still carry no summary; both cases show the message and
               // leave the totals as they were.
               if (!answer || !*answer) {
                 return MZErrorToast::show(answer, "获取数据失败");
               }
               me->unusedMoneyLB->setAttributedText(MZMoney::signedAmount((*answer)->real_freeze));
               me->freezeMoneyLB->setAttributedText(MZMoney::signedAmount((*answer)->settled));
             },
             "revenue fund summary"});
  }
  MZWithDrawService::getAmountWithBlock({[self](platform::Result<std::int64_t> cents) {
                                           platform::Application::shared().setNetworkActivityIndicatorVisible(false);
                                           auto me = self();
                                           if (!me) return;
                                           if (!cents) {
                                             MZErrorToast::show(cents.error(), "获取数据失败");
                                             // Goes back to the placeholder, so an amount from an
                                             // earlier load is not taken for the current one.
                                             me->leaveMoneyLB->setText("...");
                                           } else {
                                             // The balance arrives in whole cents: 123456 is shown
                                             // as "1234.56".
                                             me->leaveMoneyLB->setText(MZMoney::yuanText(*cents));
                                           }
                                           me->tableView->reloadData();
                                         },
                                         "revenue withdrawable amount"});
}

// Decides whether the bottom bar appears and where it leads. A failed request hides the bar just
// as an element with is_show off does, and no message is shown.
void MZShopRevenueController::loadBottomData() {
  std::weak_ptr<ViewController> weak = weak_from_this();
  MZUIElementService::getRevenueBottomElementWithResult(
      {[weak](platform::Result<MZUIElementService::Element> element) {
         auto me = std::static_pointer_cast<MZShopRevenueController>(weak.lock());
         if (!me) return;
         if (!element || !element->is_show) {
           me->footV->setHidden(true);
           return;
         }
         me->footV->setHidden(false);
         // The button is found by the tag set in viewDidLoad, since no member keeps it; the cast
         // is needed because the lookup returns a plain view.
         if (auto button = std::dynamic_pointer_cast<platform::Button>(me->footV->viewWithTag(kBottomButtonTag))) {
           button->setTitle(element->title);
         }
         // Kept for gotoSubsidy, which builds its address from it when the bar is tapped.
         me->bund_url = element->url;
       },
       "revenue bottom element"});
}

void MZShopRevenueController::gotoDetail() { pushPage(screen(kDetailStoryboard, kDetailIdentifier)); }

void MZShopRevenueController::gotoSubsidy() { pushPage(MZWebViewController::webViewWithUrl(MZURLHelper::bbsURLWithBaseURLString(bund_url))); }

void MZShopRevenueController::pushPage(std::shared_ptr<platform::ViewController> page) {
  // Accepts null, so a screen that could not be made simply leads nowhere.
  if (!page) return;
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// Maps a position to its page. The section and row numbers repeat the order of sectionModelArray
// in viewDidLoad, so moving a row there means changing the tests here.
void MZShopRevenueController::selectRow(platform::IndexPath indexPath) {
  if (indexPath.section == 0) {
    auto balance = MZAccountBalanceController::make();
    // Hands over the label's text, not a number; until an amount has been loaded, that text is
    // "...".
    balance->originBalance = leaveMoneyLB->text();
    return pushPage(balance);
  }
  if (indexPath.section == 1 && indexPath.row <= 1) {
    const auto url = indexPath.row == 0 ? MZURLHelper::waitSettledListURL() : MZURLHelper::fundFreezeListURL();
    // The token is added at the tap, not when the row is built.
    return pushPage(MZWebViewController::webViewWithUrl(MZURLHelper::addTokenToURL(url), true));
  }
  if (indexPath.section == 2 && indexPath.row == 0) {
    return pushPage(screen(MZTradeRecordController::kStoryboard, MZTradeRecordController::kIdentifier));
  }
  if (indexPath.section == 2 && indexPath.row == 1) pFetchTeamCertificationState();
}

// Reduces the certification answer to one Gate value without touching the screen. A "not
// certified" error counts as an ordinary outcome and leads to certification; any other error
// becomes a toast.
int MZShopRevenueController::gateDecision(const platform::Result<MZCertificateResultModel>& certification) {
  if (!certification) return certification.error().code == MZCertificateService::kNotCertified ? kCertify : kToast;
  // The company type asks for certification whatever its status says.
  if (certification->type == 1) return kCertify;
  switch (certification->status) {
    case 2:
      return kReviewing;
    case -1:
      return kRefused;
    case 0:
      return kInvoice;
    default:
      return kCertify;
  }
}

void MZShopRevenueController::pFetchTeamCertificationState() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<ViewController> weak = weak_from_this();
  MZCertificateService::getTeamCertficateDataWithBlock(
      {[weak](platform::Result<MZCertificateResultModel> certification) {
         // The loading view is removed before the controller is checked, so it goes away whatever
         // became of the screen.
         MZViewControllerLoader::dismiss();
         auto me = std::static_pointer_cast<MZShopRevenueController>(weak.lock());
         if (!me) return;
         switch (gateDecision(certification)) {
           case kToast:
             return MZErrorToast::show(certification.error(), "服务器请求错误");
           case kInvoice:
             return me->pushPage(MZWebViewController::webViewWithUrl(MZURLHelper::addTokenToURL(MZURLHelper::invoiceURL())));
           case kReviewing:
             return me->pAlertVerfying();
           case kRefused:
             return me->pAlertNeedVerfyToView(2);
           default:
             // The 1 or 2 passed on is the target that travels through the alert and the phone
             // request to gotoVerify, where it picks the screen.
             return me->pAlertNeedVerfyToView(1);
         }
       },
       "invoice certification"});
}

void MZShopRevenueController::pAlertNeedVerfyToView(int target) {
  // Any level but 2 gets a notice with no way onward, asking for a login with the senior
  // administrator's account. The offer to certify below is for level 2 alone.
  if (MZShopRights::shared().level() != 2) {
    PLAlertView::showAlertViewWithTitle(kNotCertifiedTitle, "\n请使用店铺高级管理员帐号登录店铺后进行认证", "好的", {}, nullptr);
    return;
  }
  std::weak_ptr<ViewController> weak = weak_from_this();
  PLAlertView::showAlertViewWithTitle("", "需先进行店铺认证，才能索取发票", "暂不认证", {"立即认证"},
                                      [weak, target](const auto&, long index) {
                                        if (index != 0) return;  // the cancel button comes after "立即认证"
                                        if (auto me = std::static_pointer_cast<MZShopRevenueController>(weak.lock())) {
                                          me->getShopConnectInfo(target);
                                        }
                                      });
}

void MZShopRevenueController::pAlertVerfying() {
  PLAlertView::showAlertViewWithTitle("", "店铺认证尚未完成审核，不支持发票索取", "我知道了", {}, nullptr);
}

// Fetches the shop's contact phone, which both verification screens are given, then continues with
// gotoVerify. The target is just carried through.
void MZShopRevenueController::getShopConnectInfo(int target) {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The reply can come from the store or from the network. A stored one returns before the
  // dismiss, so the loading view stays up until the network has answered.
  MZShopService::getShopInfoWithAddStatus(std::nullopt, {[weak, target](platform::Result<MZShopService::ShopInfo> info, PLReplyOrigin origin) {
    // The stored shop may be old: only the network's phone leads on.
    if (origin == PLReplyOrigin::Stored) return;
    MZViewControllerLoader::dismiss();
    auto me = std::static_pointer_cast<MZShopRevenueController>(weak.lock());
    if (!me) return;
    if (!info) return MZErrorToast::show(info.error(), "服务器请求错误");
    // A shop without a contact phone opens no screen.
    if (auto phone = info->contact_mobile()) me->gotoVerify(*phone, target);
  }, "shop phone for verification"});
}

// Target 2, a refused certification, opens the screen with the reasons; target 1 opens the
// verification form; other values do nothing.
void MZShopRevenueController::gotoVerify(const std::string& phone, int target) {
  if (target == 2) {
    auto made = screen(MZFailedReasonController::kStoryboard, MZFailedReasonController::kIdentifier);
    auto reasons = std::dynamic_pointer_cast<MZFailedReasonController>(made);
    // The cast gives null both when the screen could not be made and when the registered one has
    // another type.
    if (!reasons) return;
    reasons->setConnectNum(phone);
    return pushPage(reasons);
  }
  if (target != 1) return;
  auto verifier = std::dynamic_pointer_cast<VerifierViewController>(screen(VerifierViewController::kStoryboard, VerifierViewController::kIdentifier));
  if (!verifier) return;
  auto session = MZKeyChainController::sharedInstance();
  // The form gets its shop and company details from the current session, and all fields are set
  // before it is pushed.
  verifier->teamName = session->shopName();
  verifier->teamId = session->shopId();
  verifier->companyName = session->companyName();
  verifier->companyId = session->companyId();
  verifier->connectNum = phone;
  verifier->isLater = true;
  pushPage(verifier);
}
