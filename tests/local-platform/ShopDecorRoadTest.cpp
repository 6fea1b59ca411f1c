// Decoration, shop categories and shop creation over libcurl against the local platform: the
// lists and their PC flag, a header changed and a template chosen, a new shop without a solution
// until one is chosen, the name check and the team record.
#include "account/MZTeamService.h"
#include "shop/MZCertificateService.h"
#include "shop/MZShopPaintService.h"
#include "shop/MZTeamCategoryService.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

using nlohmann::json;

// Runs the decoration and shop services without screens, as a signed-in user. Signing in is
// shared, but each test chooses its own shop, because the answers belong to the chosen one. Lists
// may answer twice, from the store and from the network, so they go through list, which waits for
// the network; single answers use await. The tests make a choice and then ask again to see that
// the platform kept it.
class ShopDecorRoad : public LocalPlatformTest {
 protected:
  void SetUp() override {
    LocalPlatformTest::SetUp();
    signIn();
  }
  // The network's answer of a list (the stored one, when there is one, comes first).
  template <class T, class Start>
  platform::Result<T> list(Start start) {
    // T cannot be deduced and is named by the caller; start receives the completion and makes the
    // call with it.
    std::optional<platform::Result<T>> got;
    start(PLCachedCompletion<T>{[&](platform::Result<T> r, PLReplyOrigin origin) {
                                  // A stored reply is let pass: taking it could end the wait with
                                  // the state from before a change.
                                  if (origin == PLReplyOrigin::Server) got = std::move(r);
                                },
                                "list"});
    // A timeout becomes an ordinary error, so the caller's ASSERT prints it and an empty optional
    // is never read.
    if (!mztest::runUntil([&] { return got.has_value(); })) return platform::Error("test", 0, "no answer in time");
    return std::move(*got);
  }
  platform::Result<MZDecorList> templates() {
    return list<MZDecorList>([](auto block) { MZShopPaintService::getTemplateListIsNewShop(false, block); });
  }
  // True once the chosen shop has a solution; the answer follows the last choose().
  platform::Result<bool> state() {
    return await<bool>([](auto done) { MZShopPaintService::getShopSolutionStateWithResult(std::move(done)); });
  }
};

