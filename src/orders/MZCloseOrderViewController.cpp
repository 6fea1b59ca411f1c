/*
 * Runs the screen that closes a trade and the chooser for the reason it needs. The close screen
 * makes one chooser when it loads and pushes it when the reason row is tapped. The chooser fetches
 * the reasons, ticks the picked one and hands it back through didSelectBlock before popping
 * itself. That block stores the reason and rebuilds the table, because rows draw from copied
 * values. Confirming sends the trade's tid with the reason's id, and the success alert leads to
 * dismissVC. Reply and row callbacks hold their screen weakly, so a late one does nothing once the
 * screen is gone.
 */
#include "orders/MZCloseOrderViewController.h"

#include "account/MZTalkingDataManager.h"
#include "goods/MZGoodsLook.h"
#include "goods/MZMoney.h"
#include "orders/MZChooseReasonCell.h"
#include "orders/MZOrderLook.h"
#include "orders/MZOrderService.h"
#include "orders/MZOrderTime.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZErrorToast.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"

namespace {

platform::Color textColor() { return platform::Color::rgb255(80, 80, 80); }

std::shared_ptr<platform::Label> label(platform::Rect frame, const std::string& text, double size) {
  return MZOrderLook::label(frame, text, size, textColor());
}

void styleTable(platform::TableView& table) {
  table.setBackgroundColor(MZGoodsLook::background());
  table.setSeparatorColor(MZGoodsLook::separator());
  table.setTableFooterView(std::make_shared<platform::View>());
}

}  // namespace

// --- reason chooser

std::shared_ptr<MZChooseCloseReasonViewController> MZChooseCloseReasonViewController::initWithCloseReasonModel(
    std::optional<MZCloseReasonModel> chosen, DidSelectBlock didSelect) {
  // Just stores the two values. The table and the request wait for viewDidLoad, so making a
  // chooser that is not shown yet costs no request.
  auto screen = std::make_shared<MZChooseCloseReasonViewController>();
  screen->closeReasonModel = std::move(chosen);
  screen->didSelectBlock = std::move(didSelect);
  return screen;
}

void MZChooseCloseReasonViewController::viewDidLoad() {
  // No row is ticked until a list arrives; showReasons then looks up the reason chosen earlier.
  checkedRow = -1;
  setTitle("选择关闭订单理由");
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  styleTable(*tableView);
  tableView->setSeparatorInset({0, 15, 0, 0});
  view()->addSubview(tableView);
  model_ = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(model_);
  tableView->setDelegate(model_);
  // build writes to model_ and reloads tableView, so both must exist by now. dataSource is
  // normally still empty, which leaves an empty section on screen until the reasons come.
  build();
  std::weak_ptr<MZChooseCloseReasonViewController> weak =
      std::static_pointer_cast<MZChooseCloseReasonViewController>(shared_from_this());
  MZOrderService::getCloseOrderReasonListWithResultBlock(
      {[weak](platform::Result<std::vector<MZCloseReasonModel>> reasons, PLReplyOrigin origin) {
         auto self = weak.lock();
         if (!self) return;
         // A stored list that is missing or no longer maps is just nothing to show yet.
         if (origin == PLReplyOrigin::Stored && !reasons) return;
         // A failure leaves the rows alone, so a stored list that is already showing stays usable
         // under the toast.
         if (!reasons) {
           MZErrorToast::show(reasons.error(), std::string("获取数据失败"));
           return;
         }
         // An empty list does not replace the rows on screen.
         if (!reasons->empty()) self->showReasons(std::move(*reasons));
       },
       "close reasons"});
}

void MZChooseCloseReasonViewController::showReasons(std::vector<MZCloseReasonModel> reasons) {
  dataSource = std::move(reasons);
  // The chosen reason is found by id and not by position, because the new list may hold it at
  // another row. The first match wins.
  if (closeReasonModel) {
    for (std::size_t i = 0; i < dataSource.size(); ++i) {
      if (dataSource[i].id == closeReasonModel->id) {
        checkedRow = static_cast<std::int64_t>(i);
        break;
      }
    }
  }
  build();
}

