/*
 * Runs 400 random steps against the shared keychain and mirrors each one in a std::map keyed by
 * account and service. The map is asked first, so its answer says whether the keychain call must
 * succeed and, for a lookup, which value must come back. Both sides have to start empty, because
 * the first step already compares them.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/keychain/Keychain.h"

namespace {

using platform::Keychain;
using platform::KeychainItem;
using platform::KeychainItemClass;
using platform::KeychainQuery;

// The keychain against a plain map under random adds, updates, removals and restarts.
TEST(KeychainRandom, AgreesWithAMap) {
  const auto seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::map<std::pair<std::string, std::string>, std::string> model;
  auto pick = [&](int n) { return static_cast<int>(random() % n); };
  for (int step = 0; step < 400; ++step) {
    // Six accounts and three services give only 18 possible keys, so 400 steps keep returning to
    // the same ones and calls meet both present and absent items.
    const std::string account = "acct" + std::to_string(pick(6));
    const std::string service = "svc" + std::to_string(pick(3));
    const std::string value = "v" + std::to_string(step);
    KeychainQuery query;
    query.account = account;
    query.service = service;
    const auto key = std::make_pair(account, service);
    const bool present = model.count(key) > 0;
    auto& keychain = Keychain::shared();
    switch (pick(5)) {
      case 0:
        EXPECT_EQ(keychain.add({KeychainItemClass::GenericPassword, account, service, account, value}).ok(), !present);
        if (!present) model[key] = value;
        break;
      case 1:
        EXPECT_EQ(keychain.update(query, {KeychainItemClass::GenericPassword, account, service, account, value}).ok(),
                  present);
        if (present) model[key] = value;
        break;
      case 2:
        EXPECT_EQ(keychain.remove(query).ok(), present);
        model.erase(key);
        break;
      case 3:
        // The map stays untouched: a restart must lose nothing, so later steps still expect
        // everything stored before it.
        Keychain::resetShared();
        break;
      default: {
        auto found = keychain.find(query);
        // A mismatch ends the test here, before the value of a failed lookup could be read.
        ASSERT_EQ(found.ok(), present) << "step " << step;
        if (present) {
          EXPECT_EQ(found->value, model[key]) << "step " << step;
        }
      }
    }
  }
}

}  // namespace
