/*
 * Drives the price change screen through its fields and button against a scripted gateway. Opening
 * the screen reads the last price change, which sets the base amount; confirming then posts the
 * typed goods amount less that base, together with the postage. The read therefore has to be
 * stubbed before open(), and settle() has to run before requests, toasts or the presented state
 * are checked.
 */
#include <gtest/gtest.h>

#include "orders/MZOrderChangePriceController.h"
#include "tests/orders/OrderScreensTestSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using orderstest::gateway;
using orderstest::OrderScreenTest;
using Screen = MZOrderChangePriceController;

// sent() finds requests by substring, and neither of these names contains the other, so reads and
// updates are counted apart.
constexpr const char* kLast = "mzv.trade.price.lastupdate/1.0.0/get";
constexpr const char* kUpdate = "mzv.trade.price/1.0.0/update";

// With operation 0 there is no earlier change and the origin amounts are ignored: the screen then
// takes the trade's own amounts as its base. Otherwise the origin amounts are the base.
json lastChange(std::int64_t operation, double originPayment = 0, double originPostFee = 0) {
  return {{"response",
           {{"operation_id", operation}, {"tid", "E1"}, {"origin_payment", originPayment}, {"origin_post_fee", originPostFee}}}};
}

class PriceScreenTest : public OrderScreenTest {
 protected:
  // The payment includes the postage, so the goods field starts at the difference: 110.00 with
  // 10.00 postage shows 100.00.
  std::shared_ptr<Screen> open(const std::string& payment, const std::string& postFee) {
    auto trade = orderstest::trade("E1", "2026-01-01 08:00:00");
    trade.payment = payment;
    trade.post_fee = postFee;
    screen = std::make_shared<Screen>();
    screen->setOrderModel(trade);
    present(screen);
    return screen;
  }
  bool shows(const std::string& text) { return ui::findByText(screen->view(), text) != nullptr; }
  void setGoods(const std::string& amount) {
    // The field starts with two decimals, so the typing filter would refuse more digits after
    // them. A failed assertion leaves this helper only, and the calling test goes on.
    ASSERT_TRUE(ui::eraseText(*screen->priceField));
    ASSERT_TRUE(ui::type(*screen->priceField, amount));
  }
  std::shared_ptr<Screen> screen;
};

TEST_F(PriceScreenTest, AnUnchangedTradeSendsTheDifferenceAgainstItsGoodsAmount) {
  http->on("GET", gateway(kLast)).json(lastChange(0));
  http->on("POST", gateway(kUpdate)).json({{"response", {{"is_success", true}}}});
  open("110.00", "10.00");
  EXPECT_EQ(screen->title(), "修改价格");
  EXPECT_EQ(screen->priceField->text(), "100.00");
  EXPECT_EQ(screen->postfeeField->text(), "10.00");
  EXPECT_TRUE(shows("￥110.00"));
  EXPECT_TRUE(shows("订单原价（含运费）：￥110.00"));
  setGoods("90");
  EXPECT_TRUE(shows("￥100.00"));
  ASSERT_TRUE(ui::tap(*screen->confirmBtn));
  settle();
  const auto updates = sent(kUpdate);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].at("tid"), "E1");
  // Typed 90.00 less the base of 100.00.
  EXPECT_EQ(updates[0].at("price_change"), "-10.00");
  EXPECT_EQ(updates[0].at("post_fee"), "10.00");
  EXPECT_EQ(toasts(), std::vector<std::string>{"改价成功"});
  EXPECT_FALSE(presenting());
}

TEST_F(PriceScreenTest, AnEarlierChangeMovesTheBaseOfTheDifference) {
  // Held back so that the screen can be checked both before and after the earlier change is known.
  http->on("GET", gateway(kLast)).json(lastChange(77, 100, 10)).hold();
  http->on("POST", gateway(kUpdate)).json({{"response", {{"is_success", true}}}});
  open("90.00", "10.00");
  EXPECT_EQ(screen->priceField->text(), "80.00");
  EXPECT_TRUE(shows("订单原价（含运费）：￥90.00"));
  http->releaseHeld();
  settle();
  EXPECT_TRUE(shows("订单原价（含运费）：￥110.00"));
  // The goods field still holds 80.00 and the base is now 100.00, the original goods amount. Taken
  // against 80.00 the difference would be 0.00 and would cancel the earlier change.
  EXPECT_EQ(screen->changePrice(), "-20.00");  // confirming unchanged keeps the earlier change
  setGoods("100");
  ASSERT_TRUE(ui::tap(*screen->confirmBtn));
  settle();
  ASSERT_EQ(sent(kUpdate).size(), 1u);
  EXPECT_EQ(sent(kUpdate)[0].at("price_change"), "0.00");
}

