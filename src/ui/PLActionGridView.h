/*
 * Declares a panel whose buttons wrap into rows of three or four, depending on the style. The
 * column count, margin and row height feed the layout, which places the items and fits the panel's
 * height to them.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/PLActionContentView.h"
#include "ui/PLActionGridScrollView.h"
#include "ui/PLGridItem.h"

// The overlay's grid of icon buttons (the share targets); button i reports i.
class PLActionGridView : public PLActionContentView {
 public:
  using PLActionContentView::PLActionContentView;

  static std::shared_ptr<PLActionGridView> initWithFrame(platform::Rect frame);
  // Keeps as many titles and images as both lists have.
  static std::shared_ptr<PLActionGridView> initWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                                                         const std::vector<std::shared_ptr<platform::Image>>& images);
  // Makes one button for each title and schedules a layout. Called directly, it leaves
  // itemTitles() and itemImages() as they were.
  void setupWithItemTitles(const std::vector<std::string>& itemTitles,
                           const std::vector<std::shared_ptr<platform::Image>>& images);

  bool useBigGridStyle() const { return useBigGridStyle_; }
  void setUseBigGridStyle(bool big) { useBigGridStyle_ = big; setNeedsLayout(); }
  std::shared_ptr<PLActionGridScrollView> contentScrollView() const { return contentScrollView_; }
  const std::vector<std::string>& itemTitles() const { return itemTitles_; }
  const std::vector<std::shared_ptr<platform::Image>>& itemImages() const { return itemImages_; }
  const std::vector<std::shared_ptr<PLGridItem>>& items() const { return items_; }

  // rowCount divides by this, rounding up: seven items take (7 - 1) / 4 + 1 = 2 rows of four, or
  // (7 - 1) / 3 + 1 = 3 rows in the big style.
  long columnNum() const { return useBigGridStyle_ ? 3 : 4; }
  double sideMargin() const { return useBigGridStyle_ ? 12 : 10; }
  double rowHeight() const { return PLGridItem::itemHeight(); }
  // Empty grids still count one row.
  long rowCount() const { return (static_cast<long>(items_.size()) - 1) / columnNum() + 1; }
  void layoutContentScrollView();
  void layoutSubviews() override;

 private:
  bool useBigGridStyle_ = false;
  // Null until initWithFrame sets it, and layout uses it unchecked, so a grid must come from one
  // of the factories and not from the inherited constructor.
  std::shared_ptr<PLActionGridScrollView> contentScrollView_;
  std::vector<std::string> itemTitles_;
  std::vector<std::shared_ptr<platform::Image>> itemImages_;
  // In index order: the position here equals the item's tag and decides its cell in the grid.
  std::vector<std::shared_ptr<PLGridItem>> items_;
};
