/*
 * Builds the grid panel and lays it out from top to bottom: title, scrolling buttons, cancel
 * button. The factories create the views and hand the taps of the items and the cancel button to
 * tapAction, which reports the tag. Layout first sizes the scrolling part to its rows or the
 * height limit, then stacks the parts and shrinks the panel to fit them.
 */
#include "ui/PLActionGridView.h"

#include <algorithm>

#include "platform/ui/Screen.h"

using namespace platform;

std::shared_ptr<PLActionGridView> PLActionGridView::initWithFrame(Rect frame) {
  auto grid = std::make_shared<PLActionGridView>(frame);
  grid->setBackgroundColor(Color::whiteColor());
  auto title = makeTitleLabel();
  grid->setTitleLabel(title);
  grid->addSubview(title);
  auto scroll = std::make_shared<PLActionGridScrollView>(Rect());
  scroll->setContentSize(scroll->bounds().size);
  scroll->setShowsHorizontalScrollIndicator(false);
  scroll->setShowsVerticalScrollIndicator(true);
  scroll->setBackgroundColor(Color::clear());
  grid->contentScrollView_ = scroll;
  grid->addSubview(scroll);
  // The grid owns the button and the button owns this closure, so a strong pointer here would keep
  // the grid alive for good.
  std::weak_ptr<PLActionGridView> weak = grid;
  grid->cancelButton()->addAction(kTouchUpInside, [weak](Control& sender) {
    if (auto self = weak.lock()) self->tapAction(sender);
  });
  grid->addSubview(grid->cancelButton());
  return grid;
}

std::shared_ptr<PLActionGridView> PLActionGridView::initWithTitle(const std::string& title,
                                                                  const std::vector<std::string>& itemTitles,
                                                                  const std::vector<std::shared_ptr<Image>>& images) {
  auto grid = initWithFrame(Screen::main().bounds());
  grid->titleLabel()->setText(title);
  // Cutting both lists to the shorter one keeps titles and images paired: five titles with four
  // images give four items.
  const std::size_t n = std::min(itemTitles.size(), images.size());
  grid->itemTitles_.assign(itemTitles.begin(), itemTitles.begin() + static_cast<long>(n));
  grid->itemImages_.assign(images.begin(), images.begin() + static_cast<long>(n));
  grid->setupWithItemTitles(grid->itemTitles_, grid->itemImages_);
  return grid;
}

void PLActionGridView::setupWithItemTitles(const std::vector<std::string>& itemTitles,
                                           const std::vector<std::shared_ptr<Image>>& images) {
  std::vector<std::shared_ptr<PLGridItem>> made;
  // shared_from_this needs the grid to be owned by a shared_ptr already, so this cannot run from a
  // constructor.
  std::weak_ptr<PLActionGridView> weak = std::static_pointer_cast<PLActionGridView>(shared_from_this());
  for (std::size_t i = 0; i < itemTitles.size(); ++i) {
    // A direct caller may pass fewer images than titles; the items past the end get a null image.
    auto item = PLGridItem::initWithTitle(itemTitles[i], i < images.size() ? images[i] : nullptr);
    // The tag is the index that tapAction reports.
    item->setTag(static_cast<long>(i));
    item->addAction(kTouchUpInside, [weak](Control& sender) {
      if (auto self = weak.lock()) self->tapAction(sender);
    });
    contentScrollView_->addSubview(item);
    made.push_back(item);
  }
  items_ = std::move(made);
  setNeedsLayout();
}

void PLActionGridView::layoutContentScrollView() {
  const double width = bounds().width();
  const long c = columnNum();
  const double g = sideMargin();
  const double h = rowHeight();
  const double contentHeight = h * static_cast<double>(rowCount());
  contentScrollView_->setContentSize({width, contentHeight});
  // The columns share what the two side margins leave. At width 320 with four columns and margins
  // of 10, w is 75, and item 5 lands in column 1 of row 1, at x = 85 and y = h.
  const double w = (width - 2 * g) / static_cast<double>(c);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const long col = static_cast<long>(i) % c;
    const long row = static_cast<long>(i) / c;
    items_[i]->setFrame(Rect(g + w * static_cast<double>(col), h * static_cast<double>(row), w, h));
    items_[i]->setNeedsLayout();
    items_[i]->layoutIfNeeded();
  }
  // Must be read before layoutSubviews shrinks the panel, since the first reading is the one kept.
  const double limit = contentHeightLimit();
  // Sets the size alone; layoutSubviews reads it back and gives the area its place under the
  // title.
  contentScrollView_->setBounds(Rect(0, 0, width, limit < contentHeight ? limit : contentHeight));
}

// Positions build on one another, so the order matters. With a title, which ends at 30, and 200
// points of rows, the cancel button starts at 250 and the panel ends up 305 high. An empty title
// takes no room, and everything moves up by 30.
void PLActionGridView::layoutSubviews() {
  const double width = bounds().width();
  auto title = titleLabel();
  title->setFrame(title->text().empty() ? Rect() : Rect(0, 10, width, 20));
  layoutContentScrollView();
  const Rect sb = contentScrollView_->bounds();
  contentScrollView_->setFrame(Rect(0, title->frame().maxY(), sb.width(), sb.height()));
  placeCancelButton(Rect(0, contentScrollView_->frame().maxY() + 20, width, 55));
  setBounds(Rect(0, 0, width, cancelButton()->frame().maxY()));
}
