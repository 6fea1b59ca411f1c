// The bubble cell: the send state read from `m_id`, taps that reach the screen only for sent
// messages, the resend sheet and the resend of each kind, posting and its failure, the avatars
// with their fallbacks, the playing recording and the clean-up when a cell is reused; the bubble
// background stretched between its caps.
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "chat/MZChatStoreSupport.h"
#include "chat/UserMessage.h"
#include "platform/store/FetchRequest.h"
#include "chat/MZSocketMessageModel.h"
#include "chat/screens/CTView.h"
#include "chat/screens/MZChatBubbleCell.h"
#include "chat/screens/MZChatScreens.h"
#include "platform/foundation/UserDefaults.h"
#include "media/CIVDiskCache.h"
#include "media/MZQiniuTokenService.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/chat/screens/InboxTestSupport.h"
#include "tests/support/ui/FakeImageLoader.h"
#include "ui/MZColorManager.h"

namespace {

using nlohmann::json;

// Tests build a message with model(), hand it to a fresh cell with show() and drive taps with
// tap(), so a cell is checked without a chat list around it. Because the cell and the test share
// the model's `message`, a test can change a field before show() and read back afterwards what the
// cell wrote into it.
class BubbleCellTest : public chattest::ChatTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    chattest::ChatTest::SetUp();
    showNavigationStack();
    images = mztest::FakeImageLoader::install();
    // The playing id is static on the cell class, so a value set by one test, such as 9 for the
    // playing recording, would otherwise still hold in the next one.
    MZChatBubbleCell::setPlayingMId(0);
  }
  void TearDown() override {
    // The image loader is shared by the whole process, so it is dropped here, before the base
    // tears down, rather than carried into a later test.
    platform::ImageLoader::setShared(nullptr);
    chattest::ChatTest::TearDown();
  }
  // Makes one message of the given kind: only "text" has content and only "image" has an address.
  // `transmit` picks the side, "out" for the shop and "in" for a customer. `id` doubles as the
  // send state: 0 is on its way, -1 has failed, 1 and above is sent. Admin 7 always comes with a
  // picture address, so a shop cell asks for that picture unless the test changes the record.
  static std::shared_ptr<MZBubbleCellModel> model(const std::string& type, std::int64_t id, const std::string& transmit = "out") {
    MZSocketMessageModel m;
    m.m_id = id;
    m.uid = "buyer-1";
    m.register_type = "weixin";
    m.created_time = 1000;
    m.content = type == "text" ? "有货" : "";
    m.message_type = type;
    // A recording with an address would be fetched to be measured; these tests need no length.
    m.resource_url = type == "image" ? "http://img.local/a.jpg" : "";
    m.transmit = transmit;
    m.manager_id = 7;
    m.manager_nickname = "小王";
    m.manager_avatar = "http://img.local/admin.png";
    return MZBubbleCellModel::instanceFromMessage(m);
  }
  // The cell type is read from the model twice, for the reuse identifier and for the
  // configuration, so the two agree. No frame is set here; a test that checks positions must set
  // one and lay the cell out itself.
  std::shared_ptr<MZChatBubbleCell> show(const std::shared_ptr<MZBubbleCellModel>& m) {
    auto cell = std::make_shared<MZChatBubbleCell>(MZChatBubbleCell::identifierForType(m->getCellType()));
    cell->configCellFromData(m, m->getCellType());
    return cell;
  }
  // Returns false when the view has no recognizer, so ASSERT_TRUE(tap(...)) also proves that one
  // was attached. Only the first recognizer is performed.
  static bool tap(platform::View& view) {
    if (view.gestureRecognizers().empty()) return false;
    return view.gestureRecognizers().front()->perform(platform::Point(1, 1));
  }
  // Kept so that a test can make the load of a given address fail and watch the fallback.
  std::shared_ptr<mztest::FakeImageLoader> images;
};

