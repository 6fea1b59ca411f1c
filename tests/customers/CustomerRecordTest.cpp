// The one customer record, the addressing rules every caller shares, the customer summary and the
// served customers' reply (stored copy first).
#include <gtest/gtest.h>

#include <unordered_set>

#include "chat/MZUserListResponseModel.h"
#include "chat/MZUserModel.h"
#include "customers/MZContactInfoService.h"
#include "customers/MZCustomerAddressing.h"
#include "customers/MZReceivedService.h"
#include "platform/foundation/Files.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;
namespace A = MZCustomerAddressing;
using P = A::Purpose;

// A file that cannot be read is recorded as a failure under its name and comes back as a null
// json, so the test goes on and fails on the mapping instead of parsing nothing. Text that is not
// JSON makes json::parse throw.
json fixture(const std::string& name) {
  auto bytes = platform::readFile(std::string(MZ_TEST_DATA_DIR) + "/fixtures/" + name);
  EXPECT_TRUE(bytes) << name;
  return bytes ? json::parse(*bytes) : json();
}

// Starts from a row that maps and applies the changes key by key: user({{"uid", "u46"}}) is the
// same customer under another uid. A null value takes the key out, so this helper cannot build a
// row that carries an explicit null.
json user(json changes = json::object()) {
  json u = {{"fans_id", 45},       {"uid", "u45"},      {"buyer_id", 0},    {"external_id", 0},
            {"fans_type", 1},      {"admin_id", 3},     {"comment", "老客"}, {"nickname", "小周"},
            {"type", "own"},       {"follow_time", 1700000000}};
  for (auto& [k, v] : changes.items()) {
    // Erasing a key the row does not have does nothing, so a test may name keys such as avatar
    // that are missing from the start.
    if (v.is_null()) {
      u.erase(k);
    } else {
      u[k] = v;
    }
  }
  return u;
}

// The arguments are three bare ids in a row: fan, buyer, external. The uid is fixed to "u".
// Leaving follows out means the follow state is unknown, which is kept apart from 0, not
// following.
A::Customer customer(std::optional<std::string> type, std::int32_t fansId, std::int32_t buyerId, std::int32_t externalId,
                     std::optional<std::int32_t> fansType, std::optional<std::int32_t> follows = std::nullopt) {
  A::Customer c;
  c.register_type = std::move(type);
  c.fans_id = fansId;
  c.buyer_id = buyerId;
  c.external_id = externalId;
  c.fans_type = fansType;
  c.uid = "u";
  c.is_follow = follows;
  return c;
}

TEST(CustomerRecord, RequiredAndOptionalKeysAndIdentityByUidAlone) {
  // The base row has none of these three keys, so a record that maps here shows they are optional.
  // Its "type" of "own" does not fill register_type, which stays unset.
  auto plain = platform::fromJson<MZUserModel>(user({{"avatar", nullptr}, {"weixin", nullptr}, {"account", nullptr}}));
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_FALSE(plain->register_type);
  // Each round removes a single key from a row that otherwise maps, so a refusal can only come
  // from that key.
  for (const char* key : {"comment", "uid", "fans_id", "follow_time", "type"}) {
    EXPECT_FALSE(platform::fromJson<MZUserModel>(user({{key, nullptr}}))) << key;
  }
  EXPECT_FALSE(platform::fromJson<MZUserModel>(user({{"fans_id", "forty"}}))) << "a wrong type is refused";

  // a and b share the uid u45 and differ in nickname and fans_id; c has a's fans_id of 45 under
  // another uid.
  auto a = *platform::fromJson<MZUserModel>(user({{"nickname", "甲"}}));
  auto b = *platform::fromJson<MZUserModel>(user({{"nickname", "乙"}, {"fans_id", 9}}));
  auto c = *platform::fromJson<MZUserModel>(user({{"uid", "other"}}));
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == c) << "the same fans_id is another customer under another uid";
  // Three records go in and two stay, because b is taken for a. This needs the hash to agree with
  // equality: a hash that also read fans_id could keep both.
  std::unordered_set<MZUserModel> set{a, b, c};
  EXPECT_EQ(set.size(), 2u);
}

