/*
 * Turns one refund model into three table sections: the customer with the refund record, the staff
 * member, and the link to the card.
 */
#include "cards/MZQuitCardDetailController.h"

#include "platform/ui/Label.h"

std::vector<MZCardLogDetailController::Section> MZQuitCardDetailController::buildSections() {
  std::vector<Section> sections;
  // Without a model there are no sections at all, and the reference below relies on this check.
  if (!refundModel) return sections;
  const auto& refund = *refundModel;
  sections.push_back({0, 0,
                      {customerRow(), recordRow({{"会员卡", refund.name},
                                                 {"卡号", refund.card_no},
                                                 {"售价", refund.price},
                                                 {"退款金额", refund.refund_amt},
                                                 {"状态", "已退卡"},
                                                 {"领卡时间", refund.take_at},
                                                 {"退卡时间", refund.refund_at}})},
                      ""});
  Row staff{"quiterCell", 68, nullptr, nullptr};
  // The two strings are captured by value, so a cell can be filled after this method has returned.
  staff.fill = [nickname = refund.admin_nickname, account = refund.admin_account](platform::TableViewCell& cell) {
    auto content = cell.contentView();
    // A cell without a label under this tag is skipped, because the cast then gives null.
    if (auto label = std::dynamic_pointer_cast<platform::Label>(content->viewWithTag(1))) label->setText(nickname);
    if (auto label = std::dynamic_pointer_cast<platform::Label>(content->viewWithTag(2))) label->setText(account);
  };
  sections.push_back({30, 0, {staff}, "退卡操作人"});
  sections.push_back({0, 0, {cardDetailRow()}, ""});
  return sections;
}
