/*
 * Lists three payment methods, each with a tick, and turns one of them on or off per tap through
 * MZWithDrawService. viewDidLoad builds the cells, then resetWithdrawalState paints the switches
 * kept in MZWithdrawalState and asks for the current ones. The answer fills payTypeModel, sets
 * switchesRead and is stored again; until then a tap sends nothing. A change is painted and stored
 * only after the request succeeded, so the ticks do not run ahead of the shop's state. kRows,
 * cells_ and the table's rows share one order.
 */
#include "shop/pay/MZPaySettingViewController.h"

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "finance/MZWithDrawService.h"
#include "finance/MZWithdrawalState.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

// Ties a method's name in the change request (`type`) to the model member that holds its state
// (`field`), so painting and tapping read the same entry instead of branching per method.
struct Row {
  const char* type;
  bool MZPayTypeModel::*field;
  const char* title;
  const char* description;
};
// The size of cells_ and numberOfRows are both fixed at three, so a further method has to change
// them too. The WeChat entry has to stay first, because viewDidLoad takes row 0's labels as
// wxPayLb and wxPayDescLB.
const Row kRows[] = {
    {"wxpay", &MZPayTypeModel::wxpay, "微信支付", "买家可使用微信支付付款"},
    {"unionpay", &MZPayTypeModel::unionpay, "银联支付", "买家可使用银行卡付款"},
    {"codpay", &MZPayTypeModel::codpay, "货到付款", "买家收货时付款给快递员"},
};

// The indicator belongs to the whole application, so both answers switch it off before they look
// whether the screen still exists.
void networkActivity(bool on) { platform::Application::shared().setNetworkActivityIndicatorVisible(on); }

}  // namespace

void MZPaySettingViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZPaySettingViewController>(); });
}

void MZPaySettingViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle("支付方式");
  isInRequest = false;
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  // shared_from_this needs a screen already owned by a shared_ptr, as the factory in
  // registerScreens makes it.
  auto self = std::static_pointer_cast<MZPaySettingViewController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  tableView->setTableFooterView(std::make_shared<platform::View>(platform::Rect()));
  view()->addSubview(tableView);
  const double width = view()->bounds().width();
  // The cells are made once and kept, which lets setPaySettingState repaint a mark in place
  // without reloading the table. Frames follow the width at load: with 375 the labels end at 310
  // and the mark starts at 330.
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "payCell");
    auto title = std::make_shared<platform::Label>(platform::Rect(15, 15, width - 80, 22));
    title->setFont(platform::Font::system(16));
    title->setText(std::string(kRows[i].title));
    auto description = std::make_shared<platform::Label>(platform::Rect(15, 40, width - 80, 36));
    description->setFont(platform::Font::system(12));
    description->setTextColor(platform::Color::rgb255(153, 153, 153));
    description->setNumberOfLines(2);
    description->setText(std::string(kRows[i].description));
    // A method that is on draws the tick, the mark's highlighted picture.
    auto off = platform::ImageCodec::named(kOffImage);
    auto on = platform::ImageCodec::named(kOnImage);
    // A picture that cannot be found is passed on as null, so the row is still built.
    auto mark = std::make_shared<platform::ImageView>(off ? *off : nullptr, on ? *on : nullptr);
    mark->setFrame(platform::Rect(width - 45, 31, 24, 24));
    mark->setTag(kSwitchTag);
    cell->contentView()->addSubview(title);
    cell->contentView()->addSubview(description);
    cell->contentView()->addSubview(mark);
    // These two labels are kept because their text depends on how the shop takes WeChat Pay; the
    // other rows keep the text of kRows.
    if (i == 0) {
      wxPayLb = title;
      wxPayDescLB = description;
    }
    cells_[i] = cell;
  }
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZPaySettingViewController::paySettingHelp), "帮助", std::nullopt, self));
  tableView->reloadData();
  // Has to come after the cells are built, since stored switches are painted at once into the
  // labels and marks.
  resetWithdrawalState();
}

