/*
 * Supplies what the series base class asks for on the fans screen: the chart's look, the overlay
 * and totals' row, the period's figures and the table. Before the first period load it builds the
 * footer, asks for the WeChat settings, then asks for the fan totals twice, first stored and then
 * from the server. Those answers come to callbacks that hold the controller weakly and leave it
 * alone once it is gone. The flag bOnlyWebImModel decides which rows have a height, so the
 * settings answer sets it and then reloads the table. The totals' labels belong to the controller,
 * and cells only borrow them.
 */
#include "stats/MZFansChartController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZErrorToast.h"
#include "shop/MZShopService.h"
#include "web/MZURLHelper.h"

namespace {

constexpr double kRowHeight = 70;

// The dots stand until fillTotals writes a number, and it puts them back when there is no model.
std::shared_ptr<platform::Label> totalLabel(platform::Rect frame) {
  auto label = std::make_shared<platform::Label>(frame);
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setFont(platform::Font::system(20));
  label->setText("...");
  return label;
}

std::shared_ptr<platform::Label> caption(platform::Rect frame, const char* text) {
  auto label = std::make_shared<platform::Label>(frame);
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setFont(platform::Font::system(12));
  label->setText(text);
  return label;
}

}  // namespace

MZSeriesChartController::Look MZFansChartController::look() const {
  // The values are matched by position, so two swapped colours would still compile. Titles and
  // formats follow the series index: 0 new, 1 lost, 2 net, the same order in which fillFromModel
  // pushes the values.
  return {platform::Color::rgb255(255, 141, 78),
          platform::Color::rgb255(248, 82, 53),
          platform::Color::rgb255(255, 169, 126),
          platform::Color::whiteColor(),
          platform::Color::rgb255(255, 192, 160),
          {"新增粉丝", "跑路粉丝", "净增粉丝"},
          {"新增粉丝%s %d", "跑路粉丝%s %d", "净增粉丝%s %d"}};
}

// Returns `top` unchanged because nothing is added under the legend: the overlay covers the height
// from 0 to `top`, and the totals' row is only built here, for cellForRow to place. It has to run
// before the settings or totals answers arrive, since their callbacks use these views without a
// null check.
double MZFansChartController::buildBelowLegend(double top) {
  const double width = platform::Screen::main().bounds().width();
  // The overlay in front of the header's content, shown to shops without a bound account.
  bingWXView = std::make_shared<platform::View>(platform::Rect(0, 0, width, top));
  bingWXView->setBackgroundColor(platform::Color{0, 0, 0, 0.6});
  bingWXView->setHidden(true);
  bingWXView->addSubview(caption(platform::Rect(0, top / 2 - 40, width, 20), "绑定微信公众号后可查看粉丝数据"));
  // Centred: at a width of 320 the left edge is (320 - 120) / 2 = 100. The caption above ends at
  // top / 2 - 20, which leaves a gap of 20.
  bingWXButton = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                    platform::Rect((width - 120) / 2, top / 2, 120, 36));
  bingWXButton->setTitle("去绑定");
  bingWXButton->layer().setCornerRadius(4);
  bingWXButton->layer().setMasksToBounds(true);
  bingWXButton->setBackgroundColor(platform::Color::clear());
  bingWXButton->layer().setBorderColor(platform::Color::whiteColor());
  bingWXButton->layer().setBorderWidth(1);
  // The controller owns the button and the button owns its action, so a strong capture would be a
  // cycle that keeps the screen alive. `self` locks the pointer anew on each tap and gives null
  // once the screen is gone.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::dynamic_pointer_cast<MZFansChartController>(weak.lock()); };
  bingWXButton->addAction(platform::kTouchUpInside, [self](platform::Control&) {
    if (auto screen = self()) screen->bindWXAction();
  });
  bingWXView->addSubview(bingWXButton);
  headerView->addSubview(bingWXView);

  // The totals' row: WeChat and phone side by side, or the phone total alone.
  fansInfoView = std::make_shared<platform::View>(platform::Rect(0, 0, width, kRowHeight));
  wxFansView = std::make_shared<platform::View>(platform::Rect(0, 0, width / 2, kRowHeight));
  phoneFansView = std::make_shared<platform::View>(platform::Rect(width / 2, 0, width / 2, kRowHeight));
  totalWXFansLabel = totalLabel(platform::Rect(0, 12, width / 2, 24));
  totalPhoneFansLabel = totalLabel(platform::Rect(0, 12, width / 2, 24));
  wxFansView->addSubview(totalWXFansLabel);
  wxFansView->addSubview(caption(platform::Rect(0, 40, width / 2, 18), "微信粉丝"));
  phoneFansView->addSubview(totalPhoneFansLabel);
  phoneFansView->addSubview(caption(platform::Rect(0, 40, width / 2, 18), "手机粉丝"));
  fansInfoView->addSubview(wxFansView);
  fansInfoView->addSubview(phoneFansView);
  // The divider ends exactly where the phone half begins: at a width of 320 it runs from 159.5 to
  // 160. Its border is as wide as the layer, so the border colour alone paints it.
  auto middle = std::make_shared<platform::Layer>(platform::Rect(width * 0.5 - 0.5, 10, 0.5, 50));
  middle->setBorderColor(platform::Color::rgb255(217, 217, 217));
  middle->setBorderWidth(0.5);
  fansInfoView->layer().addSublayer(middle);
  // Full width and in no parent yet: cellForRow puts it in row 1, the row used when the phone
  // total stands alone.
  totalPhoneNumLabel = totalLabel(platform::Rect(0, 12, width, 24));
  wxFansTap = std::make_shared<platform::TapGestureRecognizer>();
  wxFansTap->addAction([self](platform::GestureRecognizer&) {
    if (auto screen = self()) screen->wxFansAction();
  });
  wxFansView->addGestureRecognizer(wxFansTap);
  phoneFansTap = std::make_shared<platform::TapGestureRecognizer>();
  phoneFansTap->addAction([self](platform::GestureRecognizer&) {
    if (auto screen = self()) screen->phoneFansAction();
  });
  phoneFansView->addGestureRecognizer(phoneFansTap);
  return top;
}

