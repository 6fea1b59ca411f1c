/*
 * Shows the message fields of a goods item as rows and passes adding, editing and deleting to a
 * separate editor screen. comments is the list behind everything: rows, hint and add bar are
 * derived from it. activeComment remembers by identity which field the open editor works on, and
 * the editor's blocks use it to find the place to replace or erase. After each change the rows are
 * rebuilt and the whole list is reported through confirmCommentBlock.
 */
#include "goods/MZCommentViewController.h"

#include "goods/MZEditCommentViewController.h"
#include "goods/MZGoodsLook.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"

namespace {

std::shared_ptr<platform::Label> label(platform::Rect frame, const std::string& text, double size, platform::Color color) {
  auto l = std::make_shared<platform::Label>();
  l->setFrame(frame);
  l->setFont(platform::Font::system(size));
  l->setTextColor(color);
  l->setText(text);
  return l;
}

}  // namespace

void MZCommentViewController::viewDidLoad() {
  setTitle("设置留言");
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  view()->setBackgroundColor(MZGoodsLook::background());
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setBackgroundColor(MZGoodsLook::background());
  tableView->setSeparatorColor(MZGoodsLook::separator());
  tableView->setSeparatorInset({0, 15, 0, 0});
  tableViewModel = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(tableViewModel);
  tableView->setDelegate(tableViewModel);
  view()->addSubview(tableView);

  auto section = std::make_shared<PLSTableViewSectionModel>();
  section->headerView = std::make_shared<platform::View>(platform::Rect(0, 0, tableView->bounds().width(), 20));
  section->headerHeight = 20;
  section->footerHeight = 20;
  if (comments.size() >= kMostComments) {
    // footer() makes the same test for its hint, so change both together: a hint too wide for one
    // line gets a 54 point label in an 80 point footer, otherwise 36 in 40.
    const bool wide = platform::FontMetrics::width(kLimitHint, platform::Font::system(14)) > tableView->bounds().width() - 35;
    section->footerHeight = wide ? 80 : 40;
  }
  // The section belongs to a model this controller owns, so a strong capture would form a cycle.
  std::weak_ptr<MZCommentViewController> weak = std::static_pointer_cast<MZCommentViewController>(shared_from_this());
  section->footerViewRenderBlock = [weak](long, platform::TableView& table) {
    auto self = weak.lock();
    return self ? self->footer(table) : std::make_shared<platform::View>();
  };
  // The section must be in the model before buildRows(), which writes to the front section.
  tableViewModel->sectionModelArray.push_back(section);
  buildRows();
}

std::shared_ptr<platform::View> MZCommentViewController::footer(platform::TableView& table) {
  const double width = table.bounds().width();
  auto view = std::make_shared<platform::View>(platform::Rect(0, 0, width, 40));
  view->setBackgroundColor(MZGoodsLook::background());
  if (comments.size() >= kMostComments) {
    const bool wide = platform::FontMetrics::width(kLimitHint, platform::Font::system(14)) > width - 35;
    auto hint = label(platform::Rect(15, 0, width - 30, wide ? 54 : 36), kLimitHint, 14, platform::Color::rgb255(155, 155, 155));
    hint->setNumberOfLines(0);
    view->addSubview(hint);
  }
  return view;
}

// Replaces all rows to match comments. An empty list gets a single row with the explanation and
// the sample pictures instead.
void MZCommentViewController::buildRows() {
  auto& rows = tableViewModel->sectionModelArray.front()->cellModelArray;
  rows.clear();
  for (const auto& comment : comments) rows.push_back(createCommentCell(comment));
  if (comments.empty()) rows.push_back(createDescriptionCell());
  tableView->reloadData();
}

