/*
 * Builds gateway replies for the outlet tests and prepares the app around them. outlet() makes one
 * complete record, listReply() wraps a run of them as a page, and gateway() turns a method into
 * the path used both to script a reply and to find the requests sent. OutletTest signs in,
 * registers the screens and puts up the navigation stack, so a test can script replies and push a
 * screen at once.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "outlets/MZOutletScreens.h"
#include "platform/foundation/UserDefaults.h"
#include "service/MZServiceEnvironment.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "ui/MZNotificationManager.h"

namespace outletstest {

inline std::string gateway(std::string_view method) { return "/gw/oauthentry/" + std::string(method); }

// An outlet as the gateway sends it; `changes` overlays keys (a null removes one).
inline nlohmann::json outlet(const std::string& id, nlohmann::json changes = nlohmann::json::object()) {
  nlohmann::json o = {{"id", id},
                      {"store_id", "s" + id},
                      {"name", "网点" + id},
                      {"phone1", "0571"},
                      {"phone2", "87001234"},
                      {"area", "浙江省杭州市西湖区"},
                      {"county_id", "330106"},
                      {"city", "杭州市"},
                      {"province", "浙江省"},
                      {"address", "文三路" + id + "号"},
                      {"image", {"http://img/" + id + "a.jpg", "http://img/" + id + "b.jpg"}},
                      {"image_thumb", {"http://img/" + id + "a.jpg!t", "http://img/" + id + "b.jpg!t"}},
                      {"business_hours", ""},
                      {"business_hours_advanced", nlohmann::json::array()},
                      {"is_store", true},
                      {"is_self_fetch", false},
                      {"description", "介绍" + id},
                      {"lng", "120.13"},
                      {"lat", "30.28"}};
  for (auto& [key, value] : changes.items()) {
    if (value.is_null()) {
      o.erase(key);
    } else {
      o[key] = value;
    }
  }
  return o;
}

// Ids run on from `from`: listReply(21, 2) holds 网点21 and 网点22. A count of 0 gives an empty list,
// not a missing key, and total_results is the count of this page alone.
inline nlohmann::json listReply(std::size_t from, std::size_t count) {
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i = 0; i < count; ++i) list.push_back(outlet(std::to_string(from + i)));
  return {{"response", {{"list", list}, {"total_results", count}}}};
}

// A signed-in merchant (shop 7, level 1 unless changed) with the outlet screens registered, the
// toast installed and a navigation stack in the window.
class OutletTest : public accounttest::AccountTest, protected mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZOutletScreens::registerScreens();
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    setLevel(1);
    showNavigationStack();
  }
  static void setLevel(std::int64_t level) { platform::UserDefaults::standard().set("UserLevel", level); }
  void TearDown() override {
    // The toast is set through a static call and would outlive the fixture, so it is removed
    // before the base class tears down.
    MZServiceEnvironment::setToast(nullptr);
    AccountTest::TearDown();
  }
  std::vector<mztest::RecordedRequest> sentTo(std::string_view method) const { return requestsTo(gateway(method)); }
};

}  // namespace outletstest
