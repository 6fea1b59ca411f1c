// Shop content sent to a customer through the chat back end: the article built for a WeChat fan
// from each kind and id, the goods card for a platform user, and the refusals of what cannot go.
#include "chat/MZChatService.h"
#include "chat/MZPostMessage.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

using nlohmann::json;

// One recipient for each kind of customer, paired below with the fans_type "weixin", "pelora" and
// "fenxiao". A test builds a message with shared, posts it through the app's chat service with
// send, and reads the conversation back with newest, so the service's reply and the stored history
// are checked against each other.
constexpr const char* kFan = "buyer-502";
constexpr const char* kWebUser = "pelora-8504";
constexpr const char* kSeller = "seller-3505";

// content depends on response: for "news" it is the id of the thing to send, for "card" it is the
// card itself as JSON text.
MZPostMessage shared(const std::string& uid, const std::string& fansType, const std::string& response,
                     const std::string& kind, const std::string& content) {
  MZPostMessage message;
  message.uid = uid;
  message.fans_type = fansType;
  message.content = content;
  message.response_type = response;
  message.data_type = kind;
  // Only a card sets message_type; for news it keeps the model's default.
  if (response == "card") message.message_type = "card";
  return message;
}

class SendContentRoad : public LocalPlatformTest {
 protected:
  platform::Result<MZSentMessage> send(const MZPostMessage& message) {
    return await<MZSentMessage>([&](auto done) { MZChatService::sendMessageWithPostMessage(message, std::move(done)); });
  }
  // The newest message of the conversation, as its history gives it.
  json newest(const std::string& uid) {
    // Asks the chat back end directly with the signed-in token instead of going through the app's
    // service, so the check does not depend on the client code under test. limit=1 leaves the
    // newest message alone.
    const std::string query = "/mobile/api/chat/dialogues?limit=1&uid=" + uid +
                              "&access_token=" + MZKeyChainController::sharedInstance()->token();
    auto reply = client("MZ_CHAT_API_URL").Get(query);
    if (!reply) return nullptr;
    const auto page = json::parse(reply->body);
    // An empty conversation gives null JSON, which still compares equal to itself in the
    // before-and-after check of the refusals.
    return page["data"]["data_list"].empty() ? json() : page["data"]["data_list"][0];
  }
};

TEST_F(SendContentRoad, AWeChatFanGetsTheArticleOfEachKind) {
  signIn();
  choose(11);
  // A payment request exists once the cashier made its code.
  auto code = client("MZ_GATEWAY_URL")
                  .Post("/gw/oauthentry/mzv.pay.qrcode/1.0.0/createqrcode",
                        "access_token=" + MZKeyChainController::sharedInstance()->token() +
                            "&qr_type=QR_TYPE_NOLIMIT&qr_price=1050&qr_name=%E8%8C%B6%E5%8F%B6",
                        "application/x-www-form-urlencoded");
  ASSERT_TRUE(code);
  // The platform gives out this id during the run, so it is read from the reply and put into the
  // table. The qr_price of 1050 counts hundredths: the article's digest says 10.50元.
  const auto qrId = json::parse(code->body)["response"]["qr_id"].get<std::int64_t>();
  // kind and id are sent; title and digest are what the article must show. id is a std::string
  // because the payment code's id is only known at run time.
  struct Case {
    const char* kind;
    std::string id;
    const char* title;
    const char* digest;
  };
  // Goods and coupon group share the id 301, so the kind has to pick the record. The tag has no
  // digest, and that is expected as an empty text.
  const std::vector<Case> cases = {
      {"goods", "301", "西湖龙井 明前 250g", "¥168.00"},
      {"couponGroup", "301", "新品尝鲜券", "优惠券 10.00元"},
      {"membercard", "101", "金卡会员", "全场九五折，包邮"},
      {"qrpay", std::to_string(qrId), "茶叶", "向你收款10.50元"},
      {"tag", "9001", "明前新茶", ""},
      {"brochure", "1002", "春茶上新", "春季上新"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto sent = send(shared(kFan, "weixin", "news", c.kind, c.id));
    ASSERT_TRUE(sent) << sent.error();
    EXPECT_GT(sent->m_id, 0);
    const auto message = newest(kFan);
    // All the cases go to the same fan, so the matching m_id proves that the newest message is
    // this one and not the previous case's.
    EXPECT_EQ(message["m_id"], sent->m_id);
    EXPECT_EQ(message["message_type"], "news");
    ASSERT_EQ(message["news_list"].size(), 1u);
    const auto& article = message["news_list"][0];
    EXPECT_EQ(article["title"], c.title);
    EXPECT_EQ(article["digest"], c.digest);
    EXPECT_EQ(article["data_type"], c.kind);
    // The id went out as text but comes back as a number, so it is turned into text again to
    // compare.
    EXPECT_EQ(std::to_string(article["data_id"].get<std::int64_t>()), c.id);
    EXPECT_FALSE(article["url"].get<std::string>().empty());
  }
}

TEST_F(SendContentRoad, APlatformUserGetsTheGoodsCardAndWhatCannotGoIsRefused) {
  signIn();
  choose(11);
  const std::string card = R"({"link":"http://s/301","cover":"http://p/301.jpg","title":"西湖龙井","desc":"168.00"})";
  auto sent = send(shared(kWebUser, "pelora", "card", "goods", card));
  ASSERT_TRUE(sent) << sent.error();
  const auto message = newest(kWebUser);
  EXPECT_EQ(message["message_type"], "card");
  // Both sides are parsed first, so key order and spacing do not matter, only the card's fields.
  EXPECT_EQ(json::parse(message["content"].get<std::string>()), json::parse(card));

  // Holds a whole message, since the fault may lie in the content, the kind or the recipient.
  struct Refused {
    const char* name;
    MZPostMessage message;
    const char* text;
  };
  // Another shop's goods get the same text as goods that do not exist. Goods 301 and the card are
  // both accepted elsewhere in these tests, so in their rows the recipient or the kind is what
  // causes the refusal.
  const std::vector<Refused> refused = {
      {"goods nobody sells", shared(kFan, "weixin", "news", "goods", "999"), "要发送的内容不存在"},
      {"an id that is no number", shared(kFan, "weixin", "news", "brochure", "12a"), "要发送的内容不存在"},
      {"an unknown kind", shared(kFan, "weixin", "news", "poster", "1"), "要发送的内容不存在"},
      {"another shop's goods", shared(kFan, "weixin", "news", "goods", "401"), "要发送的内容不存在"},
      {"news to a platform user", shared(kWebUser, "pelora", "news", "goods", "301"), "该客户不是微信粉丝，不能接收图文消息"},
      {"an empty card", shared(kWebUser, "pelora", "card", "goods", ""), "商品卡片不完整"},
      {"a card that is no object", shared(kWebUser, "pelora", "card", "goods", "[1]"), "商品卡片不完整"},
      {"a card of another kind", shared(kWebUser, "pelora", "card", "brochure", card), "商品卡片不完整"},
      {"content to a seller", shared(kSeller, "fenxiao", "news", "goods", "301"), "分销商不能接收店铺内容"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    // Taken again for each case and for that case's recipient, because the rows write to different
    // conversations.
    const auto before = newest(r.message.uid);
    auto reply = send(r.message);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message, r.text);
    EXPECT_EQ(newest(r.message.uid), before) << "nothing reaches the conversation";
  }
}

}  // namespace
}  // namespace lptest
