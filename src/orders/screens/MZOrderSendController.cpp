/*
 * Lets a merchant deliver a trade: choose goods, choose express or no logistics, and send.
 * viewDidLoad() builds the lasting controls, then loadTrade() fetches the trade, and
 * initDataSource() turns the current state into table rows. Taps change selectedProductArray,
 * selectedLogistics or the segment and then refresh the rows, mostly by a full rebuild.
 * sendGoodsAction() checks the choices and send() passes them on; a missing return address leads
 * to the address screen and back into sendGoodsAction(). The screen's callbacks hold it weakly, as
 * replies may come after it has closed.
 */
#include "orders/screens/MZOrderSendController.h"

#include <algorithm>

#include "account/MZKeyChainController.h"
#include "account/MZTalkingDataManager.h"
#include "goods/MZGoodsLook.h"
#include "orders/MZLogisticsListController.h"
#include "orders/MZOrderLook.h"
#include "orders/MZOrderService.h"
#include "orders/screens/MZOrderDetailWebController.h"
#include "orders/screens/MZTradeCells.h"
#include "orders/screens/OrderSendQrcodeViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZErrorToast.h"
#include "shop/MZReturnAddressController.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"

namespace {

using platform::IndexPath;
using platform::TableView;

constexpr const char* kChooseItems = "请选择发货商品";
constexpr const char* kExpressMissing = "快递单号和物流公司不能为空";
constexpr const char* kSendFailed = "发货失败";

std::shared_ptr<platform::TableViewCell> plainCell(const char* identifier, double height) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
  cell->setFrame(platform::Rect(0, 0, platform::Screen::main().bounds().width(), height));
  return cell;
}

void alert(const char* message) { PLAlertView::showAlertViewWithTitle("", message, "知道了", {}, nullptr); }

// Goods are matched by oid because the selection and the rows hold copies of the records, not the
// records themselves.
bool sameItem(const MZOrderProductModel& a, const MZOrderProductModel& b) { return a.oid == b.oid; }

}  // namespace

// The shop's number is part of the key, so each shop remembers its own company: team 7 gets the
// base key followed by "_7".
std::string MZOrderSendController::selectedLogisticsKey(std::int64_t teamId) {
  return std::string(kSelectedLogisticsKey) + "_" + std::to_string(teamId);
}

void MZOrderSendController::registerScreens() {
  // The factory sets no trade. The opener has to fill in order_tid before the view loads, since
  // viewDidLoad() ends by fetching that trade.
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZOrderSendController>(); });
}

std::vector<MZOrderProductModel> MZOrderSendController::notSentProducts() const {
  std::vector<MZOrderProductModel> out;
  if (!orderModel) return out;
  for (const auto& item : orderModel->orders) {
    // Unsent does not mean sendable: is_send decides whether an item gets a row here, while
    // allow_send decides whether it can be ticked. An unsent item under refund can be listed and
    // still refuse the tick.
    if (!item.is_send) out.push_back(item);
  }
  return out;
}

std::vector<MZOrderProductModel> MZOrderSendController::allowSentProducts() const {
  std::vector<MZOrderProductModel> out;
  if (!orderModel) return out;
  for (const auto& item : orderModel->orders) {
    if (item.allow_send) out.push_back(item);
  }
  return out;
}

// Comparing counts is enough only while the selection holds sendable goods without duplicates,
// which checkCell() and chooseAllTapped() keep up. With nothing sendable and nothing chosen, 0
// equals 0 and the answer is true, so callers have to handle that case themselves.
bool MZOrderSendController::allChecked() const { return selectedProductArray.size() == allowSentProducts().size(); }

bool MZOrderSendController::isProductChecked(const MZOrderProductModel& item) const {
  return std::any_of(selectedProductArray.begin(), selectedProductArray.end(),
                     [&](const MZOrderProductModel& chosen) { return sameItem(chosen, item); });
}

long MZOrderSendController::deliveryKind() const {
  // Before the control exists the kind is express. A negative index, meaning no segment is
  // selected, is raised to 0, the first segment.
  return segement ? std::max(0L, segement->selectedSegmentIndex()) : kExpress;
}