TEST_F(BubbleCellTest, TheSendStateFollowsTheMessageId) {
  struct Case {
    std::int64_t id;
    bool spinning, failedShown;
  };
  // The spinner and the failed button exclude each other: id 0 spins, -1 shows the button, 42
  // shows neither.
  for (const auto& c : std::vector<Case>{{0, true, false}, {-1, false, true}, {42, false, false}}) {
    auto cell = show(model("text", c.id));
    EXPECT_EQ(cell->sendingIndicator->isAnimating(), c.spinning) << c.id;
    EXPECT_EQ(!cell->failedBT->isHidden(), c.failedShown) << c.id;
  }
  // A customer's message shows no state whatever its id.
  auto customer = show(model("text", 0, "in"));
  // Id 0 would spin on a shop message; here the direction overrules it.
  EXPECT_FALSE(customer->sendingIndicator->isAnimating());
  EXPECT_TRUE(customer->failedBT->isHidden());
}

TEST_F(BubbleCellTest, TapsReachTheScreenOnlyForSentMessages) {
  for (const std::string type : {"image", "voice", "card"}) {
    for (const std::int64_t id : {0, -1, 9}) {
      SCOPED_TRACE(type + " " + std::to_string(id));
      auto m = model(type, id);
      auto cell = show(m);
      std::shared_ptr<MZBubbleCellModel> gotModel;
      std::shared_ptr<MZChatBubbleCell> gotCell;
      int calls = 0;
      // Calls are counted apart from the arguments because each delivered tap passes null for
      // either the model or the cell, so a null alone would not show that the block stayed silent.
      cell->cellTabBlock = [&](auto tappedModel, auto tappedCell) {
        ++calls;
        gotModel = tappedModel;
        gotCell = tappedCell;
      };
      // The tap must succeed for unsent messages too: the recognizer is attached whatever the id,
      // and the decision to stay silent is made when the tap arrives.
      ASSERT_TRUE(tap(*cell->bubbleIV));
      // Ids 0 and -1 give no call, 9 gives exactly one.
      EXPECT_EQ(calls, id >= 1 ? 1 : 0);
      if (id < 1) continue;
      // A recording hands over the cell (it plays there); pictures and cards their model.
      EXPECT_EQ(gotCell, type == "voice" ? cell : nullptr);
      EXPECT_EQ(gotModel, type == "voice" ? nullptr : m);
    }
  }
}

TEST_F(BubbleCellTest, AvatarTapsNameTheAdminOrNobody) {
  std::vector<std::optional<std::int32_t>> taps;
  auto shop = show(model("text", 3));
  shop->avatarTabBlock = [&](auto id) { taps.push_back(id); };
  ASSERT_TRUE(tap(*shop->avatarIV));
  auto customer = show(model("text", 3, "in"));
  customer->avatarTabBlock = [&](auto id) { taps.push_back(id); };
  ASSERT_TRUE(tap(*customer->avatarIV));
  // The shop's avatar yields manager_id 7. The customer's still calls the block, but with no id,
  // so the receiver must handle an empty optional.
  EXPECT_EQ(taps, (std::vector<std::optional<std::int32_t>>{7, std::nullopt}));
}

// The content lies inside its bubble, on either side of the row: the row's text a person reads.
TEST_F(BubbleCellTest, TheContentLiesInsideItsBubble) {
  for (const char* transmit : {"out", "in"}) {
    SCOPED_TRACE(transmit);
    auto cell = show(model("text", 3, transmit));
    // No table sizes the cell here, so the row gets its 320 by 68 frame by hand and is laid out at
    // once; the positions below mean nothing before that.
    cell->setFrame(platform::Rect(0, 0, 320, 68));
    cell->layoutIfNeeded();
    ASSERT_EQ(cell->contentCTV->subviews().size(), 1u);
    const auto& text = *cell->contentCTV->subviews().front();
    // The text sits inside contentCTV, so its bounds are converted to the cell's coordinates
    // before they are compared with the bubble's frame.
    const auto inRow = text.convertRect(text.bounds(), cell.get());
    const auto bubble = cell->bubbleIV->frame();
    EXPECT_GE(inRow.minX(), bubble.minX());
    EXPECT_LE(inRow.maxX(), bubble.maxX());
    EXPECT_LE(inRow.maxX(), 320);
  }
}