std::shared_ptr<PLSTableViewCellModel> MZCommentViewController::createCommentCell(
    const std::shared_ptr<CommentModel>& comment) {
  auto row = std::make_shared<PLSTableViewCellModel>();
  row->height = 44;
  // The row does not keep its field alive; if the field has been replaced or deleted by the time
  // the cell is drawn, the name is empty.
  std::weak_ptr<CommentModel> shown = comment;
  row->renderBlock = [shown](platform::IndexPath, platform::TableView& table) {
    auto cell = std::make_shared<platform::TableViewCell>();
    cell->setFrame(platform::Rect(0, 0, table.bounds().width(), 44));
    cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
    const auto field = shown.lock();
    cell->contentView()->addSubview(
        label(platform::Rect(15, 0, 100, 44), field ? field->name : std::string(), 16, MZGoodsLook::darkText()));
    return cell;
  };
  std::weak_ptr<MZCommentViewController> weak = std::static_pointer_cast<MZCommentViewController>(shared_from_this());
  row->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
    auto self = weak.lock();
    // The field is looked up by position at the time of the tap, and the bound check ignores a row
    // that comments no longer covers.
    if (self && indexPath.row < static_cast<long>(self->comments.size())) {
      self->editComment(self->comments[static_cast<std::size_t>(indexPath.row)]);
    }
  };
  return row;
}

std::shared_ptr<PLSTableViewCellModel> MZCommentViewController::createDescriptionCell() {
  // Width of each of two pictures side by side, after three gaps of 15. A table 375 wide gives b =
  // 165: the second picture starts at 195 and ends at 360, and the row is 1.5 * 165 + 44 = 291.5
  // high.
  const double b = (static_cast<long>(tableView->bounds().width()) - 45) / 2.0;
  auto row = std::make_shared<PLSTableViewCellModel>();
  row->height = 1.5 * b + 44;
  row->renderBlock = [b](platform::IndexPath, platform::TableView& table) {
    auto cell = std::make_shared<platform::TableViewCell>();
    cell->setFrame(platform::Rect(0, 0, table.bounds().width(), 1.5 * b + 44));
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    cell->contentView()->addSubview(
        label(platform::Rect(15, 3, table.bounds().width() - 30, 29), kDescription, 13, MZGoodsLook::greyText()));
    for (int i = 0; i < 2; ++i) {
      auto picture = std::make_shared<platform::ImageView>(MZGoodsLook::picture(i == 0 ? "comment-demo1" : "comment-demo2"));
      picture->setFrame(platform::Rect(i == 0 ? 15 : b + 30, 33, b, 1.5 * b));
      cell->contentView()->addSubview(picture);
    }
    return cell;
  };
  return row;
}

void MZCommentViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // Runs on every appearance, so coming back from the editor adapts the bar and the table to the
  // new number of fields.
  refreshAddCommentButton();
}

void MZCommentViewController::refreshAddCommentButton() {
  const auto bounds = view()->bounds();
  // The bar is built once and held by the member, so it survives being taken out of the view and
  // can be put back later.
  if (!bottomAddButtonView) {
    bottomAddButtonView = std::make_shared<platform::View>(
        platform::Rect(0, bounds.height() - kAddBarHeight, bounds.width(), kAddBarHeight));
    bottomAddButtonView->setBackgroundColor(platform::Color::rgb255(248, 248, 248));
    bottomAddButtonView->layer().setBorderWidth(0.5);
    bottomAddButtonView->layer().setBorderColor(platform::Color::rgb255(176, 176, 176));
    bottomAddButtonView->setClipsToBounds(true);
    auto add = std::make_shared<platform::Button>();
    add->setFrame(platform::Rect(10, 7, bounds.width() - 20, 34));
    add->setTitle(std::string("添加留言"));
    add->setTitleColor(platform::Color::whiteColor());
    add->setBackgroundImage(MZColorManager::imageWithColor(MZGoodsLook::accent()));
    add->layer().setCornerRadius(4);
    add->setClipsToBounds(true);
    std::weak_ptr<MZCommentViewController> weak = std::static_pointer_cast<MZCommentViewController>(shared_from_this());
    add->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = weak.lock()) self->addComment();
    });
    bottomAddButtonView->addSubview(add);
  }
  // At the limit the table takes the full height and the bar goes. Below it the table ends where
  // the bar begins: in a view 600 high it is 551 high, above a bar of 49.
  if (comments.size() >= kMostComments) {
    tableView->setFrame(bounds);
    bottomAddButtonView->removeFromSuperview();
  } else {
    tableView->setFrame(platform::Rect(0, 0, bounds.width(), bottomAddButtonView->frame().minY()));
    view()->addSubview(bottomAddButtonView);
  }
}