void MZOrderSendController::viewDidLoad() {
  setTitle("发货");
  view()->setBackgroundColor(MZGoodsLook::background());
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  std::weak_ptr<MZOrderSendController> weak = std::static_pointer_cast<MZOrderSendController>(shared_from_this());
  const auto bounds = view()->bounds();
  // The 60 points left at the bottom hold the button: in a view 667 high the list ends at 607 and
  // the button runs from 615 to 659, with 8 points above and below it.
  tableView = std::make_shared<platform::TableView>(platform::Rect(0, 0, bounds.width(), bounds.height() - 60),
                                                    platform::TableViewStyle::Grouped);
  tableView->setBackgroundColor(MZGoodsLook::background());
  tableView->setSeparatorColor(MZGoodsLook::separator());
  tableView->setSeparatorInset({0, 15, 0, 0});
  // The list ends above the button as the view takes its place under the bar; laid for the
  // whole screen, its last rows lay under the button.
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  // Rows past the list's end leave sight at its edge, not under the button.
  tableView->setClipsToBounds(true);
  view()->addSubview(tableView);
  // The model has to exist before the first initDataSource(), which clears and refills its
  // sections. The table keeps this one model for data and events, so later rebuilds change its
  // contents and reload.
  viewModel = std::make_shared<MZKeyboardDismissingTableModel>();
  tableView->setDataSource(viewModel);
  tableView->setDelegate(viewModel);
  sendButton = MZOrderLook::primaryButton(platform::Rect(15, bounds.height() - 52, bounds.width() - 30, 44), "确认发货",
                                          [weak] {
                                            if (auto self = weak.lock()) self->sendGoodsAction();
                                          });
  sendButton->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleTopMargin);
  view()->addSubview(sendButton);
  // One control and one field for the screen's life, placed in their rows on every rebuild, so
  // the kind and the typed number survive rebuilding.
  segement = std::make_shared<platform::SegmentedControl>(std::vector<std::string>{"快递", "无需物流"});
  segement->setSelectedSegmentIndex(kExpress);
  segement->setFrame(platform::Rect(15, 14, bounds.width() - 30, 30));
  segement->addAction(platform::kValueChanged, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->segmentValueChanged();
  });
  oddNumberTF = std::make_shared<platform::TextField>();
  // The field leaves room for the scan button in the same row: at a width of 375 it covers 15 to
  // 315, and the button starts at 321.
  oddNumberTF->setFrame(platform::Rect(15, 0, bounds.width() - 75, 44));
  oddNumberTF->setPlaceholder("请输入快递单号");
  oddNumberTF->setKeyboardType(platform::KeyboardType::NumberPad);
  oddNumberTF->setTag(1);
  selectedProductArray.clear();
  if (auto team = MZKeyChainController::sharedInstance()->shopId()) {
    const auto entry = platform::UserDefaults::standard().object(selectedLogisticsKey(*team));
    // The stored entry is used only if both parts are there with the right types; otherwise no
    // company is preselected and the row asks for one.
    if (entry.is_object() && entry.contains("name") && entry["name"].is_string() && entry.contains("nId") &&
        entry["nId"].is_number_integer()) {
      MZLogisticsItem item;
      item.nId = static_cast<std::int32_t>(entry["nId"].get<std::int64_t>());
      item.name = entry["name"].get<std::string>();
      selectedLogistics = item;
    }
  }
  // The rows are built once before the request, so the table is in order while the trade loads;
  // without a trade it is simply empty. The controls made above must exist by now, as the rows
  // capture them.
  initDataSource();
  loadTrade();
}

