#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orders/MZOrderModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The rows that show a trade: the head and button rows of the trade lists, and the receiver,
// number and times, choose-all and goods rows of the delivery screen. None calls a service.

// Buyer, state, short time and number of a trade, with a mark when the merchant wrote a memo.
class MZTradeUserCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "headCell";
  MZTradeUserCell();

  std::shared_ptr<platform::ImageView> commentIV;
  std::shared_ptr<platform::Button> userNameLB;  // the buyer's name opens the profile
  std::shared_ptr<platform::Label> statusLB;
  std::shared_ptr<platform::Label> timeLB;
  std::shared_ptr<platform::Label> tidLB;
  std::function<void(platform::View& sender)> jumpToProfileBlock;

  void setViewsByOrderModel(const MZOrderModel& trade);
  void jumpToProfileAction(platform::View& sender);
};

// The trade's server-defined buttons side by side over the row's width.
class MZTradeActionCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "tradeActionCell";
  static constexpr double kHeight = 35;
  MZTradeActionCell();

  std::function<void(platform::Button& button)> buttonAction;

  // One button per element of `button_list`; views of an earlier trade are removed first.
  void setButtonsByModel(const MZOrderModel& trade);
  const std::vector<std::shared_ptr<platform::Button>>& buttons() const { return buttons_; }
  const std::vector<std::shared_ptr<platform::View>>& separators() const { return separators_; }

 private:
  std::vector<std::shared_ptr<platform::Button>> buttons_;
  std::vector<std::shared_ptr<platform::View>> separators_;
};

// The receiver of a trade, or the fetcher and the door shop of a pick-up.
class MZOrderReciverInfoCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "buyerInfoCell";
  MZOrderReciverInfoCell();
  std::shared_ptr<platform::Label> receiverNameLB;
  std::shared_ptr<platform::Label> receiverPhoneLB;
  std::shared_ptr<platform::Label> receiverAddressLB;
  void setOrderModel(const MZOrderModel& trade);
  // The receiver's address as one text.
  static std::string receiverAddress(const MZOrderModel& trade);
};

// The trade number and its times, whole.
class MZOrderPayInfoCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "orderIdAndTimeCell";
  MZOrderPayInfoCell();
  std::shared_ptr<platform::Label> orderIdLB;
  std::shared_ptr<platform::Label> createdTimeLB;
  std::shared_ptr<platform::Label> payTimeLb;
  void setOrderModel(const MZOrderModel& trade);
};

// The choose-all mark and the number of the trade's items.
class MZOrderAllChooseCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "allNumberCell";
  MZOrderAllChooseCell();
  std::shared_ptr<platform::ImageView> chooseIV;
  std::shared_ptr<platform::Label> totalNumLB;
  bool ifChooseAll = false;
  void setOrderModel(const MZOrderModel& trade);
  void setIfChooseAll(bool on);
};

// One ordered item with its choose mark and refund state.
class MZProductOfOrderCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "productDetailCell";
  MZProductOfOrderCell();
  std::shared_ptr<platform::ImageView> chooseIV;
  std::shared_ptr<platform::ImageView> productIV;
  std::shared_ptr<platform::Label> titleLB;
  std::shared_ptr<platform::Label> priceLB;
  std::shared_ptr<platform::Label> numberLb;
  std::shared_ptr<platform::Label> skuLB;
  std::shared_ptr<platform::View> refundGoodsV;
  std::shared_ptr<platform::Label> stateLb;
  std::optional<MZOrderProductModel> orderProductModel;
  bool isChecked = false;
  void setOrderProductModel(const MZOrderProductModel& item);
  void setIsChecked(bool checked);
};

// The buyer's message or the merchant's memo on the delivery screen.
class MZOrderCommentCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "commentCell";
  MZOrderCommentCell();
  std::shared_ptr<platform::Label> titleLabel;
  std::shared_ptr<platform::Label> commentLabel;
  static double heightWithComment(const std::string& comment);
};

namespace MZTradeRows {
inline constexpr const char* kSelectedImage = "list_edit_selected";
inline constexpr const char* kUnselectedImage = "list_edit_unselect";
inline constexpr const char* kRefunding = "退款中";
inline constexpr const char* kRefunded = "退款成功";
}  // namespace MZTradeRows
