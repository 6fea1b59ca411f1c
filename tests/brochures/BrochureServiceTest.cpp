// The brochure and template records, the banner pictures, and every brochure call: parameters
// sent, replies read, the templates' stored reply answering first.
#include <gtest/gtest.h>

#include "service/MZServerConfig.h"
#include "tests/brochures/BrochuresTestSupport.h"

namespace brochuretest {
namespace {

using S = MZBrochureService;

// Exercises the brochure mapping and service calls in two ways: some tests hand JSON straight to
// the mappers, others run a call against stubbed gateway replies. In the second kind a test stubs
// the reply on `http`, starts the request through `call`, then compares what `lastSent` reports
// with an exact parameter map. Stubs must be set before the call they answer. The fixture signs in
// before each test, so a test body starts with an account in place.
class BrochureService : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  // Turns a callback-style service call into a return value. The outer optional tells whether the
  // completion ran at all, the inner result whether the call succeeded, so tests check `got &&
  // *got` before reading the value. T must be named by the caller, since it cannot be deduced from
  // a lambda.
  template <class T>
  std::optional<platform::Result<T>> call(std::function<void(PLResultCompletion<T>)> start) {
    std::optional<platform::Result<T>> got;
    // The completion writes to a local by reference, so it has to run before this function
    // returns; settling below gives it that chance.
    start({[&got](platform::Result<T> r) { got = std::move(r); }, "test"});
    mztest::settle();
    return got;
  }
  // Reads the newest request to the method, so earlier calls in the same test don't matter. The
  // token is removed to let tests compare the whole map, which also catches unexpected extra
  // parameters. An empty map can mean either no request or a request without parameters.
  std::map<std::string, std::string> lastSent(std::string_view method) {
    auto all = requestsTo(gateway(method));
    if (all.empty()) return {};
    auto p = all.back().parameters();
    p.erase("access_token");
    return p;
  }
};

TEST_F(BrochureService, ABrochureMapsOnlyWithEveryKey) {
  const auto whole = platform::fromJson<MZBrochureModel>(brochure(5));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->brochureID, 5);
  EXPECT_EQ(whole->goods_ids, (std::vector<std::string>{"11", "22", "33"}));
  EXPECT_EQ(whole->background, 3);
  // Numeric ids in the list read as their text.
  EXPECT_EQ(platform::fromJson<MZBrochureModel>(brochure(5, {{"goods_ids", {7, 8}}}))->goods_ids,
            (std::vector<std::string>{"7", "8"}));
  // A null in the overlay makes `brochure` erase that key, so each pass maps a record lacking
  // exactly one key.
  for (const char* key : {"id", "title", "sub_title", "third_title", "goods_ids", "create_time", "show_type",
                          "show_title", "url", "background"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(platform::fromJson<MZBrochureModel>(brochure(5, {{key, nullptr}})));
  }
  // Here the key is present but holds an object, which must fail just as a missing key does.
  EXPECT_FALSE(platform::fromJson<MZBrochureModel>(brochure(5, {{"background", {{"a", 1}}}})));
  const json tile = {{"title", "更多"}, {"type", -1}, {"url", "http://p/t.png"}};
  EXPECT_EQ(platform::fromJson<MZBrochureProductTemplateModel>(tile)->type, -1);
  for (const char* key : {"title", "type", "url"}) {
    // A fresh copy each time keeps the erasures from adding up, so a failure points to the one key
    // named.
    json without = tile;
    without.erase(key);
    EXPECT_FALSE(platform::fromJson<MZBrochureProductTemplateModel>(without)) << key;
  }
}

TEST_F(BrochureService, EachHeadStyleHasItsOwnBannerAndOtherValuesNone) {
  std::set<std::string> banners;
  for (std::int64_t style = 1; style <= 4; ++style) {
    const auto url = MZBrochureModel::getBannerUrlByType(style);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // address begins with the configured web base.
    EXPECT_EQ(url.rfind(MZServerConfig::current().mobileWebBase, 0), 0u) << url;
    EXPECT_EQ(url.substr(url.size() - 4), ".png");
    banners.insert(url);
  }
  // The set drops duplicates, so four entries prove that the four styles have different pictures.
  EXPECT_EQ(banners.size(), 4u);
  for (std::int64_t style : {0, 5, -1}) EXPECT_EQ(MZBrochureModel::getBannerUrlByType(style), "") << style;
}

TEST_F(BrochureService, TheListAsksItsPageByTheKeyPage) {
  http->on("POST", gateway(S::kList.path)).json(listReply(1, 2));
  auto got = call<S::Brochures>([](auto done) { S::getBrochureListWithPage(3, std::move(done)); });
  ASSERT_TRUE(got && *got);
  EXPECT_EQ((*got)->size(), 2u);
  EXPECT_EQ(lastSent(S::kList.path), (std::map<std::string, std::string>{{"page", "3"}, {"page_size", "20"}}));
}

TEST_F(BrochureService, ListRepliesReadAsTheirBrochuresOrFailWhole) {
  struct Case {
    const char* name;
    json reply;
    std::optional<std::size_t> count;  // nothing: a mapping error
  };
  // The empty array is the only case with a count of 0; a list that is missing, null or of another
  // type must be an error. One bad record fails the whole list: brochure 1 is complete, but
  // brochure 2 lacks its title, so neither is returned.
  const std::vector<Case> cases = {
      {"two", listReply(1, 2), 2},
      {"an empty list", {{"response", {{"brochures", json::array()}}}}, 0},
      // A reply that does not hold its list is no empty list.
      {"no list", {{"response", json::object()}}, std::nullopt},
      {"a null list", {{"response", {{"brochures", nullptr}}}}, std::nullopt},
      {"a list that is text", {{"response", {{"brochures", "[]"}}}}, std::nullopt},
      {"a null response", {{"response", nullptr}}, std::nullopt},
      {"one brochure without a title", {{"response", {{"brochures", {brochure(1), brochure(2, {{"title", nullptr}})}}}}}, std::nullopt},
      {"a list that is an object", {{"response", {{"brochures", {{"a", 1}}}}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = S::brochuresFromReply(c.reply);
    ASSERT_EQ(static_cast<bool>(got), c.count.has_value());
    if (got) {
      EXPECT_EQ(got->size(), *c.count);
    } else {
      EXPECT_EQ(got.error().domain, platform::kJsonMappingDomain);
    }
  }
}

TEST_F(BrochureService, AddAndUpdateSendTheBrochureAndReadTheSavedOne) {
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    const char* joined;
  };
  // Ids are joined by single spaces with none at the ends, so one id stands alone and no ids give
  // an empty string.
  for (const auto& c : std::vector<Case>{{"three", {"11", "22", "33"}, "11 22 33"}, {"one", {"9"}, "9"}, {"none", {}, ""}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(S::joinedGoodsIds(c.ids), c.joined);
  }
  // The reply carries id 77 while the model sent has id 8, so the check on the result proves that
  // it was read from the reply and not echoed from the argument.
  http->on("POST", gateway(S::kAdd.path)).json({{"response", {{"brochure", brochure(77)}}}});
  http->on("POST", gateway(S::kUpdate.path)).json({{"response", {{"brochure", brochure(8)}}}});
  auto b = model(8, {{"title", "新册"}, {"show_type", 2}, {"background", 4}});
  auto added = call<MZBrochureModel>([&](auto done) { S::addBrochureWithModel(b, std::move(done)); });
  ASSERT_TRUE(added && *added);
  EXPECT_EQ((*added)->brochureID, 77);
  // The model's id, create_time, show_title and url are not sent when adding. Numbers travel as
  // text and the goods ids as one joined parameter.
  const std::map<std::string, std::string> six = {{"title", "新册"},   {"sub_title", "冬季"},   {"third_title", "立即抢购"},
                                                  {"show_type", "2"},  {"background", "4"},     {"goods_ids", "11 22 33"}};
  EXPECT_EQ(lastSent(S::kAdd.path), six);
  auto updated = call<MZBrochureModel>([&](auto done) { S::updateBrochureWithModel(b, std::move(done)); });
  ASSERT_TRUE(updated && *updated);
  // Updating sends the same six parameters plus the id of the brochure to change.
  auto seven = six;
  seven["id"] = "8";
  EXPECT_EQ(lastSent(S::kUpdate.path), seven);

  // A reply without a brochure, or with a damaged one, is a mapping error, not a saved brochure.
  for (const json& reply : {json{{"response", json::object()}}, json{{"response", {{"brochure", brochure(1, {{"url", nullptr}})}}}}}) {
    EXPECT_FALSE(S::brochureFromReply(reply));
  }
}

TEST_F(BrochureService, DeleteSendsOnlyTheIdAndReadsTheSuccessFlag) {
  struct Case {
    const char* name;
    json flag;  // null: no is_success
    bool success;
  };
  // A false, zero or absent flag is still a successful call whose value is false; only an error
  // reply, tried after the loop, makes the result itself fail.
  const std::vector<Case> cases = {{"TRUE", "TRUE", true}, {"yes", "yes", true}, {"1", "1", true}, {"number", 1, true},
                                   {"false", "false", false}, {"zero", 0, false}, {"absent", nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json response = json::object();
    // Assigning the null would send a null flag, which is a different reply from one without the
    // key.
    if (!c.flag.is_null()) response["is_success"] = c.flag;
    // Each stub serves a single request, so every pass gets its own flag and not the one from an
    // earlier case.
    http->on("POST", gateway(S::kDelete.path)).once().json({{"response", response}});
    auto got = call<bool>([](auto done) { S::deleteBrochureWithModel(model(42), std::move(done)); });
    ASSERT_TRUE(got && *got);
    // The first star opens the optional and the second the result, leaving the boolean that was
    // read from the flag.
    EXPECT_EQ(**got, c.success);
  }
  EXPECT_EQ(lastSent(S::kDelete.path), (std::map<std::string, std::string>{{"id", "42"}}));
  http->on("POST", gateway(S::kDelete.path)).once().json({{"error_response", {{"code", 50000}, {"msg", "没有权限"}}}});
  auto failed = call<bool>([](auto done) { S::deleteBrochureWithModel(model(42), std::move(done)); });
  ASSERT_TRUE(failed);
  // The completion did run, as the line before asserts; what it delivered is a failure.
  EXPECT_FALSE(*failed);
}

TEST_F(BrochureService, TemplatesAnswerTheStoredReplyFirstThenTheServers) {
  // The replies differ in length, one template against two, so the list size alone tells which
  // reply an answer came from.
  const json first = templatesReply({{{"title", "单列模式"}, {"type", 0}, {"url", "http://p/0.png"}}});
  const json second = templatesReply({{{"title", "单列模式"}, {"type", 0}, {"url", "http://p/0.png"}},
                                      {{"title", "更多"}, {"type", -1}, {"url", "http://p/m.png"}}});
  // Each entry is the list size and whether the answer was the stored one, in order of arrival.
  std::vector<std::pair<std::size_t, bool>> answers;
  auto record = [&answers](platform::Result<S::Templates> t, PLReplyOrigin origin) {
    ASSERT_TRUE(t) << t.error();
    answers.emplace_back(t->size(), origin == PLReplyOrigin::Stored);
  };
  // Nothing stored: an empty stored answer, then the server's.
  http->on("POST", gateway(S::kTemplates.path)).once().json(first);
  S::getBrochureTemplatesWithResult({record, "templates"});
  mztest::settle();
  EXPECT_EQ(answers, (std::vector<std::pair<std::size_t, bool>>{{0, true}, {1, false}}));
  // An empty map alone would not prove that a request was made, but the server's answer checked
  // above does.
  EXPECT_EQ(lastSent(S::kTemplates.path), (std::map<std::string, std::string>{}));
  answers.clear();
  http->on("POST", gateway(S::kTemplates.path)).once().json(second);
  S::getBrochureTemplatesWithResult({record, "templates"});
  // Checked before settling, so the stored answer must arrive during the call itself. Its size of
  // 1 is the first server reply, kept by the previous call; after settling, the second reply adds
  // the entry with size 2.
  ASSERT_EQ(answers.size(), 1u);  // the stored reply, before any answer of the server
  mztest::settle();
  EXPECT_EQ(answers, (std::vector<std::pair<std::size_t, bool>>{{1, true}, {2, false}}));
  // A failing server after a stored reply: the stored list, then the failure.
  http->on("POST", gateway(S::kTemplates.path)).once().fail(-1001);
  std::vector<bool> failures;
  S::getBrochureTemplatesWithResult({[&](platform::Result<S::Templates> t, PLReplyOrigin origin) {
                                       failures.push_back(!t);
                                       // Only the stored answer is opened, because the server's
                                       // result is a failure here and holds no list. Two templates
                                       // show that the second reply replaced the first in the
                                       // store.
                                       if (origin == PLReplyOrigin::Stored) {
                                         EXPECT_EQ(t->size(), 2u);
                                       }
                                     },
                                     "templates"});
  mztest::settle();
  // False then true means that the stored list came first and the failure followed, so having a
  // stored reply does not hide the server's error.
  EXPECT_EQ(failures, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace brochuretest