TEST(CustomerAddressing, EachPurposeNamesTheCustomerByItsRule) {
  // For fans and buyer, nullopt and 0 are different answers: a summary names both ids and writes 0
  // for the one that does not apply, while a profile names one and leaves the other unset.
  struct Case {
    const char* what;
    std::optional<A::Customer> who;
    P purpose;
    std::optional<std::int32_t> fans, buyer;
    std::int32_t fansType;
    std::int64_t id;
  };
  // The type decides which id counts. A pelora customer listed with fans_id 8504 is asked for as
  // buyer 8504, and a fenxiao customer's uid comes from external_id 77, not from fans_id 3505. A
  // new-fan push has no type, so the sign of fans_id decides: -88 is a buyer and keeps its sign,
  // 88 is a fan. Where the fan type is missing, 1 is used.
  const std::vector<Case> cases = {
      {"summary of a platform user: its list fans_id is the buyer id", customer("pelora", 8504, 0, 0, 0), P::Summary, 0, 8504, 0, 0},
      {"summary of a fan: fan id and type", customer("weixin", 45, 0, 0, 1), P::Summary, 45, 0, 1, 0},
      {"summary of a seller: fan id and type", customer("fenxiao", 3505, 0, 3505, 0), P::Summary, 3505, 0, 0, 0},
      {"summary without a type: type 1", customer("weixin", 45, 0, 0, std::nullopt), P::Summary, 45, 0, 1, 0},
      {"summary without a record", std::nullopt, P::Summary, 0, 0, 1, 0},
      {"profile of a platform user", customer("pelora", 8504, 0, 0, 0), P::Profile, std::nullopt, 8504, 0, 0},
      {"profile of a fan", customer("weixin", 45, 0, 0, 1), P::Profile, 45, std::nullopt, 1, 0},
      {"uid of a seller: its shop id", customer("fenxiao", 3505, 0, 77, 0), P::UidConversion, std::nullopt, std::nullopt, 0, 77},
      {"uid of a platform user: the magnitude", customer("pelora", 0, -123, 0, 0), P::UidConversion, std::nullopt, std::nullopt, 0, 123},
      {"uid of a fan: its fan id", customer("weixin", 45, 0, 0, 1), P::UidConversion, std::nullopt, std::nullopt, 1, 45},
      {"uid of anything else: 0", customer(std::nullopt, 45, 9, 7, 1), P::UidConversion, std::nullopt, std::nullopt, 1, 0},
      {"seller calls: the shop id", customer("fenxiao", 3505, 0, 77, 0), P::Seller, std::nullopt, std::nullopt, 0, 77},
      {"new-fan push, negative: a buyer, unchanged", customer(std::nullopt, -88, 0, 0, std::nullopt), P::NewFanPush, std::nullopt, -88, 1, 0},
      {"new-fan push, positive: a fan", customer(std::nullopt, 88, 0, 0, std::nullopt), P::NewFanPush, 88, std::nullopt, 1, 0},
  };
  for (const auto& c : cases) {
    const auto got = A::address(c.who, c.purpose);
    EXPECT_EQ(got.fans_id, c.fans) << c.what;
    EXPECT_EQ(got.buyer_id, c.buyer) << c.what;
    EXPECT_EQ(got.fans_type, c.fansType) << c.what;
    EXPECT_EQ(got.id, c.id) << c.what;
  }
  EXPECT_EQ(A::address(customer("weixin", 45, 0, 0, 1), P::Chat).uid, "u");
  // The magnitude of INT32_MIN is 2147483648, one more than an int32 can hold, so the value has to
  // be widened to 64 bits before its sign is turned.
  EXPECT_EQ(A::address(customer("pelora", 0, INT32_MIN, 0, 0), P::UidConversion).id, 2147483648LL) << "no overflow";
}

