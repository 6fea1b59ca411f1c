/*
 * Tests the shared in-memory state of one app launch: its starting values, what clearData removes,
 * and that sharedInstance gives a single object even when threads race for it. Resetting the
 * singletons stands for the next launch.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/Singletons.h"
#include "service/MZSimpleDataManager.h"

namespace {

void expectLaunchState(const MZSimpleDataManager& s) {
  EXPECT_FALSE(s.teams.has_value());
  EXPECT_FALSE(s.notice_list.has_value());
  EXPECT_FALSE(s.pnsHasSent);
  EXPECT_FALSE(s.emptyPNSCleaned);
  EXPECT_EQ(s.alertView, nullptr);
  EXPECT_TRUE(s.apsUserInfo.is_null());
  EXPECT_FALSE(s.apsActive);
}

TEST(MZSimpleDataManager, StartsEmptyAndHoldsWhatIsSetUntilTheNextLaunch) {
  auto& state = MZSimpleDataManager::sharedInstance();
  expectLaunchState(state);
  state.teams.emplace(2);
  // Sets a list that is present but empty, so the check after clearData can tell it from no list.
  state.notice_list.emplace();
  state.pnsHasSent = state.emptyPNSCleaned = state.apsActive = true;
  state.apsUserInfo = {{"uri", "notification_web"}};
  EXPECT_EQ(&MZSimpleDataManager::sharedInstance(), &state);
  EXPECT_EQ(MZSimpleDataManager::sharedInstance().teams->size(), 2u);

  state.clearData();
  EXPECT_FALSE(state.notice_list.has_value());
  // clearData drops the notice list but leaves the teams in place.
  EXPECT_TRUE(state.teams.has_value());

  platform::resetAllSingletons();
  expectLaunchState(MZSimpleDataManager::sharedInstance());
}

TEST(MZSimpleDataManager, FirstUseFromSeveralThreadsMakesOneInstance) {
  std::vector<MZSimpleDataManager*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Each thread writes only its own slot of a vector that is already full size, so the threads
    // need no lock; i is copied because the loop goes on changing it.
    threads.emplace_back([&seen, i] { seen[i] = &MZSimpleDataManager::sharedInstance(); });
  }
  for (auto& t : threads) t.join();
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

}  // namespace
