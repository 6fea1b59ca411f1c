/*
 * Lays out the overview's header, loads the dashboard and the notice into it, and handles the
 * balance overlay and the secured-transaction prompt. The level picks one of two header forms,
 * income and figures or the customer service form; both are built in loadView, and updateHeadView
 * shows one of them and sets the height. viewDidLoad prepares table and grid before anything is
 * drawn, and each appearance then asks for the dashboard again. Answers arrive through
 * applyDashboard, which updates the header and rebuilds the rows. The notice's height feeds into
 * the header's, so a change to it must go through updateHeadView.
 */
#include "stats/MZOverviewViewController.h"

#include <cmath>
#include <cctype>
#include <cstdlib>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "finance/MZArrearsService.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZErrorToast.h"
#include "shop/MZShopService.h"
#include "stats/MZStatisticsScreens.h"
#include "ui/MZColorManager.h"
#include "ui/MZGradientLayer.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

const platform::Color kHairline = platform::Color::rgb255(232, 233, 235);
const platform::Color kIncomeTop = platform::Color::rgb255(255, 104, 100);

double screenWidth() { return platform::Screen::main().bounds().width(); }

// A figure text read as a number, as the dashboard's texts are compared: leading blanks, a sign and
// a decimal number; anything else reads as 0.
double numberValue(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// A flag as the platform writes it: a boolean, a number, or "true", "yes", "1" in any case.
bool flagValue(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (!value.is_string()) return false;
  std::string text = value.get<std::string>();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can be in a plain char.
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text == "true" || text == "yes" || text == "1";
}

std::string textValue(const nlohmann::json& dict, const char* key) {
  if (!dict.is_object()) return {};
  auto found = dict.find(key);
  // A missing key and a value of another type both read as empty, so callers need only one test.
  return found != dict.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::shared_ptr<platform::Label> label(platform::Rect frame, double size, platform::Color color,
                                       platform::TextAlignment alignment = platform::TextAlignment::Center) {
  auto made = std::make_shared<platform::Label>(frame);
  made->setFont(platform::Font::system(size));
  made->setTextColor(color);
  made->setTextAlignment(alignment);
  return made;
}

// The bottom strips show only their top and bottom hairlines.
void hairlines(platform::View& strip) {
  const auto frame = strip.frame();
  // The border is drawn on all four sides, so the layer is made wider than the screen: at a width
  // of 375 it runs from -0.5 to 375.5, and both upright lines fall outside.
  strip.layer().setFrame(platform::Rect(-0.5, frame.y(), screenWidth() + 1, frame.height()));
  strip.layer().setBorderWidth(0.5);
  strip.layer().setBorderColor(kHairline);
}

}  // namespace

void MZOverviewViewController::registerScreens() {
  // The registry gets a factory, so each request makes a new controller. It has to be registered
  // before a screen is asked for under this name.
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZOverviewViewController>(); });
}

// Level 0 gets the customer service form, any other level the income and the figures. Every choice
// between the two forms in this class goes through here.
bool MZOverviewViewController::figuresForm() const { return MZShopRights::shared().level() != 0; }

bool MZOverviewViewController::overviewTabSelected() const {
  auto tabs = tabBarController();
  // Without a tab bar controller the answer is false, so callers that got true may use that
  // controller directly.
  return tabs && tabs->selectedIndex() == 0;
}

void MZOverviewViewController::setTabTitle(const std::string& title) const {
  auto tabs = tabBarController();
  if (!tabs) return;
  // The title is set on the tab bar controller's navigation item, not on this screen's own, and
  // the bar is then told to show it.
  tabs->navigationItem().setTitle(title);
  if (auto nav = tabs->navigationController()) nav->updateNavigationBar();
}

void MZOverviewViewController::push(std::shared_ptr<platform::ViewController> screen) {
  auto nav = navigationController();
  // A null screen or a missing navigation controller is ignored, so callers can hand over the
  // result of a failed lookup without a test.
  if (screen && nav) nav->pushViewController(std::move(screen), true);
}

// ---- the view

