#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"
#include "scan/MZScanViewController.h"
#include "scan/MZWriteOffScanView.h"

// The write-off screen, made with a plain `new` and pushed from the overview's function grid: the
// camera scanner reads a customer's code (a voucher, a member card, a trade), the platform names
// the page that shows it, and the screen opens that page. "手动输入" types the code instead;
// "验证记录" lists the verifications made.
class MZAutoVerifyCardViewController : public platform::ViewController,
                                       public MZScanViewControllerDelegate,
                                       public MZWriteOffScanViewDelegate {
 public:
  // The grid opens the screen through the registry under these names.
  static constexpr const char* kStoryboard = "Cards";
  static constexpr const char* kIdentifier = "MZAutoVerifyCardViewController";
  static constexpr const char* kTitle = "验证";
  static constexpr const char* kRecordsTitle = "验证记录";
  static constexpr double kScanDuration = 3.5;
  // The status and navigation bars over the top of the screen's view.
  static constexpr double kBarHeight = 64;
  // Registers this screen and the verify page.
  static void registerScreens();
  // The scan square's side: 280 points on screens more than 480 high, else 200.
  static double scanSide();

  std::shared_ptr<MZScanViewController> scanVC;
  std::shared_ptr<MZWriteOffScanView> writeOffScanView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void vertifyListBtnClick();

  platform::Rect qrcodeFrameInScanViewController(MZScanViewController& scanner) override;
  double scanDurationInScanViewController(MZScanViewController& scanner) override;
  void scanViewScanResult(MZScanViewController& scanner, const std::string& result) override;
  void rightBtnClickInWriteOffScanView() override;

 private:
  void p_initNav();
  void p_initScanView();
  // The top of the scan square below the navigation bar.
  double scanTop();
};
