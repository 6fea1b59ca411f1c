/*
 * Shows a list of choices in a table between a title and a cancel button, acting as the table's
 * delegate and data source. The setup methods store the texts and pictures and ask for a layout,
 * which reloads the table, measures its content and fits the panel around it. A tapped row goes
 * through didSelectRow to the action block, and the cancel button through tapAction to the same
 * block. When selection is allowed, the chosen row is marked first and reported a moment later.
 */
#include "ui/PLActionSheet.h"

#include <chrono>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

using namespace platform;

// The sheet must already be in a shared_ptr when it is handed to the table as delegate and data
// source, hence a factory and not work in the constructor.
std::shared_ptr<PLActionSheet> PLActionSheet::initWithFrame(Rect frame) {
  auto sheet = std::make_shared<PLActionSheet>(frame);
  sheet->setBackgroundColor(Color::whiteColor());
  sheet->addSubview(sheet->titleLabel());
  auto table = std::make_shared<TableView>(sheet->bounds(), TableViewStyle::Plain);
  table->setDelegate(std::static_pointer_cast<TableViewDelegate>(sheet));
  table->setDataSource(std::static_pointer_cast<TableViewDataSource>(sheet));
  table->setBackgroundColor(Color::clear());
  table->setBackgroundView(nullptr);
  table->setSeparatorStyle(TableSeparatorStyle::None);
  sheet->tableView_ = table;
  sheet->addSubview(table);
  // Weak because the sheet owns the button that stores this closure; a strong pointer would form a
  // cycle.
  std::weak_ptr<PLActionSheet> weak = sheet;
  sheet->cancelButton()->addAction(kTouchUpInside, [weak](Control& sender) {
    if (auto self = weak.lock()) self->tapAction(sender);
  });
  sheet->addSubview(sheet->cancelButton());
  return sheet;
}

std::shared_ptr<PLActionSheet> PLActionSheet::initWithTitle(const std::string& title,
                                                            const std::vector<std::string>& itemTitles,
                                                            const std::vector<std::optional<std::string>>& subTitles,
                                                            const std::vector<std::shared_ptr<Image>>& images) {
  auto sheet = initWithFrame(Screen::main().bounds());
  sheet->setupWithTitle(title, itemTitles, subTitles, images);
  return sheet;
}

void PLActionSheet::setupWithTitle(const std::string& title, const std::vector<std::string>& items,
                                   const std::vector<std::optional<std::string>>& subItems,
                                   const std::vector<std::shared_ptr<Image>>& images) {
  setupWithTitle(title, items, subItems);
  itemImages_ = images;
}

// Leaves the pictures alone; the longer overload sets them after calling this one.
void PLActionSheet::setupWithTitle(const std::string& title, const std::vector<std::string>& items,
                                   const std::vector<std::optional<std::string>>& subItems) {
  titleLabel()->setText(title);
  items_ = items;
  subItems_ = subItems;
  setNeedsLayout();
}

void PLActionSheet::tapAction(Control& sender) { PLActionContentView::tapAction(sender); }

void PLActionSheet::layoutSubviews() {
  const double width = bounds().width();
  // Taken before the panel is resized at the end of this pass, because the first value is kept for
  // later passes.
  const double limit = contentHeightLimit();
  double y = 0;
  auto title = titleLabel();
  if (!title->text().empty()) {
    title->setFrame(Rect(0, 0, width, 40));
    y = title->bounds().height();
  } else {
    title->setFrame(Rect());
  }
  // The content height is read right after this, so the table has to reload and lay out its
  // current rows first.
  tableView_->reloadData();
  tableView_->layoutIfNeeded();
  const double contentHeight = tableView_->contentSize().height;
  const bool scrolls = contentHeight > limit;
  tableView_->setScrollEnabled(scrolls);
  // The table grows with its rows up to the limit and scrolls beyond it. With a limit of 400.2,
  // five rows of 44 give a table of 220 that does not scroll, while ten rows need 440 and get
  // 400.2. In the first case a title of 40, the gap of 10 and the cancel button of 44 make the
  // panel 314 high.
  tableView_->setFrame(Rect(0, y, width, scrolls ? limit : contentHeight));
  y += tableView_->bounds().height() + 10;
  if (showCancelButton_) {
    placeCancelButton(Rect(0, y, width, 44));
    y += cancelButton()->frame().height();
  } else {
    // The button stays in the panel with an empty frame, so turning it back on needs no more than
    // another layout.
    placeCancelButton(Rect());
  }
  setBounds(Rect(0, 0, width, y));
}

long PLActionSheet::numberOfRows(TableView&, long) { return static_cast<long>(items_.size()); }

// Row height is uniform: one entry in the subtitle list, even an empty optional, makes the rows 55
// high.
std::optional<double> PLActionSheet::heightForRow(TableView&, IndexPath) { return subItems_.empty() ? 44.0 : 55.0; }

