#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/CodeCamera.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

class MZScanViewController;

class MZScanViewControllerDelegate {
 public:
  virtual ~MZScanViewControllerDelegate() = default;
  // The frame in the scanner's view that codes are read in.
  virtual platform::Rect qrcodeFrameInScanViewController(MZScanViewController& scanner) = 0;
  virtual void scanViewScanResult(MZScanViewController& scanner, const std::string& result) {
    (void)scanner, (void)result;
  }
  virtual void scanViewScanResultWithObject(MZScanViewController& scanner, const std::string& result,
                                            platform::MachineCodeType type) {
    (void)scanner, (void)result, (void)type;
  }
};

// A camera code scanner: reads codes of the allowed types in the delegate's frame while it is on
// screen and the application is in front, and hands the first one read to the delegate.
class MZScanViewController : public platform::ViewController {
 public:
  // Types this scanner looks for; every type until limited.
  void setupAllowedBarcodeTypes(std::vector<platform::MachineCodeType> types) { allowedTypes_ = std::move(types); }
  const std::vector<platform::MachineCodeType>& allowedBarcodeTypes() const { return allowedTypes_; }
  // Held weakly.
  void setDelegate(std::weak_ptr<MZScanViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  void startRunning();
  void stopRunning();
  bool isRunning() const { return running_; }
  // The frame with its moving line; null before the view has loaded.
  const std::shared_ptr<platform::View>& scanView() const { return scanView_; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  void codeRead(const platform::MachineCode& code);
  std::vector<platform::MachineCodeType> allowedTypes_ = platform::CodeCamera::availableTypes();
  std::weak_ptr<MZScanViewControllerDelegate> delegate_;
  std::shared_ptr<platform::View> scanView_;
  bool running_ = false;
  bool cameraAllowed_ = false;
  platform::ObserverToken background_;
  platform::ObserverToken foreground_;
};
