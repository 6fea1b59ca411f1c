#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// The shared waiting and emptiness feedback of every screen: the small loading indicator, the
// empty-list placeholders and the progress HUD. One of each exists, so showing one in a second
// view moves it there.
class MZViewControllerLoader {
 public:
  static constexpr const char* kEmptyListImage = "empty_list_new.png";
  static constexpr const char* kEmptyArrowImage = "empty_arrow_new.png";
  static constexpr const char* kSuccessStatus = "成功";
  static constexpr const char* kErrorStatus = "错误";
  static constexpr double kSuccessDelay = 0.8;
  static constexpr double kDownloadDelay = 40;

  static MZViewControllerLoader& sharedInstance();

  std::shared_ptr<platform::View> emptyIndicator() const { return emptyIndicator_; }
  std::shared_ptr<platform::View> emptyIndicatorArrow() const { return emptyIndicatorArrow_; }
  std::shared_ptr<platform::ImageView> loadingIndicator() const { return loadingIndicator_; }
  std::shared_ptr<platform::ImageView> loadingIndicatorLarge() const { return loadingIndicatorLarge_; }

  // The view's x and size, with y centring it in the top nine tenths of the screen whatever the
  // container's position.
  static platform::Rect measureFrameFor(const platform::View& view, const platform::View& container);

  static void addLoadingIndicatorIn(const std::shared_ptr<platform::View>& view, double y);
  static void removeLoadingIndicator();
  static void addLoadingIndicatorLargeIn(const std::shared_ptr<platform::View>& view);
  static void removeLoadingIndicatorLarge();

  // The placeholder appears on the next turn of the main loop; a removal before then cancels it.
  static void addEmptyIndicatorIn(const std::shared_ptr<platform::View>& view, const std::string& title, const std::string& prefix);
  static void addEmptyIndicatorWithOriginY(double y, const std::shared_ptr<platform::View>& view, const std::string& title,
                                           const std::string& prefix);
  static void removeEmptyIndicatorFromView(const std::shared_ptr<platform::View>& view);
  static void removeEmptyIndicator();
  static void addEmptyIndicatorArrowIn(const std::shared_ptr<platform::View>& view, const std::string& title, const std::string& prefix);
  static void removeEmptyIndicatorArrow();

  static void showBaseLoading();
  static void showBaseLoadingWithSuperView(const std::shared_ptr<platform::View>& view);
  static void showWithMsg(const std::string& message);
  static void showWithMsg(const std::string& message, const std::shared_ptr<platform::View>& view);
  static void showForDownload();
  static void showSuccess();
  static void showError();
  static void dismiss();
  static void dismissInView(const std::shared_ptr<platform::View>& view);
  static void dismissWithoutAnimation();

 private:
  MZViewControllerLoader();
  void initAllIndicators();
  static std::shared_ptr<platform::View> makePlaceholder(const char* picture);
  static void applyHUDAppearance();
  void queueAdd(const std::shared_ptr<platform::View>& placeholder, std::uint64_t& pending,
                const std::shared_ptr<platform::View>& view, std::string text);
  static void dismissLater(double seconds, std::uint64_t showing);

  std::shared_ptr<platform::View> emptyIndicator_;
  std::shared_ptr<platform::View> emptyIndicatorArrow_;
  std::shared_ptr<platform::ImageView> loadingIndicator_;
  std::shared_ptr<platform::ImageView> loadingIndicatorLarge_;
  // Number of the latest queued add of each placeholder; 0 when none is waiting.
  std::uint64_t pendingEmpty_ = 0;
  std::uint64_t pendingArrow_ = 0;
  std::uint64_t pendingLarge_ = 0;
  std::uint64_t nextPending_ = 0;
  std::weak_ptr<platform::View> pendingEmptyTarget_;
};