TEST_F(ShopDecorRoad, TemplatesHeadersAndTheHomePageFollowTheChoices) {
  choose(12);
  auto shown = templates();
  ASSERT_TRUE(shown) << shown.error();
  // The old home page (a negative type) is not listed; the shop's page was made on the web site.
  EXPECT_EQ(shown->templates.size(), 4u);
  EXPECT_TRUE(shown->isPCCreated);
  for (const auto& t : shown->templates) EXPECT_FALSE(t.is_homepage);

  // The wide and the narrow backgrounds are separate lists, of three and five pictures.
  for (const auto& [wide, count] : {std::pair{true, 3u}, std::pair{false, 5u}}) {
    auto backgrounds = list<std::vector<std::string>>([wide](auto block) { MZShopPaintService::getShopBgListIfWideSize(wide, block); });
    ASSERT_TRUE(backgrounds) << backgrounds.error();
    EXPECT_EQ(backgrounds->size(), count);
  }
  // A copy, so changing its header below leaves shown as it was. The name check guards the
  // position: index 3 is the last of the four templates.
  auto flower = shown->templates.at(3);
  ASSERT_EQ(flower.name, "鲜花速递");
  auto updated = await<bool>([&](auto done) { MZShopPaintService::uploadShopBgWithImgUrl("http://bg/new.png", flower.tid, flower.type, std::move(done)); });
  ASSERT_TRUE(updated) << updated.error();
  EXPECT_TRUE(*updated);
  // The detail screen carries the header it sent into the choice.
  flower.head_img_url = "http://bg/new.png";
  auto chosen = await<bool>([&](auto done) { MZShopPaintService::chooseSolutionIsNewShop(false, flower, std::move(done)); });
  ASSERT_TRUE(chosen) << chosen.error();
  auto after = templates();
  ASSERT_TRUE(after) << after.error();
  // Choosing a template replaces the page made on the web site: the PC flag goes from true to
  // false, and the chosen template becomes the home page with the header sent along.
  EXPECT_FALSE(after->isPCCreated);
  EXPECT_TRUE(after->templates.at(3).is_homepage);
  EXPECT_EQ(after->templates.at(3).head_img_url, "http://bg/new.png");

  MZTemplateModel unknown = flower;
  // Only the id differs from the choice accepted above, so the refusal is due to the id.
  unknown.tid = 999;
  auto refused = await<bool>([&](auto done) { MZShopPaintService::chooseSolutionIsNewShop(false, unknown, std::move(done)); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, 41301);
}

TEST_F(ShopDecorRoad, ANewShopHasNoSolutionUntilOneIsChosen) {
  auto categories = await<std::vector<MZTeamCategory>>([](auto done) { MZTeamCategoryService::getTeamCategoriesWithBlock(std::move(done)); });
  ASSERT_TRUE(categories) << categories.error();
  ASSERT_FALSE(categories->empty());
  choose(11);
  auto shop = std::make_shared<MZShopModel>();
  shop->team_name = "林记花店";
  // business is JSON kept as text, a list with one object that holds the category's name as "text"
  // and its id, also as text, as "value". The team record must later return exactly this string.
  shop->business = json::array({{{"text", categories->front().name}, {"value", std::to_string(categories->front().category_id)}}}).dump();
  auto created = await<std::string>([&](auto done) { MZTeamService::creatShop(shop, std::move(done)); });
  ASSERT_TRUE(created) << created.error();
  // The creation answers the new shop's id as text. The shop must be chosen before state() is
  // asked, or the answer would be about shop 11.
  choose(std::stoll(*created));
  auto before = state();
  ASSERT_TRUE(before) << before.error();
  EXPECT_FALSE(*before);
  // With true the call is for a new shop, and the reply's solutions are read instead of its
  // templates.
  auto solutions = list<MZDecorList>([](auto block) { MZShopPaintService::getTemplateListIsNewShop(true, block); });
  ASSERT_TRUE(solutions) << solutions.error();
  ASSERT_FALSE(solutions->solutions.empty());
  EXPECT_TRUE(solutions->solutions.front().is_default);
  auto chosen = await<bool>([&](auto done) { MZShopPaintService::chooseSolutionIsNewShop(true, solutions->solutions.front(), std::move(done)); });
  ASSERT_TRUE(chosen) << chosen.error();
  auto after = state();
  ASSERT_TRUE(after) << after.error();
  EXPECT_TRUE(*after);

  auto team = await<TeamModel>([&](auto done) { MZTeamService::getTeam(*created, std::move(done)); });
  ASSERT_TRUE(team) << team.error();
  EXPECT_EQ(team->team_name, "林记花店");
  EXPECT_EQ(team->business, shop->business);
  // The new shop's own name is accepted. A name that is turned down is not an error: the call
  // succeeds and its value is false.
  for (const auto& [name, accepted] : {std::pair{"林记花店", true}, std::pair{"官方旗舰店", false}}) {
    auto checked = await<bool>([name](auto done) { MZCertificateService::updateTeamNameWithName(name, std::move(done)); });
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_EQ(*checked, accepted) << name;
  }
}

// Needs no running platform or sign-in: the sample records are damaged in memory and given to the
// loader's check.
TEST(ShopDecorData, DamagedDecorationIsRefusedWhenLoaded) {
  auto base = sampleData().shopRecords;
  // Each function gets only the "decor" part and spoils one thing in it.
  const std::vector<std::pair<std::string, std::function<void(json&)>>> damages = {
      {"templates not a list", [](json& d) { d["templates"] = "x"; }},
      {"a template without its header", [](json& d) { d["templates"][0].erase("head_img_url"); }},
      {"a solution without its id", [](json& d) { d["solutions"][0].erase("type_id"); }},
      {"a background that is no text", [](json& d) { d["images"]["16x5"][0] = 3; }},
      {"a category without its name", [](json& d) { d["categories"][0].erase("name"); }},
  };
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    // A fresh copy for each case, so that the damages do not add up and each refusal has one
    // cause.
    json shop = base;
    damage(shop["decor"]);
    auto checked = localplatform::checkShop(shop);
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().message.find("decor"), std::string::npos);
  }
  // The undamaged records pass, which shows that the refusals above come from the damage.
  EXPECT_TRUE(localplatform::checkShop(base));
}

}  // namespace
}  // namespace lptest
