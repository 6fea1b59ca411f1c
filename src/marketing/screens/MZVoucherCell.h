#pragma once

#include <functional>
#include <memory>
#include <string>

#include "marketing/MZVoucherModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

// One voucher card of the voucher list; "voucherListCell" adds the share bar under the card.
class MZVoucherCell : public platform::TableViewCell {
 public:
  static constexpr const char* kPlainIdentifier = "voucherCell";
  static constexpr const char* kShareIdentifier = "voucherListCell";
  static constexpr const char* kShareTitle = "分享";
  static constexpr const char* kChosenTitle = "已选择";

  explicit MZVoucherCell(std::string reuseIdentifier);
  void layoutSubviews() override;

  // Fills the card. Amounts shown lose a trailing ".00", and the record keeps the shorter text.
  void setViewsByData(const std::shared_ptr<MZVoucherModel>& voucher);
  void shareAction();

  // The card's colour for a voucher.
  static platform::Color cardColor(const MZVoucherModel& voucher);
  // The WeChat line of a voucher's card; empty for none.
  static std::string wxCardText(const MZVoucherModel& voucher);
  // Whether the stock hint shows: a created voucher with at most a fifth of its coupons left.
  static bool showsStockHint(const MZVoucherModel& voucher);

  std::shared_ptr<MZVoucherModel> voucherModel;
  std::function<void(const std::shared_ptr<MZVoucherModel>&)> shareBlock;

  std::shared_ptr<platform::Label> titleLabel, wxCardLabel, priceLabel, orderPriceLabel, usedTitleLabel, usedNumLabel,
      getTitleLabel, getNumLabel, sepLabel, choosedLabel;
  std::shared_ptr<platform::ImageView> bgImageView, lineImageView, hintImageView;
  std::shared_ptr<platform::View> bgView, cellBgView;
  std::shared_ptr<platform::Button> shareButton;

 private:
  bool shareWired_ = false;
};
