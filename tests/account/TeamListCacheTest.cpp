/*
 * Checks the stored copy of the account's shop list. A fixture reply is mapped to companies and
 * their shop sections, saved through the shared cache, and read back by readCachedTeamList or
 * counted as rows. Saving is asynchronous: the call returns first, and the completion runs while
 * mztest::settle drives the work, so results are read only after that. A save replaces the earlier
 * list, and reading puts it into an order of its own.
 */
#include <gtest/gtest.h>

#include "account/CompanyEntity.h"
#include "account/MZTeamListCache.h"
#include "account/MZTeamService.h"
#include "account/TeamEntity.h"
#include "platform/foundation/Files.h"
#include "platform/store/ManagedObjectContext.h"
#include "service/CoreDataManager.h"
#include "tests/account/AccountTestSupport.h"

namespace {

using accounttest::AccountTest;
using nlohmann::json;

// Every call parses the file anew, so a test may change the models of one list without touching
// another.
std::shared_ptr<MZTeamResponse> fixtureList(const std::string& name = "teams-three-companies.json") {
  auto bytes = platform::readFile(std::string(MZ_TEST_DATA_DIR) + "/fixtures/" + name);
  EXPECT_TRUE(bytes);
  auto list = MZTeamService::teamResponseFromReply(json::parse(*bytes));
  EXPECT_TRUE(list);
  return std::make_shared<MZTeamResponse>(std::move(list).value());
}

// Saves and waits until the save has ended.
std::optional<platform::Error> save(const std::vector<std::shared_ptr<MZCompanyModel>>& companies,
                                    const MZTeamListCache::Sections& sections) {
  // The completion writes to these locals by reference, so it has to run before this function
  // returns; settle does that and the check on done confirms it. An empty result means the save
  // succeeded.
  bool done = false;
  std::optional<platform::Error> error;
  MZTeamListCache::sharedInstance().cacheTeamlistWithTeamArray(companies, sections,
                                                               {[&](const platform::Result<void>& saved) {
                                                                  done = true;
                                                                  if (!saved) error = saved.error();
                                                                },
                                                                "save"});
  mztest::settle();
  EXPECT_TRUE(done);
  return error;
}

// Counts stored rows directly, which reveals duplicates or leftovers that the assembled list might
// not show. A fetch without a result counts as 0.
std::size_t rowCount(const std::string& entity) {
  auto rows = CoreDataManager::sharedInstance()->fetchAllInfoWithEntity(entity, CoreDataManager::ContextPtr());
  return rows ? rows->size() : 0;
}

std::vector<std::int32_t> ids(const std::vector<std::shared_ptr<MZTeamModel>>& section) {
  std::vector<std::int32_t> out;
  for (const auto& t : section) out.push_back(t->mzv_id);
  return out;
}

TEST_F(AccountTest, ShopListCacheRoundTripAndOrder) {
  auto list = fixtureList();
  ASSERT_FALSE(save(list->list, MZTeamService::teamListFromResponse(list->list)));
  EXPECT_EQ(rowCount(CompanyEntity::kEntityName), 3u);
  EXPECT_EQ(rowCount(TeamEntity::kEntityName), 7u);

  const auto cached = MZTeamListCache::readCachedTeamList();
  ASSERT_EQ(cached.companies.size(), 3u);
  EXPECT_EQ(cached.total, 7u);
  // Companies by id, whatever the reply's order; each section unlocked first, then by id.
  EXPECT_EQ(cached.companies[0]->company_id, 10);
  // Companies and sections share their index: sections[1] holds the shops of company 20.
  EXPECT_EQ(cached.companies[1]->company_id, 20);
  EXPECT_EQ(cached.companies[2]->company_id, 30);
  // A company without shops keeps an empty section, so the indexes of the later ones do not shift.
  EXPECT_EQ(ids(cached.sections[0]), std::vector<std::int32_t>{});
  // The ids rise to 30 and start again at 10: 5, 20 and 30 are the unlocked shops, 10 and 40 the
  // locked ones.
  EXPECT_EQ(ids(cached.sections[1]), (std::vector<std::int32_t>{5, 20, 30, 10, 40}));
  EXPECT_EQ(ids(cached.sections[2]), (std::vector<std::int32_t>{301, 302}));

  const auto& company = *cached.companies[2];
  // Shops come back only through the sections; the company's own team list stays empty.
  EXPECT_TRUE(company.team.empty());
  EXPECT_EQ(company.company_name, "公司30");
  EXPECT_TRUE(company.is_admin);
  EXPECT_EQ(company.area, "西湖");
  const auto& shop = *cached.sections[1][0];
  // The same shop sits elsewhere in the reply, as the fifth of its third company. Comparing both
  // as JSON covers every mapped field at once.
  const auto& original = *list->list[2]->team[4];
  EXPECT_EQ(platform::toJson(shop), platform::toJson(original));
}

TEST_F(AccountTest, SavingTwiceKeepsOneCopyOfEach) {
  auto list = fixtureList();
  const auto sections = MZTeamService::teamListFromResponse(list->list);
  ASSERT_FALSE(save(list->list, sections));
  // The second save must replace rows and not add to them, or the counts would double to 6 and 14.
  ASSERT_FALSE(save(list->list, sections));
  EXPECT_EQ(rowCount(CompanyEntity::kEntityName), 3u);
  EXPECT_EQ(rowCount(TeamEntity::kEntityName), 7u);
  EXPECT_EQ(MZTeamListCache::readCachedTeamList().total, 7u);
}

TEST_F(AccountTest, ASaveKeepsTheListAsItWasWhenAsked) {
  auto list = fixtureList();
  auto sections = MZTeamService::teamListFromResponse(list->list);
  bool done = false;
  MZTeamListCache::sharedInstance().cacheTeamlistWithTeamArray(list->list, sections, {[&](auto) { done = true; }, "save"});
  // The screen goes on changing its models while the save runs.
  list->list[0]->company_name = "改名";
  // The reply lists company 30 first, so its shop 301 is sections[0][0] here but sections[2][0]
  // once cached by id. The cached logo must lack this suffix.
  sections[0][0]->logo = "http://img/301.png!160x160.jpg";
  list->list.clear();
  mztest::settle();
  ASSERT_TRUE(done);
  const auto cached = MZTeamListCache::readCachedTeamList();
  ASSERT_EQ(cached.companies.size(), 3u);
  EXPECT_EQ(cached.companies[2]->company_name, "公司30");
  EXPECT_EQ(cached.sections[2][0]->logo, "http://img/301.png");
}

TEST_F(AccountTest, RefreshesThatOverlapSaveOneRefreshWhole) {
  auto first = fixtureList();
  auto second = fixtureList();
  second->list.erase(second->list.begin());  // the newer reply lost company 30
  // With company 30 erased, index 1 is company 20, cut to its first shop, number 30. The newer
  // list thus has two companies and one shop in all.
  second->list[1]->team.resize(1);
  std::vector<int> order;
  auto& cache = MZTeamListCache::sharedInstance();
  cache.cacheTeamlistWithTeamArray(first->list, MZTeamService::teamListFromResponse(first->list),
                                   {[&](auto) { order.push_back(1); }, "first save"});
  cache.cacheTeamlistWithTeamArray(second->list, MZTeamService::teamListFromResponse(second->list),
                                   {[&](auto) { order.push_back(2); }, "second save"});
  mztest::settle();
  // Both completions run, in the order of the calls, though only the second list remains.
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  const auto cached = MZTeamListCache::readCachedTeamList();
  ASSERT_EQ(cached.companies.size(), 2u);
  EXPECT_EQ(cached.total, 1u);
  EXPECT_EQ(ids(cached.sections[1]), std::vector<std::int32_t>{30});
  // One row left shows that the first save's shops were removed from the store, not just hidden
  // from the list.
  EXPECT_EQ(rowCount(TeamEntity::kEntityName), 1u);
}

TEST_F(AccountTest, AnEmptyListEmptiesTheCache) {
  auto list = fixtureList();
  ASSERT_FALSE(save(list->list, MZTeamService::teamListFromResponse(list->list)));
  // An empty list is a valid state to save: it clears the stored rows instead of being skipped.
  ASSERT_FALSE(save({}, {}));
  const auto cached = MZTeamListCache::readCachedTeamList();
  EXPECT_TRUE(cached.companies.empty());
  EXPECT_EQ(cached.total, 0u);
  EXPECT_EQ(rowCount(TeamEntity::kEntityName), 0u);
}

TEST(CompanyEntity, RelationAccessorNames) {
  EXPECT_EQ(CompanyEntity::addTeamsObjectSEL(), "addTeamsObject:");
  EXPECT_EQ(CompanyEntity::removeTeamsObjectSEL(), "removeTeamsObject:");
  EXPECT_EQ(CompanyEntity::addTeamsSEL(), "addTeams:");
  EXPECT_EQ(CompanyEntity::removeTeamsSEL(), "removeTeams:");
}

}  // namespace