// Rebuilds the whole section from dataSource and checkedRow. The tick is copied into the row when
// it is made, so a change to either field shows only after another build.
void MZChooseCloseReasonViewController::build() {
  const double width = tableView->bounds().width();
  auto reasons = PLSTableViewSectionModel::make(20, 0.5);
  std::weak_ptr<MZChooseCloseReasonViewController> weak =
      std::static_pointer_cast<MZChooseCloseReasonViewController>(shared_from_this());
  for (std::size_t i = 0; i < dataSource.size(); ++i) {
    // With checkedRow at -1 no index matches, and no row is ticked.
    const bool checked = static_cast<std::int64_t>(i) == checkedRow;
    // The text is copied into the block, so drawing does not depend on dataSource, which a later
    // reply may replace.
    auto r = PLSTableViewCellModel::make(44, [width, checked, text = dataSource[i].close_reason] {
      auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Value1, "cellContent");
      cell->setFrame(platform::Rect(0, 0, width, 44));
      // The view holds both pictures, and the highlighted flag below switches from the off picture
      // to the on picture.
      auto mark = std::make_shared<platform::ImageView>(MZGoodsLook::picture("chat_choose_off"), MZGoodsLook::picture("chat_choose_on"));
      mark->setFrame(platform::Rect(14, 11, 22, 22));
      mark->setHighlighted(checked);
      cell->contentView()->addSubview(mark);
      cell->contentView()->addSubview(label(platform::Rect(44, 0, width - 44, 44), text, 14));
      return cell;
    });
    // The screen owns the model, which owns this row and its block. A strong pointer here would
    // close that circle and keep the screen alive. The row number can serve as an index because
    // there is one section, in the order of dataSource.
    r->selectionBlock = [weak](platform::IndexPath path, platform::TableView&) {
      if (auto self = weak.lock()) self->selectRow(path.row);
    };
    reasons->cellModelArray.push_back(r);
  }
  model_->sectionModelArray = {reasons};
  tableView->reloadData();
}

// Handles a tap on a row. An index outside the current list is ignored, which guards the element
// access further down.
void MZChooseCloseReasonViewController::selectRow(long index) {
  if (index < 0 || index >= static_cast<long>(dataSource.size())) return;
  // Tapping the ticked row again clears it: with row 2 ticked, a tap on 2 gives -1 and a tap on 0
  // gives 0.
  checkedRow = checkedRow == index ? -1 : index;
  build();
  tableView->deselectRow({0, index}, true);
  // Clearing a tick ends here: nothing is reported and the chooser stays open.
  if (checkedRow < 0) return;
  closeReasonModel = dataSource[static_cast<std::size_t>(checkedRow)];
  // The opener hears of the reason before the pop, so its table is already rebuilt when it comes
  // back into view.
  if (didSelectBlock) didSelectBlock(*closeReasonModel);
  if (auto nav = navigationController()) nav->popViewController(true);
}

// --- close screen

std::shared_ptr<MZCloseOrderViewController> MZCloseOrderViewController::initWithOrderData(const MZOrderModel& trade) {
  // Takes a copy of the trade, so later changes to the caller's model do not reach this screen.
  // The views are made in viewDidLoad.
  auto screen = std::make_shared<MZCloseOrderViewController>();
  screen->orderModel = trade;
  return screen;
}

// Builds the total as separate runs so that parts can have their own font or colour. A count of 2,
// a price of "58.00" and a freight of "0" read "共2件，合计：¥58.00 (免运费)". Price and freight are
// printed as given, without reformatting.
platform::AttributedText MZCloseOrderViewController::totalRuns(std::int32_t count, const std::string& price,
                                                               const std::string& freight) {
  // The parsed amount is compared and not the text, so "0" and "0.00" both count as free.
  const std::string freightPart = MZMoney::fenFromText(freight) != 0 ? "(含运费 ¥" + freight + ")" : "(免运费)";
  return {
      {"共" + std::to_string(count) + "件，合计：", std::nullopt, std::nullopt},
      {"¥" + price, platform::Font::boldSystem(12), std::nullopt},
      {" ", std::nullopt, std::nullopt},
      {freightPart, std::nullopt, platform::Color::rgb255(153, 153, 153)},
  };
}

// Made from the same runs as the styled total, so the two wordings cannot drift apart.
std::string MZCloseOrderViewController::totalText(std::int32_t count, const std::string& price, const std::string& freight) {
  return platform::plainText(totalRuns(count, price, freight));
}

