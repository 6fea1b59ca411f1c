#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "finance/MZCashierModels.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

// The button that shows the cashier's full-reduction offer. Without an offer a tap does nothing;
// with one set up it hands on the offer's page (with the access token); with none set up it asks
// first.
class MZCashierDiscountButton : public platform::Button {
 public:
  static constexpr const char* kNoDiscountTitle = "暂未取到优惠，稍后试试";
  static constexpr const char* kUnsetTitle = "未设置优惠";
  static constexpr const char* kUnsetMessage = "暂未设置收银台优惠，可通过“营销—>收银台优惠”创建。";

  MZCashierDiscountButton();

  void setDiscount(std::optional<MZCashierDiscountModel> discount);
  const std::optional<MZCashierDiscountModel>& discountModel() const { return discountModel_; }
  std::function<void(const std::string& url)> confirmBlock;

  void click();
  // "100.00" -> "100", "12.50" -> "12.5", "12.34" unchanged; short texts are safe.
  static std::string removeZero(const std::string& text);

 private:
  void confirm();
  std::optional<MZCashierDiscountModel> discountModel_;
};

// The cell with the self-service collection code, its save control and the offer button.
class MZCashierZiZhuCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "MZCashierZiZhuCellIdentifier";

  MZCashierZiZhuCell();
  // Only with both: the code's text and its picture.
  void setImageUrl(const std::optional<std::string>& url, std::shared_ptr<platform::Image> imageData);
  void setDiscount(std::optional<MZCashierDiscountModel> discount);
  void setDiscountConfirm(std::function<void(const std::string& url)> block);

  const std::optional<std::string>& imageUrl() const { return imageUrl_; }
  const std::shared_ptr<platform::ImageView>& qrcodeImageView() const { return qrcodeImageView_; }
  const std::shared_ptr<platform::Button>& saveQrcodeBtn() const { return saveQrcodeBtn_; }
  const std::shared_ptr<MZCashierDiscountButton>& discountBtn() const { return discountBtn_; }

  std::function<void()> saveQRcodeLblClicked;
  std::function<void()> imageViewClicked;

  void layoutSubviews() override;

 private:
  std::optional<std::string> imageUrl_;
  std::function<void(const std::string&)> discountConfirm_;
  std::shared_ptr<platform::ImageView> qrcodeImageView_;
  std::shared_ptr<platform::Button> saveQrcodeBtn_;
  std::shared_ptr<MZCashierDiscountButton> discountBtn_;
};

// One text field of the fixed-amount form (the amount, tag 0; the reason, tag 1).
class MZCashierDingECell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "MZCashierDingECellIdentifier";

  MZCashierDingECell();
  void setTextFieldTag(long tag) { textField_->setTag(tag); }
  void setTextFieldPlaceholder(const std::string& placeholder) { textField_->setPlaceholder(placeholder); }
  void setTextFieldKeyboardType(platform::KeyboardType type) { textField_->setKeyboardType(type); }
  void setTextFieldText(const std::string& text) { textField_->setText(text); }
  void textFieledBecomeFirstResponder() { textField_->becomeFirstResponder(); }
  void textFieldResignFirstResponder() { textField_->resignFirstResponder(); }
  const std::shared_ptr<platform::TextField>& textField() const { return textField_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::TextField> textField_;
};

// The notice bar at the top of the cashier: hidden without a text; a tap anywhere on it calls its block.
class MZCashierNoticeView : public platform::View {
 public:
  static constexpr double kHeight = 35;

  explicit MZCashierNoticeView(platform::Rect frame);
  void setLabelWithText(const std::optional<std::string>& text, std::function<void()> clickBlock);

  const std::shared_ptr<platform::Button>& contentBtn() const { return contentBtn_; }
  const std::shared_ptr<platform::TapGestureRecognizer>& tap() const { return tap_; }

  void layoutSubviews() override;

 protected:
  void didMoveToSuperview() override;

 private:
  void clicked();
  std::shared_ptr<platform::Button> contentBtn_;
  std::shared_ptr<platform::TapGestureRecognizer> tap_;
  std::function<void()> clickBlock_;
};
