// The decoration service: its lists (stored reply first, then the network's), the records it drops,
// the PC-created flag, and what the choices and the header update send or refuse.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "service/PLServiceError.h"
#include "shop/MZShopPaintService.h"
#include "tests/shop/ShopHubTestSupport.h"

namespace {

using nlohmann::json;

json templateObject(std::int64_t id, std::int64_t type, const std::string& name, bool inUse = false) {
  return {{"id", id},
          {"type", type},
          {"name", name},
          {"is_homepage", inUse},
          {"img_url", "http://img/t" + std::to_string(id) + ".png"},
          {"example_url", "http://img/e" + std::to_string(id) + ".png"},
          {"head_img_url", "http://img/h" + std::to_string(id) + ".png"}};
}

// A complete solution record. Its key is type_id, not the id used by templates, and its two
// addresses are the same for each solution because no test tells solutions apart by them.
json solutionObject(std::int64_t id, const std::string& name, bool isDefault = false) {
  return {{"type_id", id}, {"name", name}, {"is_default", isDefault}, {"img_url", "http://img/s.png"}, {"example_url", "http://img/x.png"}};
}

// Adds nothing of its own. It gives the tests that send requests the scripted network and the
// settle and sent helpers, while the DecorReplies tests feed replies straight to the mapping
// functions and need no fixture.
class DecorServiceTest : public shoptest::ShopScreenTest {};

// A broken template costs the list that one record as long as another can be read. The same broken
// record alone fails the whole reply further down.
TEST(DecorReplies, TemplatesAreMappedOneByOneAndNegativeTypesAndBrokenOnesDropped) {
  json lacksHeader = templateObject(3, 1, "美妆电商");
  lacksHeader.erase("head_img_url");
  struct Case {
    const char* name;
    json response;
    std::vector<std::int64_t> ids;
    bool isPC;
  };
  // The PC flag is true for a cur_type of -1. A 0, the text "3" and a missing cur_type all give
  // false without failing the reply, and the last row shows that an empty list of templates is a
  // valid answer.
  const std::vector<Case> cases = {
      {"kept in order", {{"templates", {templateObject(2, 1, "餐饮外卖"), templateObject(1, 0, "通用模板")}}, {"cur_type", 0}}, {2, 1}, false},
      {"negative type left out, PC flag", {{"templates", {templateObject(1, -1, "旧"), templateObject(4, 2, "鲜花速递")}}, {"cur_type", -1}}, {4}, true},
      {"a template without its header left out", {{"templates", {lacksHeader, templateObject(5, 1, "食品电商")}}, {"cur_type", "3"}}, {5}, false},
      {"no cur_type", {{"templates", json::array()}}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = MZShopPaintService::templatesFromReply({{"response", c.response}});
    ASSERT_TRUE(list) << list.error();
    std::vector<std::int64_t> ids;
    for (const auto& t : list->templates) ids.push_back(t.tid);
    // Comparing the ids as a list checks the order as well as the selection: the first row has to
    // stay 2, 1 and must not be sorted.
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(list->isPCCreated, c.isPC);
  }
  // A reply that holds no list of templates, or none that reads, fails; it had read as no templates.
  for (const json& response : {json{{"templates", "none"}}, json{{"templates", nullptr}}, json::object(),
                               json{{"templates", {lacksHeader}}}}) {
    SCOPED_TRACE(response.dump());
    // The last of these replies holds a list, but its one record lacks the header address. It has
    // to fail, so that an unreadable reply is not shown as a shop without templates.
    EXPECT_FALSE(MZShopPaintService::templatesFromReply({{"response", response}}));
  }
  EXPECT_FALSE(MZShopPaintService::templatesFromReply({{"response", nullptr}}));
}

// Solutions are stricter than templates: one incomplete record rejects its neighbours too, where
// the template list would drop just that record.
TEST(DecorReplies, SolutionsAreMappedAllOrNothing) {
  json lacksDefault = solutionObject(2, "餐饮外卖");
  lacksDefault.erase("is_default");
  auto whole = MZShopPaintService::solutionsFromReply(
      {{"response", {{"solutions", {solutionObject(1, "通用模板", true), solutionObject(2, "餐饮外卖")}}}}});
  ASSERT_TRUE(whole);
  // The size is asserted before the elements are read, since a short list would make the indexing
  // below undefined.
  ASSERT_EQ(whole->solutions.size(), 2u);
  EXPECT_EQ(whole->solutions[0].type_id, 1);
  EXPECT_TRUE(whole->solutions[0].is_default);
  // One solution without a field fails the list (it had emptied it without an error), as does a
  // reply without its list.
  for (const json& response : {json{{"solutions", {solutionObject(1, "通用模板"), lacksDefault}}},
                               json{{"solutions", nullptr}}, json::object(), json{{"solutions", "x"}}}) {
    SCOPED_TRACE(response.dump());
    EXPECT_FALSE(MZShopPaintService::solutionsFromReply({{"response", response}}));
  }
  // An empty list is a valid reply and differs from a missing one, which fails above.
  EXPECT_TRUE(MZShopPaintService::solutionsFromReply({{"response", {{"solutions", json::array()}}}}));
}

TEST(DecorReplies, BackgroundsKeepTheirTextsInOrder) {
  // The number and the null between the texts are skipped, and the two addresses keep their order.
  auto urls = MZShopPaintService::imagesFromReply({{"response", {{"images", {"http://a", 3, "http://b", nullptr}}}}});
  ASSERT_TRUE(urls);
  EXPECT_EQ(*urls, (std::vector<std::string>{"http://a", "http://b"}));
  // A reply without a list of texts fails (a text had read as no backgrounds).
  for (const json& images : {json("x"), json(nullptr), json::array({3})}) {
    SCOPED_TRACE(images.dump());
    // The third case is a list that has an entry but no text. It fails, while the list without
    // entries below succeeds with no backgrounds.
    EXPECT_FALSE(MZShopPaintService::imagesFromReply({{"response", {{"images", images}}}}));
  }
  EXPECT_TRUE(MZShopPaintService::imagesFromReply({{"response", {{"images", json::array()}}}})->empty());
}

// Asks twice for the same list. The first answer must be stored on the way, so that the second ask
// is answered twice: from the store at once and then from the network.
TEST_F(DecorServiceTest, AListIsHandedFromTheStoreFirstThenFromTheNetwork) {
  http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/get"))
      .json({{"response", {{"templates", {templateObject(1, 0, "通用模板")}}, {"cur_type", 0}}}})
      .once();
  // Serves the second ask, because the first reply is spent after one use. It differs in both the
  // count and the PC flag, so a stored answer and a fresh one cannot be confused.
  http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/get"))
      .json({{"response", {{"templates", {templateObject(1, 0, "通用模板"), templateObject(2, 1, "餐饮外卖")}}, {"cur_type", -1}}}});
  std::vector<std::tuple<std::size_t, bool, bool>> answers;  // (count, PC flag, from cache)
  auto ask = [&] {
    MZShopPaintService::getTemplateListIsNewShop(false, {[&](platform::Result<MZDecorList> list, PLReplyOrigin origin) {
                                                           // A failed ASSERT leaves this callback and not the
                                                           // whole test. The missing entry in answers then
                                                           // fails the final comparison.
                                                           ASSERT_TRUE(list) << list.error();
                                                           answers.emplace_back(list->templates.size(), list->isPCCreated,
                                                                                origin == PLReplyOrigin::Stored);
                                                         },
                                                         "templates"});
    // On the first ask this needs the network indicator to be on before any reply has come. On the
    // second ask answers already has an entry, so the condition holds whatever the indicator
    // shows.
    EXPECT_TRUE(platform::Application::shared().isNetworkActivityIndicatorVisible() || !answers.empty());
    settle();
  };
  ask();
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  ask();
  using A = std::tuple<std::size_t, bool, bool>;
  // Two asks give three answers: one template from the network, the same one from the store with
  // its flag still false, and then two templates with the PC flag set by cur_type -1.
  EXPECT_EQ(answers, (std::vector<A>{A{1, false, false}, A{1, false, true}, A{2, true, false}}));
}

// Runs each operation of the service once, or twice where a size is chosen, and compares complete
// parameter maps. An additional or misnamed parameter therefore fails as well.
TEST_F(DecorServiceTest, EachOperationSendsItsMethodAndParameters) {
  http->on("POST", shoptest::gateway("mzv.shop.solution/1.0.0/get")).json({{"response", {{"solutions", json::array()}}}});
  http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/images")).json({{"response", {{"images", {"http://bg/1"}}}}});
  http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/update")).json({{"response", {{"is_success", true}}}});
  http->on("POST", shoptest::gateway("mzv.shop.solution/1.0.0/choose")).json({{"response", {{"is_success", true}}}});
  http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/choose")).json({{"response", {{"is_success", false}}}});
  MZTemplateModel flower;
  flower.tid = 4;
  flower.type = 2;
  flower.name = "鲜花速递";
  flower.head_img_url = "http://h/4";
  MZSolutionModel general;
  general.type_id = 9;
  std::vector<std::string> answers;
  // Builds a completion that writes its label and the outcome to answers: " yes" and " no" are
  // both successful replies, " error" is a failed one. It holds answers by reference, so settle()
  // has to run before the test ends.
  auto flag = [&](const char* what) {
    return PLResultCompletion<bool>{[&answers, what](platform::Result<bool> r) {
                                      answers.push_back(std::string(what) + (r ? (*r ? " yes" : " no") : " error"));
                                    },
                                    what};
  };
  // With true the call goes to the solution method and fills solutions in the shared list type.
  // With false, as in the stored list test, it goes to the template method and fills templates.
  MZShopPaintService::getTemplateListIsNewShop(true, {[&](platform::Result<MZDecorList> r, PLReplyOrigin) {
                                                      answers.push_back(r ? "solutions " + std::to_string(r->solutions.size()) : "solutions error");
                                                    },
                                                    "solutions"});
  MZShopPaintService::getShopBgListIfWideSize(
      true, {[&](auto r, PLReplyOrigin) { answers.push_back(r ? "wide " + std::to_string(r->size()) : "error"); }, "wide"});
  MZShopPaintService::getShopBgListIfWideSize(
      false, {[&](auto r, PLReplyOrigin) { answers.push_back(r ? "narrow " + std::to_string(r->size()) : "error"); }, "narrow"});
  MZShopPaintService::uploadShopBgWithImgUrl("http://bg/1", 4, 2, flag("update"));
  MZShopPaintService::chooseSolutionIsNewShop(true, general, flag("solution"));
  MZShopPaintService::chooseSolutionIsNewShop(false, flower, flag("template"));
  settle();
  // The answers come in the order of the calls. "template no" shows that an is_success of false
  // reaches the caller as a value and not as an error.
  EXPECT_EQ(answers, (std::vector<std::string>{"solutions 0", "wide 1", "narrow 1", "update yes", "solution yes", "template no"}));
  using P = std::map<std::string, std::string>;
  EXPECT_EQ(sent("mzv.shop.solution/1.0.0/get").at(0), (P{{"access_token", "tok"}}));
  EXPECT_EQ(sent("mzv.shop.template/1.0.0/images").at(0), (P{{"access_token", "tok"}, {"size", "16x9"}}));
  // The two background requests are recorded in call order: the wide one asked for 16x9 and this
  // narrow one for 16x5.
  EXPECT_EQ(sent("mzv.shop.template/1.0.0/images").at(1), (P{{"access_token", "tok"}, {"size", "16x5"}}));
  EXPECT_EQ(sent("mzv.shop.template/1.0.0/update").at(0), (P{{"access_token", "tok"}, {"head_img", "http://bg/1"}, {"id", "4"}, {"type", "2"}}));
  EXPECT_EQ(sent("mzv.shop.solution/1.0.0/choose").at(0), (P{{"access_token", "tok"}, {"type_id", "9"}}));
  EXPECT_EQ(sent("mzv.shop.template/1.0.0/choose").at(0),
            (P{{"access_token", "tok"}, {"head_img", "http://h/4"}, {"id", "4"}, {"type", "2"}}));
}

// Arguments the service can judge by itself are answered inside the call. No task is returned, so
// a caller has nothing to wait for or cancel.
TEST_F(DecorServiceTest, ArgumentErrorsAnswerAtOnceAndSendNothing) {
  MZTemplateModel chosen;
  chosen.tid = 1;
  MZSolutionModel solution;
  struct Case {
    const char* name;
    std::function<std::shared_ptr<platform::HttpTask>(PLResultCompletion<bool>)> call;
  };
  // A choice holds a template, a solution or neither, and has to agree with the new-shop flag. The
  // last two rows pass a filled choice of the wrong kind, which is refused just like an empty one.
  const std::vector<Case> cases = {
      {"empty header", [&](auto done) { return MZShopPaintService::uploadShopBgWithImgUrl("", 1, 0, std::move(done)); }},
      {"no solution", [&](auto done) { return MZShopPaintService::chooseSolutionIsNewShop(true, MZDecorChoice{}, std::move(done)); }},
      {"no template", [&](auto done) { return MZShopPaintService::chooseSolutionIsNewShop(false, MZDecorChoice{}, std::move(done)); }},
      {"a template for a new shop", [&](auto done) { return MZShopPaintService::chooseSolutionIsNewShop(true, chosen, std::move(done)); }},
      {"a solution for a shop", [&](auto done) { return MZShopPaintService::chooseSolutionIsNewShop(false, solution, std::move(done)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<platform::Result<bool>> answer;
    auto task = c.call({[&](platform::Result<bool> r) { answer = std::move(r); }, c.name});
    EXPECT_FALSE(task);
    // There are two layers here: first that the completion ran at all, before any settle(), and
    // then that the result it was given is an error.
    ASSERT_TRUE(answer);
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error().code, PLServiceError::argumentError().code);
  }
  // Lets delayed work run before the requests are counted, so a request sent late would be seen
  // too.
  settle();
  EXPECT_TRUE(http->requests().empty());
}

// A gateway error has to pass through with its code unchanged and with the server as its origin,
// and the network indicator has to go off after a failure as it does after a success.
TEST_F(DecorServiceTest, AFailedListReachesTheBlockAsAnError) {
  http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/images")).json(shoptest::gatewayError(50001, "无权限"));
  std::optional<platform::Error> failure;
  MZShopPaintService::getShopBgListIfWideSize(false, {[&](platform::Result<std::vector<std::string>> r, PLReplyOrigin origin) {
                                                        EXPECT_EQ(origin, PLReplyOrigin::Server);
                                                        if (!r) failure = r.error();
                                                      },
                                                      "backgrounds"});
  settle();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, 50001);
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
}

}  // namespace