void MZOverviewViewController::loadView() {
  const double width = screenWidth();
  auto root = std::make_shared<platform::View>(platform::Rect(0, 0, width, platform::Screen::main().bounds().height()));
  root->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  overviewTable = std::make_shared<platform::TableView>(root->bounds(), platform::TableViewStyle::Grouped);
  overviewTable->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  overviewTable->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  root->addSubview(overviewTable);

  // Made for a width of 320, which gives 195 + 20 = 215 in height; initialize scales it to the
  // real width and updateHeadView then sets the final height.
  headView = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 320 * 390.0 / 640 + 20));
  headView->setBackgroundColor(platform::Color::whiteColor());
  hintHostView = std::make_shared<platform::View>(platform::Rect(0, 0, width, 0));
  // With a height of 0 and clipping on, whatever the strip holds stays invisible until a notice
  // gives it height.
  hintHostView->setClipsToBounds(true);
  hintHostView->setBackgroundColor(platform::Color::rgb255(255, 248, 225));
  headView->addSubview(hintHostView);
  headView->addSubview(makeFiguresForm());
  headView->addSubview(makeCustomerServiceForm());
  setView(root);
}

std::shared_ptr<platform::View> MZOverviewViewController::makeFiguresForm() {
  const double width = screenWidth();
  // The height of 0 here and on the income panel is a placeholder: layoutHeader sets the real
  // frames.
  notCustomerServiceView = std::make_shared<platform::View>(platform::Rect(0, 0, width, 0));
  incomeView = std::make_shared<platform::View>(platform::Rect(0, 0, width, 0));
  // Clipping keeps the chart and the newcomer picture, both added to this panel later, within its
  // bounds.
  incomeView->setClipsToBounds(true);
  incomeView->addSubview(label(platform::Rect(15, 12, width - 30, 18), 13, platform::Color::whiteColor(),
                               platform::TextAlignment::Left));
  // Reaches the caption label as the panel's last subview, so it must directly follow the line
  // that adds it.
  std::static_pointer_cast<platform::Label>(incomeView->subviews().back())->setText("本月收入 (元)");
  incomeLb = label(platform::Rect(15, 30, width - 30, 30), 26, platform::Color::whiteColor(), platform::TextAlignment::Left);
  incomeView->addSubview(incomeLb);
  notCustomerServiceView->addSubview(incomeView);

  nonCustomServiceBottomView = std::make_shared<platform::View>(platform::Rect(0, 0, width, kFiguresStripHeight));
  nonCustomServiceBottomView->setBackgroundColor(platform::Color::whiteColor());
  struct Figure {
    long button;
    long label;
    const char* caption;
  };
  // Ties each button to its figure: applyDashboard finds the label by the second tag, and the tap
  // handler picks the statistics category by the first.
  const Figure figures[] = {{kFlowButton, kVisitorsLabel, "今日访客"},
                            {kCustomerButton, kNewCustomersLabel, "昨日新增客户"},
                            {kOrderButton, kOrdersLabel, "七日订单"}};
  const double column = width / 3;
  std::weak_ptr<MZOverviewViewController> weak = std::static_pointer_cast<MZOverviewViewController>(shared_from_this());
  for (std::size_t i = 0; i < 3; ++i) {
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                     platform::Rect(column * static_cast<double>(i), 0, column, kFiguresStripHeight));
    button->setTag(figures[i].button);
    auto value = label(platform::Rect(0, 14, column, 26), 20, platform::Color::rgb255(51, 51, 51));
    value->setTag(figures[i].label);
    // Stands until the first usable dashboard answer replaces it.
    value->setText("0");
    button->addSubview(value);
    auto caption = label(platform::Rect(0, 42, column, 18), 12, platform::Color::rgb255(153, 153, 153));
    caption->setText(figures[i].caption);
    button->addSubview(caption);
    // Copied to a local so that the closure keeps the number itself, not a reference into the
    // array, which is gone when the tap comes.
    const long tag = figures[i].button;
    button->addAction(platform::kTouchUpInside, [weak, tag](platform::Control&) {
      if (auto self = weak.lock()) self->notCustomerServicePermissionJumpAction(tag);
    });
    nonCustomServiceBottomView->addSubview(button);
  }
  notCustomerServiceView->addSubview(nonCustomServiceBottomView);
  return notCustomerServiceView;
}

