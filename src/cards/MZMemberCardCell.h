#pragma once

#include <memory>
#include <string>

#include "cards/MZMemberCardModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// One card of the card list: its face, name, kind, holder count and benefits. A delisted timed
// card lies under a grey cover.
// Places a card face (or a cover over it) at `face`, rounded at its top two corners only: the
// face's foot is square. The card list's rows and the records' rows share it.
void MZShapeCardFace(platform::View& view, platform::Rect face);

class MZMemberCardCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "memberCardCell";
  static constexpr double kHeight = 90;

  explicit MZMemberCardCell(std::string reuseIdentifier = kIdentifier);
  void setViewsByCard(const std::shared_ptr<MZMemberCardModel>& card);
  void layoutSubviews() override;

  // "普通卡", "计时卡" or "计时卡/已下架" (empty for another kind).
  static std::string kindText(const MZMemberCardModel& card);
  // The benefits line: free postage and the discount, or "未设置权益".
  static std::string benefitText(const MZMemberCardModel& card);
  static bool isDelisted(const MZMemberCardModel& card) { return card.isTimed() && card.is_display == 0; }

  std::shared_ptr<platform::Label> titleLabel, dateLabel, stateLabel, nameLabel;
  std::shared_ptr<platform::ImageView> bgImageView, lineImageView, grayMaskView, blackMaskView;
  std::shared_ptr<MZMemberCardModel> theCard;
};
