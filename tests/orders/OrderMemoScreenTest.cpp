/*
 * Tests the memo screen of an order, which edits one text, sends it to a stubbed gateway and on
 * success writes it into the trade it shares with its caller. The fixture opens the screen with a
 * given stored memo and keeps hold of that trade, so a test can see whether it was touched. The
 * cases follow saving, deleting, cancelling and leaving unchanged, and the limit of 140 UTF-16
 * units, which affects what is shown and typed but not the stored memo until a save.
 */
#include <gtest/gtest.h>

#include "goods/MZGoodsLook.h"
#include "orders/MZOrderCommentViewController.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "tests/orders/OrderScreensTestSupport.h"

namespace {

namespace ui = mztest::ui;
using orderstest::gateway;
using orderstest::OrderScreenTest;
using Screen = MZOrderCommentViewController;

constexpr const char* kMemo = "mzv.trade.memo/1.0.0/update";

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

class MemoScreenTest : public OrderScreenTest {
 protected:
  // The trade is held by shared pointer and given to the screen as is, so what the screen writes
  // is visible here. Each call makes a new trade and a new screen, and the memo is set before the
  // screen gets the trade.
  std::shared_ptr<Screen> open(const std::string& memo) {
    trade = std::make_shared<MZOrderModel>(orderstest::trade("E1", "2026-01-01 08:00:00"));
    trade->trade_memo = memo;
    screen = std::make_shared<Screen>();
    screen->setOrder(trade);
    present(screen);
    return screen;
  }
  // Moves the clock on after settling, so that work the screen puts off for a moment, such as
  // closing itself, is done before the checks.
  void finish() {
    settle();
    ui::advance(1);
  }
  std::shared_ptr<MZOrderModel> trade;
  std::shared_ptr<Screen> screen;
};

TEST_F(MemoScreenTest, WritingAMemoSavesItIntoTheSharedTrade) {
  http->on("POST", gateway(kMemo)).json({{"response", {{"is_success", true}}}});
  open("");
  EXPECT_EQ(screen->title(), "订单备注");
  EXPECT_TRUE(screen->deleteButton->isHidden());
  EXPECT_EQ(screen->remainingLengthLabel->text(), "140");
  ASSERT_TRUE(ui::type(*screen->textView, "周五发货"));
  // Four characters are typed, so 140 becomes 136.
  EXPECT_EQ(screen->remainingLengthLabel->text(), "136");
  // The memo is written below the bar, not under it.
  auto bar = screen->navigationController()->navigationBar();
  // A null target converts to window coordinates, so that the position does not depend on the
  // views in between.
  const auto field = screen->textView->superview()->convertRect(screen->textView->frame(), nullptr);
  EXPECT_GE(field.minY(), bar->frame().maxY());
  EXPECT_EQ(screen->textView->barInsets().top, 0) << "the bar's inset is the form's, not the text's";
  ASSERT_TRUE(ui::tapButton("保存"));
  finish();
  const auto memos = sent(kMemo);
  ASSERT_EQ(memos.size(), 1u);
  EXPECT_EQ(memos[0].at("memo"), "周五发货");
  EXPECT_EQ(memos[0].at("tid"), "E1");
  EXPECT_EQ(memos[0].at("fields"), "trade_memo");
  // The save reaches the shared trade without a reload, and the screen closes.
  EXPECT_EQ(trade->trade_memo, "周五发货");
  EXPECT_FALSE(presenting());
}

// The memo's box shows on the grey screen: white where the text goes, grey around it.
TEST_F(MemoScreenTest, TheMemoBoxIsWhiteOnTheGreyScreen) {
  open("");
  // At scale 1 a point is one pixel, so the box's coordinates can index the picture directly. The
  // two samples are the middle of the box and a spot 5 points above its top edge.
  const auto picture = screen->view()->renderImage(1);
  const auto box = screen->textView->convertRect(screen->textView->bounds(), screen->view().get());
  EXPECT_EQ(picture->pixel(static_cast<int>(box.midX()), static_cast<int>(box.midY())), platform::Color::whiteColor());
  EXPECT_EQ(picture->pixel(static_cast<int>(box.midX()), static_cast<int>(box.minY()) - 5), MZGoodsLook::background());
}

TEST_F(MemoScreenTest, DeletingSendsAnEmptyMemoAndAFailureChangesNothing) {
  // The stub is kept so that the same button can be tried against a refusal first and a success
  // afterwards.
  auto& stub = http->on("POST", gateway(kMemo)).json(orderstest::gatewayError(40020, "备注失败"));
  open("旧备注");
  EXPECT_FALSE(screen->deleteButton->isHidden());
  ASSERT_TRUE(ui::tapButton("删除备注"));
  finish();
  EXPECT_EQ(toasts(), std::vector<std::string>{"备注失败"});
  // After a refusal the trade, the open screen and the text in the box must all be as before; the
  // trade may be changed only once the gateway has agreed.
  EXPECT_EQ(trade->trade_memo, "旧备注");
  EXPECT_TRUE(presenting());
  EXPECT_EQ(screen->textView->text(), "旧备注");

  stub.json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::tapButton("删除备注"));
  finish();
  ASSERT_EQ(sent(kMemo).size(), 2u);
  // There is no separate delete call: deleting is an update with an empty memo.
  EXPECT_EQ(sent(kMemo)[1].at("memo"), "");
  EXPECT_EQ(trade->trade_memo, "");
  EXPECT_FALSE(presenting());
}

