#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "marketing/MZMemberOptionItem.h"
#include "marketing/MZVoucherOptionModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// A sheet that dims the screen and slides a panel of colour swatches up from the bottom. The
// panel (`sheetView`) holds the swatch area (`hostView`) and the cancel button; a tap anywhere
// away from a swatch closes the sheet.
class MZMarketColorSheetBase : public platform::ViewController, public platform::GestureRecognizerDelegate {
 public:
  static constexpr long kMarkTag = 100;
  static constexpr double kSwatchSide = 44;
  static constexpr double kShowDuration = 0.25;
  static constexpr double kCancelHeight = 50;
  // The scene's own panel height, which the panel keeps until a list of colours sets another.
  static constexpr double kScenePanelHeight = 239;

  // The hex of the colour in use; marked only when it equals a swatch's hex exactly.
  std::optional<std::string> selectedColor;
  std::shared_ptr<platform::View> hostView, sheetView;
  std::shared_ptr<platform::Button> cancelButton;
  std::shared_ptr<platform::TapGestureRecognizer> dismissTap;

  void viewDidLoad() override;
  // Puts the sheet over the key window and slides the panel in.
  void showInWindow();
  // Slides the panel out, then takes the sheet off the screen.
  void dismissView();
  virtual void cancelAction();
  // A swatch was tapped (its tag is the 1-based position of its colour).
  virtual void fontAction(long tag) = 0;

  // The panel's height (the scene's height constraint).
  double panelHeight() const { return panelHeight_; }
  void setPanelHeight(double height);
  // The swatches' hex colours, in order.
  virtual std::vector<std::string> swatchColors() const = 0;
  // Origin of the swatch at a 0-based position, for a screen width W and a swatch area height H.
  static platform::Point swatchOrigin(std::size_t position, double W, double H);

  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer, platform::View&) override {
    return &recognizer == dismissTap.get();
  }

 protected:
  // Rebuilds the swatches (and the mark) in the swatch area from swatchColors().
  void layoutSwatches();
  void createDismissTap();
  // Moves the one mark to a swatch's frame, or makes it there.
  void markSwatch(const platform::Rect& frame);

 private:
  double panelHeight_ = kScenePanelHeight;
};

// Ten fixed text colours; the choice goes to `finishBlock` as its hex, then the sheet closes.
class MZMarketFontSheet : public MZMarketColorSheetBase {
 public:
  static constexpr const char* kIdentifier = "fontSheet";
  static const std::vector<std::string>& fixedColors();

  std::vector<std::string> colorArray;
  std::function<void(const std::string& hex)> finishBlock;

  void viewDidLoad() override;
  void fontAction(long tag) override;
  std::vector<std::string> swatchColors() const override { return colorArray; }
};

// The card colours the platform offers vouchers, or, in member-card mode, the caller's own list,
// shown as part of the caller's view with a "保存" button instead of the cancel button.
class MZMarketWXColorSheet : public MZMarketColorSheetBase {
 public:
  static constexpr const char* kIdentifier = "colorSheet";

  std::function<void(const mzMemberOptionItem& item)> finishBlock;
  std::function<void(bool)> saveBlock;
  // Fixed before the view loads.
  bool useAsMemberCard = false;

  const std::vector<mzMemberOptionItem>& colorArray() const { return colorArray_; }
  // Replaces the list, sets the panel's height for it and, once the view is loaded, rebuilds the
  // swatches, so a list that arrives after the sheet opened is shown.
  void setColorArray(std::vector<mzMemberOptionItem> items);
  // The voucher options' colours as sheet items (`text` the hex, `value` the colour's name).
  static std::vector<mzMemberOptionItem> itemsOf(const MZVoucherOptionModel& options);
  // rows × 62 + 115 for rows = ceil(n / 5).
  static double panelHeightFor(std::size_t count);

  void viewDidLoad() override;
  void fontAction(long tag) override;
  void cancelAction() override;
  std::vector<std::string> swatchColors() const override;

 private:
  void loadColors();
  std::vector<mzMemberOptionItem> colorArray_;
};
