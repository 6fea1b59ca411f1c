#pragma once

#include <functional>
#include <memory>
#include <string>

#include "scan/MZScanViewController.h"
#include "platform/ui/Label.h"

// Reads an express number with the camera: each code read goes to the scan block at once, then the
// merchant uses it or scans again.
class OrderSendQrcodeViewController : public MZScanViewController, public MZScanViewControllerDelegate {
 public:
  static constexpr const char* kStoryboard = "Scanner";
  static constexpr const char* kIdentifier = "scanner";
  static constexpr double kFrameSide = 280;
  static constexpr const char* kTitle = "扫描快递单号";
  static constexpr const char* kHint = "将条码放入框内，即可自动扫描";

  // Made as from its layout: the navigation controller whose first screen is the scanner.
  static std::shared_ptr<platform::ViewController> makeFromLayout();

  std::function<void(const std::string& code)> scanBlock;
  void setScanBlock(std::function<void(const std::string&)> block) { scanBlock = std::move(block); }
  std::shared_ptr<platform::Label> hintLabel;

  void viewDidLoad() override;
  void cancelButtonPress();

  platform::Rect qrcodeFrameInScanViewController(MZScanViewController& scanner) override;
  void scanViewScanResult(MZScanViewController& scanner, const std::string& result) override;

 private:
  void validBarcodeFound(const std::string& code);
  void showBarcodeAlert(const std::string& code);
};