TEST(CustomerAddressing, WhoCanBeChattedWith) {
  struct Case {
    const char* what;
    A::Customer who;
    bool can;
  };
  // The seller has only an external id and the buyer only a buyer id, and both may be chatted with
  // although their follow state is unknown. A fan needs an id, type 1 and a follow state of 1
  // together; each refused row lacks one of these.
  const std::vector<Case> cases = {
      {"a seller", customer("fenxiao", 0, 0, 5, 0), true},
      {"a buyer", customer("pelora", 0, -3, 0, 0), true},
      {"a following WeChat fan", customer("weixin", 45, 0, 0, 1, 1), true},
      {"a fan that left", customer("weixin", 45, 0, 0, 1, 0), false},
      {"a fan before its summary", customer("weixin", 45, 0, 0, 1), false},
      {"a following fan of another type", customer("weixin", 45, 0, 0, 2, 1), false},
      {"no ids at all", customer("weixin", 0, 0, 0, 1, 1), false},
  };
  for (const auto& c : cases) EXPECT_EQ(A::canChatWith(c.who), c.can) << c.what;
}

TEST(CustomerSummary, RepliesMapWithOptionalPartsAndBrokenOnesFail) {
  // The result has two layers: the outer one holds an error, the inner optional says whether there
  // was a summary at all. Both are checked before the fields are read, and the error text is only
  // asked for when there is an error.
  auto full = MZContactInfoService::summaryFromReply(fixture("summary-full.json"));
  ASSERT_TRUE(full && *full) << (full ? "" : full.error().describe());
  EXPECT_EQ((*full)->coupon_num, 2);
  ASSERT_TRUE((*full)->fans_info);
  // 5000000000 is beyond 32 bits, so a narrower points field would fail here.
  EXPECT_EQ((*full)->fans_info->points, 5000000000LL);
  EXPECT_EQ((*full)->fans_level->level_name, "金卡");
  EXPECT_EQ((*full)->fans_tags->at(1).tag_name, "爱喝茶");

  // Only the coupon count is given; the missing parts stay unset and the summary still counts as
  // one.
  auto bare = MZContactInfoService::summaryFromReply({{"response", {{"coupon_num", 0}}}});
  ASSERT_TRUE(bare && *bare);
  EXPECT_FALSE((*bare)->fans_info);
  EXPECT_FALSE((*bare)->fans_tags);

  auto none = MZContactInfoService::summaryFromReply(json::object());
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none) << "no response: neither summary nor error";

  // A part may be missing as a whole, but one that is present must be complete: a single key gone
  // from fans_info or from one tag fails the entire summary instead of dropping that part.
  auto brokenInfo = fixture("summary-full.json");
  brokenInfo["response"]["fans_info"].erase("last_talk_date");
  EXPECT_FALSE(MZContactInfoService::summaryFromReply(brokenInfo));
  auto brokenTag = fixture("summary-full.json");
  brokenTag["response"]["fans_tags"][0].erase("tag_name");
  EXPECT_FALSE(MZContactInfoService::summaryFromReply(brokenTag));
  EXPECT_FALSE(MZContactInfoService::summaryFromReply({{"response", {{"coupon_num", "many"}}}}));
  // A response of the wrong kind is an error, unlike a reply with no response at all.
  EXPECT_FALSE(MZContactInfoService::summaryFromReply({{"response", "text"}}));
}

class CustomerServices : public accounttest::AccountTest {
 protected:
  // Overriding SetUp replaces the base one, so it has to be called here, and before signing in.
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  const std::string summaryPath = std::string("/gw/oauthentry/") + std::string(MZContactInfoService::kSummary.path);
  const std::string servedPath = std::string("/mobile/api/") + std::string(MZReceivedService::kReceived.path);
};

