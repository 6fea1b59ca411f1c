#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace platform {

class PopoverMenu;

class PopoverMenuDelegate {
 public:
  virtual ~PopoverMenuDelegate() = default;
  // An item was chosen; the menu stays until the delegate dismisses it.
  virtual void popoverMenuDidChoose(PopoverMenu& menu, std::size_t index) = 0;
};

struct PopoverMenuItem {
  std::string title;
  std::shared_ptr<Image> icon;
};

// A small menu of items, each an icon and a title, in a frame of its own inside a host view. While
// shown, a clear cover over the rest of the host closes it on a tap.
class PopoverMenu : public View {
 public:
  static constexpr double kInset = 12;
  static constexpr double kFontSize = 15;

  PopoverMenu(Rect frame, std::vector<PopoverMenuItem> items);

  void setDelegate(std::weak_ptr<PopoverMenuDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::vector<PopoverMenuItem>& items() const { return items_; }
  // One button a row, in item order.
  const std::vector<std::shared_ptr<Button>>& itemButtons() const { return buttons_; }
  const std::shared_ptr<Button>& cover() const { return cover_; }

  // Adds the cover over the host's bounds and the menu above it.
  void showInView(const std::shared_ptr<View>& host);
  void dismiss();
  bool isShown() const { return superview() != nullptr; }

  void layoutSubviews() override;

 private:
  std::vector<PopoverMenuItem> items_;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::vector<std::shared_ptr<View>> separators_;
  std::shared_ptr<Button> cover_;
  std::weak_ptr<PopoverMenuDelegate> delegate_;
};

}  // namespace platform