// With nine fields the editor still opens for a tenth; with ten only the toast appears.
void MZCommentViewController::addComment() {
  if (comments.size() < kMostComments) {
    editComment(nullptr);
  } else {
    MZNotificationManager::showNotificationwith(std::string(kLimitToast));
  }
}

// Compares pointers, not contents, so two fields with equal values are told apart. Gives -1 for a
// new field and for one that is no longer in the list.
long MZCommentViewController::indexOfActive() const {
  if (!activeComment) return -1;
  for (std::size_t i = 0; i < comments.size(); ++i) {
    if (comments[i] == activeComment) return static_cast<long>(i);
  }
  return -1;
}

// Opens the editor on a field, or on a new one when comment is null. The blocks hold this screen
// weakly, as they belong to the editor and may be called after the screen is gone.
void MZCommentViewController::editComment(const std::shared_ptr<CommentModel>& comment) {
  auto made = platform::ScreenRegistry::shared().instantiate(MZEditCommentViewController::kStoryboard,
                                                             MZEditCommentViewController::kIdentifier);
  auto editor = made ? std::dynamic_pointer_cast<MZEditCommentViewController>(made.value()) : nullptr;
  if (!editor) editor = std::make_shared<MZEditCommentViewController>();
  // The editor works on a copy, so changes that are not confirmed never reach comments.
  // activeComment keeps the original, which is what the list is searched for.
  editor->comment = comment ? comment->copy() : nullptr;
  activeComment = comment;
  std::weak_ptr<MZCommentViewController> weak = std::static_pointer_cast<MZCommentViewController>(shared_from_this());
  editor->checkCommentTitleBlock = [weak](const CommentModel& candidate) {
    auto self = weak.lock();
    if (!self) return true;
    for (const auto& other : self->comments) {
      // True means the name may be used. The field being edited is left out by identity, or saving
      // it under its unchanged name would count as a duplicate.
      if (other != self->activeComment && other->name == candidate.name) return false;
    }
    return true;
  };
  editor->confirmCommentBlock = [weak](const std::shared_ptr<CommentModel>& saved) {
    auto self = weak.lock();
    if (!self || !saved) return;
    // Looked up at the time of saving: a field still in the list is replaced in its place, and -1
    // appends the saved one as new.
    const long index = self->indexOfActive();
    if (index >= 0) {
      self->comments[static_cast<std::size_t>(index)] = saved;
    } else {
      self->comments.push_back(saved);
    }
    // The list now holds the saved object, so a further save or a delete from the same editor must
    // find that one; otherwise a second save would append it again.
    self->activeComment = saved;
    self->buildRows();
    if (self->confirmCommentBlock) self->confirmCommentBlock(self->comments);
  };
  editor->deleteCommentBlock = [weak](const std::shared_ptr<CommentModel>&) {
    auto self = weak.lock();
    if (!self) return;
    const long index = self->indexOfActive();
    // What goes is activeComment, not the block's argument. A field that was never saved has index
    // -1 and nothing is erased, yet the rows are still rebuilt and the list reported.
    if (index >= 0) self->comments.erase(self->comments.begin() + index);
    self->buildRows();
    if (self->confirmCommentBlock) self->confirmCommentBlock(self->comments);
  };
  if (auto nav = navigationController()) nav->pushViewController(editor, true);
}