// One cell is configured twice, first as a text message and then as a time row, as happens when a
// list reuses it. Whatever the second configuration does not clear would show up here.
TEST_F(BubbleCellTest, ReuseLeavesNothingOfTheEarlierMessage) {
  auto cell = show(model("text", 3));
  ASSERT_EQ(cell->contentCTV->subviews().size(), 1u);
  ASSERT_TRUE(std::dynamic_pointer_cast<CTView>(cell->contentCTV->subviews().front()));
  auto time = model("text", 3);
  time->message->transmit = "time";
  auto timeRow = MZBubbleCellModel::instanceFromMessage(*MZSocketMessageModel::instanceForDateModel(1000));
  cell->configCellFromData(timeRow, MZBubbleCellModel::kTimeRow);
  EXPECT_TRUE(cell->contentCTV->subviews().empty());
  // A recognizer left behind would let a tap on the time row act for the earlier message.
  EXPECT_TRUE(cell->bubbleIV->gestureRecognizers().empty());
  EXPECT_TRUE(cell->avatarIV->gestureRecognizers().empty());
  EXPECT_TRUE(cell->voiceIV->isHidden());
  // The time row shows its date in messageLB, so the label has to be visible and filled.
  EXPECT_FALSE(cell->messageLB->isHidden());
  EXPECT_FALSE(cell->messageLB->text().empty());
}

TEST_F(BubbleCellTest, OnlyThePlayingRecordingAnimates) {
  // Set before the cells are shown, because a cell compares its message id with the playing id
  // while it is configured.
  MZChatBubbleCell::setPlayingMId(9);
  struct Case {
    std::int64_t id;
    bool animating;
  };
  for (const auto& c : std::vector<Case>{{9, true}, {8, false}, {0, false}}) {
    auto cell = show(model("voice", c.id, "in"));
    EXPECT_EQ(cell->voiceIV->isAnimating(), c.animating) << c.id;
    EXPECT_FALSE(cell->voiceIV->isHidden());
    // The three frames and the one-second cycle are set on still recordings as well; only the
    // animation itself depends on the playing id.
    EXPECT_EQ(cell->voiceIV->animationImages().size(), 3u);
    EXPECT_DOUBLE_EQ(cell->voiceIV->animationDuration(), 1.0);
  }
  // The playing id belongs to the class: a cell shown again later still animates.
  auto again = show(model("voice", 9, "out"));
  // The recordings above were customer messages; this one is the shop's, so the match holds for
  // both directions.
  EXPECT_TRUE(again->voiceIV->isAnimating());
}

TEST_F(BubbleCellTest, ShopAvatarsFallBackAsTheAdminRecordAllows) {
  platform::UserDefaults::standard().set("team_logo", json("http://img.local/logo.png"));
  const auto defaultAvatar = MZColorManager::imageForDefaultAvatar();
  // `requested` and `defaultShown` can both apply: the default avatar stands in while the
  // requested picture has not arrived, and the fake loader delivers nothing by itself.
  struct Case {
    std::int32_t managerId;
    std::optional<std::string> avatar;
    std::string nickname;
    std::string requested;  // the address loaded, empty for none
    bool defaultShown;
  };
  // Manager id 0 takes the team logo although the record has its own picture. For admin 7, a null
  // or empty address loads nothing and shows the default. The upload_files/avatar.png address is
  // not loaded either: with a nickname the cell draws a picture of its own, without one it falls
  // back to the default. Any other address here is requested, with the default shown meanwhile.
  for (const auto& c : std::vector<Case>{
           {0, std::string("http://img.local/admin.png"), "小王", "http://img.local/logo.png", true},
           {7, std::nullopt, "小王", "", true},
           {7, std::string(""), "小王", "", true},
           {7, std::string("http://cdn.local/upload_files/avatar.png"), "小王", "", false},
           {7, std::string("http://cdn.local/upload_files/avatar.png"), "", "", true},
           {7, std::string("http://img.local/admin.png"), "小王", "http://img.local/admin.png", true},
       }) {
    SCOPED_TRACE(std::to_string(c.managerId) + " " + c.avatar.value_or("<null>") + " " + c.nickname);
    auto m = model("text", 3);
    m->message->manager_id = c.managerId;
    m->message->manager_avatar = c.avatar;
    m->message->manager_nickname = c.nickname;
    auto cell = show(m);
    EXPECT_EQ(cell->avatarIV->imageURL(), c.requested);
    EXPECT_EQ(cell->avatarIV->image() == defaultAvatar, c.defaultShown);
    // This holds for the null row too: configuring the cell leaves a value in the message's
    // manager_avatar, so show() changes the model it is given.
    EXPECT_TRUE(m->message->manager_avatar.has_value());
  }
  // An admin's picture that does not load becomes the letter avatar.
  auto cell = show(model("text", 3));
  // The failure is reported by hand, and settle() then lets the cell react before its image is
  // read.
  ASSERT_TRUE(images->fail("http://img.local/admin.png"));
  settle();
  ASSERT_TRUE(cell->avatarIV->image());
  EXPECT_NE(cell->avatarIV->image(), defaultAvatar);
}