// Before the read has answered, or after it failed, a difference would be computed against the
// current amount and could undo an earlier change: nothing can be sent.
TEST_F(PriceScreenTest, NothingIsSentUntilTheLastChangeIsKnown) {
  struct Case {
    const char* name;
    json reply;
    std::vector<std::string> toasts;
  };
  const std::vector<Case> cases = {
      {"server refusal", orderstest::gatewayError(40010, "订单不存在"), {"订单不存在"}},
      {"reply without operation_id", {{"response", {{"tid", "E1"}}}}, {"服务器请求错误"}},
      {"not JSON at all", "<html>", {"服务器请求错误"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a gateway of its own, so the request count below starts from zero.
    mztest::ScriptedHttp scripted;
    auto& stub = scripted->on("GET", gateway(kLast));
    // A JSON string in the table stands for a raw body that is not JSON.
    if (c.reply.is_string()) {
      stub.reply(200, "text/html", c.reply.get<std::string>()).hold();
    } else {
      stub.json(c.reply).hold();
    }
    open("110.00", "10.00");
    EXPECT_FALSE(ui::tap(*screen->confirmBtn));
    EXPECT_FALSE(ui::type(*screen->priceField, "1"));
    scripted->releaseHeld();
    settle();
    EXPECT_EQ(toasts(), c.toasts);
    EXPECT_FALSE(screen->originKnown());
    EXPECT_FALSE(ui::tap(*screen->confirmBtn));
    screen->confirmAction();  // even called directly
    settle();
    EXPECT_TRUE(presenting());
    // The one request is the read itself; no update was added to it.
    EXPECT_EQ(scripted->requests().size(), 1u);
    // Frees the root screen to present the next case.
    root->dismissViewController(false);
    settle();
  }
}

TEST_F(PriceScreenTest, AFailedUpdateKeepsTheScreenAndTheTypedAmounts) {
  http->on("GET", gateway(kLast)).json(lastChange(0));
  http->on("POST", gateway(kUpdate)).json(orderstest::gatewayError(41001, "改价失败"));
  open("110.00", "10.00");
  setGoods("");
  EXPECT_TRUE(shows("￥10.00"));  // a cleared goods amount reads as 0
  ASSERT_TRUE(ui::tap(*screen->confirmBtn));
  ASSERT_TRUE(ui::tap(*screen->confirmBtn));  // two taps, two updates
  settle();
  EXPECT_EQ(sent(kUpdate).size(), 2u);
  EXPECT_EQ(sent(kUpdate)[0].at("price_change"), "-100.00");
  // toasts() drops repeated texts, so two failed updates still give one entry.
  EXPECT_EQ(toasts(), std::vector<std::string>{"改价失败"});
  EXPECT_TRUE(presenting());
  EXPECT_EQ(screen->priceField->text(), "");
}

TEST_F(PriceScreenTest, TheTypingFilterKeepsTwoDecimalsAndDigitsOnly) {
  struct Case {
    const char* text;
    platform::TextRange range;
    const char* typed;
    bool allowed;
    // The whole new field text, set when the filter refuses the typed text but changes the field
    // itself. In "1.5" with the caret at 1, a dot becomes a 0 at that place and gives "10.5".
    std::optional<std::string> replaced;
  };
  const std::vector<Case> cases = {
      {"12.3", {4, 0}, "4", true, std::nullopt},
      {"12.34", {5, 0}, "5", false, std::nullopt},  // a third decimal
      {"12", {2, 0}, "a", false, std::nullopt},
      {"12", {2, 0}, "3-4", false, std::nullopt},  // a paste with a foreign character changes nothing
      {"12", {2, 0}, "34.5", true, std::nullopt},
      {"12.3", {4, 0}, ".", false, "12.30"},  // a second dot puts a 0 at the caret
      {"1.5", {1, 0}, ".", false, "10.5"},
      {"12.34", {4, 1}, "", true, std::nullopt},  // deleting
      {"", {0, 0}, ".", true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " + " + c.typed);
    const auto got = Screen::filter(c.text, c.range, c.typed);
    EXPECT_EQ(got.allowed, c.allowed);
    EXPECT_EQ(got.replacedText, c.replaced);
  }

  http->on("GET", gateway(kLast)).json(lastChange(0));
  open("110.00", "10.00");
  auto& field = *screen->postfeeField;
  EXPECT_FALSE(ui::type(field, "1"));
  EXPECT_FALSE(ui::type(field, "."));
  EXPECT_EQ(field.text(), "10.00");  // the 0 for the dot would be a third decimal
  // The amount is kept in hundredths, so 10.00 is 1000.
  EXPECT_EQ(screen->postfee, 1000);
  ASSERT_TRUE(ui::eraseText(field));
  ASSERT_TRUE(ui::type(field, "8.5"));
  EXPECT_FALSE(ui::type(field, "x"));
  // Goods of 100.00 plus 8.50 postage; the refused x changed nothing.
  EXPECT_TRUE(shows("￥108.50"));
}

// Dragging the table takes the keyboard away.
TEST_F(PriceScreenTest, DraggingTheTableEndsEditing) {
  http->on("GET", gateway(kLast)).json(lastChange(0));
  open("110.00", "10.00");
  ASSERT_TRUE(ui::eraseText(*screen->postfeeField));
  ASSERT_TRUE(ui::type(*screen->postfeeField, "8"));
  // Shows that typing gave the field the focus, without which the last check would prove nothing.
  ASSERT_TRUE(screen->postfeeField->isFirstResponder());
  screen->priceTableView->beginDragging();
  EXPECT_FALSE(screen->postfeeField->isFirstResponder());
}

}  // namespace
