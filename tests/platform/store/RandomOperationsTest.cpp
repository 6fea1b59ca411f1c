/*
 * Runs 2000 random steps against one context and mirrors each change in two plain maps from uid to
 * seq: pending follows the context's unsaved state, saved follows the file. A save copies pending
 * into saved and a rollback copies saved back, so the maps predict what a fetch should show at any
 * step.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>

#include "tests/platform/store/StoreFixture.h"

using platform::Predicate;
using platform::StoreValue;
using namespace storetest;

namespace {

using Reference = std::map<std::string, std::int64_t>;

Reference viewOf(platform::ManagedObjectContext& c, std::optional<Predicate> p = std::nullopt) {
  Reference out;
  // std::get throws if uid or seq is null, so this relies on the steps below setting both on
  // insert.
  for (const auto& o : fetch(c, "Message", std::move(p))) out[std::get<std::string>(o->value("uid"))] = std::get<std::int64_t>(o->value("seq"));
  return out;
}

}  // namespace

// The store against a std::map under random inserts, updates, deletions, saves and rollbacks.
// A failure prints the seed; MZ_STORE_SEED replays it.
TEST(RandomOperationsTest, StoreAgreesWithAReferenceMap) {
  const char* fixed = std::getenv("MZ_STORE_SEED");
  const std::uint32_t seed = fixed ? static_cast<std::uint32_t>(std::stoul(fixed)) : std::random_device{}();
  std::cout << "store random seed: " << seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };

  auto store = openStore(chatModel());
  auto context = store.main;
  Reference saved, pending;
  for (int step = 0; step < 2000; ++step) {
    // op chooses the action by percentage: 40 insert or update, 20 delete, 15 save, 5 rollback, 10
    // filtered fetch, 10 full comparison. With just 60 uids, steps often hit a row that exists
    // already.
    const int op = pick(100);
    const std::string uid = "u" + std::to_string(pick(60));
    const std::int64_t seq = pick(1000);
    auto found = fetch(*context, "Message", Predicate::equal("uid", uid));
    ASSERT_LE(found.size(), 1u) << "step " << step;
    if (op < 40) {
      if (found.empty()) {
        insert(*context, "Message", {{"uid", uid}, {"seq", seq}});
      } else {
        ASSERT_TRUE(found[0]->setValue("seq", seq));
      }
      pending[uid] = seq;
    } else if (op < 60) {
      if (!found.empty()) context->deleteObject(found[0]);
      pending.erase(uid);
    } else if (op < 75) {
      ASSERT_TRUE(context->save()) << "step " << step;
      saved = pending;
    } else if (op < 80) {
      context->rollback();
      pending = saved;
    } else if (op < 90) {
      const std::int64_t bound = pick(1000);
      Reference expected;
      for (const auto& [k, v] : pending) {
        if (v < bound) expected[k] = v;
      }
      ASSERT_EQ(viewOf(*context, Predicate::compare("seq", Predicate::Op::Less, bound)), expected) << "step " << step;
    } else {
      ASSERT_EQ(viewOf(*context), pending) << "step " << step;
      auto other = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::MainQueue, store.coordinator);
      // A second context on the same coordinator must show the saved changes and none of the
      // pending ones.
      ASSERT_EQ(viewOf(*other), saved) << "step " << step;
    }
  }
}