std::shared_ptr<platform::View> MZOverviewViewController::makeCustomerServiceForm() {
  const double width = screenWidth();
  isCustomerServiceView = std::make_shared<platform::View>(platform::Rect(0, 0, width, kCustomerServiceHeight));
  shopIconIV = std::make_shared<platform::ImageView>(platform::Rect(width / 2 - 30, 14, 60, 60));
  shopIconIV->layer().setCornerRadius(30);
  shopIconIV->setClipsToBounds(true);
  isCustomerServiceView->addSubview(shopIconIV);
  shopNameLB = label(platform::Rect(0, 80, width, 22), 16, platform::Color::rgb255(51, 51, 51));
  isCustomerServiceView->addSubview(shopNameLB);

  const double stripHeight = 62;
  customServiceBottomView = std::make_shared<platform::View>(
      platform::Rect(0, kCustomerServiceHeight - stripHeight, width, stripHeight));
  customServiceBottomView->setBackgroundColor(platform::Color::whiteColor());
  struct Action {
    long tag;
    const char* title;
  };
  const Action actions[] = {{kHomePageButton, "店铺主页"}, {kShareButton, "推广店铺"}, {kShopQRButton, "店铺二维码"}};
  const double column = width / 3;
  std::weak_ptr<MZOverviewViewController> weak = std::static_pointer_cast<MZOverviewViewController>(shared_from_this());
  for (std::size_t i = 0; i < 3; ++i) {
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                     platform::Rect(column * static_cast<double>(i), 0, column, stripHeight));
    button->setTag(actions[i].tag);
    button->setTitle(std::string(actions[i].title));
    button->setTitleColor(platform::Color::rgb255(80, 80, 80));
    const long tag = actions[i].tag;
    button->addAction(platform::kTouchUpInside, [weak, tag](platform::Control&) {
      if (auto self = weak.lock()) self->customerServicePermissionAction(tag);
    });
    customServiceBottomView->addSubview(button);
  }
  isCustomerServiceView->addSubview(customServiceBottomView);
  return isCustomerServiceView;
}

// The order of the first calls matters: initialize creates the table model that
// initTableDataSource fills, and initGridView registers the cells that reloadData may ask for.
void MZOverviewViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  initialize();
  initGridView();
  initTableDataSource();
  overviewTable->reloadData();
  loadNotice();
  std::weak_ptr<MZOverviewViewController> weak = std::static_pointer_cast<MZOverviewViewController>(shared_from_this());
  auto& center = platform::NotificationCenter::defaultCenter();
  // Binds a notification to a method of this class through a weak pointer, so one that comes after
  // the controller is gone does nothing. The returned observers are kept in observers_.
  auto observe = [&](const char* name, void (MZOverviewViewController::*action)()) {
    observers_.push_back(center.addObserver(name, [weak, action](const platform::Notification&) {
      if (auto self = weak.lock()) ((*self).*action)();
    }));
  };
  // The notice is asked for again whenever the app becomes active, so it can change without the
  // screen being opened anew.
  observe(platform::kApplicationDidBecomeActiveNotification, &MZOverviewViewController::loadNotice);
  observers_.push_back(center.addObserver(kReloadLeftImg, [weak](const platform::Notification&) {
    // Only the logo button's new picture lasts; the items themselves are not shown again.
    if (auto self = weak.lock()) (void)self->leftButtonsForTabbarNav();
  }));
  observe(kHideBarItem, &MZOverviewViewController::hideBarItemWhenProhibit);
  observe(kReloadBarItem, &MZOverviewViewController::reloadBarItem);
}

