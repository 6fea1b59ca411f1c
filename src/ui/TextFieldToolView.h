/*
 * Declares a bar that is built by its factory function and then given a callback for its button.
 */
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// A thin bar above the keyboard with a "完成" button at its right.
class TextFieldToolView : public platform::View {
 public:
  using Block = std::function<void(platform::Button&)>;
  static constexpr const char* kDoneTitle = "完成";

  using View::View;
  // Creates the lines and the button; a bar made through the inherited constructors has none of
  // them, and the accessors return null.
  static std::shared_ptr<TextFieldToolView> initWithFrame(platform::Rect frame);

  void commitButtonAction(platform::Button& button);
  const Block& block() const { return block_; }
  // Replaces the previous callback; an empty one turns the button's effect off.
  void setBlock(Block b) { block_ = std::move(b); }
  std::shared_ptr<platform::Button> doneButton() const { return doneButton_; }
  std::shared_ptr<platform::View> topLine() const { return topLine_; }
  std::shared_ptr<platform::View> bottomLine() const { return bottomLine_; }

 private:
  Block block_;
  std::shared_ptr<platform::Button> doneButton_;
  std::shared_ptr<platform::View> topLine_;
  std::shared_ptr<platform::View> bottomLine_;
};
