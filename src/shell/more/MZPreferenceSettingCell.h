#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

// A preference switch row. Sound (1) and vibration (5) switch on the phone alone; every other item
// waits for the chat back end with its switch frozen and disabled, then keeps the new state or
// turns back.
class MZPreferenceSettingCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "PreferenceSettingCell";
  static constexpr const char* kOffDuty = "你已下班。你将不再收到客户的新消息提醒。";
  static constexpr const char* kFixedText = "已开启";

  explicit MZPreferenceSettingCell(const std::string& reuseIdentifier = kIdentifier);

  void didMoveToSuperview() override;
  void layoutSubviews() override;

  // A row description: "title", "id" (text) and "isOnLB" ("1": a fixed label in place of the switch).
  void setViewsByDic(const nlohmann::json& dic);
  void switchChanged(platform::Switch& sender);
  // The switch is frozen and disabled while its update is on its way.
  bool isWaiting() const;

  // A layer's animation timing, in seconds: at speed 0 its animations hold where they are; local
  // time = (parent time - beginTime) * speed + timeOffset. Kept as the layer's attachment.
  struct LayerTiming {
    double speed = 1;
    double timeOffset = 0;
    double beginTime = 0;
    double localTime(double parentTime) const { return (parentTime - beginTime) * speed + timeOffset; }
  };
  static LayerTiming timing(platform::Layer& layer);
  static void setTiming(platform::Layer& layer, LayerTiming timing);

  std::shared_ptr<platform::Label> titleLB = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Switch> settingSCH = std::make_shared<platform::Switch>();
  std::shared_ptr<platform::Label> isOnLB = std::make_shared<platform::Label>();
  std::string item;
  nlohmann::json preferenceDic;

 private:
  void freeze();
  void answered(bool saved, bool wantedOn, double frozenAt);

  bool attached_ = false;
};
