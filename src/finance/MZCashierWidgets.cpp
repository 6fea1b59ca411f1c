/*
 * Builds the cashier screen's custom controls: the offer button, the code cell that holds it, the
 * one-field form cell and the notice bar. The owner pushes data in through setters, and taps come
 * back through std::function blocks that are tested before the call, so an unset block makes a tap
 * do nothing. An offer travels from the code cell's setDiscount() down to its button, and the page
 * URL with the token comes back through confirmBlock to the block given to setDiscountConfirm().
 * Child views are made in the constructors, while their final frames come from layoutSubviews().
 */
#include "finance/MZCashierWidgets.h"

#include "platform/graphics/ImageCodec.h"
#include "ui/MZBorderLineView.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"

namespace {

// A name that is not found gives null, which setImage() takes as no image.
std::shared_ptr<platform::Image> picture(const std::string& name) {
  auto found = platform::ImageCodec::named(name);
  return found ? *found : nullptr;
}

}  // namespace

// ---- MZCashierDiscountButton

MZCashierDiscountButton::MZCashierDiscountButton() : Button(platform::ButtonType::Custom) {
  // Wired once when made: a button moved between superviews must not answer a tap twice.
  setTitle(std::string(kNoDiscountTitle));
  // A custom button's title is white by default; it lies on the white cashier screen.
  setTitleColor(platform::Color::rgb255(80, 80, 80));
  // Captures plain this because weak_from_this() is still empty inside a constructor.
  addAction(platform::kTouchUpInside, [this](platform::Control&) { click(); });
}

// The search for a point protects whole amounts: "100" ends in 0 but has no point, so it stays
// "100" and does not become "10". The length test comes first because size() - 3 would wrap round
// on a shorter text.
std::string MZCashierDiscountButton::removeZero(const std::string& text) {
  if (text.size() >= 3 && text.compare(text.size() - 3, 3, ".00") == 0) return text.substr(0, text.size() - 3);
  if (!text.empty() && text.back() == '0' && text.find('.') != std::string::npos) return text.substr(0, text.size() - 1);
  return text;
}

// Stores the model before choosing the look, so click() and confirm() act on the same offer that
// the title shows. Passing nullopt also turns taps off.
void MZCashierDiscountButton::setDiscount(std::optional<MZCashierDiscountModel> discount) {
  discountModel_ = std::move(discount);
  if (!discountModel_) {
    setImage(nullptr);
    setTitle(std::string(kNoDiscountTitle));
    return;
  }
  if (discountModel_->has_activity) {
    const auto& activity = discountModel_->activity;
    setImage(picture("cashier_discount"));
    // With meet_quota "100.00" and reduce_quota "12.50" the title reads "每满100减12.5 >". An absent
    // quota leaves its place empty.
    setTitle("每满" + removeZero(activity.meet_quota.value_or("")) + "减" + removeZero(activity.reduce_quota.value_or("")) +
             " >");
    setImageEdgeInsets({0, 0, 0, 10});
    setTitleEdgeInsets({0, 0, 0, 0});
  } else {
    setImage(picture("cashier_undiscount"));
    setTitle(std::string(kUnsetTitle));
    // The picture stands to the right of the title.
    setImageEdgeInsets({0, 80, 0, -80});
    // Opposite left and right values move the title by 15 without changing the width it has; the
    // picture's 80 and -80 work the same way.
    setTitleEdgeInsets({0, -15, 0, 15});
  }
}

// The token is added at the moment of the tap, not when the offer is stored. If the helper returns
// no URL, the block is not called.
void MZCashierDiscountButton::confirm() {
  if (!confirmBlock || !discountModel_) return;
  if (auto url = MZURLHelper::addTokenToURL(discountModel_->url)) confirmBlock(*url);
}

void MZCashierDiscountButton::click() {
  if (!discountModel_) return;
  if (discountModel_->has_activity) return confirm();
  // The alert may still be open when the button is gone, so the callback holds a weak reference
  // and locks it on the answer. confirm() then reads the model afresh, so an offer replaced in the
  // meantime supplies the URL.
  std::weak_ptr<View> weak = weak_from_this();
  PLAlertView::showAlertViewWithTitle("", kUnsetMessage, "知道了", {"去设置"}, [weak](const PLPlatformAlert&, long index) {
    // "去设置" is the one other button, index 0.
    if (index != 0) return;
    if (auto self = std::static_pointer_cast<MZCashierDiscountButton>(weak.lock())) self->confirm();
  });
}

// ---- MZCashierZiZhuCell

MZCashierZiZhuCell::MZCashierZiZhuCell()
    : TableViewCell(platform::CellStyle::Default, kReuseIdentifier),
      qrcodeImageView_(std::make_shared<platform::ImageView>()),
      saveQrcodeBtn_(std::make_shared<platform::Button>(platform::ButtonType::Custom)),
      discountBtn_(std::make_shared<MZCashierDiscountButton>()) {
  auto content = contentView();
  content->addSubview(qrcodeImageView_);
  content->addSubview(saveQrcodeBtn_);
  content->addSubview(discountBtn_);
  saveQrcodeBtn_->setTitle(std::string("保存收款码"));
  // In the cashier's red, as the payment screen's "保存收款码到相册" (white would vanish on the cell).
  saveQrcodeBtn_->setTitleColor(platform::Color::rgb255(255, 80, 80));
  // The block is looked up at tap time, so the owner may set or replace it after construction; the
  // picture's tap below works the same way.
  saveQrcodeBtn_->addAction(platform::kTouchUpInside, [this](platform::Control&) {
    if (saveQRcodeLblClicked) saveQRcodeLblClicked();
  });
  qrcodeImageView_->setUserInteractionEnabled(true);
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  tap->addAction([this](platform::GestureRecognizer&) {
    if (imageViewClicked) imageViewClicked();
  });
  qrcodeImageView_->addGestureRecognizer(tap);
}

