#pragma once

#include <memory>
#include <string>

#include "cards/MZCardLogDetailController.h"

// One refund of a card, read-only: the customer, the refund, the staff member who made it and a
// link to the card.
class MZQuitCardDetailController : public MZCardLogDetailController {
 public:
  static constexpr const char* kIdentifier = "quit_detail";

  void setRefundModel(std::shared_ptr<MZCardRefundLogModel> model) { refundModel = std::move(model); }
  std::shared_ptr<MZCardRefundLogModel> refundModel;

 protected:
  std::string fansId() const override { return refundModel ? refundModel->fans_id : ""; }
  std::string buyerId() const override { return refundModel ? refundModel->buyer_id : ""; }
  std::int64_t fansType() const override { return refundModel ? refundModel->fans_type : 0; }
  std::string nickname() const override { return refundModel ? refundModel->fans_nickname : ""; }
  std::string cardId() const override { return refundModel ? refundModel->membercard_id : ""; }
  bool trimsRemark() const override { return true; }
  const char* screenTitle() const override { return "退卡详情"; }
  std::vector<Section> buildSections() override;
};
