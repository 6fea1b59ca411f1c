/*
 * Draws a goods item as a card that is rendered to a picture, and offers either that picture or
 * the plain big QR code for saving. The card view itself stays off screen: texts, code and goods
 * picture are set on it, it is rendered, and showCard fits the result into the container and moves
 * the save area below it. The card first appears with a placeholder picture and is rendered again
 * once viewDidAppear has loaded the real one. Whether the container is hidden decides which form
 * is saved, so qrCodeKindChanged and getToAlbumView depend on that shared state.
 */
#include "goods/MZProductQRController.h"

#include <algorithm>

#include "goods/MZGoodsLook.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Screen.h"
#include "ui/MZQRCodeViewController.h"
#include "ui/MZViewControllerLoader.h"

using platform::Rect;

// Builds the card in code and lays it out once at the height for a square picture. The price label
// is added after the picture because it lies over the picture's foot, and later subviews are drawn
// on top.
std::shared_ptr<MZProductQRView> MZProductQRView::loadFromNib() {
  auto card = std::make_shared<MZProductQRView>();
  card->setFrame(Rect(0, 0, kWidth, kInitialHeight));
  card->setBackgroundColor(platform::Color::rgb255(255, 255, 255));
  card->productImageView = std::make_shared<platform::ImageView>();
  card->productNameLabel = std::make_shared<platform::Label>();
  card->productNameLabel->setFont(platform::Font::system(15));
  card->productNameLabel->setTextColor(MZGoodsLook::darkText());
  card->productNameLabel->setNumberOfLines(3);
  card->productQRcodeImageView = std::make_shared<platform::ImageView>();
  card->priceLabel = std::make_shared<platform::Label>();
  card->priceLabel->setFont(platform::Font::boldSystem(16));
  card->priceLabel->setTextColor(platform::Color::rgb255(255, 255, 255));
  card->priceLabel->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
  for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
           card->productImageView, card->priceLabel, card->productNameLabel, card->productQRcodeImageView}) {
    card->addSubview(view);
  }
  card->layoutIfNeeded();
  return card;
}

// Everything follows from the picture height h. With h = 320 the price covers y 300 to 330, the
// foot of the picture, while title and code run from 340 to 430 and leave 10 points below them in
// a card of 440. The title is 320 - 90 - 10 = 220 wide, so it ends 10 points before the code at x
// 240.
void MZProductQRView::layoutSubviews() {
  const double h = productImageViewHeight_;
  productImageView->setFrame(Rect(10, 10, kPictureWidth, h));
  priceLabel->setFrame(Rect(10, 10 + h - 30, 120, 30));
  productNameLabel->setFrame(Rect(10, 20 + h, kPictureWidth - kQRSide - 10, kQRSide));
  productQRcodeImageView->setFrame(Rect(kWidth - 10 - kQRSide, 20 + h, kQRSide, kQRSide));
}

void MZProductQRView::setTitle(const std::string& title) { productNameLabel->setText(title); }
void MZProductQRView::setPrice(const std::string& price) { priceLabel->setText("￥ " + price); }
void MZProductQRView::setProductQrcode(std::shared_ptr<platform::Image> image) {
  productQRcodeImageView->setImage(std::move(image));
}

// The picture width is fixed, so the height follows the proportions and the card changes by the
// difference from the previous picture. A 640 by 480 picture after the square placeholder gives
// 320 * 480 / 640 = 240, a difference of 80, and a card of 360 instead of 440. A null picture or
// one without width skips the resizing, which also avoids a division by zero, but still replaces
// the picture shown.
void MZProductQRView::setProductImage(std::shared_ptr<platform::Image> image) {
  if (image && image->size().width > 0) {
    const double height = kPictureWidth * image->size().height / image->size().width;
    const double difference = productImageViewHeight_ - height;
    productImageViewHeight_ = height;
    setNeedsLayout();
    layoutIfNeeded();
    bringSubviewToFront(*priceLabel);
    const auto f = frame();
    setFrame(Rect(f.x(), f.y(), kWidth, f.height() - difference));
    layoutIfNeeded();
  }
  productImageView->setImage(std::move(image));
}

