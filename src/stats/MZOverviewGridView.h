#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

class InfoGridViewItemDelegate {
 public:
  virtual ~InfoGridViewItemDelegate() = default;
  virtual void selectedGrid(long index) { (void)index; }
  virtual void deselectedGrid(long index) { (void)index; }
  virtual void notifyMessageClick(long index) { (void)index; }
};

// One item of the function grid: a picture above a caption, dimmed while pressed; a release inside
// tells the delegate the item's tag.
class GridInfoView : public platform::Control {
 public:
  static constexpr double kPressedAlpha = 0.7;

  explicit GridInfoView(platform::Rect frame);

  long imageBeginPos = 0;
  long imageWidth = 48;
  long imageHeight = 48;
  long textBeginPos;
  long textHeight = 30;
  bool showMessageBtn = false;
  bool canClick = false;
  std::weak_ptr<InfoGridViewItemDelegate> delegate;

  // Makes the parts from the geometry above, each only when given.
  void setFrame(platform::Rect frame, std::shared_ptr<platform::Image> image, std::shared_ptr<platform::Image> highImage,
                const std::string& infoText);
  using platform::Control::setFrame;
  // Rounds both pictures.
  void imageStyle();
  // The notification dot, only when it was made (showMessageBtn set before the parts).
  void showNoticeView(long count);

  const std::shared_ptr<platform::ImageView>& enterImage() const { return enterImage_; }
  const std::shared_ptr<platform::ImageView>& enterHImage() const { return enterHImage_; }
  const std::shared_ptr<platform::Label>& enterText() const { return enterText_; }
  const std::shared_ptr<platform::Label>& messageLabel() const { return messageLabel_; }

 private:
  void setPressed(bool pressed);
  std::shared_ptr<platform::ImageView> enterImage_;
  std::shared_ptr<platform::ImageView> enterHImage_;
  std::shared_ptr<platform::Label> enterText_;
  std::shared_ptr<platform::ImageView> messageImageView_;
  std::shared_ptr<platform::Label> messageLabel_;
};

// The overview's six functions, three a row; an item opens its screen on the overview's navigation.
class MZOverviewGridView : public platform::View, public InfoGridViewItemDelegate {
 public:
  static constexpr const char* kPictures = "shopManager,productManage,orderManage,receiveMoney,cardCode,statistic";
  static constexpr const char* kCaptions = "店铺管理,商品管理,订单管理,收银台,扫码验证,数据统计";
  static constexpr double kRowStep = 104;

  // The targets by storyboard and identifier, in item order. The cashier and the code check are
  // made with no arguments where they live; they are reached here through registrations under their
  // class names, as the grid builds before them. A target not registered is logged and opens nothing.
  struct Target {
    const char* storyboard;
    const char* identifier;
  };
  static const std::vector<Target>& targets();

  static std::shared_ptr<MZOverviewGridView> initWithFrame(platform::Rect frame,
                                                          std::weak_ptr<platform::NavigationController> navi);
  explicit MZOverviewGridView(platform::Rect frame) : View(frame) {}

  void selectedGrid(long index) override;
  const std::vector<std::shared_ptr<GridInfoView>>& items() const { return items_; }

 private:
  void initGridView();
  std::weak_ptr<platform::NavigationController> navigation_;
  std::vector<std::shared_ptr<GridInfoView>> items_;
};
