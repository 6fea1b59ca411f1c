#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "orders/MZOrderModel.h"
#include "platform/ui/ViewController.h"
#include "service/MZServerCustomPageModel.h"

inline constexpr const char* kOrderCellActionGoToNativeFANSPROFILE = "kOrderCellActionGoToNativeFANSPROFILE";

// The one road from a trade, or a trade's server-defined button, to what it opens: the native trade
// screens, the buyer's profile, a one-button alert or a web page. Class operations only.
class MZOrderActionTool {
 public:
  static constexpr const char* kNoUserText = "无法获取该用户信息";
  // The trade for the trade kinds, the button's row for the alert and web-page kinds.
  using Object = std::variant<std::monostate, std::shared_ptr<MZOrderModel>, MZServerCustomPageModel>;

  // A trade kind without a trade opens nothing (the profile says it cannot find the buyer); a kind
  // no trade action names does nothing.
  static void orderActionfrom(platform::ViewController& from, const std::string& kind, const Object& object);
  // The kind a trade button names; none for a button that does nothing under a trade.
  static std::optional<std::string> kindOfButton(const MZServerCustomPageModel& button);
  // An untitled alert; `other` is left out when empty. The block gets the tapped button's index.
  static void orderActionWithAlert(const std::string& message, std::function<void(long)> block,
                                   const std::string& cancelButtonTitle, const std::string& otherButtonTitle);

 private:
  static void openProfile(platform::ViewController& from, const MZOrderModel* trade);
};