void MZOrderSendController::loadTrade() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZOrderSendController> weak = std::static_pointer_cast<MZOrderSendController>(shared_from_this());
  MZOrderService::getOrderDetailWithOrderId(order_tid, {[weak](platform::Result<MZOrderModel> trade) {
                                              // The loading display is removed before the screen
                                              // is looked up, so it goes away even if the screen
                                              // has closed in the meantime.
                                              MZViewControllerLoader::dismiss();
                                              auto self = weak.lock();
                                              if (!self) return;
                                              // On failure the earlier orderModel stays as it was
                                              // and the rows are not rebuilt.
                                              if (!trade) return MZErrorToast::show(trade.error());
                                              self->orderModel = std::move(trade).value();
                                              // A label that is not shown measures the address at
                                              // the width of the screen less 30, with as many
                                              // lines as it needs. The height must be known before
                                              // initDataSource(), which sizes the buyer row from
                                              // it.
                                              platform::Label fit;
                                              fit.setFont(platform::Font::system(14));
                                              fit.setNumberOfLines(0);
                                              fit.setText(MZOrderReciverInfoCell::receiverAddress(*self->orderModel));
                                              self->recieveAddressLBHeight =
                                                  fit.sizeThatFits({platform::Screen::main().bounds().width() - 30, 0}).height;
                                              self->initDataSource();
                                            },
                                            "delivery trade"});
}

