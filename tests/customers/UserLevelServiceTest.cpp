// The user-level service against the scripted transport: the stored first page answering before
// the server's, the parameters of each operation, and the arguments it refuses without sending.
#include <gtest/gtest.h>

#include "customers/MZUserLevelService.h"
#include "service/PLServiceError.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using nlohmann::json;
using Service = MZUserLevelService;

// Built from the service's own operation constants, so the scripted replies follow when an
// operation's path changes there.
const std::string kLevels = std::string("/gw/oauthentry/") + std::string(Service::kLevels.path);
const std::string kAdd = std::string("/gw/oauthentry/") + std::string(Service::kAdd.path);
const std::string kSet = std::string("/gw/oauthentry/") + std::string(Service::kSetFansLevel.path);

// Builds a reply with one card per name. Ids count up from 1 and level_num is ten times the id, so
// the second name gets id 2 and level_num 20.
json levels(std::vector<std::string> names) {
  json cards = json::array();
  std::int64_t id = 1;
  // The members of a braced list are evaluated left to right, so membercard_id takes the id before
  // the increment in level_num moves it on.
  for (const auto& n : names) cards.push_back({{"membercard_id", id}, {"name", n}, {"level_num", 10 * id++}, {"extra", "ignored"}});
  return {{"response", {{"membercards", cards}}}};
}

class UserLevelService : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  // Without its access_token a request can be compared as a whole map, which catches a parameter
  // too many as well as one missing. The index counts the transport's recorded requests from 0.
  std::map<std::string, std::string> sent(std::size_t index) {
    auto p = http->requests().at(index).parameters();
    p.erase("access_token");
    return p;
  }
};

TEST_F(UserLevelService, TheCachedFirstPageAnswersBeforeTheServer) {
  // The three replies hold one, two and three levels, so the size noted in the callback tells
  // which reply an answer came from.
  http->on("GET", kLevels).once().json(levels({"普通"}));
  http->on("GET", kLevels).once().json(levels({"普通", "银卡"}));
  http->on("GET", kLevels).once().json(levels({"普通", "银卡", "金卡"}));
  std::vector<std::string> heard;
  auto ask = [&](std::int64_t page, bool cache) {
    Service::getTeamInfoWithPage(
        page, cache, {[&](platform::Result<Service::LevelList> l, PLReplyOrigin origin) {
                        // A failed result or a null list is noted as 99, a size none of the
                        // replies has, so it shows up in the comparison instead of being
                        // dereferenced.
                        heard.push_back((origin == PLReplyOrigin::Stored ? "stored " : "server ") +
                                        std::to_string(l && *l ? (*l)->size() : 99));
                      },
                      "levels"});
    mztest::settle();
  };
  ask(1, true);
  EXPECT_EQ(heard, (std::vector<std::string>{"server 1"})) << "nothing stored yet";
  heard.clear();
  // The stored page is the reply to the first ask, hence one level. The request still goes out and
  // brings the second reply with two.
  ask(1, true);
  EXPECT_EQ(heard, (std::vector<std::string>{"stored 1", "server 2"})) << "the stored page first, then the server's";
  heard.clear();
  ask(2, false);
  EXPECT_EQ(heard, (std::vector<std::string>{"server 3"})) << "a page asked without the cache answers once";
  EXPECT_EQ(sent(2), (std::map<std::string, std::string>{{"page_no", "2"}, {"page_size", "20"}, {"order", "asc"}, {"order_by", "list_order"}}));
}

