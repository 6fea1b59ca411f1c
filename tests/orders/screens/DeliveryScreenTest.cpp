/*
 * Drives the delivery screen from the loading of a trade to the deliver request and the screen's
 * closing. Rows are found by position: the items are the last section, with the kind of delivery
 * just before it, so the helpers need a loaded trade. Ticks gather in selectedProductArray, the
 * segment picks express or no logistics, and confirm() starts the checks that end in an alert or a
 * request. An accepted delivery returns to the root screen, while a refused one leaves the screen
 * and its input for another try.
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "orders/MZLogisticsListController.h"
#include "orders/screens/MZOrderDetailWebController.h"
#include "orders/screens/MZOrderSendController.h"
#include "orders/screens/MZTradeCells.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ScreenText.h"
#include "tests/orders/screens/TradeScreensTestSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using orderstest::gateway;
using orderstest::item;
using orderstest::kDeliver;
using orderstest::kTradeGet;
using orderstest::tradeReply;
using orderstest::tradeWith;

// The result sits one level down, inside shipping, not directly in the response.
json delivered(bool success) { return {{"response", {{"shipping", {{"is_success", success}}}}}}; }

class DeliveryTest : public orderstest::TradeScreenTest {
 protected:
  // The reply is scripted for one load, so a test can open several trades in turn, each with its
  // own reply. The tid is taken from the trade itself, which keeps the request and the reply on
  // the same order.
  std::shared_ptr<MZOrderSendController> open(const json& trade) {
    http->on("POST", gateway(kTradeGet)).once().json(tradeReply(trade));
    screen = std::make_shared<MZOrderSendController>();
    screen->setOrder_tid(trade["tid"].get<std::string>());
    nav->pushViewController(screen, true);
    settle();
    return screen;
  }
  // The section of the items: the last one.
  long itemsSection() const { return static_cast<long>(screen->viewModel->sectionModelArray.size()) - 1; }
  // Counted back from the items, so sections added above do not move it. With three sections the
  // items are 2 and this is 1; before a load itemsSection() is -1 and neither can be used.
  long kindSection() const { return itemsSection() - 1; }
  // Scrolls the row into view first, since a table may hold no cell for a row out of sight.
  std::shared_ptr<platform::TableViewCell> cell(platform::IndexPath path) {
    screen->tableView->scrollToRow(path, platform::TableScrollPosition::None, false);
    return screen->tableView->cellForRow(path);
  }
  // Row 0 is the choose-all row, so item 0 is row 1. n counts the waiting items as listed, not
  // their places in the trade. A failed assertion here leaves only this helper, and the test goes
  // on.
  void tapItem(long n) {
    ASSERT_TRUE(ui::selectRow(*screen->tableView, {itemsSection(), 1 + n}));
    settle();
  }
  bool allMarkOn() {
    auto all = std::dynamic_pointer_cast<MZOrderAllChooseCell>(cell({itemsSection(), 0}));
    return all && all->ifChooseAll;
  }
  // The chooser's first company.
  void chooseFirstCompany() {
    // Row 1 of the kind section opens the company list while the express kind is chosen; the list
    // must be on top before its first row can be selected.
    ASSERT_TRUE(ui::selectRow(*screen->tableView, {kindSection(), 1}));
    settle();
    auto chooser = std::dynamic_pointer_cast<MZLogisticsListController>(top());
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(ui::selectRow(*chooser->tableView, {0, 0}));
    settle();
  }
  void confirm() {
    ASSERT_TRUE(ui::tapButton("确认发货"));
    settle();
  }
  // Gives an empty string when no alert is up, so a missing alert fails the comparison instead of
  // dereferencing null.
  std::string alertMessage() {
    auto alert = ui::visibleAlert();
    return alert ? alert->message : std::string();
  }
  std::shared_ptr<MZOrderSendController> screen;
};

TEST_F(DeliveryTest, RowsFollowTheTradesItems) {
  open(tradeWith("E1", json::array({item(1001, 301), item(1002, 302, true, true), item(1003, 303)})));
  EXPECT_EQ(screen->title(), "发货");
  const auto& items = screen->viewModel->sectionModelArray.back()->cellModelArray;
  ASSERT_EQ(items.size(), 5u);  // all, two waiting items, the delivered count, number and times
  // Row 0 is choose-all and rows 1 and 2 are the waiting items 1001 and 1003, so the delivered
  // count is row 3. It reads 1, for item 1002.
  auto count = cell({itemsSection(), 3});
  ASSERT_TRUE(count);
  EXPECT_EQ(count->reuseIdentifier(), "sendedProductCell");
  EXPECT_EQ(std::static_pointer_cast<platform::Label>(ui::findByTag(count, 1))->text(), "1");
  auto all = std::dynamic_pointer_cast<MZOrderAllChooseCell>(cell({itemsSection(), 0}));
  ASSERT_TRUE(all);
  // The total includes the delivered item: two waiting and one sent make 3.
  EXPECT_EQ(all->totalNumLB->text(), "共3件");
  EXPECT_TRUE(ui::findByText(screen->tableView, "买家留言"));
  EXPECT_TRUE(ui::findByText(screen->tableView, "请尽快发货"));
}

TEST_F(DeliveryTest, AnItemsStateAndItsCountReadApart) {
  auto refunding = item(1002, 302, false, false, "退款中");
  // A count of two digits takes more room beside the refund state, which makes an overlap of the
  // two more likely to show.
  refunding["num"] = 12;
  open(tradeWith("E1", json::array({item(1001, 301), refunding})));
  screen->tableView->scrollToRow({itemsSection(), 2}, platform::TableScrollPosition::Bottom);
  settle();
  // The state has to be on screen first; without it an empty list of warnings would prove nothing
  // about the two texts.
  ASSERT_TRUE(platform::screen::ScreenText::capture().text().find("退款中") != std::string::npos);
  EXPECT_EQ(platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared).warnings,
            std::vector<std::string>{});
}

// Two SKUs of one goods item are two items: ticking one leaves the other, and only its oid goes.
TEST_F(DeliveryTest, ItemsAreChosenByOidNotByGoods) {
  // Items 1001 and 1002 share goods 301 and differ only in oid, so a choice kept by goods would
  // tick both.
  open(tradeWith("E1", json::array({item(1001, 301), item(1002, 301), item(1003, 302)})));
  http->on("POST", gateway(kDeliver)).json(delivered(true));
  tapItem(0);
  auto first = std::dynamic_pointer_cast<MZProductOfOrderCell>(cell({itemsSection(), 1}));
  auto second = std::dynamic_pointer_cast<MZProductOfOrderCell>(cell({itemsSection(), 2}));
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->isChecked);
  EXPECT_FALSE(second->isChecked);
  // No logistics needs neither company nor number, which leaves the tick as the only input. The
  // index is set in code and the handler is then called directly to apply the change.
  screen->segement->setSelectedSegmentIndex(MZOrderSendController::kNoLogistics);
  screen->segmentValueChanged();
  confirm();
  ASSERT_EQ(sent(kDeliver).size(), 1u);
  EXPECT_EQ(sent(kDeliver)[0].at("oids"), "1001");
}

TEST_F(DeliveryTest, PartialAndWholeDeliveriesNameTheirItems) {
  struct Case {
    const char* name;
    json items;
    std::vector<long> ticks;
    std::string oids;
  };
  // The oids follow the order of the ticks: with 1002 delivered, the waiting rows are 1001 and
  // 1003, so ticking 1 and then 0 gives "1003,1001". They are named although nothing else is
  // waiting, because the trade also holds a delivered item. When the ticks cover the whole trade,
  // oids is sent empty.
  const std::vector<Case> cases = {
      {"two of three, one delivered", json::array({item(1001, 1), item(1002, 2, true, true), item(1003, 3)}), {1, 0},
       "1003,1001"},
      {"every item", json::array({item(1001, 1), item(1003, 3)}), {0, 1}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case has its own transport, so the trade reply is scripted here instead of through
    // open(). The record then holds exactly the load and the delivery.
    mztest::ScriptedHttp scripted;
    scripted->on("POST", gateway(kDeliver)).json(delivered(true));
    scripted->on("POST", gateway(kTradeGet)).json(tradeReply(tradeWith("E1", c.items)));
    screen = std::make_shared<MZOrderSendController>();
    screen->setOrder_tid("E1");
    nav->pushViewController(screen, true);
    settle();
    for (long n : c.ticks) tapItem(n);
    screen->segement->setSelectedSegmentIndex(MZOrderSendController::kNoLogistics);
    screen->segmentValueChanged();
    confirm();
    auto requests = scripted->requests();
    ASSERT_EQ(requests.size(), 2u);
    auto parameters = requests[1].parameters();
    EXPECT_EQ(parameters["oids"], c.oids);
    EXPECT_EQ(parameters["is_no_express"], "1");
    // Company and number are still sent without logistics, but as empty values.
    EXPECT_EQ(parameters["out_stype"], "");
    EXPECT_EQ(parameters["out_sid"], "");
    EXPECT_EQ(top(), root);  // delivered: the screen closed
    nav->popToRootViewController(false);
    settle();
  }
  EXPECT_FALSE(platform::UserDefaults::standard().contains(MZOrderSendController::selectedLogisticsKey(1)));
}

TEST_F(DeliveryTest, TheAllMarkFollowsTheTicks) {
  open(tradeWith("E1", json::array({item(1001, 1), item(1002, 2), item(1003, 3, false, false, "退款中")})));
  tapItem(0);
  EXPECT_FALSE(allMarkOn());
  tapItem(1);
  EXPECT_TRUE(allMarkOn());  // every sendable item
  tapItem(2);                // refunding: never chosen
  ASSERT_EQ(alertMessage(), "请先处理完退款商品后，再进行发货");
  ASSERT_TRUE(ui::pressAlertButton("好的"));
  settle();
  // The refunding item was not added: the count stays at the two sendable items, and the all mark
  // is measured against those alone.
  EXPECT_EQ(screen->selectedProductArray.size(), 2u);
  tapItem(0);
  EXPECT_FALSE(allMarkOn());
  // With one of two ticked, the row completes the choice instead of clearing it, and again leaves
  // the refunding item out.
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {itemsSection(), 0}));
  settle();
  EXPECT_TRUE(allMarkOn());
  EXPECT_EQ(screen->selectedProductArray.size(), 2u);
  // With every sendable item ticked, the same row clears them all.
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {itemsSection(), 0}));
  settle();
  EXPECT_FALSE(allMarkOn());
  EXPECT_TRUE(screen->selectedProductArray.empty());
}

TEST_F(DeliveryTest, RefundedItemsExplainThemselves) {
  open(tradeWith("E1", json::array({item(1001, 1, false, false, "退款中"), item(1002, 2, false, false, "退款成功")})));
  ASSERT_TRUE(ui::selectRow(*screen->tableView, {itemsSection(), 0}));  // choose all: nothing sendable
  settle();
  // Nothing can be sent, so the mark stays off; an empty choice does not count as everything
  // chosen.
  EXPECT_FALSE(allMarkOn());
  tapItem(1);
  EXPECT_EQ(alertMessage(), "该商品已经退款成功");
  ASSERT_TRUE(ui::pressAlertButton("好的"));
  settle();
  // The detail page is a web page fetched by GET, so its reply is scripted before the button opens
  // it.
  http->on("GET", "/v2/mzvapp/order/detail").reply(200, "text/html", "<html></html>");
  tapItem(0);
  ASSERT_TRUE(ui::pressAlertButton("查看详情"));
  settle();
  auto page = std::dynamic_pointer_cast<MZOrderDetailWebController>(top());
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->orderModel);
  EXPECT_EQ(page->orderModel->tid, "E1");
  EXPECT_TRUE(screen->selectedProductArray.empty());
  EXPECT_EQ(sent(kTradeGet).size(), 1u);  // the page holds the trade: no second load
}

TEST_F(DeliveryTest, ExpressNeedsCompanyAndNumberAndRemembersTheCompanyPerShop) {
  open(tradeWith("E1", json::array({item(1001, 1)})));
  // Deliveries are refused at first; the kept reference lets the test switch the same rule to
  // success later.
  auto& deliver = http->on("POST", gateway(kDeliver)).json(delivered(false));
  // Nothing is ticked and no company is set, yet the alert is about the items: that check comes
  // before the one for company and number.
  confirm();
  EXPECT_EQ(alertMessage(), "请选择发货商品");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  tapItem(0);
  confirm();
  EXPECT_EQ(alertMessage(), "快递单号和物流公司不能为空");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  EXPECT_TRUE(sent(kDeliver).empty());

  chooseFirstCompany();
  ASSERT_TRUE(screen->selectedLogistics);
  EXPECT_EQ(screen->selectedLogistics->name, "顺丰速运");
  ASSERT_TRUE(ui::type(*screen->oddNumberTF, "SF100"));
  // The kind and back keep the number and the company.
  screen->segement->setSelectedSegmentIndex(MZOrderSendController::kNoLogistics);
  screen->segmentValueChanged();
  EXPECT_TRUE(ui::findByText(screen->tableView, "无需物流：买家自提、同城送货等无需物流信息的订单"));
  screen->segement->setSelectedSegmentIndex(MZOrderSendController::kExpress);
  screen->segmentValueChanged();
  EXPECT_EQ(screen->oddNumberTF->text(), "SF100");
  EXPECT_TRUE(ui::findByText(screen->tableView, "顺丰速运"));

  confirm();  // refused without an error: it says so and stays
  EXPECT_EQ(toasts(), std::vector<std::string>{"发货失败"});
  EXPECT_EQ(top(), screen);
  ASSERT_EQ(sent(kDeliver).size(), 1u);
  // The id is read from the chosen company, so the check holds whatever number the first company
  // has.
  const auto company = std::to_string(screen->selectedLogistics->nId);
  EXPECT_EQ(sent(kDeliver)[0].at("out_stype"), company);
  EXPECT_EQ(sent(kDeliver)[0].at("out_sid"), "SF100");
  EXPECT_EQ(sent(kDeliver)[0].at("is_no_express"), "0");
  // Remembered even though it failed, under this shop only.
  const auto stored = platform::UserDefaults::standard().object(MZOrderSendController::selectedLogisticsKey(7));
  EXPECT_EQ(stored.value("name", ""), "顺丰速运");

  // The refused screen still holds the tick, the company and the number, so confirming again is
  // enough.
  deliver.json(delivered(true));
  confirm();
  EXPECT_EQ(top(), root);

  // A new screen in the same shop starts with the remembered company. After the change to shop 8,
  // whose key holds nothing, the row asks for one again.
  open(tradeWith("E2", json::array({item(1001, 1)})));
  ASSERT_TRUE(screen->selectedLogistics);
  EXPECT_EQ(screen->selectedLogistics->name, "顺丰速运");
  nav->popToRootViewController(false);
  settle();
  chooseShop(8);
  open(tradeWith("E3", json::array({item(1001, 1)})));
  EXPECT_FALSE(screen->selectedLogistics);
  EXPECT_TRUE(ui::findByText(screen->tableView, "请选择物流公司"));
}

TEST_F(DeliveryTest, WithoutAReturnAddressTheDeliveryGoesAgainOnceOneIsSaved) {
  open(tradeWith("E1", json::array({item(1001, 1)})));
  // The error answers the first delivery only; the rule after it answers the one sent again. In
  // the other order the first attempt would succeed and the address screen would not be reached.
  http->on("POST", gateway(kDeliver)).once().json(orderstest::gatewayError(50121, "请设置退货地址"));
  http->on("POST", gateway(kDeliver)).json(delivered(true));
  http->on("POST", gateway("mzv.shop.returnaddress/1.0.0/get"))
      .json({{"response",
              {{"id", 1}, {"mzv_id", 7}, {"contact_name", ""}, {"phone1", ""}, {"phone2", ""}, {"notice_mobile", ""},
               {"county_id", 330106}, {"area", "浙江省 杭州市 西湖区"}, {"address", ""}}}});
  http->on("POST", gateway("mzv.shop.returnaddress/1.0.0/save")).json({{"response", {{"is_success", true}}}});
  tapItem(0);
  screen->segement->setSelectedSegmentIndex(MZOrderSendController::kNoLogistics);
  screen->segmentValueChanged();
  confirm();
  EXPECT_EQ(alertMessage(), "您还未填写默认退货地址，请先设置默认退货地址");
  ASSERT_TRUE(ui::pressAlertButton("马上去设置"));
  settle();
  auto address = std::dynamic_pointer_cast<MZReturnAddressController>(top());
  ASSERT_TRUE(address);
  EXPECT_EQ(address->textFieldWithTag(MZReturnAddressController::kAreaTag)->text(), "浙江省 杭州市 西湖区");
  // The area came with the loaded address, so only blank fields are typed. The first phone stays
  // empty: the second one is enough to save.
  ASSERT_TRUE(ui::type(*address->textFieldWithTag(MZReturnAddressController::kNameTag), "张三"));
  ASSERT_TRUE(ui::type(*address->textFieldWithTag(MZReturnAddressController::kPhone2Tag), "88886666"));
  ASSERT_TRUE(ui::type(*address->addressView(), "文三路1号"));
  ASSERT_TRUE(ui::type(*address->textFieldWithTag(MZReturnAddressController::kNoticeTag), "13900000000"));
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  // The county was never chosen on the screen; its id is carried from the loaded address into the
  // save.
  EXPECT_EQ(sent("mzv.shop.returnaddress/1.0.0/save").at(0).at("county_id"), "330106");
  EXPECT_EQ(sent(kDeliver).size(), 2u);  // sent again without another tap
  EXPECT_EQ(top(), root);
}

TEST_F(DeliveryTest, OtherRefusalsAndAFailedLoadToast) {
  // Scripted here because open() would script a trade that loads. The error's own message becomes
  // the toast, and no sections are built.
  http->on("POST", gateway(kTradeGet)).json(orderstest::gatewayError(40404, "订单不存在"));
  screen = std::make_shared<MZOrderSendController>();
  screen->setOrder_tid("E9");
  nav->pushViewController(screen, true);
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"订单不存在"});
  EXPECT_TRUE(screen->viewModel->sectionModelArray.empty());
  // Without a loaded trade nothing can be ticked, so confirming stops at the item check.
  confirm();
  EXPECT_EQ(alertMessage(), "请选择发货商品");
}

// Dragging the table takes the keyboard away from the express number.
TEST_F(DeliveryTest, DraggingTheTableEndsEditing) {
  open(tradeWith("E1", json::array({item(1001, 1)})));
  ASSERT_TRUE(screen->oddNumberTF);
  ASSERT_TRUE(ui::type(*screen->oddNumberTF, "SF1"));
  // Typing has to give the field the focus first; otherwise the check after the drag would hold
  // without the drag doing anything.
  ASSERT_TRUE(screen->oddNumberTF->isFirstResponder());
  screen->tableView->beginDragging();
  EXPECT_FALSE(screen->oddNumberTF->isFirstResponder());
}

}  // namespace
