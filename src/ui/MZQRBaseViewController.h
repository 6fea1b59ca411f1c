#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

// The base of the screens that show a QR code as a designed card ("complex") or a plain big code
// ("simple") and save one of them to the photo album. Subclasses lay the screen out, set the
// outlets, and answer the three hooks.
class MZQRBaseViewController : public platform::ViewController {
 public:
  // A layout constraint as far as the base uses one: its constant.
  struct Constraint {
    double constant = 0;
  };
  static constexpr const char* kSavedToast = "保存成功";
  static constexpr const char* kSaveFailedToast = "保存失败";
  static constexpr double kSwitchDuration = 0.2;

  // --- hooks; the base answers nothing
  virtual std::optional<std::string> getSimpleQRCodeUrl() { return std::nullopt; }
  virtual std::shared_ptr<platform::View> getToAlbumView() { return nullptr; }
  virtual void qrCodeKindChanged(platform::Label& label) { (void)label; }
  // Around one album write: before the picture is made, and once the album has answered or
  // nothing could be written. A screen that shows a loading indicator meanwhile answers both.
  virtual void albumSaveWillStart() {}
  virtual void albumSaveDidEnd() {}

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void createSimpleBigQRCode();
  void switchQR(platform::GestureRecognizer& recognizer);
  // The underline a scene lays at the foot of its row of kind labels, each `labelWidth` wide and
  // `rowHeight` high, under the first label; pass it to setOutlets.
  static std::shared_ptr<platform::View> makeKindLine(double labelWidth, double rowHeight);
  // A picture of the view at the screen's scale, passed through PNG; null when it cannot be made.
  static std::shared_ptr<platform::Image> convertToImage(const platform::View& view);
  void saveToPhotoAlbum();

  // --- outlets
  std::shared_ptr<platform::ScrollView> scrollview() const { return scrollview_.lock(); }
  std::shared_ptr<platform::Label> complexLB() const { return complexLB_.lock(); }
  std::shared_ptr<platform::Label> simpleLB() const { return simpleLB_.lock(); }
  std::shared_ptr<platform::Button> saveBtn() const { return saveBtn_.lock(); }
  std::shared_ptr<platform::ImageView> simpleBigQRIV() const { return simpleBigQRIV_.lock(); }
  std::shared_ptr<Constraint> lineLeadingConstraint() const { return lineLeadingConstraint_; }
  std::shared_ptr<Constraint> bottomSaveTopConstraint() const { return bottomSaveTopConstraint_; }
  std::shared_ptr<platform::Label> currentLabel() const { return currentLabel_; }
  // The underline below the kind labels, which the base moves under the chosen one.
  std::shared_ptr<platform::View> kindLine() const { return kindLine_.lock(); }
  void setOutlets(std::weak_ptr<platform::ScrollView> scrollview, std::weak_ptr<platform::Label> complexLB,
                  std::weak_ptr<platform::Label> simpleLB, std::weak_ptr<platform::Button> saveBtn,
                  std::weak_ptr<platform::ImageView> simpleBigQRIV, std::weak_ptr<platform::View> kindLine = {});

 private:
  // Draws the label as the chosen kind: red, told as chosen, the underline beneath it; the other grey.
  void markChosen(platform::Label& label);
  std::weak_ptr<platform::ScrollView> scrollview_;
  std::weak_ptr<platform::Label> complexLB_;
  std::weak_ptr<platform::Label> simpleLB_;
  std::weak_ptr<platform::Button> saveBtn_;
  std::weak_ptr<platform::ImageView> simpleBigQRIV_;
  std::weak_ptr<platform::View> kindLine_;
  std::shared_ptr<Constraint> lineLeadingConstraint_ = std::make_shared<Constraint>();
  std::shared_ptr<Constraint> bottomSaveTopConstraint_ = std::make_shared<Constraint>();
  std::shared_ptr<platform::Label> currentLabel_;
};