void MZOrderSendController::initDataSource() {
  // The sections are rebuilt from scratch, in the order buyer, memo, delivery kind, goods. Any
  // change of state that alters which rows exist has to come through here, and the reload comes
  // last so that the table reads the finished list.
  viewModel->sectionModelArray.clear();
  if (!orderModel) return tableView->reloadData();
  // The screen owns the model, which owns these blocks. A strong pointer to the screen inside them
  // would close the circle and keep the screen alive.
  std::weak_ptr<MZOrderSendController> weak = std::static_pointer_cast<MZOrderSendController>(shared_from_this());
  // The blocks that build cells capture copies of this trade, so a later change to orderModel does
  // not reach the rows until the next rebuild.
  const auto trade = *orderModel;
  const double width = platform::Screen::main().bounds().width();
  auto comment = [](const char* title, const std::string& text) {
    // The title is captured as a bare pointer, so callers must pass text that outlives the row,
    // such as the literals used below; the message itself is copied.
    return PLSTableViewCellModel::make(MZOrderCommentCell::heightWithComment(text), [title, text] {
      auto cell = std::make_shared<MZOrderCommentCell>();
      cell->titleLabel->setText(title);
      cell->commentLabel->setText(text);
      return cell;
    });
  };

  auto buyer = PLSTableViewSectionModel::make(15, 10);
  const double line = platform::FontMetrics::lineHeight(platform::Font::system(14));
  // The row's 70 points already include one line of address, so only the height beyond that is
  // added. With a line of 17 and an address of three lines, 51, extra is 34 and the row becomes
  // 104. The font here must stay the same as the one loadTrade() measures with.
  const double extra = recieveAddressLBHeight > line ? recieveAddressLBHeight - line : 0;
  buyer->cellModelArray.push_back(PLSTableViewCellModel::make(70 + extra, [trade] {
    auto cell = std::make_shared<MZOrderReciverInfoCell>();
    cell->setOrderModel(trade);
    return cell;
  }));
  if (!trade.buyer_message.empty()) buyer->cellModelArray.push_back(comment("买家留言", trade.buyer_message));
  viewModel->sectionModelArray.push_back(buyer);
  if (!trade.trade_memo.empty()) {
    auto memo = PLSTableViewSectionModel::make(10, 10);
    memo->cellModelArray.push_back(comment("商家备注", trade.trade_memo));
    viewModel->sectionModelArray.push_back(memo);
  }

  auto kind = PLSTableViewSectionModel::make(10, 10);
  kind->cellModelArray.push_back(PLSTableViewCellModel::make(58, [control = segement] {
    auto cell = plainCell("segmentCell", 58);
    control->setTag(1);
    cell->contentView()->addSubview(control);
    return cell;
  }));
  // Express needs a company and a number, so it gets two rows; the other kind gets one row of
  // explanation. Changing the segment comes back here through segmentValueChanged().
  if (deliveryKind() == kExpress) {
    // The name is fixed when the row is built, which is why chooseCompany() rebuilds after a
    // choice. An empty name shows the prompt instead.
    auto company = PLSTableViewCellModel::make(44, [name = selectedLogistics ? selectedLogistics->name : std::string(), width] {
      auto cell = plainCell("logisticsCompanyCell", 44);
      cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
      cell->contentView()->addSubview(MZOrderLook::label(platform::Rect(15, 0, width - 60, 44),
                                                         name.empty() ? "请选择物流公司" : name, 16,
                                                         platform::Color::rgb255(80, 80, 80)));
      return cell;
    });
    company->selectionBlock = [weak](IndexPath path, TableView& table) {
      table.deselectRow(path, true);
      if (auto self = weak.lock()) self->chooseCompany();
    };
    kind->cellModelArray.push_back(company);
    kind->cellModelArray.push_back(PLSTableViewCellModel::make(44, [weak, field = oddNumberTF, width] {
      auto cell = plainCell("logisticsNumCell", 44);
      cell->contentView()->addSubview(field);
      auto scan = std::make_shared<platform::Button>();
      scan->setFrame(platform::Rect(width - 54, 0, 44, 44));
      // The scan picture alone fits the square button; its name is for reading, not drawn (a
      // title there was white on the white row).
      scan->setImage(MZGoodsLook::picture("order_scan"));
      platform::accessibility::setLabel(*scan, "扫描");
      scan->setTag(2);
      scan->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->doScan();
      });
      cell->contentView()->addSubview(scan);
      return cell;
    }));
  } else {
    kind->cellModelArray.push_back(PLSTableViewCellModel::make(88, [width] {
      auto cell = plainCell("noLogisticsCell", 88);
      auto text = MZOrderLook::label(platform::Rect(15, 0, width - 30, 88),
                                     "无需物流：买家自提、同城送货等无需物流信息的订单", 14, MZGoodsLook::greyText());
      text->setNumberOfLines(0);
      cell->contentView()->addSubview(text);
      return cell;
    }));
  }
  viewModel->sectionModelArray.push_back(kind);

  auto items = PLSTableViewSectionModel::make(10, 20);
  // The test for sendable goods is needed because allChecked() is true when both counts are 0;
  // without it the row would look ticked on a trade with nothing to send.
  const bool allOn = !allowSentProducts().empty() && allChecked();
  auto all = PLSTableViewCellModel::make(44, [trade, allOn] {
    auto cell = std::make_shared<MZOrderAllChooseCell>();
    cell->setOrderModel(trade);
    cell->setIfChooseAll(allOn);
    return cell;
  });
  all->selectionBlock = [weak](IndexPath path, TableView& table) {
    table.deselectRow(path, true);
    if (auto self = weak.lock()) self->chooseAllTapped();
  };
  items->cellModelArray.push_back(all);
  const auto waiting = notSentProducts();
  // Goods that cannot be sent now are listed as well; a tap on one goes to itemTapped(), which
  // explains a refund instead of ticking it.
  for (const auto& item : waiting) {
    auto r = PLSTableViewCellModel::make(57, [item, checked = isProductChecked(item)] {
      auto cell = std::make_shared<MZProductOfOrderCell>();
      cell->setOrderProductModel(item);
      cell->setIsChecked(checked);
      return cell;
    });
    r->selectionBlock = [weak, item](IndexPath path, TableView& table) {
      table.deselectRow(path, true);
      if (auto self = weak.lock()) self->itemTapped(item);
    };
    items->cellModelArray.push_back(r);
  }
  // The waiting goods are a part of the same trade's goods, so the unsigned subtraction cannot go
  // below zero: 5 goods with 2 waiting give 3 delivered. At 0 the row is left out.
  const auto delivered = trade.orders.size() - waiting.size();
  if (delivered > 0) {
    auto sent = PLSTableViewCellModel::make(44, [delivered, width] {
      auto cell = plainCell("sendedProductCell", 44);
      cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
      cell->contentView()->addSubview(MZOrderLook::label(platform::Rect(15, 0, 150, 44), "已发货商品", 14,
                                                         MZGoodsLook::darkText()));
      // The count's box ends 40 points before the right edge, clear of the arrow.
      auto count = MZOrderLook::label(platform::Rect(width - 120, 0, 80, 44), std::to_string(delivered), 14,
                                      MZGoodsLook::greyText());
      count->setTag(1);
      cell->contentView()->addSubview(count);
      return cell;
    });
    // The row keeps its own copy of the trade number, so the address does not depend on orderModel
    // at the time of the tap.
    sent->selectionBlock = [weak, tid = trade.tid](IndexPath path, TableView& table) {
      table.deselectRow(path, true);
      auto self = weak.lock();
      if (!self) return;
      auto page = MZWebViewController::webViewWithUrl(MZURLHelper::orderExpressListURLWithId(tid));
      if (auto nav = self->navigationController(); nav && page) nav->pushViewController(page, true);
    };
    items->cellModelArray.push_back(sent);
  }
  items->cellModelArray.push_back(PLSTableViewCellModel::make(90, [trade] {
    auto cell = std::make_shared<MZOrderPayInfoCell>();
    cell->setOrderModel(trade);
    return cell;
  }));
  viewModel->sectionModelArray.push_back(items);
  tableView->reloadData();
}