// A stored memo over the limit shows cut; leaving that text as it was is no change either, so
// nothing is sent that would cut the memo on the platform.
TEST_F(MemoScreenTest, LeavingWithoutAChangeSendsNothingAndAsksNothing) {
  // Two memos and two ways of leaving make four cases. The second memo has 150 characters and
  // shows 140, so comparing the box with the stored memo would wrongly find a change; it must be
  // compared with the text as first shown.
  for (const std::string& stored : {std::string("旧备注"), repeat("备", 150)}) {
    for (const char* leave : {"保存", "取消"}) {
      SCOPED_TRACE(std::to_string(stored.size()) + " bytes, " + leave);
      open(stored);
      if (std::string(leave) == "取消") {
        ASSERT_TRUE(ui::tap(*screen->navigationItem().leftBarButtonItem()));
      } else {
        ASSERT_TRUE(ui::tapButton(leave));
      }
      finish();
      EXPECT_FALSE(ui::visibleAlert());
      EXPECT_FALSE(presenting());
      EXPECT_EQ(trade->trade_memo, stored);
      if (presenting()) {  // a question left open must not stop the next case
        root->dismissViewController(false);
        settle();
      }
    }
  }
  // Checked once for the four cases together: not one of them may have sent a request.
  EXPECT_TRUE(http->requests().empty());
}

// A tap or a swipe up or down on the screen takes the keyboard away.
TEST_F(MemoScreenTest, ASwipeEndsEditing) {
  open("");
  for (auto direction : {platform::SwipeGestureRecognizer::Direction::Up, platform::SwipeGestureRecognizer::Direction::Down}) {
    // Typing again in each round brings the focus back, which the previous swipe took away.
    ASSERT_TRUE(ui::type(*screen->textView, "a"));
    ASSERT_TRUE(screen->textView->isFirstResponder());
    bool swiped = false;
    // The swipe is looked up by its direction, so a screen that lacks a recognizer for either one
    // leaves swiped false and fails.
    for (const auto& g : screen->view()->gestureRecognizers()) {
      auto swipe = std::dynamic_pointer_cast<platform::SwipeGestureRecognizer>(g);
      if (swipe && swipe->direction() == direction) swiped = swipe->perform({100, 100});
    }
    EXPECT_TRUE(swiped);
    EXPECT_FALSE(screen->textView->isFirstResponder());
  }
}

