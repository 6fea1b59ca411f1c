#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "service/MZPreferenceDataManager.h"
#include "service/MZKeptNotices.h"
#include "shell/more/MZMoreScreens.h"
#include "shop/MZSystemSettingViewController.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/FakeImageLoader.h"
#include "tests/support/ui/NavigationStack.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZNotificationManager.h"
#include "web/MZWebViewController.h"

namespace moretest {

inline std::string gw(const std::string& apiMethod) { return "/gw/oauthentry/" + apiMethod; }
inline std::string chat(const std::string& operation) { return "/mobile/api/" + operation; }

// A chat back-end reply.
inline nlohmann::json ok(nlohmann::json data = nlohmann::json::array()) {
  return {{"code", 0}, {"msg", ""}, {"data", std::move(data)}};
}
inline nlohmann::json refused(const std::string& msg) { return {{"code", 50001}, {"msg", msg}, {"data", nullptr}}; }

inline nlohmann::json notice(int id, int isRead = 0, const std::string& url = "") {
  return {{"n_id", id},           {"mzv_id", 7},        {"is_read", isRead},      {"is_delete", 0},
          {"created_time", 1767225600}, {"title", "通知" + std::to_string(id)}, {"notice_type", "system_notice"},
          {"content", "内容" + std::to_string(id)}, {"type", "text"}, {"url", url}};
}
// Notices with ids from `first` down, `count` of them.
inline nlohmann::json notices(int first, int count, int isRead = 0) {
  auto out = nlohmann::json::array();
  for (int i = 0; i < count; ++i) out.push_back(notice(first - i, isRead));
  return out;
}

// A signed-in admin (42) of shop 7 with the More screens registered, a navigation stack in the
// key window, toasts shown and pictures that load only when a test says so.
class MoreTest : public accounttest::AccountTest, protected mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    accounttest::AccountTest::SetUp();
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    MZMoreScreens::registerScreens();
    MZSystemSettingViewController::registerScreens();
    MZWebViewController::registerScreens();
    signIn();
    images = mztest::FakeImageLoader::install();
    showNavigationStack();
  }
  void TearDown() override { MZServiceEnvironment::setToast({}); }

  std::vector<mztest::RecordedRequest> requestsTo(const std::string& path) const {
    return accounttest::AccountTest::requestsTo(path);
  }
  // The settings check the version when they open: the installed one is current.
  void answerVersionCheck() {
    http->on("POST", "/gw/entry/xsm.version/1.0.0/valid")
        .json({{"response",
               {{"is_valid", true}, {"need_upgrade", false}, {"title", ""}, {"content", ""}, {"file_size", ""},
                {"version", "4.0.0"}, {"download", ""}}}});
  }
  static MZPreferenceDataManager& store() { return MZPreferenceDataManager::sharedInstance(); }
  static MZKeptNotices& state() { return MZKeptNotices::sharedInstance(); }

  std::shared_ptr<mztest::FakeImageLoader> images;
};

}  // namespace moretest