void MZCloseOrderViewController::viewDidLoad() {
  // The reason row and the toolbar are laid from the top of a view below the navigation bar.
  setExtendsUnderTopBars(false);
  setTitle("关闭订单");
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  std::weak_ptr<MZCloseOrderViewController> weak = std::static_pointer_cast<MZCloseOrderViewController>(shared_from_this());
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZCloseOrderViewController::dismissVC), "取消", std::nullopt,
      std::static_pointer_cast<MZCloseOrderViewController>(shared_from_this())));
  const auto bounds = view()->bounds();
  // The 113 is used again for the table's height below, and the two must change together. In a
  // view 667 points high the bar runs from 554 to 603 and the table ends at 554, where the bar
  // begins.
  sureCloseOrderToolbar = std::make_shared<platform::View>(platform::Rect(0, bounds.height() - 113, bounds.width(), 49));
  sureCloseOrderToolbar->setBackgroundColor(platform::Color::whiteColor());
  auto line = std::make_shared<platform::View>(platform::Rect(0, 0, bounds.width(), 0.5));
  line->setBackgroundColor(platform::Color::rgb255(176, 176, 176));
  sureCloseOrderToolbar->addSubview(line);
  // The button is centred both ways: 7.5 above and below its 34 points fill the bar's 49, and a
  // width of 375 puts it at x 97.5.
  auto sure = MZOrderLook::primaryButton(platform::Rect((bounds.width() - 180) / 2, 7.5, 180, 34), "确定关闭", [weak] {
    if (auto self = weak.lock()) self->sureCloseOrderBtnClicked();
  });
  sureCloseOrderToolbar->addSubview(sure);
  view()->addSubview(sureCloseOrderToolbar);

  // One chooser is kept for the life of this screen, so opening it again shows the same list and
  // tick. It starts without a reason, as none is chosen yet.
  chooseCloseReasonVC = MZChooseCloseReasonViewController::initWithCloseReasonModel(
      std::nullopt, [weak](const MZCloseReasonModel& reason) {
        auto self = weak.lock();
        if (!self) return;
        self->closeReasonModel = reason;
        // The reason row holds a copy of the former reason, so storing the new one is not enough;
        // the rows have to be made again.
        self->initDataSource();
      });
  tableView = std::make_shared<platform::TableView>(platform::Rect(0, 0, bounds.width(), bounds.height() - 113),
                                                    platform::TableViewStyle::Grouped);
  styleTable(*tableView);
  view()->addSubview(tableView);
  initDataSource();
}

// Runs once on load and again after a reason is picked. The view model is made and attached the
// first time, and later calls just replace its sections. tableView must already exist.
void MZCloseOrderViewController::initDataSource() {
  if (!viewModel) {
    viewModel = std::make_shared<PLSTableViewModel>();
    tableView->setDataSource(viewModel);
    tableView->setDelegate(viewModel);
  }
  const double width = tableView->bounds().width();
  std::weak_ptr<MZCloseOrderViewController> weak = std::static_pointer_cast<MZCloseOrderViewController>(shared_from_this());

  auto reasonSection = PLSTableViewSectionModel::make(15, 19.5);
  // The reason is captured by value when the row is made. Without one, the row shows a prompt to
  // choose.
  auto reasonRow = PLSTableViewCellModel::make(44, [width, reason = closeReasonModel] {
    auto cell = std::make_shared<MZChooseReasonCell>();
    cell->setFrame(platform::Rect(0, 0, width, 44));
    cell->textLabel()->setText("关闭理由");
    cell->detailTextLabel()->setText(reason ? reason->close_reason : std::string("请选择关闭理由"));
    return cell;
  });
  reasonRow->selectionBlock = [weak](platform::IndexPath path, platform::TableView& table) {
    table.deselectRow(path, true);
    auto self = weak.lock();
    if (!self) return;
    if (auto nav = self->navigationController()) nav->pushViewController(self->chooseCloseReasonVC, true);
  };
  reasonSection->cellModelArray.push_back(reasonRow);

  auto trade = PLSTableViewSectionModel::make(0.5, 20);
  // The row draws from its own copy of the trade. The weak pointer is needed for the buyer button
  // alone.
  trade->cellModelArray.push_back(PLSTableViewCellModel::make(50, [width, t = orderModel, weak] {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "MZCloseOrderDetailCell");
    cell->setFrame(platform::Rect(0, 0, width, 50));
    auto buyer = std::make_shared<platform::Button>();
    buyer->setFrame(platform::Rect(10, 5, width / 2, 20));
    buyer->setTitle(t.fans_info.fans_nickname);
    // A plain button's title is white: the buyer's name would not show on the white row.
    buyer->setTitleColor(textColor());
    buyer->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      // buyerTapped is looked up at the time of the tap, so the opener may set it after the rows
      // are built. While it is unset, a tap does nothing.
      auto self = weak.lock();
      if (self && self->buyerTapped) self->buyerTapped();
    });
    cell->contentView()->addSubview(buyer);
    cell->contentView()->addSubview(label(platform::Rect(width / 2, 5, width / 2 - 10, 20), t.status_str.value_or(""), 12));
    cell->contentView()->addSubview(label(platform::Rect(10, 27, width / 2, 18), MZOrderShortTime(t.created, t.pay_time), 12));
    cell->contentView()->addSubview(label(platform::Rect(width / 2, 27, width / 2 - 10, 18), t.tid, 12));
    return cell;
  }));
  // Draws the first kShownGoods goods: a trade with five shows two rows. The total row still uses
  // the trade's own count and amount, not those of the rows shown.
  for (std::size_t i = 0; i < orderModel.orders.size() && i < kShownGoods; ++i) {
    trade->cellModelArray.push_back(PLSTableViewCellModel::make(60, [width, item = orderModel.orders[i]] {
      auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "MZCloseOrderGoodCell");
      cell->setFrame(platform::Rect(0, 0, width, 60));
      // Goods rows have no selectionBlock; with interaction off they do not react to a tap either.
      cell->setUserInteractionEnabled(false);
      auto picture = std::make_shared<platform::ImageView>();
      picture->setFrame(platform::Rect(10, 5, 50, 50));
      picture->setImageWithURL(item.pic_thumb_path, MZColorManager::imageForDefaultImage());
      picture->layer().setBorderWidth(0.5);
      picture->layer().setBorderColor(platform::Color::rgb255(217, 217, 217));
      cell->contentView()->addSubview(picture);
      // The text starts at 70 and is width - 160 wide, so it ends at width - 90, where the price
      // and count column begins. That column is 80 wide and leaves 10 at the edge.
      cell->contentView()->addSubview(label(platform::Rect(70, 5, width - 160, 20), item.title, 14));
      cell->contentView()->addSubview(label(platform::Rect(70, 30, width - 160, 20), item.sku_properties_name, 12));
      auto price = label(platform::Rect(width - 90, 5, 80, 20), "¥ " + item.payment, 14);
      // The label's text is never empty, because "¥ " is always put in front, so a missing amount
      // has to be hidden explicitly.
      price->setHidden(item.payment.empty());
      cell->contentView()->addSubview(price);
      auto count = label(platform::Rect(width - 90, 30, 80, 20), "× " + std::to_string(item.num), 12);
      // Likewise, a count of zero would otherwise read "× 0".
      count->setHidden(item.num == 0);
      cell->contentView()->addSubview(count);
      return cell;
    }));
  }
  trade->cellModelArray.push_back(PLSTableViewCellModel::make(35, [width, t = orderModel] {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "MZCloseOrderTotalCell");
    cell->setFrame(platform::Rect(0, 0, width, 35));
    cell->setUserInteractionEnabled(false);
    auto total = label(platform::Rect(10, 0, width - 20, 35), "", 12);
    total->setAttributedText(totalRuns(t.num, t.payment, t.post_fee));
    cell->contentView()->addSubview(total);
    return cell;
  }));
  // The reason section comes first, then the summary. The reload is what makes the new rows
  // appear.
  viewModel->sectionModelArray = {reasonSection, trade};
  tableView->reloadData();
}