// Stored switches are shown at once but leave switchesRead unset, so a tap cannot act on them.
// When the request fails, a notice appears and the screen keeps what it shows.
void MZPaySettingViewController::resetWithdrawalState() {
  if (auto stored = MZWithdrawalState::switches()) {
    payTypeModel = *stored;
    setPaySettingState(*stored);
  }
  networkActivity(true);
  std::weak_ptr<MZPaySettingViewController> weak = std::static_pointer_cast<MZPaySettingViewController>(shared_from_this());
  // Noted when asking, so that the answer can be compared with the shop chosen by the time it
  // arrives.
  const auto shopId = MZKeyChainController::sharedInstance()->shopId();
  MZWithDrawService::getPayTypeModel(
      kStateKey, {[weak, shopId](platform::Result<MZPayTypeModel> switches) {
                    networkActivity(false);
                    if (!switches) {
                      // A server's error answer brings its own text; other failures get the
                      // general one.
                      const std::string reason = PLServiceError::isServerResponseError(switches.error())
                                                     ? switches.error().message
                                                     : std::string(PLServiceError::kServerRequestErrorText);
                      MZNotificationManager::showNotificationwith("获取支付开关状态失败," + reason);
                      return;
                    }
                    auto self = weak.lock();
                    // An answer for a shop no longer chosen is not this shop's state.
                    if (!self || MZKeyChainController::sharedInstance()->shopId() != shopId) return;
                    self->payTypeModel = *switches;
                    self->switchesRead = true;
                    self->setPaySettingState(*switches);
                    MZWithdrawalState::switchesKnown(*switches);
                  },
                  "payment switches"});
}

// Needs viewDidLoad to have run, as labels and cells are used unchecked. If both WeChat flags are
// set, weixin_pay_big_unbind wins; if neither is, the two labels keep their present text.
void MZPaySettingViewController::setPaySettingState(const MZPayTypeModel& model) {
  if (model.weixin_pay_big_unbind) {
    wxPayLb->setText(std::string("微信支付 - 代销"));
    wxPayDescLB->setText(std::string("买家通过微信支付完成交易后，货款将自动结算至店铺余额，您可随时申请提现"));
  } else if (model.weixin_pay_origin) {
    wxPayLb->setText(std::string("微信支付 - 自有"));
    wxPayDescLB->setText(std::string("买家使用微信支付付款购买商品时，货款将直接进入您微信支付对应的财付通账户"));
  }
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    auto mark = std::dynamic_pointer_cast<platform::ImageView>(cells_[i]->contentView()->viewWithTag(kSwitchTag));
    if (!mark) continue;
    mark->setHighlighted(model.*(kRows[i].field));
  }
}

// at() throws for a row outside 0 to 2; a negative row turns into a huge index and throws as well.
std::shared_ptr<platform::TableViewCell> MZPaySettingViewController::cellForRow(platform::TableView&,
                                                                                platform::IndexPath indexPath) {
  return cells_.at(static_cast<std::size_t>(indexPath.row));
}

// A tap has to pass the rights level, the running request, the row range and the switches read
// before anything is sent. With codpay false, a tap on the third row then sends "codpay" with
// true.
void MZPaySettingViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  if (MZShopRights::shared().level() == 0) {
    auto alert = std::make_shared<platform::AlertView>("", "没有操作权限", std::nullopt, std::vector<std::string>{"好的"});
    alert->show();
    return;
  }
  if (isInRequest) return;
  table.deselectRow(indexPath, true);
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(std::size(kRows))) return;
  // Without this shop's switches the opposite of the shown state may be the state it already has.
  if (!switchesRead || !payTypeModel) return;
  const Row& row = kRows[indexPath.row];
  const bool state = !((*payTypeModel).*(row.field));
  networkActivity(true);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  // Held until the answer arrives, so a second tap cannot start another change from a state that
  // is about to alter.
  isInRequest = true;
  std::weak_ptr<MZPaySettingViewController> weak = std::static_pointer_cast<MZPaySettingViewController>(shared_from_this());
  // The wanted state travels with the request and is written as it is, not toggled again, so the
  // result is right even if payTypeModel was read anew in the meantime.
  MZWithDrawService::changeWithdrawState(
      state, row.type, {[weak, state, field = row.field](platform::Result<void> done) {
                          MZViewControllerLoader::dismiss();
                          networkActivity(false);
                          auto self = weak.lock();
                          // Cleared before the error check, so that a failed change can be tried
                          // again.
                          if (self) self->isInRequest = false;
                          if (!done) return MZErrorToast::show(done.error(), std::string("服务器请求错误"));
                          if (!self || !self->payTypeModel) return;
                          (*self->payTypeModel).*field = state;
                          self->setPaySettingState(*self->payTypeModel);
                          MZWithdrawalState::switchesKnown(*self->payTypeModel);
                        },
                        "payment switch"});
}

// Does nothing without a navigation controller or when no page was made for the address.
void MZPaySettingViewController::paySettingHelp() {
  auto nav = navigationController();
  auto page = MZWebViewController::webViewWithUrl(MZURLHelper::paymentHelpURL());
  if (nav && page) nav->pushViewController(page, true);
}
