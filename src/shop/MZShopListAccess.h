#pragma once

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

// The account's shop list as the decoration and creation screens reach it: it builds after this
// library, so start-up installs how to find it in a navigation stack, reload it and switch it to a
// shop.
class MZShopListAccess {
 public:
  using Finder = std::function<std::shared_ptr<platform::ViewController>(const platform::NavigationController&)>;
  using Reload = std::function<void(platform::ViewController& list)>;
  using SwitchTo = std::function<void(platform::ViewController& list, const nlohmann::json& info)>;

  static void install(Finder finder, Reload reload, SwitchTo switchTo);
  // The first shop list in the stack; none when there is none (or nothing is installed).
  static std::shared_ptr<platform::ViewController> find(const platform::NavigationController& navigation);
  static void reload(platform::ViewController& list);
  // `info` is {"team_id": number}.
  static void switchTo(platform::ViewController& list, const nlohmann::json& info);
};