TEST_F(BubbleCellTest, ACustomerAvatarTriesTheThumbnailThenTheAddress) {
  auto m = model("text", 3, "in");
  m->message->avatar = "http://img.local/buyer.png";
  auto cell = show(m);
  // The thumbnail's address is the picture's own address with "!160x160.jpg" appended; the plain
  // address is tried only after that one fails.
  EXPECT_EQ(cell->avatarIV->imageURL(), "http://img.local/buyer.png!160x160.jpg");
  ASSERT_TRUE(images->fail("http://img.local/buyer.png!160x160.jpg"));
  settle();
  EXPECT_EQ(cell->avatarIV->imageURL(), "http://img.local/buyer.png");
  // Without any address there is nothing to try, and the default avatar is shown.
  m->message->avatar.reset();
  auto none = show(m);
  EXPECT_EQ(none->avatarIV->image(), MZColorManager::imageForDefaultAvatar());
}

TEST_F(BubbleCellTest, TheFailedButtonOffersDeleteAndResend) {
  auto cell = show(model("text", -1));
  std::vector<long> chosen;
  cell->resendBlock = [&](long index, MZChatBubbleCell& from) {
    EXPECT_EQ(&from, cell.get());
    chosen.push_back(index);
  };
  cell->failedBT->sendActions(platform::kTouchUpInside);
  auto sheet = platform::screen::visibleAlert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->buttons, (std::vector<std::string>{"删除", "重发", "取消"}));
  ASSERT_TRUE(platform::screen::pressAlertButton("重发"));
  // The block receives the button's position in the sheet: 删除 is 0, 重发 is 1. Reordering the
  // buttons would change what the receiver does.
  EXPECT_EQ(chosen, (std::vector<long>{1}));
}

TEST_F(BubbleCellTest, AResentMessageIsPostedAgainWhateverItsKind) {
  // Text and kinds the cell cannot upload (a goods card here) go out again as they stand.
  http->on("POST", inboxtest::chatPath("send/message")).json({{"code", 0}, {"msg", ""}, {"data", {{"m_id", 88}}}});
  for (const std::string type : {"text", "card"}) {
    SCOPED_TRACE(type);
    auto m = model(type, -1);
    // model() gives content to text only, so it is set here for the card as well, and the posted
    // content can be checked for both kinds.
    m->message->content = "商品 123";
    auto cell = show(m);
    // The request log keeps growing through the loop, so each round compares with its own starting
    // count.
    const auto before = http->requests().size();
    cell->resendCurrentMessageWithFans_type("weixin");
    // The id goes back to 0 within the call, before any reply, which is what brings the spinner
    // back.
    EXPECT_EQ(m->message->m_id, 0);
    EXPECT_TRUE(cell->sendingIndicator->isAnimating());
    // Id 0 means pending, so the wait ends on success and on failure alike; the next check tells
    // 88 from -1.
    ASSERT_TRUE(waitFor([&] { return m->message->m_id != 0; }));
    EXPECT_EQ(m->message->m_id, 88);
    EXPECT_FALSE(cell->sendingIndicator->isAnimating());
    EXPECT_TRUE(cell->failedBT->isHidden());
    // Exactly one more request: the message is posted without an upload before it.
    ASSERT_EQ(http->requests().size(), before + 1);
    // The message travels as JSON text inside the form parameter "data", so it is parsed before
    // its fields are compared.
    const auto sent = json::parse(http->requests().back().parameters().at("data"));
    EXPECT_EQ(sent.at("response_type"), type);
    EXPECT_EQ(sent.at("content"), "商品 123");
    EXPECT_EQ(sent.at("uid"), "buyer-1");
  }
}

