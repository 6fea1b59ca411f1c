/*
 * Declares the weekday row of the repeat chooser, whose tick and "taken" note are switched through
 * two setters.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A weekday of the repeat chooser: checked, free, or taken by another entry.
class MZDoorShopRepeatDateCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "RepeatDate";
  static constexpr const char* kCantSelectText = "已被其他时段使用";
  static constexpr const char* kCheckPicture = "doorShop_selected";
  explicit MZDoorShopRepeatDateCell(const std::string& identifier);
  void setIsSelect(bool select);
  void setIsCantSelect(bool cantSelect);
  // Both flags record the last setter call. Assigning them directly leaves the tick, the note and
  // the selection style as they were.
  bool isSelect = false;
  bool isCantSelect = false;
  std::shared_ptr<platform::Label> dateLabel;
  std::shared_ptr<platform::Label> cantSelectLb;
  std::shared_ptr<platform::ImageView> selectIV;

 protected:
  void didMoveToSuperview() override;
};
