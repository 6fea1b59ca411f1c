#pragma once

#include <memory>
#include <string>

#include "cards/MZMemberCardModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// One take or refund of the records: the card's picture with the card's name, the customer, the
// date and the state. A refund lies under a grey cover, a pictured take under a faint black one.
class MZCardRecordCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "cardRecordCell";
  static constexpr double kHeight = 90;
  static constexpr const char* kRefunded = "已退卡";

  explicit MZCardRecordCell(std::string reuseIdentifier = kIdentifier);
  void setViewsByBuyLog(const std::shared_ptr<MZCardBuyLogModel>& log);
  void setViewsByRefundLog(const std::shared_ptr<MZCardRefundLogModel>& log);
  void layoutSubviews() override;
  void setSelected(bool selected, bool animated) override;

  std::shared_ptr<platform::Label> titleLabel, dateLabel, stateLabel, nameLabel;
  std::shared_ptr<platform::ImageView> bgImageView, lineImageView, blackMaskView;
  std::shared_ptr<MZCardBuyLogModel> buyModel;
  std::shared_ptr<MZCardRefundLogModel> refundModel;

 private:
  platform::Color coverColour_ = platform::Color::black();
};