TEST_F(BubbleCellTest, AnUploadedPictureIsInTheImageCacheUnderItsAddressAndItsThumbnailsAddress) {
  // Three replies are scripted, one for each step: the upload token, the upload that returns the
  // picture's address, and the message post that returns the id.
  http->on("POST", "/api/oauthentry").withApiMethod(MZQiniuTokenService::kMethod).json({{"response", {{"upload_token", "T1"}}}});
  http->on("POST", "/").json(
      {{"data", {{"attachment_id", 31}, {"attachment_full_url", "http://cdn.local/f/31.jpg"}, {"attachment_file", "f/31.jpg"}}}});
  http->on("POST", inboxtest::chatPath("send/message")).json({{"code", 0}, {"msg", ""}, {"data", {{"m_id", 92}}}});
  const auto jpeg = platform::ImageCodec::encodeJPEG(platform::Image(400, 300, 1, platform::Color::gray()), 1.0);
  ASSERT_TRUE(jpeg);
  auto m = model("image", 0);
  // model() gives a picture an address; it is cleared so that the one found afterwards can only
  // come from the upload's reply.
  m->message->resource_url.clear();
  auto cell = show(m);
  cell->postCurrentMessageWithData(*jpeg, 1, "weixin");
  ASSERT_TRUE(waitFor([&] { return m->message->m_id != 0; }));
  EXPECT_EQ(m->message->m_id, 92);
  EXPECT_EQ(m->message->resource_url, "http://cdn.local/f/31.jpg");
  // Work may still be queued when the id arrives, so the queues are emptied before the cache is
  // read.
  platform::DispatchQueue::drainAll();
  EXPECT_EQ(CIVDiskCache::dataForKey("http://cdn.local/f/31.jpg"), *jpeg) << "the bytes that went up";
  const auto thumbnail = CIVDiskCache::dataForKey("http://cdn.local/f/31.jpg!160x160.jpg");
  ASSERT_TRUE(thumbnail);
  const auto decoded = platform::ImageCodec::decode(*thumbnail);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixelHeight(), 200) << "the shorter side becomes 200";
  // 400 x 300 is scaled by 200/300, and 400 x 2/3 = 266.7 rounds to 267.
  EXPECT_EQ(decoded->pixelWidth(), 267);
}

TEST_F(BubbleCellTest, AFailedPostShowsTheFailureAndAnAlert) {
  // A reply with a code other than 0 counts as a failure even though the request itself went
  // through, and its `msg` becomes the alert's text.
  http->on("POST", inboxtest::chatPath("send/message")).json({{"code", 30001}, {"msg", "客户已离开"}});
  auto m = model("text", 0);
  auto cell = show(m);
  cell->postCurrentMessage();
  ASSERT_TRUE(waitFor([&] { return m->message->m_id != 0; }));
  EXPECT_EQ(m->message->m_id, -1);
  EXPECT_TRUE(cell->failedBT->isHidden() == false);
  auto alert = platform::screen::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "客户已离开");
  EXPECT_EQ(alert->buttons, (std::vector<std::string>{"好的"}));
}

// The failure is decided inside the call: the id is -1 again when it returns, and no request has
// gone out, so there is nothing to wait for. The image has an address and the voice has none, yet
// both end the same way, as neither cell holds the media to upload.
TEST_F(BubbleCellTest, AResentPictureWithoutItsPictureFailsAtOnce) {
  for (const std::string type : {"image", "voice"}) {
    SCOPED_TRACE(type);
    auto m = model(type, -1);
    auto cell = show(m);
    const auto before = http->requests().size();
    cell->resendCurrentMessageWithFans_type("weixin");
    EXPECT_EQ(m->message->m_id, -1);
    EXPECT_FALSE(cell->failedBT->isHidden());
    EXPECT_EQ(http->requests().size(), before);
  }
  // One toast for each of the two kinds.
  EXPECT_EQ(chattest::ChatTest::toasts.size(), 2u);
}