void MZOverviewViewController::initialize() {
  const double width = screenWidth();
  tableModel = std::make_shared<PLSmartTableModel>();
  overviewTable->setDataSource(tableModel);
  overviewTable->setDelegate(tableModel);
  auto frame = headView->frame();
  // Scales the header from its 320 wide draft: at a width of 375 the 215 become about 252, which
  // updateHeadView then replaces by its own value.
  headView->setFrame(platform::Rect(0, 0, width, frame.height() * width / 320));
  const auto logo = MZKeyChainController::sharedInstance()->fetchTeamLogo();
  shopIconIV->setImageWithURL(logo.value_or(std::string()), MZColorManager::imageForDefaultImage());
  shopNameLB->setText(MZKeyChainController::sharedInstance()->shopName().value_or(std::string()));
  // Must come before the gradient below, which takes its height from the header's final frame.
  updateHeadView();
  std::weak_ptr<MZOverviewViewController> weak = std::static_pointer_cast<MZOverviewViewController>(shared_from_this());
  // Tested once, when the view loads: the gradient and the tap on the income panel are not added
  // later if the level changes.
  if (figuresForm()) {
    auto gradient = std::make_shared<MZGradientLayer>(
        platform::Rect(0, 0, width, headView->frame().height() - kFiguresStripHeight), platform::Color::rgb255(255, 64, 60),
        kIncomeTop, platform::Point{0.5, 1}, platform::Point{0.5, 0});
    // Index 0 puts the gradient beneath the labels that the panel already holds.
    incomeView->layer().insertSublayer(gradient, 0);
    // The same colour as the gradient's first one, so a part of the panel that the layer does not
    // cover shows no seam.
    incomeView->setBackgroundColor(platform::Color::rgb255(255, 64, 60));
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->setCancelsTouchesInView(false);
    tap->addAction([weak](platform::GestureRecognizer&) {
      if (auto self = weak.lock()) self->incomeAction();
    });
    incomeView->addGestureRecognizer(tap);
  }
  auto hintTap = std::make_shared<platform::TapGestureRecognizer>();
  hintTap->setCancelsTouchesInView(false);
  hintTap->addAction([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->hintTapAction();
  });
  hintHostView->addGestureRecognizer(hintTap);

  refreshControl = std::make_shared<platform::RefreshControl>();
  refreshControl->setTintColor(platform::Color::rgb255(80, 80, 80));
  // Pulling the table down asks for the dashboard like an appearance does; the indicator ends with
  // the server's answer or when the screen next appears.
  refreshControl->addAction(platform::kValueChanged, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->initData();
  });
  overviewTable->setRefreshControl(refreshControl);
  hairlines(*customServiceBottomView);
  hairlines(*nonCustomServiceBottomView);
}

void MZOverviewViewController::layoutHeader(double height) {
  const double width = screenWidth();
  hintHostView->setFrame(platform::Rect(0, 0, width, noticeHeightConstraint));
  const double formTop = noticeHeightConstraint;
  notCustomerServiceView->setFrame(platform::Rect(0, formTop, width, height - formTop));
  // The notice's height is contained in both the total and the form's top, so it cancels out and
  // the panel keeps its size. At a width of 320 it is 215 less the strip, with a notice or
  // without.
  incomeView->setFrame(platform::Rect(0, 0, width, height - formTop - kFiguresStripHeight));
  nonCustomServiceBottomView->setFrame(
      platform::Rect(0, height - formTop - kFiguresStripHeight, width, kFiguresStripHeight));
  isCustomerServiceView->setFrame(platform::Rect(0, formTop, width, kCustomerServiceHeight));
}

// Chooses the form, sets the tab's title and works out the header's height. It is called at
// loading, on each appearance and when the notice comes or goes, so it must give the same result
// when run again.
void MZOverviewViewController::updateHeadView() {
  const double width = screenWidth();
  double height = 0;
  const std::string shopName = MZKeyChainController::sharedInstance()->shopName().value_or(std::string());
  if (figuresForm()) {
    notCustomerServiceView->setHidden(false);
    isCustomerServiceView->setHidden(true);
    // The title is shared by all tabs, so it is written only while the overview is the selected
    // one.
    if (overviewTabSelected()) setTabTitle(shopName);
    // At a width of 375 this gives 228.5 + 20 = 248.5, rounded, plus the notice's height if one is
    // shown.
    height = width * 390 / 640 + 20 + noticeHeightConstraint;
  } else {
    notCustomerServiceView->setHidden(true);
    isCustomerServiceView->setHidden(false);
    if (overviewTabSelected()) setTabTitle(kCustomerServiceTitle);
    height = noticeHeightConstraint + kCustomerServiceHeight;
  }
  // Compared before the frame is set on the next line, since afterwards the heights would be equal
  // each time.
  const bool changed = headView->frame().height() != height || !overviewTable->tableHeaderView();
  headView->setFrame(platform::Rect(0, 0, headView->frame().width(), height));
  layoutHeader(height);
  // The table takes over a new header height when the header is assigned, so it is assigned again
  // after a change, and left alone otherwise to spare the table a new layout.
  if (changed) overviewTable->setTableHeaderView(headView);
}

void MZOverviewViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // Ends an indicator that was still turning when the screen was left.
  refreshControl->endRefreshing();
  // Sets the shop's name first; for level 0 the call that follows replaces it with the customer
  // service title while this tab is selected.
  setTabTitle(MZKeyChainController::sharedInstance()->shopName().value_or(std::string()));
  updateHeadView();
  initData();
  if (headerADsScrollView) headerADsScrollView->startTimer();
  if (footerADsScrollView) footerADsScrollView->startTimer();
  // Comes before the prompt below, because it makes sure that there is a balance state, which
  // loadGuaranteeInfo then reads. The prompt does not wait for a balance check still under way.
  initProhibitView();
  loadGuaranteeInfo();
}

void MZOverviewViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  // The banners do not advance while the screen is hidden; viewWillAppear starts them again.
  if (headerADsScrollView) headerADsScrollView->stopTimer();
  if (footerADsScrollView) footerADsScrollView->stopTimer();
}

// ---- the header's actions

void MZOverviewViewController::notCustomerServicePermissionJumpAction(long tag) {
  const char* category = tag == kFlowButton       ? "流量统计"
                         : tag == kCustomerButton ? "客户统计"
                         : tag == kOrderButton    ? "订单统计"
                                                  : nullptr;
  // A tag that belongs to none of the three buttons opens nothing.
  if (!category) return;
  push(MZStatisticsChartController::makeWithCategory(category));
}

void MZOverviewViewController::customerServicePermissionAction(long tag) {
  if (tag == kHomePageButton) gotoShop();
  else if (tag == kShareButton) shareAction();
  else if (tag == kShopQRButton) shareShopQR();
}

// Opens the address last stored by showNoticeWithDict; the strip has no height to tap while no
// notice is shown.
void MZOverviewViewController::hintTapAction() { push(MZWebViewController::webViewWithUrl(noticeUrl, true)); }

void MZOverviewViewController::incomeAction() {
  // Before the first usable answer it is not known which screen fits, so the tap does nothing.
  if (!overviewModel) return;
  // A shop with income gets the revenue screen, one without gets the newcomer page. A missing
  // total is an empty text, which reads as 0 and leads to the newcomer page.
  if (numberValue(overviewModel->total_income) > 0) {
    auto hub = platform::ScreenRegistry::shared().instantiate("Overview", "shopRevenue");
    if (!hub) return platform::logError("overview: " + hub.error().describe());
    return push(*hub);
  }
  std::string url = overviewModel->newcomer_url;
  if (url.empty()) return;
  if (url.find("http://") == std::string::npos && url.find("https://") == std::string::npos) url = "http://" + url;
  push(MZWebViewController::webViewWithUrl(url));
}

// ---- the dashboard

void MZOverviewViewController::initData() {
  std::weak_ptr<MZOverviewViewController> weak = std::static_pointer_cast<MZOverviewViewController>(shared_from_this());
  // The callback can run twice for one request, first with the stored reply and then with the
  // server's, so applyDashboard must bear being repeated.
  MZOverviewService::getOverviewDataWithResult([weak](MZOverviewService::DashboardAnswer answer) {
    if (auto self = weak.lock()) self->applyDashboard(answer);
  });
}

void MZOverviewViewController::applyDashboard(const MZOverviewService::DashboardAnswer& answer) {
  // A stored answer leaves the refresh indicator turning, because the server's is still to come.
  if (!answer.fromCache) {
    refreshControl->endRefreshing();
    // After a failure the method stops here, so the figures already shown stay and only a message
    // appears.
    if (answer.error) return MZErrorToast::show(answer.error, std::string(kDefaultError));
  }
  // Reached with nothing when no stored reply could be used; the screen then waits for the
  // server's.
  if (!answer.value) return;
  overviewModel = answer.value;
  auto& model = *overviewModel;
  incomeLb->setText(model.month_income);
  const double total = numberValue(model.total_income);
  const double month = numberValue(model.month_income);
  // The total is tested first. A total of 0 or none shows the newcomer picture if there is one;
  // "120.50" with a month of "0.00" shows neither picture nor chart; "120.50" with "30.00" shows
  // the chart. Each branch takes away what an earlier answer may have left in the panel.
  if (total == 0) {
    if (lineChart) lineChart->removeFromSuperview();
    if (!model.newcomer_pic.empty()) loadNewcomerInfo();
    else if (newcomerHostView) newcomerHostView->removeFromSuperview();
  } else if (month == 0) {
    if (lineChart) lineChart->removeFromSuperview();
    if (newcomerHostView) newcomerHostView->removeFromSuperview();
  } else if (figuresForm()) {
    if (newcomerHostView) newcomerHostView->removeFromSuperview();
    addSevenDayRevenue();
  }
  // Makes sure both lists are there, since adList accepts exactly two. It must happen before the
  // rows are rebuilt below, which read the lists from the same model.
  if (model.homepage_ads.size() < 2) model.homepage_ads = {nlohmann::json::array(), nlohmann::json::array()};
  auto figure = [this](long tag, std::int32_t value) {
    // The labels lie inside the buttons of the figures form and are looked up from the form's
    // root; the cast skips a tag that is not found.
    if (auto shown = std::dynamic_pointer_cast<platform::Label>(notCustomerServiceView->viewWithTag(tag)))
      shown->setText(std::to_string(value));
  };
  figure(kOrdersLabel, model.seven_order);
  figure(kVisitorsLabel, model.today_uv);
  figure(kNewCustomersLabel, model.yesterday_add_guest);
  // Rows first, reload second: the table draws from the sections built here, and their blocks were
  // chosen for this model.
  initTableDataSource();
  overviewTable->reloadData();
}