TEST_F(UserLevelService, AddingALevelSendsItsValueTimesTen) {
  struct Case {
    const char* name;
    std::optional<std::string> levelName;
    std::optional<std::int32_t> order;
    std::string levelNum;  // empty: refused
  };
  // An empty name is a value and is sent; a missing name or order is refused. 2147483647 times ten
  // is 21474836470, beyond 32 bits, so the product has to be worked out in a wider type.
  const std::vector<Case> cases = {
      {"order 3", "铜卡", 3, "30"},
      {"order 10", "钻石", 10, "100"},
      {"order 0", "零级", 0, "0"},
      {"an empty name is sent", "", 1, "10"},
      {"the largest order does not overflow", "大", 2147483647, "21474836470"},
      {"no name", std::nullopt, 3, ""},
      {"no order", "铜卡", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Serves twice: as the index of the request an accepted case sends, and as the count a refused
    // case must leave unchanged.
    const auto before = http->requests().size();
    // A reply is scripted just for the accepted cases, so a refused one leaves nothing queued for
    // the next. The id comes as the text "77" and has to be read as the number 77.
    if (!c.levelNum.empty()) http->on("POST", kAdd).once().json({{"response", {{"is_success", true}, {"membercard_id", "77"}}}});
    // The outer optional tells no answer yet apart from an answer that is an error.
    std::optional<platform::Result<Service::Added>> got;
    Service::setTeamInfoWithRuleName(c.levelName, c.order, {[&](auto r) { got = std::move(r); }, "add level"});
    if (c.levelNum.empty()) {
      ASSERT_TRUE(got) << "a refusal answers before the call returns";
      ASSERT_FALSE(*got);
      EXPECT_EQ(got->error().code, PLServiceError::kArgumentError);
      EXPECT_EQ(got->error().message, "服务器请求错误");
      mztest::settle();
      EXPECT_EQ(http->requests().size(), before) << "nothing is sent";
      continue;
    }
    mztest::settle();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ((*got)->membercard_id, 77);
    EXPECT_TRUE((*got)->success);
    // The name is dereferenced here, so a new row with a levelNum must also have a levelName.
    EXPECT_EQ(sent(before), (std::map<std::string, std::string>{{"name", *c.levelName},
                                                                {"level_num", c.levelNum},
                                                                {"membercard_type", "1"},
                                                                {"background_color_value", "#55bd47"}}));
  }

  // A reply without success keeps its id; a server error passes on with its text.
  http->on("POST", kAdd).once().json({{"response", {{"is_success", false}}}});
  http->on("POST", kAdd).once().json({{"error_response", {{"code", 50010}, {"msg", "等级已存在"}}}});
  std::vector<platform::Result<Service::Added>> answers;
  // The replies are taken in the order they were scripted: the first call gets the one without
  // success, the second the server error.
  for (int i = 0; i < 2; ++i) Service::setTeamInfoWithRuleName(std::string("铜卡"), 3, {[&](auto r) { answers.push_back(std::move(r)); }, "add level"});
  mztest::settle();
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[0]);
  EXPECT_FALSE(answers[0]->success);
  // The reply carried no membercard_id, and the field then reads 0.
  EXPECT_EQ(answers[0]->membercard_id, 0);
  ASSERT_FALSE(answers[1]);
  EXPECT_EQ(answers[1].error().message, "等级已存在");
}

TEST_F(UserLevelService, SettingALevelNamesTheCustomerByRegisterType) {
  struct Case {
    const char* name;
    std::optional<std::string> fansId;
    std::optional<std::string> type;
    std::optional<std::int64_t> level;
    std::map<std::string, std::string> expected;  // empty: refused, nothing sent
  };
  // "weixin" sends the id as user_id, the other types as buyer_id, even an empty type. The whole
  // id must be a number above 0 that fits 64 bits: "12abc" is refused although it starts with
  // digits, while 9000000000, too large for 32 bits, arrives complete.
  const std::vector<Case> cases = {
      {"a WeChat fan", "123", "weixin", 5, {{"level_id", "5"}, {"user_id", "123"}}},
      {"a seller", "8504", "fenxiao", 5, {{"level_id", "5"}, {"buyer_id", "8504"}}},
      {"a platform buyer", "9000000000", "pelora", 7, {{"level_id", "7"}, {"buyer_id", "9000000000"}}},
      {"any other type", "8504", "", 7, {{"level_id", "7"}, {"buyer_id", "8504"}}},
      {"an id that is not a number", "abc", "weixin", 5, {}},
      {"digits followed by letters", "12abc", "weixin", 5, {}},
      {"an empty id", "", "weixin", 5, {}},
      {"id 0, nobody", "0", "pelora", 5, {}},
      {"an id beyond 64 bits", "99999999999999999999", "pelora", 5, {}},
      {"no id", std::nullopt, "weixin", 5, {}},
      {"no type", "123", std::nullopt, 5, {}},
      {"no level", "123", "weixin", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = http->requests().size();
    // Success comes as the text "true" here and as a boolean in the adding test; both have to read
    // as true.
    if (!c.expected.empty()) http->on("GET", kSet).once().json({{"response", {{"is_success", "true"}}}});
    std::optional<platform::Result<bool>> got;
    Service::updateFansLevelWithFansId(c.fansId, c.type, c.level, {[&](auto r) { got = std::move(r); }, "set level"});
    if (c.expected.empty()) {
      ASSERT_TRUE(got);
      ASSERT_FALSE(*got);
      EXPECT_EQ(got->error().code, PLServiceError::kArgumentError);
      EXPECT_EQ(got->error().message, "服务器请求错误");
      mztest::settle();
      EXPECT_EQ(http->requests().size(), before);
      continue;
    }
    mztest::settle();
    ASSERT_TRUE(got && *got);
    // Three layers: got says that an answer came, *got that it is no error, and **got is the
    // server's own yes or no.
    EXPECT_TRUE(**got);
    EXPECT_EQ(sent(before), c.expected);
  }
}

}  // namespace