TEST_F(BubbleCellTest, ASentMessageWritesItsConversationRow) {
  http->on("POST", inboxtest::chatPath("send/message")).json({{"code", 0}, {"msg", ""}, {"data", {{"m_id", 91}}}});
  auto m = model("image", 0);
  auto cell = show(m);
  cell->to_nickname = "陈小姐";
  cell->postCurrentMessage();
  ASSERT_TRUE(waitFor([&] { return m->message->m_id == 91; }));
  // The row is added without a list number, as the inbox's next load files it.
  std::vector<std::shared_ptr<MZUserMessageModel>> rows;
  // The row may be written after the id is set, so the store is polled. Each try opens a new
  // context, and a failed fetch just leaves `rows` empty for the next try.
  ASSERT_TRUE(waitFor([&] {
    auto context = MZChatStoreSupport::newContext();
    std::optional<platform::Result<std::vector<std::shared_ptr<MZUserMessageModel>>>> read;
    context->performAndWait([&] {
      auto found = MZChatStoreSupport::fetchRows(*context, {UserMessage::kEntityName, platform::Predicate::equal("uid", std::string("buyer-1")), {}, std::nullopt});
      if (!found) return;
      auto models = MZChatStoreSupport::modelsOf(UserMessage::record(), *found);
      if (models) rows = *models;
    });
    return !rows.empty();
  }));
  const auto& row = *rows.front();
  EXPECT_EQ(row.uid, "buyer-1");
  // The message has no content of its own; the conversation row gets a placeholder text for its
  // kind instead.
  EXPECT_EQ(row.content, "[图片]");
  EXPECT_EQ(row.message_type, "image");
  EXPECT_EQ(row.nickname, "陈小姐");
  // The model was created with time 1000, so the row carries a later time than the message started
  // with.
  EXPECT_GT(row.created_time, 1000);
}

