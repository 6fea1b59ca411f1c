/*
 * Checks how the freight service turns a gateway reply into templates or an error. Each test
 * scripts the reply, starts the request, settles so that the completion runs, and then looks at
 * what the completion stored. The dividing line is between an empty list, which is a valid answer,
 * and a reply that cannot be read.
 */
#include <gtest/gtest.h>

#include "goods/MZFreightService.h"
#include "tests/goods/GoodsTestSupport.h"

namespace {

using goodstest::fixture;
using goodstest::GoodsTest;
using nlohmann::json;

const std::string kPath = std::string("/gw/oauthentry/") + std::string(MZFreightService::kTemplates.path);

TEST_F(GoodsTest, FreightTemplatesComeInServerOrderWithTheirRules) {
  http->on("GET", kPath).json(fixture("freight-templates.json"));
  // Empty until the completion runs, so the check below tells a missing call from a failed result.
  std::optional<platform::Result<MZFreightService::Templates>> got;
  MZFreightService::getFreightTemplatesWithCompletionBlock({[&](auto r) { got = std::move(r); }, "templates"});
  mztest::settle();
  ASSERT_TRUE(got && *got);
  const auto& list = **got;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->name, "江浙沪包邮");
  EXPECT_EQ(list[0]->use_count, 3);
  ASSERT_EQ(list[0]->valuation_rules.size(), 2u);
  EXPECT_EQ(list[0]->valuation_rules[1].additional_fee, "250");
  // The first and third entries are equal, yet both stay in the list: duplicates are neither
  // merged nor dropped.
  EXPECT_TRUE(list[0]->isEqual(*list[2]));
  EXPECT_FALSE(list[0]->isEqual(*list[1]));
  const auto sent = http->requests().at(0).parameters();
  EXPECT_EQ(sent, (std::map<std::string, std::string>{{"access_token", "tok"}}));
}

TEST_F(GoodsTest, UnreadableFreightListsFailAndOnlyAnEmptyListIsNoTemplates) {
  struct Case {
    const char* name;
    json reply;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {"empty list", json{{"response", {{"list", json::array()}}}}, "0 templates"},
      {"rule lacking a fee", fixture("freight-template-missing-key.json"), "unreadable"},
      {"no list", json{{"response", json::object()}}, "unreadable"},
      {"null list", json{{"response", {{"list", nullptr}}}}, "unreadable"},
      {"null response", json{{"response", nullptr}}, "unreadable"},
      {"list not a list", json{{"response", {{"list", "x"}}}}, "unreadable"},
      {"server error", json{{"error_response", {{"code", 40400}, {"msg", "没有权限"}}}}, "error 40400 没有权限"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    scripted->on("GET", kPath).json(c.reply);
    std::string outcome;
    MZFreightService::getFreightTemplatesWithCompletionBlock(
        {[&](auto r) {
           // An error without a server response means that the reply could not be read, while a
           // refusal by the server keeps its code and message. If the completion never ran,
           // `outcome` would stay empty and match no case.
           if (r) outcome = std::to_string(r->size()) + " templates";
           else if (!r.error().serverResponse) outcome = "unreadable";
           else outcome = "error " + std::to_string(r.error().code) + " " + r.error().message;
         },
         "templates"});
    mztest::settle();
    EXPECT_EQ(outcome, c.outcome);
  }
}

}  // namespace