// Sends the close request. The check for a reason has to come first, because its id is read from
// the optional below.
void MZCloseOrderViewController::sureCloseOrderBtnClicked() {
  if (!closeReasonModel) {
    MZNotificationManager::showNotificationwith(std::string("关闭理由不能为空"));
    return;
  }
  std::weak_ptr<MZCloseOrderViewController> weak = std::static_pointer_cast<MZCloseOrderViewController>(shared_from_this());
  MZOrderService::closeOrderWithOrderId(
      orderModel.tid, closeReasonModel->id, {[weak](platform::Result<bool> done) {
                                               auto self = weak.lock();
                                               if (!self) return;
                                               if (!done) {
                                                 // After a failure the screen stays open with the
                                                 // reason still chosen, so the button can be pressed
                                                 // again.
                                                 MZErrorToast::show(done.error());
                                                 return;
                                               }
                                               // The event is sent after the close has succeeded,
                                               // so failed attempts are not counted.
                                               MZTalkingDataManager::sendOrderEventType("close");
                                               auto alert = std::make_shared<platform::AlertController>(
                                                   std::nullopt, std::string("订单已成功关闭"),
                                                   platform::AlertController::Style::Alert);
                                               alert->addAction(std::make_shared<platform::AlertAction>(
                                                   "好的", platform::AlertAction::Style::Default,
                                                   [weak](platform::AlertAction&) {
                                                     // The screen leaves when the alert is answered and
                                                     // not right away, because the alert is presented on
                                                     // this screen.
                                                     if (auto s = weak.lock()) s->dismissVC();
                                                   }));
                                               self->presentViewController(alert, true);
                                             },
                                             "close trade"});
}

// Serves both the cancel button and the success alert. Inside a navigation controller the whole
// stack is dismissed; without one, the screen dismisses itself.
void MZCloseOrderViewController::dismissVC() {
  if (auto nav = navigationController()) {
    nav->dismissViewController(true);
  } else {
    dismissViewController(true);
  }
}
