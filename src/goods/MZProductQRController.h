#pragma once

#include <memory>
#include <optional>
#include <string>

#include "goods/lists/MZProductModel.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "ui/MZQRBaseViewController.h"

// The goods card: picture, title, price and a QR code with the shop logo. It is never shown
// itself, only rendered into a picture; it grows or shrinks with the goods picture.
class MZProductQRView : public platform::View {
 public:
  static constexpr double kWidth = 340;
  static constexpr double kPictureWidth = 320;
  static constexpr double kQRSide = 90;
  // The card's height with the square placeholder picture.
  static constexpr double kInitialHeight = 10 + kPictureWidth + 10 + kQRSide + 10;

  static std::shared_ptr<MZProductQRView> loadFromNib();

  void setTitle(const std::string& title);
  void setPrice(const std::string& price);
  void setProductQrcode(std::shared_ptr<platform::Image> image);
  void setProductImage(std::shared_ptr<platform::Image> image);
  std::shared_ptr<platform::Image> imageFromProductQRView() const;
  double productImageViewHeight() const { return productImageViewHeight_; }

  std::shared_ptr<platform::ImageView> productImageView;
  std::shared_ptr<platform::Label> productNameLabel;
  std::shared_ptr<platform::ImageView> productQRcodeImageView;
  std::shared_ptr<platform::Label> priceLabel;

  void layoutSubviews() override;

 private:
  double productImageViewHeight_ = kPictureWidth;
};

// The QR code of one goods item as the goods card or the plain big code, saved to the album in
// the chosen form. The card is shown with a placeholder picture until the goods picture arrives.
class MZProductQRController : public MZQRBaseViewController {
 public:
  static constexpr const char* kStoryboard = "MZProductQR";
  // Named as the share sheet's entry that opens it.
  static constexpr const char* kTitle = "商品二维码";
  static constexpr const char* kIdentifier = "productQRVC";
  static constexpr const char* kPlaceholder = "productQRDefault";
  static constexpr double kContainerHeight = 400;

  std::shared_ptr<MZProductModel> productModel;
  std::shared_ptr<MZProductQRView> productQRView;
  std::shared_ptr<platform::ImageView> containerImageView;
  std::shared_ptr<platform::Image> postImage;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  std::optional<std::string> getSimpleQRCodeUrl() override;
  std::shared_ptr<platform::View> getToAlbumView() override;
  void qrCodeKindChanged(platform::Label& label) override;
  void albumSaveWillStart() override;
  void albumSaveDidEnd() override;
  bool showsCard() const;

 private:
  void initalize();
  void showCard(const std::shared_ptr<platform::Image>& card);
  std::shared_ptr<platform::View> saveArea_;
};
