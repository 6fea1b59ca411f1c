#pragma once

#include <memory>
#include <string>

#include "outlets/MZDoorShopModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// An outlet row: the first thumbnail, the name after its type badges, the street address.
class MZDoorShopCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "doorCell";
  static constexpr double kHeight = 70;
  static constexpr double kTextLeft = 75;
  explicit MZDoorShopCell(const std::string& identifier);
  void setViewsByDoorShop(const MZDoorShopModel& shop);
  void layoutSubviews() override;

  bool checked = false;
  std::shared_ptr<platform::ImageView> iconIV;
  std::shared_ptr<platform::Label> doorNameLB;
  std::shared_ptr<platform::Label> doorAddressLB;
  // The name's offset from the text column's left edge, leaving room for the badges.
  double doorNameLabelLeftConstraint = 10;
  std::shared_ptr<platform::Label> extractLB;
  std::shared_ptr<platform::Label> storeLB;

 protected:
  void didMoveToSuperview() override;
};
