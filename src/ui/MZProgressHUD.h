#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The one progress HUD of the application: a spinner, or a success or error mark with a status,
// in a container view or over the key window. Marks close by themselves (success after 2 s, error
// after 1.3 s); each showing has its own number, and a timer closes only the showing it was set for.
class MZProgressHUD : public platform::View {
 public:
  enum class Mode { Spinner, Success, Error };
  static constexpr double kSuccessDuration = 2.0;
  static constexpr double kErrorDuration = 1.3;

  struct Appearance {
    platform::Color statusColor = platform::Color::darkGray();
    platform::Font statusFont = platform::Font::system(17);
    platform::Color ringForeground = platform::Color::darkGray();
    platform::Color ringBackground = platform::Color::darkGray().withAlpha(0.3);
    platform::Color circleFill = platform::Color::clear();
    platform::Color backgroundFill = platform::Color::white(0.8, 0.5);
    platform::Color backgroundTint = platform::Color::whiteColor();
    platform::Color successColor = platform::Color::darkGray();
    platform::Color errorColor = platform::Color::darkGray();
    double circleSize = 75;
    double lineWidth = 2;
  };

  static std::shared_ptr<MZProgressHUD> shared();

  void setAppearance(const Appearance& a) { appearance_ = a; }
  const Appearance& appearance() const { return appearance_; }

  // Null container: over the key window. Answers the number of this showing.
  std::uint64_t show(const std::shared_ptr<platform::View>& container, Mode mode = Mode::Spinner, std::string status = {});
  bool isVisible() const { return visible_; }
  Mode mode() const { return mode_; }
  const std::string& status() const { return status_; }
  std::uint64_t showing() const { return showing_; }
  // The animated dismissal: the HUD is gone at once (the final state); the fade is not waited for.
  void dismiss() { hide(); }
  void dismissImmediately() { hide(); }
  // Dismisses only while `showing` is still the one on screen.
  void dismissShowing(std::uint64_t showing);
  std::string displayedText() const override { return status_; }
  // Only a turning spinner holds the screen: a mark, like a toast, lets touches through.
  bool pointInside(platform::Point point) const override {
    return mode_ == Mode::Spinner && spinner_ && spinner_->isAnimating() && View::pointInside(point);
  }

 private:
  MZProgressHUD() = default;
  void hide();

  Appearance appearance_;
  bool visible_ = false;
  Mode mode_ = Mode::Spinner;
  std::string status_;
  std::uint64_t showing_ = 0;
  std::shared_ptr<platform::ActivityIndicatorView> spinner_;
  std::shared_ptr<platform::Label> label_;
};