// The footer comes first because the settings answer resizes it and moves its button. The stored
// totals are asked for before the server's, so they can fill the labels during the wait.
void MZFansChartController::beforeFirstLoad() {
  buildFooter();
  getWeixinSettings();
  loadFansCache();
  tryLoadFanInfoData();
}

void MZFansChartController::buildFooter() {
  const auto screen = platform::Screen::main().bounds();
  // Both parts are guarded, so a second call keeps the existing footer and button. The layout pass
  // is needed before contentSize is read.
  if (!tableView->tableFooterView()) {
    tableView->layoutIfNeeded();
    // On a tall screen the footer takes what the content leaves: with 568 and a content of 300 it
    // is 568 - 300 - 64 = 204 high. On a screen of 480 it is 44, and the button then starts at its
    // top.
    const double height = screen.height() > 560 ? screen.height() - tableView->contentSize().height - 64 : 44;
    tableView->setTableFooterView(std::make_shared<platform::View>(platform::Rect(0, 0, screen.width(), height)));
  }
  if (!helpButton) {
    auto footer = tableView->tableFooterView();
    helpButton = std::make_shared<platform::Button>(
        platform::ButtonType::Custom,
        platform::Rect((screen.width() - 100) / 2, footer->frame().height() - 44, 100, 39));
    helpButton->setTitle(kHelpTitle);
    helpButton->titleLabel()->setFont(platform::Font::system(12));
    helpButton->setTitleColor(platform::Color::rgb255(48, 142, 229));
    std::weak_ptr<ViewController> weak = weak_from_this();
    helpButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = std::dynamic_pointer_cast<MZFansChartController>(weak.lock())) self->openHelpPage();
    });
    footer->addSubview(helpButton);
  }
}

