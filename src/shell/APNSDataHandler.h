#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

// Turns a push the merchant opened into navigation: older payloads by "type"/"sub_type", newer
// ones by "uri". Keeps nothing; a null tab or navigation controller makes its steps do nothing.
class APNSDataHandler {
 public:
  using Tabs = std::shared_ptr<platform::TabBarController>;
  using Navigation = std::shared_ptr<platform::NavigationController>;

  static void handleAPNSData(const nlohmann::json& payload, const Tabs& tabController, const Navigation& navController);

  static void jumpToChatListWithTab(const Tabs& tabs);
  static void jumpToOrderWithNav(const Navigation& nav);
  static void jumpToCashier(const Navigation& nav);
  static void jumpToNewFans(const nlohmann::json& fansId, const Navigation& nav);
  static void jumpToSystemWithNav(const Navigation& nav, const Tabs& tabs);
  static void jumpToOrderSaveguardWithNav(const Navigation& nav, const std::string& tid);
  static void jumpToContactCustomerWithTabVC(const Tabs& tabs);
  // Maps the record first and leaves the screens as they are when it does not map.
  static void jumpToAdvertiseWebView(const nlohmann::json& params, const Navigation& nav);
  static void jumpToWithDrawInfoWithWaterNo(const std::optional<std::string>& waterNo, const Navigation& nav);
};