// A call lacking either part keeps the earlier pair, so imageUrl() and the picture shown stay in
// step.
void MZCashierZiZhuCell::setImageUrl(const std::optional<std::string>& url, std::shared_ptr<platform::Image> imageData) {
  if (!url || !imageData) return;
  imageUrl_ = url;
  qrcodeImageView_->setImage(std::move(imageData));
}

void MZCashierZiZhuCell::setDiscount(std::optional<MZCashierDiscountModel> discount) {
  discountBtn_->setDiscount(std::move(discount));
  // Both setters leave the button with the cell's own discountConfirm_, so they may be called in
  // either order, and a block put on the button directly is overwritten.
  discountBtn_->confirmBlock = discountConfirm_;
}

void MZCashierZiZhuCell::setDiscountConfirm(std::function<void(const std::string& url)> block) {
  discountConfirm_ = std::move(block);
  discountBtn_->confirmBlock = discountConfirm_;
}

void MZCashierZiZhuCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const auto b = contentView()->bounds();
  // The 90 is the height used around the code: 15 above, 5 and 30 for the save control, 5 and 30
  // for the offer, 5 below. In a 320 by 300 cell the side is min(240, 210) = 210, the code starts
  // at x 55, and the controls at y 230 and 265. The lower limit of 0 avoids a negative size in a
  // small cell.
  const double side = std::max(0.0, std::min(b.width() - 80, b.height() - 90));
  qrcodeImageView_->setFrame(platform::Rect((b.width() - side) / 2, 15, side, side));
  saveQrcodeBtn_->setFrame(platform::Rect(0, 15 + side + 5, b.width(), 30));
  discountBtn_->setFrame(platform::Rect(0, 15 + side + 40, b.width(), 30));
}

// ---- MZCashierDingECell

MZCashierDingECell::MZCashierDingECell()
    : TableViewCell(platform::CellStyle::Default, kReuseIdentifier), textField_(std::make_shared<platform::TextField>()) {
  contentView()->addSubview(textField_);
  textField_->layer().setCornerRadius(5);
  textField_->setClipsToBounds(true);
  textField_->setBackgroundColor(platform::Color::whiteColor());
  textField_->layer().setBorderWidth(0.5);
  textField_->layer().setBorderColor(platform::Color::rgb255(208, 212, 214));
  // Serves as left padding inside the field: 15 points before the text, present during editing too
  // because the mode is Always.
  auto spacer = std::make_shared<platform::View>(platform::Rect(0, 0, 15, 5));
  spacer->setUserInteractionEnabled(false);
  textField_->setLeftView(spacer);
  textField_->setLeftViewMode(platform::ViewMode::Always);
}

void MZCashierDingECell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const auto b = contentView()->bounds();
  textField_->setFrame(platform::Rect(15, 5, std::max(0.0, b.width() - 30), std::max(0.0, b.height() - 10)));
}

// ---- MZCashierNoticeView

MZCashierNoticeView::MZCashierNoticeView(platform::Rect frame)
    : View(frame),
      contentBtn_(std::make_shared<platform::Button>(platform::ButtonType::Custom)),
      tap_(std::make_shared<platform::TapGestureRecognizer>()) {
  setBackgroundColor(platform::Color::rgb255(255, 255, 221));
  MZBorderLineView::addBorderLineWithOption(MZBorderLineView::kBottom, platform::Color::rgb255(232, 233, 235), *this);
  const auto notice = picture("home_notice");
  // The highlighted state gets the same picture and colour as the normal one, so a press does not
  // change the bar's look.
  contentBtn_->setImage(notice);
  contentBtn_->setImage(notice, platform::kStateHighlighted);
  contentBtn_->setTitleColor(platform::Color::rgb255(113, 87, 78));
  contentBtn_->setTitleColor(platform::Color::rgb255(113, 87, 78), platform::kStateHighlighted);
  contentBtn_->titleLabel()->setFont(platform::Font::system(12));
  contentBtn_->titleLabel()->setNumberOfLines(1);
  contentBtn_->titleLabel()->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  contentBtn_->setTitleEdgeInsets({0, 5, 0, 0});
  contentBtn_->addAction(platform::kTouchUpInside, [this](platform::Control&) { clicked(); });
  // The words fill the bar from the start and follow its size: a bar shown only once its words
  // come may be drawn before it is next laid out, with the words on its top edge.
  contentBtn_->setFrame(bounds());
  contentBtn_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  addSubview(contentBtn_);
  tap_->addAction([this](platform::GestureRecognizer&) { clicked(); });
  setHidden(true);
}

void MZCashierNoticeView::didMoveToSuperview() {
  // A view knows itself only once made, so the tap is attached when the bar is first placed.
  if (!tap_->view()) addGestureRecognizer(tap_);
}

// Hiding also drops the old block, releasing whatever it captured. For a real text the title and
// block are in place before the bar is shown, so a visible bar has its new words and action
// together.
void MZCashierNoticeView::setLabelWithText(const std::optional<std::string>& text, std::function<void()> clickBlock) {
  if (!text || text->empty()) {
    setHidden(true);
    clickBlock_ = nullptr;
    return;
  }
  contentBtn_->setTitle(*text);
  clickBlock_ = std::move(clickBlock);
  setHidden(false);
}

void MZCashierNoticeView::clicked() {
  if (clickBlock_) clickBlock_();
}

void MZCashierNoticeView::layoutSubviews() { contentBtn_->setFrame(bounds()); }