void MZOrderSendController::segmentValueChanged() { initDataSource(); }

void MZOrderSendController::itemTapped(const MZOrderProductModel& item) {
  // Sendable goods are ticked or unticked whatever their state says. For the rest, a running or
  // finished refund is explained, and other states make the tap do nothing.
  if (item.allow_send) return checkCell(item);
  const auto state = item.state_str.value_or("");
  if (state == MZTradeRows::kRefunding) {
    std::weak_ptr<MZOrderSendController> weak = std::static_pointer_cast<MZOrderSendController>(shared_from_this());
    PLAlertView::showAlertViewWithTitle("", "请先处理完退款商品后，再进行发货", "好的", {"查看详情"},
                                        [weak](const PLPlatformAlert&, long index) {
                                          auto self = weak.lock();
                                          // Index 0 is the extra button, "查看详情"; other answers
                                          // leave the screen as it is. The trade is tested again
                                          // because the alert is answered later.
                                          if (!self || index != 0 || !self->orderModel) return;
                                          auto page = MZOrderDetailWebController::webViewWithUrl(
                                              MZURLHelper::orderDetailsURLWithId(self->orderModel->tid), true);
                                          if (!page) return;
                                          // Dereferencing picks the setter that copies, so changes
                                          // made on the detail page do not reach this screen's
                                          // record. No number is set, so the page takes this
                                          // record as current and does not fetch on loading.
                                          page->setOrderModel(*self->orderModel);
                                          if (auto nav = self->navigationController()) nav->pushViewController(page, true);
                                        });
  } else if (state == MZTradeRows::kRefunded) {
    PLAlertView::showAlertViewWithTitle("", "该商品已经退款成功", "好的", {}, nullptr);
  }
}

void MZOrderSendController::checkCell(const MZOrderProductModel& item) {
  if (isProductChecked(item)) {
    // Read before the item is removed, since afterwards the counts would differ. Leaving the full
    // selection changes the row for choosing all, so the table is rebuilt: going from 3 of 3 to 2
    // of 3 rebuilds, going from 2 to 1 does not.
    const bool wasAll = allChecked();
    std::erase_if(selectedProductArray, [&](const MZOrderProductModel& chosen) { return sameItem(chosen, item); });
    if (wasAll) return initDataSource();
  } else {
    selectedProductArray.push_back(item);
    // The same edge from the other side: the tick that completes the selection also turns on the
    // row for choosing all.
    if (allChecked()) return initDataSource();
  }
  // Only the row's tick changes.
  for (const auto& cell : tableView->visibleCells()) {
    auto product = std::dynamic_pointer_cast<MZProductOfOrderCell>(cell);
    if (product && product->orderProductModel && sameItem(*product->orderProductModel, item))
      product->setIsChecked(isProductChecked(item));
  }
}

void MZOrderSendController::chooseAllTapped() {
  const auto sendable = allowSentProducts();
  // With nothing sendable, allChecked() would be true and the tap would pass for switching off;
  // there is nothing to toggle, so it ends here.
  if (sendable.empty()) return;
  // A partial selection counts as off, so the tap completes it: 1 of 3 becomes 3 of 3, and the
  // next tap clears it to 0. Clearing before copying the sendable goods keeps the selection free
  // of duplicates.
  const bool on = !(allChecked());
  selectedProductArray.clear();
  if (on) selectedProductArray = sendable;
  initDataSource();
}