std::shared_ptr<TableViewCell> PLActionSheet::cellForRow(TableView& table, IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  // Alignment, selection style and highlight are set when a cell is made, so later changes to
  // those settings do not reach cells that are reused.
  if (!cell) {
    cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, kCellIdentifier);
    cell->setBackgroundColor(Color::clear());
    cell->textLabel()->setBackgroundColor(Color::clear());
    cell->detailTextLabel()->setBackgroundColor(Color::clear());
    cell->textLabel()->setFont(Font::system(16));
    cell->textLabel()->setTextColor(Color::black());
    cell->detailTextLabel()->setFont(Font::system(14));
    cell->detailTextLabel()->setTextColor(Color::lightGray());
    cell->textLabel()->setTextAlignment(titleAlignment_);
    cell->detailTextLabel()->setTextAlignment(subTitleAlignment_);
    // With selection allowed, the checkmark set below marks the choice, so the pressed highlight
    // is turned off; the custom background applies in the other case.
    if (allowsSelection_) {
      cell->setSelectionStyle(CellSelectionStyle::None);
    } else if (selectedBackgroundColor_) {
      auto background = std::make_shared<View>();
      background->setBackgroundColor(*selectedBackgroundColor_);
      background->setClipsToBounds(true);
      cell->setSelectedBackgroundView(background);
    }
  }
  const auto row = static_cast<std::size_t>(indexPath.row);
  // `at` throws for a row past the end, whereas missing subtitles and pictures fall back to empty
  // ones.
  cell->textLabel()->setText(items_.at(row));
  // A reused cell drops the subtitle and picture of its former row.
  cell->detailTextLabel()->setText(row < subItems_.size() && subItems_[row] ? *subItems_[row] : std::string());
  cell->imageView()->setImage(row < itemImages_.size() ? itemImages_[row] : nullptr);
  cell->setAccessoryType(indexPath.row == selectedItemIndex_ ? CellAccessory::Checkmark : accessoryType_);
  return cell;
}

// Finishes a cell once its height is known: scales the picture to it and sets the separator.
void PLActionSheet::willDisplayCell(TableView& table, TableViewCell& cell, IndexPath indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row < itemImages_.size() && cell.imageView()->image()) {
    const double side = 0.8 * cell.frame().height();
    const double scale = Screen::main().scale();
    // Rounded up to whole pixels: a row of 44 gives a side of 35.2 points, which at scale 2 is
    // 70.4 and becomes 71 pixels.
    const int px = static_cast<int>(std::ceil(side * scale));
    auto redrawn = std::make_shared<Image>(px, px, scale, Color::clear());
    Canvas canvas(*redrawn);
    canvas.drawImage(*cell.imageView()->image(), Rect(0, 0, side, side));
    // The scaled copy goes to the cell alone. itemImages_ keeps the original, which cellForRow
    // puts back before the next display, so scaling does not build up.
    cell.imageView()->setImage(redrawn);
  }
  // Looking the line up by tag keeps a reused cell from gaining a second one. It is hidden on the
  // last row and shown again when the cell moves to another row.
  auto line = cell.viewWithTag(kSeparatorTag);
  const bool last = indexPath.row == table.numberOfRows(indexPath.section) - 1;
  if (!last) {
    if (!line) {
      line = std::make_shared<View>(Rect(0, cell.frame().height() - 1, cell.frame().width(), 1));
      line->setBackgroundColor(Color::rgb255(221, 225, 227));
      line->setTag(kSeparatorTag);
      // The flexible top margin keeps the line at the bottom edge when the cell's height changes.
      line->setAutoresizingMask(kFlexibleWidth | kFlexibleTopMargin);
      cell.addSubview(line);
    }
    line->setHidden(false);
  } else if (line) {
    line->setHidden(true);
  }
}

void PLActionSheet::didSelectRow(TableView& table, IndexPath indexPath) {
  // Between a choice and its report the panel takes no touches.
  if (!isUserInteractionEnabled()) return;
  table.deselectRow(indexPath, true);
  const long row = indexPath.row;
  // The reload moves the checkmark, as cellForRow compares rows with selectedItemIndex_. Choosing
  // the marked row again skips the reload but is still reported.
  if (allowsSelection_ && row != selectedItemIndex_) {
    selectedItemIndex_ = row;
    table.reloadData();
  }
  if (!actionBlock()) return;
  if (!allowsSelection_) {
    actionBlock()(row);
    return;
  }
  // Touches stay off for the 150 milliseconds in which the new checkmark can be seen, so a second
  // tap cannot report another row.
  setUserInteractionEnabled(false);
  // A strong pointer on purpose: the sheet must live until the choice is reported, even if its
  // owner lets go of it meanwhile.
  auto self = std::static_pointer_cast<PLActionSheet>(shared_from_this());
  RunLoop::main().schedule(std::chrono::milliseconds(150), [self, row] {
    // Checked again because the block may have been cleared during the wait.
    if (self->actionBlock()) self->actionBlock()(row);
    self->setUserInteractionEnabled(true);
  });
}
