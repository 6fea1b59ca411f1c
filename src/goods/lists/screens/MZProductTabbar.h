#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// Receives the batch bar's taps; the bar itself keeps no state beyond "select all".
class MZProductTabbarDelegate {
 public:
  virtual ~MZProductTabbarDelegate() = default;
  virtual void selectAll(platform::Button& sender) = 0;
  virtual void changeGroup(platform::Button& sender) = 0;
  virtual void addToShelves(platform::Button& sender) = 0;
  virtual void removeProduct(platform::Button& sender) = 0;
};

// The bottom bar of batch editing: select all, change group, list or delist, delete.
class MZProductTabbar : public platform::View {
 public:
  enum Tag : long { kSelectAll = 1, kChangeGroup = 2, kShelves = 3, kDelete = 4 };
  static constexpr double kHeight = 49;

  // The bar takes its own frame at the bottom of the screen, above the tab bar; `onSale` decides
  // whether button 3 delists ("下架") or lists ("上架").
  static std::shared_ptr<MZProductTabbar> make(bool onSale, std::weak_ptr<MZProductTabbarDelegate> delegate);

  void updateOnsaleButton(bool onSale);
  void updateFirstButtonSelected(bool selected);
  void click(platform::Button& button);

  std::shared_ptr<platform::Button> button(Tag tag) const;
  void setDelegate(std::weak_ptr<MZProductTabbarDelegate> delegate) { delegate_ = std::move(delegate); }

  // A button with the title and picture placed by insets from their top-left corner.
  static std::shared_ptr<platform::Button> createButton(const std::string& title, const std::string& image,
                                                        platform::Rect frame, const platform::Font& font);

 private:
  MZProductTabbar();
  std::weak_ptr<MZProductTabbarDelegate> delegate_;
};
