#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/CodeCamera.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "scan/MZScanView.h"

class MZScanViewController;

// Supplies the scanner's region and sweep time and receives what it reads. Each call gets the
// scanner, whose scanView() is still null when the region is asked for (it is made from the answer).
class MZScanViewControllerDelegate {
 public:
  virtual ~MZScanViewControllerDelegate() = default;
  // The region codes are read in, in the scanner's view coordinates.
  virtual platform::Rect qrcodeFrameInScanViewController(MZScanViewController& scanner) = 0;
  // Seconds of one top-to-bottom sweep of the line.
  virtual double scanDurationInScanViewController(MZScanViewController& scanner) {
    (void)scanner;
    return 3.5;
  }
  virtual void scanViewScanResult(MZScanViewController& scanner, const std::string& result) {
    (void)scanner, (void)result;
  }
  // The same text with the code's type; called after scanViewScanResult.
  virtual void scanViewScanResultWithObject(MZScanViewController& scanner, const std::string& result,
                                            platform::MachineCodeType type) {
    (void)scanner, (void)result, (void)type;
  }
};

// The camera code scanner: reads codes of the detected types inside the delegate's region, stops
// at the first one and reports its text once; whoever embeds it starts it again for another code.
// Scanning runs while the screen is shown and the application is in front.
class MZScanViewController : public platform::ViewController {
 public:
  static constexpr double kDefaultScanDuration = 3.5;

  // No types (nullopt) asks for every type the camera offers.
  explicit MZScanViewController(std::optional<std::vector<platform::MachineCodeType>> allowedBarcodeTypes = std::nullopt) {
    setupAllowedBarcodeTypes(std::move(allowedBarcodeTypes));
  }
  static std::shared_ptr<MZScanViewController> initWithAllowedBarcodeTypes(
      std::optional<std::vector<platform::MachineCodeType>> types) {
    return std::make_shared<MZScanViewController>(std::move(types));
  }
  // Takes effect only before the view loads.
  void setupAllowedBarcodeTypes(std::optional<std::vector<platform::MachineCodeType>> types) {
    if (!isViewLoaded()) allowedBarcodeTypes_ = std::move(types);
  }
  void setupAllowedBarcodeTypes(std::vector<platform::MachineCodeType> types) {
    setupAllowedBarcodeTypes(std::optional<std::vector<platform::MachineCodeType>>(std::move(types)));
  }
  const std::optional<std::vector<platform::MachineCodeType>>& allowedBarcodeTypes() const { return allowedBarcodeTypes_; }
  // The types the camera looks for once set up: the offered ones that are allowed, in the
  // camera's order.
  const std::vector<platform::MachineCodeType>& detectedTypes() const { return detected_; }
  // Held weakly.
  void setDelegate(std::weak_ptr<MZScanViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<MZScanViewControllerDelegate> delegate() const { return delegate_.lock(); }

  void startRunning();
  void stopRunning();
  bool isRunning() const { return running_; }
  // The region as the delegate gave it.
  platform::Rect qrcodeFrame() const { return qrcodeFrame_; }
  // The frame with its sweeping line; null before the view has loaded.
  const std::shared_ptr<MZScanView>& scanView() const { return scanView_; }
  // The live picture, lowest in the view.
  const std::shared_ptr<platform::View>& preview() const { return preview_; }
  const std::shared_ptr<platform::CodeCamera>& session() const { return session_; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // What the camera reports for one frame.
  void captureOutputDidOutputMetadataObjects(const std::vector<platform::MetadataObject>& objects);

 private:
  void p_setupCameraWith(platform::Rect frame);
  void pStartAnimation();
  void pStopAnimation();
  void p_applicationWillEnterForeground();
  void p_applicationDidEnterBackground();
  // Points the camera's reports at this scanner.
  void takeCamera();
  void stopSession();

  std::optional<std::vector<platform::MachineCodeType>> allowedBarcodeTypes_;
  std::vector<platform::MachineCodeType> detected_;
  std::weak_ptr<MZScanViewControllerDelegate> delegate_;
  std::shared_ptr<platform::CodeCamera> session_;
  std::shared_ptr<platform::View> preview_;
  std::shared_ptr<MZScanView> scanView_;
  platform::Rect qrcodeFrame_;
  bool running_ = false;
  platform::ObserverToken background_;
  platform::ObserverToken foreground_;
};