std::shared_ptr<platform::Image> MZProductQRView::imageFromProductQRView() const {
  return MZQRBaseViewController::convertToImage(*this);
}

void MZProductQRController::loadView() {
  auto root = std::make_shared<platform::View>(platform::Screen::main().bounds());
  root->setBackgroundColor(MZGoodsLook::background());
  const double width = root->bounds().width();
  auto scroll = std::make_shared<platform::ScrollView>(root->bounds());
  auto card = std::make_shared<platform::Label>(Rect(0, 0, width / 2, 44));
  card->setText("商品卡片");
  card->setTag(0);
  card->setTextAlignment(platform::TextAlignment::Center);
  auto plain = std::make_shared<platform::Label>(Rect(width / 2, 0, width / 2, 44));
  plain->setText("二维码");
  plain->setTag(1);
  plain->setTextAlignment(platform::TextAlignment::Center);
  auto line = MZQRBaseViewController::makeKindLine(width / 2, 44);
  containerImageView = std::make_shared<platform::ImageView>(Rect(15, 59, width - 30, kContainerHeight));
  // The big code shares the container's origin and starts hidden, as the card is the form shown
  // first.
  auto big = std::make_shared<platform::ImageView>(Rect(15, 59, width - 30, width - 30));
  big->setHidden(true);
  saveArea_ = std::make_shared<platform::View>(Rect(0, 59 + kContainerHeight + 15, width, 64));
  auto save = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(15, 10, width - 30, 44));
  save->setTitle(std::string("保存到相册"));
  saveArea_->addSubview(save);
  for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{card, plain, line, containerImageView,
                                                                                big, saveArea_}) {
    scroll->addSubview(view);
  }
  // The page fills the screen below the bar and scrolls far enough to bring the save button under
  // a finger beneath the tall card.
  scroll->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  scroll->setContentSize({width, saveArea_->frame().maxY()});
  root->addSubview(scroll);
  setView(root);
  setOutlets(scroll, card, plain, save, big, line);
}

void MZProductQRController::viewDidLoad() {
  MZQRBaseViewController::viewDidLoad();
  setTitle(kTitle);
  initalize();
}

void MZProductQRController::initalize() {
  containerImageView->layer().setShadowColor(platform::Color::black());
  containerImageView->layer().setShadowOffset({0, 0});
  containerImageView->layer().setShadowRadius(2);
  containerImageView->layer().setShadowOpacity(0.3);
  productQRView = MZProductQRView::loadFromNib();
  if (productModel) {
    productQRView->setTitle(productModel->title);
    productQRView->setPrice(productModel->price);
  }
  // The card view must exist before this request, since the callback writes the code into it. The
  // weak pointer lets the controller be released while the code is being made; shared_from_this
  // requires that a shared_ptr owns the controller.
  std::weak_ptr<MZProductQRController> weak = std::static_pointer_cast<MZProductQRController>(shared_from_this());
  MZQRCodeViewController::shareInstance()->createQRCodeImageWithQRCodeImageUrl(
      getSimpleQRCodeUrl().value_or(std::string()), true, MZProductQRView::kQRSide, 20,
      [weak](std::shared_ptr<platform::Image> image) {
        if (auto self = weak.lock()) self->productQRView->setProductQrcode(std::move(image));
      });
  productQRView->setProductImage(MZGoodsLook::picture(kPlaceholder));
  // postImage stays unset here, because it holds only a card with the downloaded goods picture.
  showCard(productQRView->imageFromProductQRView());
}

void MZProductQRController::showCard(const std::shared_ptr<platform::Image>& card) {
  containerImageView->setImage(card);
  // Without a usable size the container keeps its frame, as the scale below would divide by zero.
  if (!card || card->size().height <= 0 || card->size().width <= 0) return;
  // The container takes the card's proportions within the screen less 15 points a side and its
  // usual height, so a card of a wide picture is shown whole, not cut at the screen's edges; the
  // save area follows its foot.
  const auto f = containerImageView->frame();
  const double outer = view()->bounds().width();
  // The smaller ratio wins, so neither side overflows. On a screen 375 wide, a 340 by 440 card
  // gets min(345 / 340, 400 / 440) = 0.909 and is shown about 309 by 400; a 340 by 280 card gets
  // 345 / 340 and is shown 345 by about 284.
  const double scale = std::min((outer - 30) / card->size().width, kContainerHeight / card->size().height);
  const double width = card->size().width * scale, height = card->size().height * scale;
  containerImageView->setFrame(Rect((outer - width) / 2, f.y(), width, height));
  // While the plain code is shown the save area belongs under that code and is left alone. The
  // container's new frame is kept all the same, and qrCodeKindChanged reads it when the person
  // switches back.
  if (showsCard()) {
    auto save = saveArea_->frame();
    saveArea_->setFrame(Rect(save.x(), f.y() + height + 15, save.width(), save.height()));
    if (auto scroll = scrollview()) scroll->setContentSize({scroll->contentSize().width, saveArea_->frame().maxY()});
  }
}

