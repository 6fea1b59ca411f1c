#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "shell/MZSplashImageModel.h"

// Continues the launch picture over the guide and may show the server's advertisement: one that
// arrives within a second of asking, else the one cached by an earlier launch, else none. A picture
// fades in over 0.3 s and stays 2 s; a picture that comes late is only cached for the next launch.
class MZSplashViewController : public platform::ViewController {
 public:
  using DismissBlock = std::function<void(MZSplashViewController&)>;
  static constexpr double kWaitSeconds = 1.0;
  static constexpr double kFadeSeconds = 0.3;
  static constexpr double kShowSeconds = 2.0;
  // A full-screen advertisement picture; a longer download is cut off and nothing is shown.
  static constexpr std::int64_t kMaximumPictureBytes = 10LL << 20;

  MZSplashViewController(std::shared_ptr<platform::View> snapshot, DismissBlock dismissBlock)
      : snapshot_(std::move(snapshot)), dismissBlock_(std::move(dismissBlock)) {}

  void viewDidLoad() override;
  void renderLaunchImageView();
  void startLoadingSplashInfo();
  void loadImage(const std::string& url);
  void skipLoading();
  // The one choice of what to show; the wait, the answer and the download may each ask for it.
  void displaySplashImage();
  void displaySplashImage(const std::shared_ptr<platform::Image>& image);
  void displayCachedSplashImage();
  void dismiss();

  const std::shared_ptr<platform::ImageView>& splashImageView() const { return splashImageView_; }
  bool displayed() const { return displayed_; }

 private:
  std::weak_ptr<MZSplashViewController> weakSelf();

  std::shared_ptr<platform::View> snapshot_;
  DismissBlock dismissBlock_;
  std::shared_ptr<platform::ImageView> splashImageView_;
  std::optional<MZSplashImageModel> imageModel_;
  std::shared_ptr<platform::Image> loadedImage_;
  bool timeout_ = false;
  bool displayed_ = false;
  platform::Timer skipTimer_;
  platform::Timer dismissTimer_;
};