// A changed text makes cancelling ask first. Continuing returns the focus to the text so that
// typing can go on; giving up closes the screen, sends nothing and leaves the trade's memo empty.
TEST_F(MemoScreenTest, CancellingAnEditAsksFirst) {
  open("");
  ASSERT_TRUE(ui::type(*screen->textView, "草稿"));
  ASSERT_TRUE(ui::tap(*screen->navigationItem().leftBarButtonItem()));
  settle();
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "放弃此次编辑吗");
  ASSERT_TRUE(ui::pressAlertButton("继续编辑"));
  settle();
  EXPECT_TRUE(presenting());
  EXPECT_TRUE(screen->textView->isFirstResponder());
  ASSERT_TRUE(ui::tap(*screen->navigationItem().leftBarButtonItem()));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("放弃编辑"));
  finish();
  EXPECT_FALSE(presenting());
  EXPECT_EQ(trade->trade_memo, "");
  EXPECT_TRUE(http->requests().empty());
}

// Lengths are UTF-16 units; a character that does not fit whole is left out, never halved.
TEST_F(MemoScreenTest, TheLimitCutsOnWholeCharacters) {
  struct Case {
    const char* name;
    std::string stored;
    std::string pasted;
    std::string shown;
    const char* remaining;
  };
  // One character, but two UTF-16 units, so it can straddle the limit.
  const std::string emoji = "\U0001F600";
  // With 130 units stored, 10 of the 20 pasted letters fit. With 139 stored, the emoji would reach
  // 141, so it is left out, and the "b" after it as well although one unit is free: the cut is
  // made at the first character that does not fit. That is why 1 remains and not 0.
  const std::vector<Case> cases = {
      {"paste of 20 into 130", repeat("a", 130), repeat("b", 20), repeat("a", 130) + repeat("b", 10), "0"},
      {"emoji on the boundary of a paste", repeat("a", 139), emoji + "b", repeat("a", 139), "1"},
      {"stored memo of 150", repeat("备", 150), "", repeat("备", 140), "0"},
      {"stored memo with an emoji across 140", repeat("a", 139) + emoji + "c", "", repeat("a", 139), "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.stored);
    if (!c.pasted.empty()) {
      // False is expected even when part of the paste ends up in the box: the view's own insertion
      // is refused and the shortened text is set in its place.
      EXPECT_FALSE(screen->textView->insertText(c.pasted));
    }
    EXPECT_EQ(screen->textView->text(), c.shown);
    EXPECT_EQ(screen->remainingLengthLabel->text(), c.remaining);
    EXPECT_EQ(trade->trade_memo, c.stored);  // nothing is cut before a save
    // Dismissed from outside, past the screen's cancel button, so the question about unsaved
    // changes cannot hold up the next case.
    root->dismissViewController(false);
    settle();
  }
}

// An edit of the shown part of a long memo is a change: the edited text is what is saved.
TEST_F(MemoScreenTest, AnEditOfALongMemoSendsTheEditedText) {
  http->on("POST", gateway(kMemo)).json({{"response", {{"is_success", true}}}});
  open(repeat("备", 150));
  // Typing an empty text adds nothing, so the backspace is the one change. It works on the 140
  // characters shown, which is why 139 are saved and not 149; the hidden 10 are lost with this
  // edit.
  ASSERT_TRUE(ui::type(*screen->textView, ""));
  ASSERT_TRUE(screen->textView->deleteBackward());
  ASSERT_TRUE(ui::tapButton("保存"));
  finish();
  ASSERT_EQ(sent(kMemo).size(), 1u);
  EXPECT_EQ(sent(kMemo)[0].at("memo"), repeat("备", 139));
  EXPECT_EQ(trade->trade_memo, repeat("备", 139));

  // A text over the limit (set past the typing rules) is refused on save.
  open("");
  // Setting the text directly skips the cut applied to typing, which leaves 141 units for the
  // check on save to catch.
  screen->textView->setText(repeat("a", 141));
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "错误");
  EXPECT_EQ(alert->message, "最多可输入140个字的备注信息");
  EXPECT_EQ(alert->buttons, std::vector<std::string>{"知道了"});
  // Still the one request from the first half: the refused save sent nothing.
  EXPECT_EQ(sent(kMemo).size(), 1u);
}

}  // namespace
