// The card detail driven as a person would: its rows by card kind and admin level, deleting,
// listing and delisting with and without the list's callback, issuing and sending to a customer,
// editing a step on a copy, and the QR screen read back and saved.
#include <gtest/gtest.h>

#include "platform/media/AlbumSource.h"
#include "ui/MZDeviceAccess.h"
#include "cards/MZStepTwoController.h"
#include "cards/MZCustomerMemberController.h"
#include "cards/MZMemberCardChanges.h"
#include "cards/MZMemberCardDetailController.h"
#include "cards/MZMemberCardQRController.h"
#include "platform/ui/Screen.h"
#include "cards/MZMemberCardService.h"
#include "chat/screens/MZSendChooseUserViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PhotoAlbum.h"
#include "tests/cards/CardScreensTestSupport.h"
#include "tests/support/qr/QrReader.h"
#include "ui/MZQRCodeViewController.h"
#include "ui/PLActionView.h"
#include "web/share/MZShareController.h"

namespace cardstest {
namespace {

using nlohmann::json;
using S = MZMemberCardService;
using Rows = std::vector<std::vector<std::string>>;
namespace ui = mztest::ui;

// Opens card details from canned service replies, presses their rows, more button and alerts, and
// compares the requests sent, the toasts, the rows and the changes announced. A test queues its
// replies on http, calls open, and then acts through tapRow and more, which both work on the
// detail that open stored. The subscription made in SetUp records what the detail announces in
// told and updates. gtest builds a new fixture object for each test, so these records start empty
// every time.
class CardDetail : public CardScreenTest {
 protected:
  // The base set-up runs first, then the subscription is added. The observer writes to told and
  // updates by reference, so it must not outlive the fixture.
  void SetUp() override {
    CardScreenTest::SetUp();
    // What the card list hears from the detail.
    cardChanges.add(MZMemberCardChanges::shared().observeCardChanged([&told = told, &updates = updates](const MZMemberCardChanges::Change& change) {
      told.push_back(change);
      ++updates;
    }));
  }
  // Parses reply with the service's own parser, copies the result into a shared model and sets it
  // before the push, so the view loads with its card. The parse result is dereferenced straight
  // away, so reply has to be a dictionary that cardFromDictionary accepts.
  std::shared_ptr<MZMemberCardDetailController> open(const json& reply) {
    detail = MZMemberCardScreens::make<MZMemberCardDetailController>();
    detail->setMemberCard(std::make_shared<MZMemberCardModel>(*S::cardFromDictionary(reply)));
    push(detail);
    return detail;
  }
  // Selects the first row, going section by section, whose text starts with the given text. rfind
  // with position 0 is a prefix test, so 会员人数 finds "会员人数 | 3人" whatever the count. The texts are
  // read once before the tap and the method returns right after it, so rows rebuilt by the tap are
  // not walked again.
  void tapRow(const std::string& text) {
    auto sections = rowTexts(*detail->tableView);
    for (std::size_t s = 0; s < sections.size(); ++s) {
      for (std::size_t r = 0; r < sections[s].size(); ++r) {
        if (sections[s][r].rfind(text, 0) == 0) {
          ASSERT_TRUE(ui::selectRow(*detail->tableView, platform::IndexPath::forRow(static_cast<long>(r), static_cast<long>(s))));
          settle();
          return;
        }
      }
    }
    // Reached only when no row matched, since the first match returns from inside the loops. FAIL
    // leaves tapRow alone; the calling test goes on.
    FAIL() << "no row " << text;
  }
  bool hasMoreButton() { return detail->navigationItem().rightBarButtonItem() != nullptr; }
  // Presses the more button and then the named entry of the alert it brings up, settling after
  // each so that the next alert is up. Deleting and delisting then ask a second question, which
  // the caller answers with 确定 or 取消.
  void more(const char* destructive) {
    ASSERT_TRUE(hasMoreButton());
    ASSERT_TRUE(ui::tap(*detail->navigationItem().rightBarButtonItem()));
    settle();
    ASSERT_TRUE(ui::pressAlertButton(destructive));
    settle();
  }
  std::shared_ptr<MZMemberCardDetailController> detail;
  int updates = 0;
  std::vector<MZMemberCardChanges::Change> told;
  // Declared after told and updates and therefore destroyed before them, as the observer it holds
  // refers to both.
  platform::Subscriptions cardChanges;
};

// The last case repeats the card of the first at level 0: the rows are the same, the more button
// is gone. A delisted timed card has no button either, even at level 1. Timed cards gain a QR
// section at the front and a closing section that depends on is_display.
TEST_F(CardDetail, RowsFollowTheCardKindAndTheMoreButtonTheLevel) {
  struct Case {
    const char* what;
    json card;
    std::int64_t level;
    // The expected sections in order, each a list of row texts in the form rowTexts gives, with
    // title and value joined by a bar.
    Rows rows;
    bool more;
  };
  const std::vector<std::string> steps = {"基础设置", "领取设置", "使用设置"};
  const std::vector<Case> cases = {
      {"normal", card(1), 1, {{"会员人数 | 3人"}, steps}, true},
      {"normal without holders", card(1, {{"member_amount", 0}}), 1, {{"会员人数 | 0人"}, steps}, true},
      {"listed timed", timedCard(2), 1, {{"会员卡二维码"}, {"会员人数 | 3人"}, steps, {"发放会员卡"}}, true},
      {"delisted timed", timedCard(2, {{"is_display", 0}}), 1, {{"会员卡二维码"}, {"会员人数 | 3人"}, steps, {"上架"}}, false},
      {"customer service", card(1), 0, {{"会员人数 | 3人"}, steps}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before open, so that the detail is built under this level.
    setLevel(c.level);
    open(c.card);
    EXPECT_EQ(detail->title(), "会员卡详情");
    EXPECT_EQ(rowTexts(*detail->tableView), c.rows);
    EXPECT_EQ(hasMoreButton(), c.more);
    nav->popToRootViewController(false);
    settle();
  }
}

// Compares a delisted timed card with a normal one. The first shows its price, its term of 30 days
// and the shadow; the second hides price and shadow and reads as unlimited.
TEST_F(CardDetail, TheFaceShowsTheTermOfATimedCard) {
  open(timedCard(2, {{"is_display", 0}}));
  // The first face is looked up by its tag in the view tree, which also proves that it is part of
  // the screen; the second is read from the detail's field.
  auto face = std::dynamic_pointer_cast<MZMemberInfoView>(detail->view()->viewWithTag(MZMemberCardDetailController::kFaceTag));
  ASSERT_TRUE(face);
  EXPECT_EQ(face->memberNameLB->text(), "卡2");
  EXPECT_EQ(face->priceLB->text(), "¥ 19.90");
  EXPECT_EQ(face->deadlineLB->text(), "30天期限");
  EXPECT_FALSE(face->shadowIV->isHidden());
  nav->popToRootViewController(false);
  open(card(1));
  face = detail->memberInfoView;
  EXPECT_EQ(face->deadlineLB->text(), "有效期：无限制");
  EXPECT_TRUE(face->priceLB->isHidden());
  EXPECT_TRUE(face->shadowIV->isHidden());
}

// The reply is set without once, so it answers both rounds. The question names the number of
// holders for 3 and leaves it out for 0.
TEST_F(CardDetail, DeletingAsksWithTheHolderCountAndHandsBackToTheList) {
  http->on("POST", gateway(S::kDelete.path)).json(success(true));
  for (int holders : {3, 0}) {
    SCOPED_TRACE(holders);
    open(card(7, {{"member_amount", holders}}));
    more("删除");
    const auto alert = ui::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, holders ? "你确定要删除这张已有3人的会员卡吗？" : "你确定要删除这张会员卡吗？");
    ASSERT_TRUE(ui::pressAlertButton("确定"));
    settle();
    // An accepted deletion closes the detail by itself; this makes sure that each round starts
    // from the root all the same.
    nav->popToRootViewController(false);
  }
  const auto sentDeletes = sentTo(S::kDelete.path);
  ASSERT_EQ(sentDeletes.size(), 2u);
  EXPECT_EQ(sent(sentDeletes[0]).at("membercard_id"), "7");
  // Each accepted deletion is announced once, so two rounds make two.
  EXPECT_EQ(updates, 2);
}

// The three replies marked once are used up in order: success(false), an error with a message,
// then success(true). The first two leave the detail on top and announce nothing; the third closes
// it and announces Removed with id 7.
TEST_F(CardDetail, ADeletedCardClosesItsDetailAndTellsTheList) {
  http->on("POST", gateway(S::kDelete.path)).once().json(success(false));
  http->on("POST", gateway(S::kDelete.path)).once().json(refused("该卡已有订单"));
  http->on("POST", gateway(S::kDelete.path)).once().json(success(true));
  open(card(7));
  for (int attempt = 0; attempt < 2; ++attempt) {  // refused quietly, then with the server's words
    more("删除");
    ASSERT_TRUE(ui::pressAlertButton("确定"));
    settle();
    EXPECT_EQ(top(), detail);
  }
  // Two refusals give one toast, because success(false) carries no words to show.
  EXPECT_EQ(toasts(), std::vector<std::string>{"该卡已有订单"});
  EXPECT_TRUE(told.empty());
  more("删除");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  // The refusal read above no longer appears here: toasts hands over what was shown since its last
  // call, so a test should read it once per step.
  EXPECT_EQ(toasts(), std::vector<std::string>{"删除成功"});
  EXPECT_EQ(told, (std::vector<MZMemberCardChanges::Change>{{MZMemberCardChanges::Change::Kind::Removed, 7}}));
  EXPECT_EQ(top(), root);
}

// Listing goes out straight from the row tap, delisting only after 确定 in a second alert. One
// detail object is followed throughout: is_display goes from 0 to 1 and back to 0, and the last
// row and the more button follow it without a reopen.
TEST_F(CardDetail, ListingAsksNothingDelistingAsksAndTheScreenChangesInPlace) {
  http->on("POST", gateway(S::kListing.path)).json(success(true));
  http->on("POST", gateway(S::kDelisting.path)).json(success(true));
  open(timedCard(4, {{"is_display", 0}}));
  tapRow("上架");
  EXPECT_EQ(sentTo(S::kListing.path).size(), 1u);
  EXPECT_EQ(detail->memberCard->is_display, 1);
  EXPECT_TRUE(hasMoreButton());
  EXPECT_EQ(rowTexts(*detail->tableView).back(), std::vector<std::string>{"发放会员卡"});
  EXPECT_TRUE(detail->memberInfoView->shadowIV->isHidden());
  EXPECT_EQ(told, (std::vector<MZMemberCardChanges::Change>{{MZMemberCardChanges::Change::Kind::Listed, 4}}));

  more("下架");
  const auto question = ui::visibleAlert();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->message, "你确定要下架这张会员卡吗？");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  // Checked before the second attempt, since a request sent in spite of 取消 could not be told apart
  // later.
  EXPECT_TRUE(sentTo(S::kDelisting.path).empty());
  more("下架");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(sent(sentTo(S::kDelisting.path).at(0)).at("membercard_id"), "4");
  EXPECT_EQ(detail->memberCard->is_display, 0);
  EXPECT_FALSE(hasMoreButton());
  EXPECT_EQ(rowTexts(*detail->tableView).back(), std::vector<std::string>{"上架"});
  // Only the last entry is compared, as told still holds the Listed change from the first half.
  EXPECT_EQ(told.back(), (MZMemberCardChanges::Change{MZMemberCardChanges::Change::Kind::Delisted, 4}));
}

// Follows the card from the row to the share sheet and on to the send screen. Item 0 of the sheet
// is 发送给客户, and choosing it presents the registered screen filled with the card's id, name and
// shortened link.
TEST_F(CardDetail, IssuingSharesTheTakePageAndSendsTheCardToACustomer) {
  http->on("POST", gateway("mzv.utility.url/1.0.0/toShort")).json({{"response", {{"short_url", "http://t/9"}}}});
  // The send screen asks for the customers in reception as it opens.
  http->on("GET", "/mobile/api/chat/fans/list")
      .json({{"code", 0}, {"msg", ""}, {"data", {{"count", 0}, {"data_list", json::array()}}}});
  std::shared_ptr<MZSendChooseUserViewController> given;
  // The factory keeps a pointer to the screen it makes, which is how the test gets hold of it
  // afterwards. It captures given by reference, so it may only run while this test does.
  platform::ScreenRegistry::shared().registerScreen("Webview", "sendproductnv", [&] {
    given = std::make_shared<MZSendChooseUserViewController>();
    return platform::NavigationController::make(given);
  });
  open(timedCard(9, {{"name", "金卡"}}));
  tapRow("发放会员卡");
  const auto& sheet = MZShareController::shareInstance().requests().back();
  EXPECT_EQ(sheet.sort, (std::vector<std::string>{"发送给客户", "微信", "朋友圈", "QQ好友", "QQ空间", "复制链接", "微博", "短信"}));
  EXPECT_EQ(sheet.title, "抢领金卡会员卡，享受会员特权和购物特惠，还有更多会员福利哦！");
  EXPECT_EQ(sheet.shortTitle, "金卡");
  EXPECT_EQ(sheet.url, "http://card/9");
  ASSERT_TRUE(MZShareController::shareInstance().actionView());
  MZShareController::shareInstance().actionView()->clickedItemAtIndex(0);
  ui::advance(1);
  settle();
  ASSERT_TRUE(given);
  EXPECT_EQ(given->sendType, 2);
  EXPECT_EQ(given->content, "9");
  EXPECT_EQ(given->customerContent, "【金卡】http://t/9");
  EXPECT_TRUE(std::dynamic_pointer_cast<platform::NavigationController>(detail->presentedViewController()));
}

// The step works on a card of its own, so edits stay off the detail until backReload hands the
// copy over. Setting membercard_type to 2 on a normal card makes the QR section appear at the
// front, which shows that the rows are built again from the card handed back.
TEST_F(CardDetail, AStepEditsACopyAndItsSaveComesBackToTheFaceAndTheList) {
  stubSelections();
  open(card(3));
  // The picture does not come from the reply, so it is set by hand; the check on the step's card
  // shows that copying carries it along.
  detail->memberCard->bgImage = platform::Image(2, 2);
  tapRow("领取设置");
  auto step = std::dynamic_pointer_cast<MZStepTwoController>(top());
  ASSERT_TRUE(step && step->backReload);
  EXPECT_NE(step->memberCard, detail->memberCard);
  EXPECT_TRUE(step->memberCard->bgImage);
  step->memberCard->name = "新名字";
  step->memberCard->membercard_type = 2;
  // Plays the step's save by calling its hand-back directly. The step stays on the stack until the
  // back tap.
  step->backReload(step->memberCard);
  ASSERT_TRUE(ui::tapBack(*nav));
  settle();
  EXPECT_EQ(detail->memberCard->name, "新名字");
  EXPECT_EQ(detail->memberInfoView->memberNameLB->text(), "新名字");
  EXPECT_EQ(rowTexts(*detail->tableView).front(), std::vector<std::string>{"会员卡二维码"});
  EXPECT_EQ(told, (std::vector<MZMemberCardChanges::Change>{{MZMemberCardChanges::Change::Kind::Edited, 3}}));
}

// With no holders the tap leaves the detail on top. With the usual 3 it opens the list for card 5
// with type 0, the type that searches by card and not by tag.
TEST_F(CardDetail, HoldersOpenOnlyWhenThereAreAny) {
  http->on("POST", gateway(S::kFansSearch.path)).json({{"response", {{"users", json::array()}}}});
  open(card(1, {{"member_amount", 0}}));
  tapRow("会员人数");
  EXPECT_EQ(top(), detail);
  nav->popToRootViewController(false);
  open(card(5));
  tapRow("会员人数");
  auto holders = std::dynamic_pointer_cast<MZCustomerMemberController>(top());
  ASSERT_TRUE(holders);
  EXPECT_EQ(holders->title(), "会员人数");
  EXPECT_EQ(holders->memberId, 5);
  EXPECT_EQ(holders->type, 0);
}

// The shop's logo, the card's name and the code lie below the navigation bar, one under another.
TEST_F(CardDetail, TheQRScreenShowsTheLogoWholeBelowTheBar) {
  open(timedCard(6));
  tapRow("会员卡二维码");
  auto qr = std::dynamic_pointer_cast<MZMemberCardQRController>(top());
  ASSERT_TRUE(qr);
  // Window positions put views with different parents on one scale, so bar, logo, label and code
  // can be compared directly.
  const double bar = ui::windowBottom(*nav->navigationBar());
  EXPECT_GE(ui::windowTop(*qr->shopLogoImageView), bar);
  EXPECT_GE(ui::windowTop(*qr->cardNameLabel), ui::windowBottom(*qr->shopLogoImageView));
  EXPECT_GE(ui::windowTop(*qr->qrImageView), ui::windowBottom(*qr->cardNameLabel));
  // The column must also end within the screen, so nothing above the save button may push it past
  // the bottom edge.
  EXPECT_LE(ui::windowBottom(*qr->savePhotoButton), platform::Screen::main().bounds().height());
}

TEST_F(CardDetail, TheQRCodeReadsBackAsTheTakePageAndIsSaved) {
  open(timedCard(6));
  tapRow("会员卡二维码");
  auto qr = std::dynamic_pointer_cast<MZMemberCardQRController>(top());
  ASSERT_TRUE(qr && qr->qrImage);
  EXPECT_EQ(qr->title(), "会员卡二维码");
  EXPECT_EQ(qr->cardNameLabel->text(), "卡6");
  EXPECT_EQ(mztest::readQrCodes(*qr->qrImage), std::vector<std::string>{"http://card/6"});
  // Modules stay sharp: every pixel is black or white, in squares of 15.
  const auto modules = MZQRCodeViewController::qrModules("http://card/6");
  ASSERT_TRUE(modules);
  // Each module becomes 15 pixels, so a code 25 modules wide has to give a picture 375 pixels
  // wide.
  EXPECT_EQ(qr->qrImage->pixelWidth(), modules->pixelWidth() * 15);

  struct Case {
    const char* what;
    platform::PhotoAlbum::Answer answer;
    platform::MediaAuthorization status;
    // Counts attempts, not successes: a write that fails still counts as 1, and only the denied
    // case expects 0.
    std::size_t writes;
    std::vector<std::string> toasts;
  };
  using Status = platform::MediaAuthorization;
  const std::vector<Case> cases = {
      {"saved", platform::PhotoAlbum::Answer::Granted, Status::Authorized, 1, {"照片已经存于相册"}},
      {"the write fails", platform::PhotoAlbum::Answer::Failure, Status::Authorized, 1, {"照片存储失败"}},
      {"no permission", platform::PhotoAlbum::Answer::Granted, Status::Denied, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the shared album makes the next shared() start afresh, so calls counts this case
    // alone.
    platform::PhotoAlbum::setShared(nullptr);
    platform::PhotoAlbum::shared()->setAnswer(c.answer);
    platform::AlbumSource::shared()->setAuthorization(c.status);
    ASSERT_TRUE(ui::tapButton(MZMemberCardQRController::kSaveTitle));
    // Runs what the tap queued on the main loop before the album and the toasts are looked at.
    platform::RunLoop::main().runPending();
    EXPECT_EQ(platform::PhotoAlbum::shared()->calls().size(), c.writes);
    EXPECT_EQ(toasts(), c.toasts);
    // Without permission the merchant is told where to grant it, and nothing is written.
    const auto alert = ui::visibleAlert();
    // writes doubles as the sign of permission: 1 expects no alert, 0 expects the message about
    // photo access.
    EXPECT_EQ(alert ? alert->message : "", c.writes ? "" : MZDeviceAccess::kPhotoDeniedMessage);
    if (alert) EXPECT_TRUE(ui::pressAlertButton("好的"));
  }
  // An empty text yields null, not an empty picture, so callers have to check the result.
  EXPECT_EQ(MZMemberCardQRController::generationQRCodeWithString(""), nullptr);
}

}  // namespace
}  // namespace cardstest
