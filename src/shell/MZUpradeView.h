#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

// Told of the prompt's buttons; each is optional.
class ShowingViewDelegate {
 public:
  virtual ~ShowingViewDelegate() = default;
  virtual void cancleBtnClick(platform::Control&) {}
  virtual void confirmBtnClick(platform::Control&) {}
  virtual void middleBtnClick(platform::Control&) {}
};

// The upgrade prompt over a dimmed window: one button (forced), two (optional) or three.
class MZUpradeView : public platform::View {
 public:
  static constexpr long kUpdateCode = 1001;
  static constexpr long kLaterCode = 1002;
  static constexpr long kMiddleCode = 1003;

  // Made through `make`: the buttons' actions hold the prompt weakly.
  static std::shared_ptr<MZUpradeView> make(platform::Rect frame, long buttonNum = 2);

  void viewLayout();
  void show();
  void hide();
  void removeViews();
  void bgClick(platform::Control& sender);
  void confirmBtnClick(platform::Control& sender);
  void middleBtnClick(platform::Control& sender);
  // The height of the text wrapped to the width, by the single-line measure.
  static double getWidth(const std::string& text, const platform::Font& font, double width);

  std::shared_ptr<platform::Label> titleLabel = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> messageLabel = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Button> cancleButton = std::make_shared<platform::Button>();
  std::shared_ptr<platform::Button> middleButton = std::make_shared<platform::Button>();
  std::shared_ptr<platform::Button> confirmButton = std::make_shared<platform::Button>();
  std::shared_ptr<platform::ScrollView> scrollView = std::make_shared<platform::ScrollView>();
  std::shared_ptr<platform::ImageView> topLine = std::make_shared<platform::ImageView>();
  std::shared_ptr<platform::ImageView> bottomLine = std::make_shared<platform::ImageView>();
  std::shared_ptr<platform::Control> control;
  long buttonNum = 2;
  std::weak_ptr<ShowingViewDelegate> delegate;
  std::function<void(long)> block;

  // The message as set; ";" separates its lines.
  std::optional<std::string> message;

 private:
  explicit MZUpradeView(platform::Rect frame) : platform::View(frame) {}
  void build();
};
