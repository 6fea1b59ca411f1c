#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// The maker's accounts the about page names: configuration, not code, and read only.
struct MZAboutAccounts {
  const std::string officialAccountId = "pelora_xsm";
  const std::string officialAccountQRLink = "weixin://qr/pelora_xsm";
  const std::string siteDomain = "www.pelora.example";
  const std::string footerLine = "Copyright © 佩萝 All Rights Reserved";
  static const MZAboutAccounts& shared();
};

class MZShowGuideToWXViewDelegate {
 public:
  virtual ~MZShowGuideToWXViewDelegate() = default;
  virtual void closeBtnClick(platform::View& sender) = 0;
};

// The panel that says the official account's id was copied and how to follow it; a tap on its QR
// picture opens WeChat when it is installed.
class MZShowGuideToWXView : public platform::View {
 public:
  static constexpr double kWidth = 270;
  static constexpr double kHeight = 340;
  static constexpr double kHideDuration = 0.15;
  // A key-frame animation handed to the panel's layer: the key path through its values over the
  // duration, with the named timing curve.
  struct KeyFrames {
    std::string keyPath;
    std::vector<double> values;
    double duration = 0;
    std::string timing;
    friend bool operator==(const KeyFrames&, const KeyFrames&) = default;
  };
  explicit MZShowGuideToWXView(platform::Rect frame);
  void initViews();

  std::shared_ptr<platform::ImageView> imageView;
  std::shared_ptr<platform::Label> titleLabel, guideLabel1, guideLabel2, guideLabel3;
  std::shared_ptr<platform::Button> closeButton;
  std::shared_ptr<platform::Control> control;
  std::weak_ptr<MZShowGuideToWXViewDelegate> delegate;
  // What hide() gave the layer: the panel shrinks to a fifth while it fades.
  std::optional<KeyFrames> hideKeyFrames;

  void show();
  void hide();
  void tapImage();
  void bgClick(platform::View& sender);
  void removeViews();
};

// The about page: the product picture, the official account and web site rows, the version and an
// update button when a newer version exists.
class MZAboutViewController : public platform::ViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
 public:
  static constexpr const char* kTitle = "关于我们";
  static constexpr double kUpdateButtonHeight = 30;
  // `needUpdate`: 0 no answer yet or no longer valid, 1 up to date, 2 a newer version exists.
  explicit MZAboutViewController(unsigned long needUpdate = 0) : needUpdate(needUpdate) {}

  std::shared_ptr<platform::TableView> tableView;
  std::vector<std::string> textArr;
  std::vector<std::string> detailTextArr;
  double imageHeight = 0;
  std::shared_ptr<platform::Button> updateVersionButton;
  std::shared_ptr<platform::ImageView> logoImageView;
  std::shared_ptr<platform::Label> versionLabel;
  unsigned long needUpdate = 0;
  std::shared_ptr<MZShowGuideToWXView> guideView;

  void viewDidLoad() override;
  void getVersion();
  void updateAction();
  // The picture's height: half the screen below the bar, lowered so the table ends above the
  // update button (or the version line when no update is offered).
  double pictureHeight();

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(textArr.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long) override { return 0.5; }
};
