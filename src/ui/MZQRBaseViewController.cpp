/*
 * Runs a screen that switches between two kinds of QR picture through a pair of labels and writes
 * one picture to the photo album. Loading wires the labels to `switchQR` and the button to
 * `saveToPhotoAlbum`, and each appearance redraws the simple code through the shared generator.
 * The outlets are held weakly and locked at each use, so most steps pass over a missing one.
 * Subclass hooks supply the code's text and the view to save.
 */
#include "ui/MZQRBaseViewController.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZQRCodeViewController.h"
#include "ui/MZDeviceAccess.h"

using namespace platform;

namespace {

const Color kChosen = Color::rgb255(255, 80, 80);
const Color kOther = Color::rgb255(102, 102, 102);

}  // namespace


// Call this before `viewDidLoad`, which attaches the tap and button actions just once, to the
// outlets it finds then. The pointers are weak, so something else, such as the view tree, must own
// the views.
void MZQRBaseViewController::setOutlets(std::weak_ptr<ScrollView> scrollview, std::weak_ptr<Label> complexLB,
                                        std::weak_ptr<Label> simpleLB, std::weak_ptr<Button> saveBtn,
                                        std::weak_ptr<ImageView> simpleBigQRIV, std::weak_ptr<View> kindLine) {
  scrollview_ = std::move(scrollview);
  complexLB_ = std::move(complexLB);
  simpleLB_ = std::move(simpleLB);
  saveBtn_ = std::move(saveBtn);
  simpleBigQRIV_ = std::move(simpleBigQRIV);
  kindLine_ = std::move(kindLine);
}

void MZQRBaseViewController::viewDidLoad() {
  if (auto qr = simpleBigQRIV()) {
    qr->layer().setShadowColor(Color::black());
    qr->layer().setShadowOffset({0, 0});
    qr->layer().setShadowRadius(2);
    qr->layer().setShadowOpacity(0.3);
  }
  // The actions hold the controller weakly, so a label or button does not keep it alive.
  // `shared_from_this` needs the controller to be owned by a `shared_ptr` already.
  std::weak_ptr<MZQRBaseViewController> weak = std::static_pointer_cast<MZQRBaseViewController>(shared_from_this());
  for (const auto& label : {complexLB(), simpleLB()}) {
    if (!label) continue;
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addAction([weak](GestureRecognizer& r) {
      if (auto self = weak.lock()) self->switchQR(r);
    });
    // Labels take no touches unless told.
    label->setUserInteractionEnabled(true);
    label->addGestureRecognizer(tap);
  }
  if (auto save = saveBtn()) {
    save->setBackgroundImage(MZColorManager::imageWithColor(kChosen));
    // The scene wires the button to the save action.
    save->addAction(kTouchUpInside, [weak](Control&) {
      if (auto self = weak.lock()) self->saveToPhotoAlbum();
    });
  }
  currentLabel_ = complexLB();
  // The card shows first, so its label is drawn chosen from the start.
  if (currentLabel_) markChosen(*currentLabel_);
}

void MZQRBaseViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  createSimpleBigQRCode();
}

void MZQRBaseViewController::createSimpleBigQRCode() {
  auto qr = simpleBigQRIV();
  if (!qr) return;
  // No text becomes an empty string, which the generator refuses with a null image, and that null
  // is then set on the image view.
  const std::string text = getSimpleQRCodeUrl().value_or(std::string());
  std::weak_ptr<ImageView> target = qr;
  // The code takes nine tenths of the view's width: a frame 200 points wide gives a code of 180.
  // With no logo asked for, the block runs before this call returns.
  MZQRCodeViewController::shareInstance()->createQRCodeImageWithQRCodeImageUrl(
      text, false, 0.9 * qr->frame().width(), 0, [target](std::shared_ptr<Image> image) {
        if (auto view = target.lock()) view->setImage(std::move(image));
      });
}

void MZQRBaseViewController::switchQR(GestureRecognizer& recognizer) {
  auto label = std::dynamic_pointer_cast<Label>(recognizer.view());
  if (!label) return;
  currentLabel_ = label;
  if (auto qr = simpleBigQRIV()) qr->setHidden(label == complexLB());
  auto parent = label->superview();
  // The block borrows `label` and `parent` by reference, so it has to run before this method
  // returns.
  View::animate(kSwitchDuration, [&] {
    markChosen(*label);
    if (parent) {
      parent->setNeedsLayout();
      parent->layoutIfNeeded();
    }
  });
  qrCodeKindChanged(*label);
}

void MZQRBaseViewController::markChosen(Label& label) {
  for (const auto& each : {complexLB(), simpleLB()}) {
    if (!each) continue;
    each->setTextColor(each.get() == &label ? kChosen : kOther);
    each->setAccessibilitySelected(each.get() == &label);
  }
  // Each label's tag is its place in the row, so the line's leading edge is that many label widths.
  lineLeadingConstraint_->constant = static_cast<double>(label.tag()) * label.frame().width();
  // The constant is updated even without a line view. With one, only x moves: tag 1 and labels 120
  // wide put it at 120.
  if (auto line = kindLine()) {
    const auto f = line->frame();
    line->setFrame(Rect(lineLeadingConstraint_->constant, f.y(), f.width(), f.height()));
  }
}

std::shared_ptr<View> MZQRBaseViewController::makeKindLine(double labelWidth, double rowHeight) {
  // Two points high at the row's foot: a row height of 44 puts its top at 42.
  auto line = std::make_shared<View>(Rect(0, rowHeight - 2, labelWidth, 2));
  line->setBackgroundColor(kChosen);
  return line;
}

std::shared_ptr<Image> MZQRBaseViewController::convertToImage(const View& view) {
  auto picture = view.renderImage(Screen::main().scale());
  if (!picture || picture->isEmpty()) return nullptr;
  auto png = ImageCodec::encodePNG(*picture);
  if (!png.ok()) return nullptr;
  auto back = ImageCodec::decodePNG(*png, picture->scale());
  if (!back.ok()) return nullptr;
  return std::make_shared<Image>(std::move(*back));
}

void MZQRBaseViewController::saveToPhotoAlbum() {
  auto album = PhotoAlbum::shared();
  // The session's check tells the user why when the photos are denied.
  if (!MZDeviceAccess::checkPhotoPermission()) return;
  // From here every path that still has the screen must reach `albumSaveDidEnd`; the permission
  // return comes earlier, so it needs no matching end.
  albumSaveWillStart();
  auto source = getToAlbumView();
  auto picture = source ? convertToImage(*source) : nullptr;
  if (!picture) {
    logWarning("QR screen: no picture to save");
    albumSaveDidEnd();
    MZNotificationManager::showNotificationwith(kSaveFailedToast);
    return;
  }
  std::weak_ptr<MZQRBaseViewController> weak = std::static_pointer_cast<MZQRBaseViewController>(shared_from_this());
  // The screen may be gone when the album answers: the end hook is then skipped, but the toast
  // still tells the result.
  album->saveImage(*picture, [weak](Result<std::filesystem::path> saved) {
    if (!saved.ok()) logWarning("QR screen: album write failed: " + saved.error().describe());
    if (auto self = weak.lock()) self->albumSaveDidEnd();
    MZNotificationManager::showNotificationwith(saved.ok() ? kSavedToast : kSaveFailedToast);
  });
}
