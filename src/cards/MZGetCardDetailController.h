#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cards/MZCardLogDetailController.h"

// One take of a card: the customer, the take, a link to the card and, while the take is neither
// refunded nor expired, "退卡": back the card only, or the card and money. The take is the records
// list's own object, so a refund made here shows there too.
class MZGetCardDetailController : public MZCardLogDetailController {
 public:
  static constexpr const char* kIdentifier = "getcard_detail";
  static constexpr const char* kExpired = "已过期";
  static constexpr const char* kBadAmount = "请输入正确的退卡金额";

  void setBuyModel(std::shared_ptr<MZCardBuyLogModel> model) { buyModel = std::move(model); }
  void viewDidLoad() override;

  bool isClosed() const { return buyModel && (buyModel->is_refund != 0 || buyModel->status == kExpired); }
  void showRefundSheet();
  void showAmountAlert();
  // The amount of a card-and-money refund as typed, or the text of why it is refused: empty,
  // unreadable, not above 0, or above the price paid.
  static std::optional<std::string> amountRefusal(const std::string& amount, const std::string& price);
  void refundWithType(std::int64_t type, const std::string& amount);
  void detailAction();

  std::shared_ptr<MZCardBuyLogModel> buyModel;
  std::shared_ptr<platform::View> tableFootV;

 protected:
  std::string fansId() const override { return buyModel ? buyModel->fans_id : ""; }
  std::string buyerId() const override { return buyModel ? buyModel->buyer_id : ""; }
  std::int64_t fansType() const override { return buyModel ? buyModel->fans_type : 0; }
  std::string nickname() const override { return buyModel ? buyModel->fans_nickname : ""; }
  std::string cardId() const override { return buyModel ? buyModel->membercard_id : ""; }
  bool trimsRemark() const override { return false; }
  const char* screenTitle() const override { return "领卡详情"; }
  std::vector<Section> buildSections() override;
};