void MZProductQRController::viewDidAppear(bool animated) {
  MZQRBaseViewController::viewDidAppear(animated);
  if (!productModel) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZProductQRController> weak = std::static_pointer_cast<MZProductQRController>(shared_from_this());
  platform::ImageLoader::shared()->load(productModel->pic_url, [weak](platform::Result<std::shared_ptr<platform::Image>> got) {
    // The loading view is taken down before the checks, so it also goes away when the download
    // failed or the controller no longer exists.
    MZViewControllerLoader::dismiss();
    auto self = weak.lock();
    if (!self) return;
    if (!got.ok() || !*got) {
      platform::logWarning("goods QR: picture download failed: " + (got.ok() ? std::string("empty") : got.error().describe()));
      return;
    }
    // The card needs the new picture and height before it is rendered. Keeping the result in
    // postImage makes a later save use the same picture that is on screen.
    self->productQRView->setProductImage(*got);
    self->postImage = self->productQRView->imageFromProductQRView();
    self->showCard(self->postImage);
  });
}

// Prefers a share address that is not empty and falls back to the detail address. Without a goods
// item there is no value, which initalize turns into empty text.
std::optional<std::string> MZProductQRController::getSimpleQRCodeUrl() {
  if (!productModel) return std::nullopt;
  if (productModel->share_url && !productModel->share_url->empty()) return productModel->share_url;
  return productModel->detail_url;
}

bool MZProductQRController::showsCard() const { return !containerImageView->isHidden(); }

// Moves the save area under the form now chosen; a label other than the plain code's one counts as
// the card.
void MZProductQRController::qrCodeKindChanged(platform::Label& label) {
  const bool plain = simpleLB().get() == &label;
  containerImageView->setHidden(plain);
  const auto container = containerImageView->frame();
  double top = 15;
  if (plain) {
    const auto big = simpleBigQRIV()->frame();
    // The offset is measured from the container's foot even while the container is hidden, so it
    // can be negative. On a screen 375 wide the big code ends at 59 + 345 = 404 and a full
    // container at 459, giving 404 - 459 + 15 = -40; the save area then starts at 419, which is 15
    // below the code.
    top = (big.y() + big.height()) - (container.y() + container.height()) + 15;
  }
  bottomSaveTopConstraint()->constant = top;
  saveArea_->setFrame(Rect(0, container.y() + container.height() + top, saveArea_->frame().width(),
                           saveArea_->frame().height()));
  scrollview()->setContentSize({scrollview()->contentSize().width, saveArea_->frame().maxY()});
  scrollview()->scrollRectToVisible(Rect(0, 0, 1, 1), false);
}

std::shared_ptr<platform::View> MZProductQRController::getToAlbumView() {
  if (!showsCard()) return simpleBigQRIV();
  // Until the goods picture has arrived the card is rendered on demand, with the placeholder in
  // it. If rendering gives nothing, the caller gets null and has to handle it.
  auto card = postImage ? postImage : productQRView->imageFromProductQRView();
  if (!card) return nullptr;
  // A picture view exactly the card's size renders back the card itself.
  auto picture = std::make_shared<platform::ImageView>(Rect(0, 0, card->size().width, card->size().height));
  picture->setImage(card);
  return picture;
}

void MZProductQRController::albumSaveWillStart() { MZViewControllerLoader::showBaseLoadingWithSuperView(view()); }

void MZProductQRController::albumSaveDidEnd() { MZViewControllerLoader::dismiss(); }
