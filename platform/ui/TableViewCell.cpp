#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/foundation/Hook.h"
#include "platform/ui/TableView.h"

namespace platform {
namespace {
TableViewCell::LayoutExtension& layoutExtension() {
  static TableViewCell::LayoutExtension extension;
  return extension;
}
TableViewCell::MarginsExtension& marginsExtension() {
  static TableViewCell::MarginsExtension extension;
  return extension;
}
const HookDeclaration cellExtensionHook("cell extension", [] { return TableViewCell::hasLayoutExtensions(); });

}  // namespace

void TableViewCell::setLayoutExtension(LayoutExtension extension) { layoutExtension() = std::move(extension); }

void TableViewCell::setLayoutMarginsExtension(MarginsExtension extension) { marginsExtension() = std::move(extension); }
bool TableViewCell::hasLayoutExtensions() { return layoutExtension() && marginsExtension(); }

EdgeInsets TableViewCell::layoutMargins() const {
  if (marginsExtension()) {
    if (auto m = marginsExtension()(*this)) return *m;
  }
  return layoutMargins_;
}

TableViewCell::TableViewCell(CellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  if (style_ != CellStyle::Default) {
    detailLabel_ = std::make_shared<Label>();
    if (style_ == CellStyle::Subtitle) {
      detailLabel_->setFont(Font::system(12));
      detailLabel_->setTextColor(Color::black());
    } else {
      detailLabel_->setFont(Font::system(17));
      detailLabel_->setTextColor(Color::rgb(0.56, 0.56, 0.58));
    }
  }
  setBackgroundColor(Color::whiteColor());
}

void TableViewCell::ensureParts() {
  if (partsAttached_ || weak_from_this().expired()) return;
  partsAttached_ = true;
  // As on the phone, the content view starts as large as the cell: a row that lays its views out
  // against it before its first layout (a value label at its right edge) finds them in the row.
  contentView_->setFrame(Rect(0, 0, bounds().width(), bounds().height()));
  addSubview(contentView_);
  // The picture and the labels come after what the content view holds by now, picture first.
  partsIndex_ = contentView_->subviews().size();
  for (const auto& part : {std::static_pointer_cast<View>(imageView_), std::static_pointer_cast<View>(textLabel_),
                           std::static_pointer_cast<View>(detailLabel_)}) {
    if (part) contentView_->addSubview(part);
  }
}

// The picture and the text label are made when first asked for: many cells (a chat bubble) show
// neither. Made after the parts joined the content view, one takes its place among them.
void TableViewCell::placePart(const std::shared_ptr<View>& part) {
  if (!partsAttached_) return;
  std::size_t index = partsIndex_;
  for (const auto& earlier : {std::static_pointer_cast<View>(imageView_), std::static_pointer_cast<View>(textLabel_)}) {
    if (earlier == part) break;
    if (earlier && earlier->superview() == contentView_) ++index;
  }
  contentView_->insertSubview(part, std::min(index, contentView_->subviews().size()));
}

std::shared_ptr<View> TableViewCell::contentView() {
  ensureParts();
  return contentView_;
}

namespace {

// The row's separator, in its table's colour (#C8C7CC unless set), drawn as the phone draws it: a
// hairline along the bottom from the separator inset (the cell's own where it set one other than
// the default, else the table's); in a grouped table the first row of a section has one along its
// top too, and the last row's runs the whole width. None outside a table or in one without lines.
void drawSeparator(const TableViewCell& cell, Canvas& canvas) {
  const auto table = std::dynamic_pointer_cast<const TableView>(cell.superview());
  if (!table || table->separatorStyle() == TableSeparatorStyle::None) return;
  const auto at = table->indexPathForCell(cell);
  if (!at) return;
  constexpr double kHairline = 0.5;
  const EdgeInsets standard{0, TableViewCell::kMargin, 0, 0};
  const Rect b = cell.bounds();
  const Color colour = table->separatorColor().value_or(Color::rgb255(200, 199, 204));
  const bool grouped = table->style() == TableViewStyle::Grouped;
  const bool last = at->row + 1 >= table->numberOfRows(at->section);
  if (grouped && at->row == 0) canvas.fillRect(Rect(b.x(), b.y(), b.width(), kHairline), colour);
  const EdgeInsets own = cell.separatorInset();
  const bool ownSet = own.left != standard.left || own.right != standard.right;
  const EdgeInsets inset = grouped && last ? EdgeInsets{} : ownSet ? own : table->separatorInset();
  const double width = b.width() - inset.left - inset.right;
  if (width > 0) canvas.fillRect(Rect(b.x() + inset.left, b.maxY() - kHairline, width, kHairline), colour);
}

}  // namespace

std::shared_ptr<Label> TableViewCell::textLabel() {
  ensureParts();
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    if (style_ == CellStyle::Value2) {
      textLabel_->setFont(Font::boldSystem(15));
      textLabel_->setTextAlignment(TextAlignment::Right);
    }
    placePart(textLabel_);
  }
  setNeedsLayout();
  return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  ensureParts();
  setNeedsLayout();
  return detailLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
  ensureParts();
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    placePart(imageView_);
  }
  setNeedsLayout();
  return imageView_;
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(v);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool) { selected_ = selected; }