TEST_F(BubbleCellTest, AnUploadedPictureIsThumbnailedToAShorterSideOf200) {
  struct Case {
    double width, height;
    double thumbWidth, thumbHeight;
  };
  // A picture with no side over 160 keeps its size, as 100 x 160 does. Beyond that the shorter
  // side becomes 200, which can also enlarge: 161 x 161 grows to 200 x 200. 300 x 800 is scaled by
  // 2/3 to 200 x 533.
  for (const auto& c : std::vector<Case>{{100, 160, 100, 160}, {400, 300, 267, 200}, {300, 800, 200, 533}, {161, 161, 200, 200}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    auto picture = platform::Image::withColor(platform::Color::gray(), platform::Size(c.width, c.height), 1);
    auto thumb = MZChatBubbleCell::scaleImageToFit(picture);
    ASSERT_TRUE(thumb);
    // A tolerance of one allows for rounding, as in 533.3.
    EXPECT_NEAR(thumb->size().width, c.thumbWidth, 1);
    EXPECT_NEAR(thumb->size().height, c.thumbHeight, 1);
  }
}

TEST(BubbleImage, TheCapsKeepTheirSizeAndTheRestStretches) {
  using Part = MZBubbleImageView::Part;
  using platform::Rect;
  struct Case {
    const char* name;
    platform::Size picture;
    platform::EdgeInsets caps;
    Rect target;
    // Each part pairs a rectangle of the picture with the rectangle it fills in the target. Order
    // matters, as the parts are compared by index.
    std::vector<Part> parts;  // rows top to bottom, each left to right
  };
  // The expected rectangles are worked out from these values, so changing the constant means
  // recomputing the table.
  const platform::EdgeInsets bubble = MZChatBubbleCell::kBubbleCapInsets;  // top 20, left 20, bottom 10, right 20
  // In the first case the picture's middle is 50 - 20 - 20 = 10 wide and fills 120 - 40 = 80,
  // while its height of 40 - 20 - 10 = 10 fills 60 - 30 = 30. Parts without area are left out, so
  // a 40 x 30 target keeps only four corners. A 20 wide target halves the side caps to 10 each. A
  // 30 wide picture has no middle between caps of 40, so each row is one piece stretched from 30
  // to 60.
  const std::vector<Case> cases{
      {"a bubble larger than its picture",
       {50, 40},
       bubble,
       {5, 10, 120, 60},
       {{{0, 0, 20, 20}, {5, 10, 20, 20}},
        {{20, 0, 10, 20}, {25, 10, 80, 20}},
        {{30, 0, 20, 20}, {105, 10, 20, 20}},
        {{0, 20, 20, 10}, {5, 30, 20, 30}},
        {{20, 20, 10, 10}, {25, 30, 80, 30}},
        {{30, 20, 20, 10}, {105, 30, 20, 30}},
        {{0, 30, 20, 10}, {5, 60, 20, 10}},
        {{20, 30, 10, 10}, {25, 60, 80, 10}},
        {{30, 30, 20, 10}, {105, 60, 20, 10}}}},
      {"a bubble the size of its caps: the middle parts draw nothing",
       {50, 40},
       bubble,
       {0, 0, 40, 30},
       {{{0, 0, 20, 20}, {0, 0, 20, 20}},
        {{30, 0, 20, 20}, {20, 0, 20, 20}},
        {{0, 30, 20, 10}, {0, 20, 20, 10}},
        {{30, 30, 20, 10}, {20, 20, 20, 10}}}},
      {"a bubble narrower than its caps shrinks them in proportion",
       {50, 40},
       bubble,
       {0, 0, 20, 60},
       {{{0, 0, 20, 20}, {0, 0, 10, 20}},
        {{30, 0, 20, 20}, {10, 0, 10, 20}},
        {{0, 20, 20, 10}, {0, 20, 10, 30}},
        {{30, 20, 20, 10}, {10, 20, 10, 30}},
        {{0, 30, 20, 10}, {0, 50, 10, 10}},
        {{30, 30, 20, 10}, {10, 50, 10, 10}}}},
      {"caps that leave nothing between them: scaled whole along that side, no gap",
       {30, 40},
       bubble,
       {0, 0, 60, 50},
       {{{0, 0, 30, 20}, {0, 0, 60, 20}}, {{0, 20, 30, 10}, {0, 20, 60, 20}}, {{0, 30, 30, 10}, {0, 40, 60, 10}}}},
      {"no caps: the picture is scaled whole", {50, 40}, {}, {0, 0, 100, 20}, {{{0, 0, 50, 40}, {0, 0, 100, 20}}}},
      {"an empty target draws nothing", {50, 40}, bubble, {0, 0, 0, 30}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parts = MZBubbleImageView::stretchParts(c.picture, c.caps, c.target);
    // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(parts.size(), c.parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].source, c.parts[i].source) << i;
      EXPECT_EQ(parts[i].target, c.parts[i].target) << i;
    }
  }
}

TEST(BubbleImage, ADrawnBubbleKeepsItsCornersPixelForPixel) {
  // A 4 x 4 picture at scale 2 (2 x 2 points): red, green, blue and white corners of one pixel
  // around a black middle; caps of half a point keep each corner one pixel wide.
  platform::Image picture(4, 4, 2, platform::Color::black());
  const auto red = platform::Color::rgb(1, 0, 0), green = platform::Color::rgb(0, 1, 0), blue = platform::Color::rgb(0, 0, 1),
             white = platform::Color::rgb(1, 1, 1);
  picture.setPixel(0, 0, red);
  picture.setPixel(3, 0, green);
  picture.setPixel(0, 3, blue);
  picture.setPixel(3, 3, white);
  // 10 x 6 points at scale 2 make the 20 x 12 pixels of the image drawn into below, so the last
  // pixel is (19, 11).
  auto bubble = std::make_shared<MZBubbleImageView>(platform::Rect(0, 0, 10, 6));
  bubble->setImage(std::make_shared<platform::Image>(picture));
  bubble->setCapInsets({0.5, 0.5, 0.5, 0.5});
  platform::Image drawn(20, 12, 2);
  platform::Canvas canvas(drawn);
  bubble->draw(canvas);
  EXPECT_EQ(drawn.pixel(0, 0), red);
  EXPECT_EQ(drawn.pixel(19, 0), green);
  EXPECT_EQ(drawn.pixel(0, 11), blue);
  EXPECT_EQ(drawn.pixel(19, 11), white);
  // Scaled whole, each corner would have spread over five pixels; stretched, its neighbours are the middle's.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {18, 0}, {19, 1}, {1, 11}, {18, 11}, {10, 6}}) {
    // Six of these pixels lie right beside a corner along the edges, and (10, 6) lies in the
    // middle; a cap drawn wider than one pixel would colour one of the six.
    EXPECT_EQ(drawn.pixel(x, y), platform::Color::black()) << x << "," << y;
  }
}

}  // namespace