TEST_F(CustomerServices, TheSummaryIsAskedByTheBuyerIdsMagnitudeElseByFanIdAndType) {
  // One single-use reply for each case below, used up before the error reply is scripted for the
  // same path.
  for (int i = 0; i < 3; ++i) http->on("GET", summaryPath).once().json(fixture("summary-full.json"));
  struct Case {
    std::int32_t fans, buyer, type;
    std::map<std::string, std::string> sent;
  };
  // A buyer id other than 0 wins, and the fan id and type are then not sent: 45, -123, 1 goes out
  // as buyer_id=123 alone.
  const std::vector<Case> cases = {
      {45, -123, 1, {{"buyer_id", "123"}}},
      {0, 8504, 0, {{"buyer_id", "8504"}}},
      {45, 0, 1, {{"fans_id", "45"}, {"fans_type", "1"}}},
  };
  for (const auto& c : cases) {
    std::optional<platform::Result<std::optional<MZFansSummaryModel>>> got;
    MZContactInfoService::getFansSummary(c.fans, c.buyer, c.type, {[&](auto r) { got = std::move(r); }, "summary"});
    mztest::settle();
    ASSERT_TRUE(got && *got && **got);
    auto sent = http->requests().back().parameters();
    // The token is taken out so that the whole map can be compared, which also catches a parameter
    // too many.
    sent.erase("access_token");
    EXPECT_EQ(sent, c.sent);
  }
  http->on("GET", summaryPath).json({{"error_response", {{"code", 50002}, {"msg", "客户不存在"}}}});
  std::optional<platform::Result<std::optional<MZFansSummaryModel>>> failed;
  MZContactInfoService::getFansSummary(1, 0, 1, {[&](auto r) { failed = std::move(r); }, "summary"});
  mztest::settle();
  ASSERT_TRUE(failed && !*failed);
  EXPECT_EQ(failed->error().message, "客户不存在");
}

TEST_F(CustomerServices, ServedCustomersComeFromTheStoreFirstThenTheServer) {
  // The replies differ in length, one customer and then two, so the count alone tells which one
  // was heard.
  const json first = {{"code", 0}, {"msg", ""}, {"data", json::array({user()})}};
  const json second = {{"code", 0}, {"msg", ""}, {"data", json::array({user(), user({{"uid", "u46"}})})}};
  http->on("GET", servedPath).once().json(first);
  http->on("GET", servedPath).once().json(second);
  std::vector<std::size_t> heard;
  auto ask = [&] {
    MZReceivedService::getReceiveFansListWithResult(
        {[&](platform::Result<MZUserResponseModel> r, PLReplyOrigin origin) {
           // Each answer is noted as its number of customers, plus 100 when it came from the
           // store: 101 is one stored customer, 2 is two from the server. An error is noted as 0.
           const std::size_t storedMark = origin == PLReplyOrigin::Stored ? 100 : 0;
           heard.push_back(r ? storedMark + r->data.size() : 0);
         },
         "served"});
    mztest::settle();
  };
  ask();
  EXPECT_EQ(heard, (std::vector<std::size_t>{1})) << "nothing stored yet: only the server's reply";
  heard.clear();
  // Relies on the first ask having stored its reply; the server's second reply then arrives after
  // that copy.
  ask();
  EXPECT_EQ(heard, (std::vector<std::size_t>{101, 2})) << "the stored reply first, then the server's";

  http->on("GET", servedPath).json({{"code", 0}, {"msg", ""}, {"data", json::array({user({{"comment", nullptr}})})}});
  std::optional<platform::Result<MZUserResponseModel>> broken;
  // This completion is not told the origin, and a later answer overwrites an earlier one, so the
  // check below looks at the last one delivered.
  MZReceivedService::getReceiveFansListWithResult(
      PLResultCompletion<MZUserResponseModel>{[&](auto r) { broken = std::move(r); }, "served"});
  mztest::settle();
  ASSERT_TRUE(broken);
  EXPECT_FALSE(*broken) << "a record without a required key fails the reply";
}

TEST(CustomerSearchReply, EveryListIsRequired) {
  // Four of the five lists are empty and the reply still maps: an empty list is fine, a missing
  // one is not.
  json reply = {{"code", 0},
                {"msg", ""},
                {"data", {{"weixin_fans", json::array({user()})}, {"pelora_fans", json::array()}, {"fenxiao_fans", json::array()},
                          {"team_fans", json::array()}, {"own_fans", json::array()}}}};
  ASSERT_TRUE(platform::fromJson<MZUserListResponseModel>(reply));
  for (const char* key : {"weixin_fans", "pelora_fans", "fenxiao_fans", "team_fans", "own_fans"}) {
    // A fresh copy each round, so that exactly one list is missing at a time.
    auto broken = reply;
    broken["data"].erase(key);
    EXPECT_FALSE(platform::fromJson<MZUserListResponseModel>(broken)) << key;
  }
}

}  // namespace