void TableViewCell::setHighlighted(bool highlighted, bool) { highlighted_ = highlighted; }

double TableViewCell::accessoryWidth() const {
  if (accessoryView_) return accessoryView_->frame().width() + kMargin;
  switch (accessory_) {
    case CellAccessory::None: return 0;
    case CellAccessory::DisclosureIndicator:
    case CellAccessory::Checkmark: return 33;
    case CellAccessory::DetailButton: return 47;
    case CellAccessory::DetailDisclosureButton: return 67;
  }
  return 0;
}

void TableViewCell::setEditing(bool editing, bool) {
  if (editing == editing_) return;
  editing_ = editing;
  setNeedsLayout();
  layoutIfNeeded();
}

void TableViewCell::layoutSubviews() {
  ensureParts();
  const Rect b = bounds();
  const double indent = editing_ && indentWhileEditing_ ? kEditingIndent : 0;
  const double cw = std::max(0.0, b.width() - accessoryWidth() - indent);
  const double h = b.height();
  contentView_->setFrame(Rect(indent, 0, cw, h));
  if (accessoryView_) {
    const Rect f = accessoryView_->frame();
    accessoryView_->setFrame(Rect(b.width() - kMargin - f.width(), (h - f.height()) * 0.5, f.width(), f.height()));
  }
  const auto img = imageView_ ? imageView_->image() : nullptr;
  double textX = kMargin;
  if (img) {
    const Size is = img->size();
    imageView_->setFrame(Rect(kMargin, (h - is.height) * 0.5, is.width, is.height));
    textX = kMargin + is.width + kMargin;
  } else if (imageView_) {
    imageView_->setFrame(Rect(kMargin, h * 0.5, 0, 0));
  }
  const double right = cw - kMargin;
  // A text label never asked for lays out as an empty one would, without being made.
  const Size ts = textLabel_ ? textLabel_->sizeThatFits({0, 0}) : Size{};
  const auto placeText = [this](Rect frame) {
    if (textLabel_) textLabel_->setFrame(frame);
  };
  switch (style_) {
    case CellStyle::Default:
      placeText(Rect(textX, (h - ts.height) * 0.5, std::max(0.0, right - textX), ts.height));
      break;
    case CellStyle::Value1: {
      const Size ds = detailLabel_->sizeThatFits({0, 0});
      const double dw = std::min(ds.width, std::max(0.0, right - textX));
      const double dx = right - dw;
      detailLabel_->setFrame(Rect(dx, (h - ds.height) * 0.5, dw, ds.height));
      placeText(Rect(textX, (h - ts.height) * 0.5, std::max(0.0, std::min(ts.width, dx - 8 - textX)), ts.height));
      break;
    }
    case CellStyle::Value2: {
      const Size ds = detailLabel_->sizeThatFits({0, 0});
      placeText(Rect(kMargin, (h - ts.height) * 0.5, 67, ts.height));
      const double dx = kMargin + 67 + 6;
      detailLabel_->setFrame(Rect(dx, (h - ds.height) * 0.5, std::max(0.0, right - dx), ds.height));
      break;
    }
    case CellStyle::Subtitle: {
      const Size ds = detailLabel_->sizeThatFits({0, 0});
      const double top = (h - ts.height - ds.height) * 0.5;
      const double w = std::max(0.0, right - textX);
      placeText(Rect(textX, top, w, ts.height));
      detailLabel_->setFrame(Rect(textX, top + ts.height, w, ds.height));
      break;
    }
  }
  if (layoutExtension()) layoutExtension()(*this);
}

// Above the content, as the phone lays its separator: a row whose content view is filled still
// shows its line.
void TableViewCell::drawOverSubviews(Canvas& canvas) const { drawSeparator(*this, canvas); }

void TableViewCell::draw(Canvas& canvas) const {
  const Rect b = bounds();
  if ((selected_ || highlighted_) && selectionStyle_ != CellSelectionStyle::None) canvas.fillRect(b, Color::white(0.85));
  // The row's arrow and tick are drawn as the system draws them, strokes in their 8 x 13 and
  // 14 x 11 boxes: a chevron pointing right, a tick.
  if (accessory_ == CellAccessory::DisclosureIndicator || accessory_ == CellAccessory::DetailDisclosureButton) {
    const double x = b.maxX() - kMargin - 8, y = b.midY() - 6.5;
    canvas.strokePolyline({{x + 1, y + 1}, {x + 7, y + 6.5}, {x + 1, y + 12}}, 2, Color::white(0.78));
  } else if (accessory_ == CellAccessory::Checkmark) {
    const double x = b.maxX() - kMargin - 14, y = b.midY() - 5.5;
    canvas.strokePolyline({{x + 1, y + 5.5}, {x + 5, y + 10}, {x + 13, y + 1}}, 2, tintColor().value_or(Color::systemBlue()));
  }
}

}  // namespace platform
