#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// A bundle picture by name; while the bundle lacks it, a clear stand-in of `fallback` points that
// keeps the name, so layout and what a row shows stay the same.
std::shared_ptr<platform::Image> MZGoodsPicture(const std::string& name, platform::Size fallback = {22, 22});

// The check mark a goods row slides in from the left in multi-select edit mode.
class MZEditCheckMark {
 public:
  static constexpr const char* kUnselected = "list_edit_unselect";
  static constexpr const char* kSelected = "list_edit_selected";
  static constexpr double kCentreX = 20.5;
  static constexpr double kDuration = 0.3;

  // Answers whether the state changed; `checked` is the row's, cleared when leaving edit mode.
  bool setEditing(platform::View& row, bool editing, bool animated, bool& checked);
  void setChecked(bool checked);
  void place(platform::Point centre, double alpha, bool animated);

  bool editing() const { return editing_; }
  // Null until the row first enters edit mode.
  const std::shared_ptr<platform::ImageView>& view() const { return view_; }

 private:
  bool editing_ = false;
  std::shared_ptr<platform::ImageView> view_;
};
