#pragma once

#include <memory>
#include <string>

#include "outlets/MZDoorShopBSTimeModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A business-hours row: the times ("全天" when they are equal) over the weekdays.
class MZDoorShopBSTimeCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "DoorShopBSTime";
  static constexpr const char* kAllDay = "全天";
  explicit MZDoorShopBSTimeCell(const std::string& identifier);
  void initUIWithModel(const MZDoorShopBSTimeModel& model);
  // "全天", or "open - close".
  static std::string timesText(const MZDoorShopBSTimeModel& model);
  std::shared_ptr<platform::Label> bsTimeLabel;
  std::shared_ptr<platform::Label> bsDateLabel;

 protected:
  void didMoveToSuperview() override;
};