// The chart asks for its data when it is made and is then kept. Later answers only put it back
// into the panel if it was taken out.
void MZOverviewViewController::addSevenDayRevenue() {
  if (!lineChart) {
    // Fills the panel from kChartTop to its lower edge, so the panel must have its real height by
    // now; it is 0 until updateHeadView has run.
    lineChart = MZOverviewLineChart::make(
        platform::Rect(0, kChartTop, screenWidth(), incomeView->frame().height() - kChartTop));
  }
  if (lineChart->superview() != incomeView) incomeView->addSubview(lineChart);
}

void MZOverviewViewController::loadNewcomerInfo() {
  // The customer service form hides the income panel, so no picture is loaded for it.
  if (!figuresForm()) {
    if (newcomerHostView) newcomerHostView->removeFromSuperview();
    return;
  }
  const platform::Rect frame(0, 0, screenWidth(), incomeView->frame().height());
  if (!newcomerHostView) {
    newcomerHostView = std::make_shared<platform::View>(frame);
    // White lies over the panel's red until the picture is there.
    newcomerHostView->setBackgroundColor(platform::Color::whiteColor());
    newcomerImageView = std::make_shared<platform::ImageView>(frame);
    newcomerImageView->setContentMode(platform::ContentMode::ScaleAspectFill);
    newcomerImageView->setClipsToBounds(true);
    newcomerHostView->addSubview(newcomerImageView);
  }
  if (newcomerHostView->superview() != incomeView) incomeView->addSubview(newcomerHostView);
  // The picture covers the whole panel, the income labels included, so it has to lie above a view
  // added after it.
  incomeView->bringSubviewToFront(*newcomerHostView);
  newcomerImageView->setImageWithURL(overviewModel ? overviewModel->newcomer_pic : std::string());
}

// ---- the notice

void MZOverviewViewController::loadNotice() {
  auto session = MZKeyChainController::sharedInstance();
  // Without a shop or a valid session nothing is asked, and a notice still on display is taken
  // away.
  if (session->shopId().value_or(0) == 0 || !MZKeyChainController::checkValidState()) return showNotice(false);
  std::weak_ptr<MZOverviewViewController> weak = std::static_pointer_cast<MZOverviewViewController>(shared_from_this());
  MZOverviewService::getOverviewNoticeWithResult([weak](MZOverviewService::NoticeAnswer answer) {
    auto self = weak.lock();
    // Each answer is applied as it comes: the stored notice appears at once, and the server's may
    // then change or remove it.
    if (self && !answer.value.is_null()) self->showNoticeWithDict(answer.value);
  });
}

void MZOverviewViewController::showNoticeWithDict(const nlohmann::json& dict) {
  // The object test has to come first, because looking up a key with a default throws on a value
  // that is not an object. A missing flag reads as null and counts as not shown.
  const bool shown = dict.is_object() && flagValue(dict.value("is_show", nlohmann::json()));
  const auto title = textValue(dict, "title");
  // A notice without a title has nothing to show, so it hides the strip even when its flag is set.
  if (!shown || title.empty()) return showNotice(false);
  showNotice(true);
  noticeUrl = textValue(dict, "url");
  // Made with the first notice and reused afterwards; a later notice changes only the text and its
  // placement.
  if (!noticeView) {
    noticeView = std::make_shared<MZNoticeView>(platform::Rect(0, 0, screenWidth(), 34.5));
    noticeView->label()->setTextColor(platform::Color::rgb255(113, 87, 78));
    noticeView->label()->setFont(platform::Font::system(12));
    noticeView->setImage("home_notice", platform::Rect(0, 9.5, 16, 16));
    hintHostView->addSubview(noticeView);
  }
  noticeView->label()->setText(title);
  noticeView->viewLayout();
}