void MZOrderSendController::chooseCompany() {
  auto chooser = std::make_shared<MZLogisticsListController>();
  // An id of 0 is passed when no company has been chosen yet.
  chooser->setLogisticsId(selectedLogistics ? selectedLogistics->nId : 0);
  std::weak_ptr<MZOrderSendController> weak = std::static_pointer_cast<MZOrderSendController>(shared_from_this());
  chooser->setFinishBlock([weak](const MZLogisticsItem& item) {
    auto self = weak.lock();
    if (!self) return;
    // The choice is kept in memory here; it is stored for the shop when the answer to an express
    // delivery arrives in send().
    self->selectedLogistics = item;
    self->initDataSource();
  });
  if (auto nav = navigationController()) nav->pushViewController(chooser, true);
}

void MZOrderSendController::doScan() {
  auto made = OrderSendQrcodeViewController::makeFromLayout();
  auto nav = std::dynamic_pointer_cast<platform::NavigationController>(made);
  // The layout is expected to give a navigation controller with the scanner as its first screen.
  // If either has another type, nothing opens.
  auto scanner = nav ? std::dynamic_pointer_cast<OrderSendQrcodeViewController>(nav->viewControllers().front()) : nullptr;
  if (!scanner) return;
  std::weak_ptr<platform::TextField> field = oddNumberTF;
  scanner->setScanBlock([field](const std::string& code) {
    auto f = field.lock();
    // A scanned code replaces whatever was typed, while an empty one leaves the field alone. The
    // field is held weakly, so a late scan after this screen is gone does nothing.
    if (f && !code.empty()) f->setText(code);
  });
  // The navigation controller is presented, not the scanner inside it.
  presentViewController(made, true);
}

void MZOrderSendController::sendGoodsAction() {
  // The checks run in order: goods first for both kinds, then company and number for express
  // alone. The number is tested for being present, not for its form.
  if (selectedProductArray.empty()) return alert(kChooseItems);
  // Company and number go out empty here, and the false flag keeps a preselected company from
  // being stored and the delivery event from being reported.
  if (deliveryKind() == kNoLogistics) return send("", "", false);
  if (!selectedLogistics || selectedLogistics->name.empty() || oddNumberTF->text().empty()) return alert(kExpressMissing);
  send(std::to_string(selectedLogistics->nId), oddNumberTF->text(), true);
}

void MZOrderSendController::send(const std::string& company, const std::string& number, bool express) {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZOrderSendController> weak = std::static_pointer_cast<MZOrderSendController>(shared_from_this());
  // Copied so that the company stored later is the one this request was sent with, even if
  // selectedLogistics changes before the answer.
  const auto chosenCompany = selectedLogistics;
  MZOrderService::sendOrderWithOrder(
      orderModel, selectedProductArray, company, number,
      {[weak, express, chosenCompany](platform::Result<bool> sent) {
         MZViewControllerLoader::dismiss();
         // This comes before the screen is looked up, so the company is stored even if the
         // merchant has already left. viewDidLoad() reads the same key and the same two fields,
         // "name" and "nId", so the two places must change together.
         if (express && chosenCompany) {
           // Remembered whatever the answer: the merchant chose it for this shop.
           if (auto team = MZKeyChainController::sharedInstance()->shopId()) {
             auto& defaults = platform::UserDefaults::standard();
             defaults.set(selectedLogisticsKey(*team), {{"name", chosenCompany->name}, {"nId", chosenCompany->nId}});
             if (auto written = defaults.synchronize(); !written) platform::logWarning("delivery: the company was not stored");
           }
         }
         auto self = weak.lock();
         if (!self) return;
         // There are three outcomes: an error goes on to be sorted by its code, an answer of false
         // is reported below and the screen stays open, and true closes the screen.
         if (!sent) return self->pGoToSetReturnAddressWithError(sent.error());
         if (!*sent) {
           // The platform did not take the delivery: nothing went out, say so.
           MZErrorToast::show(std::nullopt, std::string(kSendFailed));
           return;
         }
         if (express) MZTalkingDataManager::sendOrderEventType("send_goods");
         if (auto nav = self->navigationController()) nav->popViewController(true);
       },
       "delivery"});
}