void MZFansChartController::getWeixinSettings() {
  // Back to the phone-only state for each request, so a failed answer leaves the table in that
  // layout.
  bOnlyWebImModel = true;
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  std::weak_ptr<ViewController> weak = weak_from_this();
  MZWXSettingService::getWXSettingWithResultBlock(
      {[weak](platform::Result<std::optional<MZWXSettingModel>> answer) {
         // Done before the check for a live controller, because the indicator belongs to the
         // application and would stay on if the screen had closed meanwhile.
         platform::Application::shared().setNetworkActivityIndicatorVisible(false);
         auto self = std::dynamic_pointer_cast<MZFansChartController>(weak.lock());
         if (!self) return;
         // A successful answer without settings counts as a failure too. Both return here, so the
         // flag stays true but the overlay is not shown.
         if (!answer || !*answer) {
           MZErrorToast::show(answer, "获取微信设置失败");
           return;
         }
         const auto& settings = **answer;
         // Being bound is not enough: a bound account that is neither service nor publisher still
         // gives the phone-only layout.
         self->bOnlyWebImModel =
             !(settings.is_bind_weixin && (settings.is_weixin_service || settings.is_weixin_publisher));
         // Row counts and heights depend on the flag, so the reload has to come before the content
         // is measured for the footer below.
         self->tableView->reloadData();
         if (self->bOnlyWebImModel) {
           self->bingWXView->setHidden(false);
           self->headerView->bringSubviewToFront(*self->bingWXView);
           // With the overlay up, the series entries, the dismiss tap and both fan halves stop
           // reacting. The phone total can still be opened through didSelectRow.
           for (auto& s : self->series) s.entry->removeGestureRecognizer(*s.tap);
           self->view()->removeGestureRecognizer(*self->dismissTap);
           self->wxFansView->removeGestureRecognizer(*self->wxFansTap);
           self->phoneFansView->removeGestureRecognizer(*self->phoneFansTap);
         }
         const auto screen = platform::Screen::main().bounds();
         if (screen.height() >= 568) {
           if (auto footer = self->tableView->tableFooterView()) {
             self->tableView->layoutIfNeeded();
             // The measured content includes the old footer, so that is subtracted first. With a
             // screen of 568, a content of 548 and an old footer of 204, the rest takes 344 and
             // the new footer gets 568 - 344 - 64 = 160.
             const double content = self->tableView->contentSize().height;
             const double old = footer->frame().height();
             self->tableView->setContentSize({self->tableView->contentSize().width, screen.height() - 64});
             auto frame = footer->frame();
             footer->setFrame(platform::Rect(frame.minX(), frame.minY(), frame.width(), screen.height() - (content - old) - 64));
             self->tableView->setTableFooterView(footer);
           }
           if (self->helpButton) {
             auto frame = self->helpButton->frame();
             // The button keeps its distance of 44 from the footer's bottom, so it has to follow
             // the new height: a footer of 160 puts it at 116.
             self->helpButton->setFrame(platform::Rect(frame.minX(), self->tableView->tableFooterView()->frame().height() - 44,
                                                       frame.width(), frame.height()));
           }
         }
       },
       "wechat settings"});
}

// The phone count goes to two labels because either row may be the visible one.
void MZFansChartController::fillTotals() {
  if (fanInfoModel) {
    totalWXFansLabel->setText(std::to_string(fanInfoModel->weixin_fans));
    totalPhoneFansLabel->setText(std::to_string(fanInfoModel->mobile_fans));
    totalPhoneNumLabel->setText(std::to_string(fanInfoModel->mobile_fans));
  } else {
    for (auto* label : {totalWXFansLabel.get(), totalPhoneFansLabel.get(), totalPhoneNumLabel.get()}) label->setText("...");
  }
}

// A missing stored answer shows no message and keeps the current model, since the server is asked
// as well.
void MZFansChartController::loadFansCache() {
  std::weak_ptr<ViewController> weak = weak_from_this();
  MZStatisticService::getFansInfoFromServer(false, {[weak](platform::Result<MZFanInfoModel> stored) {
                                                      auto self = std::dynamic_pointer_cast<MZFansChartController>(weak.lock());
                                                      if (!self) return;
                                                      if (stored) self->fanInfoModel = std::move(*stored);
                                                      self->fillTotals();
                                                    },
                                                    "fans totals stored"});
}

void MZFansChartController::tryLoadFanInfoData() {
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Always asked, also after a stored answer: the server's replaces it.
  MZStatisticService::getFansInfoFromServer(true, {[weak](platform::Result<MZFanInfoModel> fresh) {
                                                     auto self = std::dynamic_pointer_cast<MZFansChartController>(weak.lock());
                                                     if (!self) return;
                                                     if (!fresh) MZErrorToast::show(fresh.error(), "获取数据失败");
                                                     // A failure clears the model, so totals shown from
                                                     // the stored answer turn back into dots after the
                                                     // message.
                                                     self->fanInfoModel = fresh ? std::optional(std::move(*fresh)) : std::nullopt;
                                                     self->fillTotals();
                                                   },
                                                   "fans totals"});
}