void MZOverviewViewController::showNotice(bool show) {
  // Repeated answers with the same outcome end here, so the header is laid out again only when the
  // notice comes or goes.
  if (show == isShowNotice) return;
  // Set before updateHeadView runs, which adds this value to the header's height and places the
  // forms below it.
  noticeHeightConstraint = show ? kNoticeHeight : 0;
  isShowNotice = show;
  updateHeadView();
}

// ---- the balance and the secured-transaction prompt

void MZOverviewViewController::initProhibitView() {
  auto overlay = MZArrearsView::shareInstance();
  overlay->setRootVC(shared_from_this());
  auto& rights = MZShopRights::shared();
  // Starts the balance state if there is none, since the test of is_first_load further down reads
  // it directly.
  if (!rights.arrears()) rights.billingStarted();
  std::weak_ptr<MZOverviewViewController> weak = std::static_pointer_cast<MZOverviewViewController>(shared_from_this());
  auto apply = [weak](bool enough) {
    auto self = weak.lock();
    if (!self) return;
    auto shared = MZArrearsView::shareInstance();
    if (enough) return shared->removeFromController();
    shared->showInController();
    // The bar buttons lie outside the covered view, so they are removed separately; reloadBarItem
    // brings them back.
    self->hideBarItemWhenProhibit();
  };
  if (!rights.arrears()->is_first_load) return apply(rights.arrears()->is_enough);
  MZArrearsService::getAccountBalanceEnoughWithBlock({[apply](platform::Result<bool> enough) {
                                                       // A failed check changes nothing; the next appearance asks again.
                                                       if (!enough) return;
                                                       auto& rights = MZShopRights::shared();
                                                       // The state was there when the question was sent but
                                                       // may be gone when the answer comes, so it is tested
                                                       // again.
                                                       if (!rights.arrears()) return;
                                                       // Recorded before it is applied, because
                                                       // showsBarItems reads the stored state when the bar
                                                       // buttons are to come back.
                                                       rights.arrearsChecked(*enough);
                                                       apply(*enough);
                                                     },
                                                     "overview balance check"});
}

// Suggests secured transactions on an appearance of the screen, but only at level 2 and with a
// balance known to be enough, so that the alert does not come up over the balance overlay.
void MZOverviewViewController::loadGuaranteeInfo() {
  const auto& rights = MZShopRights::shared();
  if (rights.level() != 2 || !rights.arrears() || !rights.arrears()->is_enough) return;
  std::weak_ptr<MZOverviewViewController> weak = std::static_pointer_cast<MZOverviewViewController>(shared_from_this());
  MZShopService::getGuarantInfoWithResult({[weak](platform::Result<bool> secured, PLReplyOrigin origin) {
    // Only a server answer that says no leads to the prompt. A failure, a stored reply or a shop
    // already secured ends here, so an outdated reply cannot raise the alert.
    if (!secured || origin == PLReplyOrigin::Stored || *secured) return;
    auto self = weak.lock();
    auto arrears = MZShopRights::shared().arrears();
    // Tested once more on arrival, because the balance check started by the same appearance may
    // meanwhile have found the balance short.
    if (!self || !arrears || !arrears->is_enough) return;
    PLAlertView::showAlertViewWithTitle("佩萝担保交易", "加入担保交易成为优质商户，让客户在您的店铺购物更安心", "取消",
                                        {"了解更多"}, [weak](const PLPlatformAlert&, long index) {
                                          auto screen = weak.lock();
                                          // Only index 0 goes on to the page; any other choice
                                          // just closes the alert.
                                          if (!screen || index != 0) return;
                                          // The catalogue's address carries the access token already.
                                          screen->push(MZWebViewController::webViewWithUrl(MZURLHelper::secureTransactionURL()));
                                        });
  }, "secured flag"});
}