void MZOrderSendController::pGoToSetReturnAddressWithError(const platform::Error& error) {
  // One error code has a remedy the merchant can carry out from here; the others are just shown.
  if (error.code != kNoReturnAddress) return MZErrorToast::show(error);
  std::weak_ptr<MZOrderSendController> weak = std::static_pointer_cast<MZOrderSendController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle(
      "", "您还未填写默认退货地址，请先设置默认退货地址", "暂不设置", {"马上去设置"},
      [weak](const PLPlatformAlert&, long index) {
        auto self = weak.lock();
        if (!self || index != 0) return;
        auto made = platform::ScreenRegistry::shared().instantiate(MZReturnAddressController::kStoryboard,
                                                                   MZReturnAddressController::kIdentifier);
        auto screen = made ? std::dynamic_pointer_cast<MZReturnAddressController>(*made) : nullptr;
        // A screen that cannot be made or has another type ends up as null; it is logged and the
        // merchant stays here.
        if (!screen) return platform::logError("delivery: no return-address screen");
        screen->setSaveAddressSuccessBlock([weak] {
          // After the address is saved, the delivery is tried again from the top, with the goods,
          // kind, company and number as they stand then, and with the same checks.
          if (auto s = weak.lock()) s->sendGoodsAction();
        });
        if (auto nav = self->navigationController()) nav->pushViewController(screen, true);
      });
}

void MZOrderSendController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  std::weak_ptr<MZOrderSendController> weak = std::static_pointer_cast<MZOrderSendController>(shared_from_this());
  auto& center = platform::NotificationCenter::defaultCenter();
  // The observers are taken on every appearance and given up in viewWillDisappear(), so the two
  // methods must stay paired.
  keyboardShow_ = center.addObserver(platform::Keyboard::kWillShowNotification, [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->keyboardWillShow(n);
  });
  keyboardHide_ = center.addObserver(platform::Keyboard::kWillHideNotification, [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->keyboardWillHide(n);
  });
}

void MZOrderSendController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  keyboardShow_ = {};
  keyboardHide_ = {};
}

void MZOrderSendController::keyboardWillShow(const platform::Notification& note) {
  // Without a superview the field has not been put into a row yet, so there is nothing to keep in
  // sight.
  if (!oddNumberTF || !oddNumberTF->superview()) return;
  const auto frame = platform::Keyboard::endFrame(note.userInfo);
  const auto screen = platform::Screen::main().bounds();
  const double height = screen.width() > screen.height() ? frame.width() : frame.height();
  if (height == 0) return;
  keyboardOffset = 0;
  std::shared_ptr<platform::View> cell = oddNumberTF->superview();
  while (cell && !std::dynamic_pointer_cast<platform::TableViewCell>(cell)) cell = cell->superview();
  if (!cell) return;
  // The row's bottom edge is converted into the view's coordinates, so the current scrolling is
  // already counted in.
  const auto bottom = cell->convertRect(cell->bounds(), view().get()).maxY();
  const double free = view()->bounds().height() - bottom;
  // The row needs the keyboard's height plus 10 points below it. In a view 600 high with the row
  // ending at 450, 150 is free; a keyboard of 260 needs 270, so the list moves up by 120 and the
  // row ends at 330, 10 above the keyboard.
  if (free >= height + 10) return;
  keyboardOffset = height + 10 - free;
  const auto offset = tableView->contentOffset();
  tableView->setContentOffset({offset.x, offset.y + keyboardOffset}, true);
}

void MZOrderSendController::keyboardWillHide(const platform::Notification&) {
  // The list moves back by the distance remembered in keyboardWillShow(), 120 in the example
  // there. While the merchant is dragging or the list is still gliding it is left alone, so that
  // it does not jump under the finger.
  if (!tableView->isDragging() && !tableView->isDecelerating() && keyboardOffset > 1) {
    const auto offset = tableView->contentOffset();
    tableView->setContentOffset({offset.x, offset.y - keyboardOffset}, true);
  }
  // Reset in either case, so a second hide notice does not move the list again.
  keyboardOffset = 0;
}