void MZFansChartController::tryLoadData(const std::string& interval) {
  loadPeriod<MZFanDashboardModel>(
      interval,
      [](const std::string& i, bool fromServer, PLResultCompletion<MZFanDashboardModel> done) {
        return MZStatisticService::getFansDetailByInterval(i, fromServer, std::move(done));
      },
      [](MZSeriesChartController& screen, std::optional<MZFanDashboardModel> model) {
        // The cast is unchecked and relies on loadPeriod handing back the controller it was called
        // on. An empty model is stored as well, which makes fillFromModel return false.
        static_cast<MZFansChartController&>(screen).fanModel = std::move(model);
      });
}

bool MZFansChartController::fillFromModel() {
  // Everything is checked before the first push, so a short or absent list leaves the arrays
  // untouched. Points beyond kPoints are ignored.
  if (!fanModel || !fanModel->points_list || fanModel->points_list->size() < MZChartScreen::kPoints) return false;
  for (std::size_t i = 0; i < MZChartScreen::kPoints; ++i) {
    const auto& point = (*fanModel->points_list)[i];
    // One push to each array per point keeps index i on the same date in all of them, provided
    // they were empty on entry.
    timeArray.push_back(point.date);
    series[0].values.push_back(point.fresh);
    series[1].values.push_back(point.gone);
    series[2].values.push_back(point.add);
  }
  // The period's figures come from the model as text and are not summed from the points.
  series[0].countLabel->setText(fanModel->fresh_fans);
  series[1].countLabel->setText(fanModel->gone_fans);
  series[2].countLabel->setText(fanModel->add_fans);
  return true;
}

void MZFansChartController::showEmptyFigures() {
  for (auto& s : series) s.countLabel->setText("...");
}

// Section 0 keeps both rows in either layout and heightForRow collapses one of them, while the
// basic-information row is really removed.
long MZFansChartController::numberOfRows(platform::TableView&, long section) {
  if (section == 0) return 2;
  return bOnlyWebImModel ? 0 : 1;
}

std::optional<double> MZFansChartController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  // Exactly one of the two rows is open. With the flag true, row 0 gives true != true and so 0,
  // and row 1 gives false != true and so 70; with it false the heights swap.
  if (indexPath.section == 0) return (indexPath.row == 0) != bOnlyWebImModel ? kRowHeight : 0;
  return 44;
}

std::shared_ptr<platform::TableViewCell> MZFansChartController::cellForRow(platform::TableView&,
                                                                         platform::IndexPath indexPath) {
  // The cell is new on each call but the totals' views are the controller's own, so numbers
  // written by fillTotals show without a reload.
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "Cell");
  if (indexPath.section == 0 && indexPath.row == 0) {
    cell->contentView()->addSubview(fansInfoView);
  } else if (indexPath.section == 0) {
    cell->contentView()->addSubview(totalPhoneNumLabel);
    cell->contentView()->addSubview(caption(platform::Rect(0, 40, platform::Screen::main().bounds().width(), 18), "手机粉丝"));
  } else {
    cell->textLabel()->setText(kBasicInfoRow);
    cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  }
  // Without clipping, the content of the row with height 0 would be drawn over its neighbours.
  cell->setClipsToBounds(true);
  return cell;
}

void MZFansChartController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.section == 0) {
    // Row 0 does nothing here because its two halves have their own tap recognizers.
    if (indexPath.row == 1) phoneFansAction();
    return;
  }
  auto nav = navController.lock();
  if (!nav) return;
  auto pies = platform::ScreenRegistry::shared().instantiate("Statistics", "fanbasicinfo");
  if (!pies) {
    platform::logError("fans chart: " + pies.error().describe());
    return;
  }
  nav->pushViewController(*pies, true);
}

void MZFansChartController::wxFansAction() { pushH5Controller(MZURLHelper::wechatFansURL()); }
void MZFansChartController::phoneFansAction() { pushH5Controller(MZURLHelper::mobileFansURL()); }
void MZFansChartController::bindWXAction() { pushH5Controller(MZURLHelper::notBindWechatURL()); }
void MZFansChartController::openHelpPage() { pushH5Controller(helpPageURL()); }

std::string MZFansChartController::helpPageURL() {
  std::string base = MZURLHelper::mobileWebBase();
  if (base.rfind("https://", 0) == 0) base = "http://" + base.substr(8);
  return base + "/v2/showcase/feature?alias=pg13code";
}
