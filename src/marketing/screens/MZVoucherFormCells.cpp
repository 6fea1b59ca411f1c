/*
 * Builds the rows and footers of the voucher forms and finds the controls inside them again. Each
 * row builder makes a new cell with its caption under tag 1, then adds one control under tag 2
 * that ends 15 points or more before the right edge. The lookups go by that tag and cast to the
 * wanted type, so asking a row for a control it doesn't hold gives null. Callers fill in values,
 * colours and handlers once the row is built.
 */
#include "marketing/screens/MZVoucherFormCells.h"

namespace MZVoucherFormCells {

platform::Color grey(int level) { return platform::Color::rgb255(level, level, level); }

namespace {

// The caption spans x 15 to 165, which is why the fields and value labels added later start at
// 165.
std::shared_ptr<platform::TableViewCell> cellWithLabel(const char* identifier, double width, const std::string& text) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
  cell->setFrame(platform::Rect(0, 0, width, 44));
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, 150, 44));
  label->setTag(kLabelTag);
  label->setText(text);
  label->setFont(platform::Font::system(15));
  label->setTextColor(grey(80));
  cell->contentView()->addSubview(label);
  return cell;
}

}  // namespace

std::shared_ptr<platform::TableViewCell> editCell(double width, const std::string& label) {
  auto cell = cellWithLabel("editCell", width, label);
  // The field ends 15 points before the right edge: at a width of 375 it is 195 wide and runs from
  // 165 to 360.
  auto field = std::make_shared<platform::TextField>(platform::Rect(165, 0, width - 180, 44));
  field->setTag(kValueTag);
  field->setTextAlignment(platform::TextAlignment::Right);
  field->setFont(platform::Font::system(15));
  field->setTextColor(grey(80));
  cell->contentView()->addSubview(field);
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  return cell;
}

std::shared_ptr<platform::TableViewCell> settingCell(double width, const std::string& label) {
  auto cell = cellWithLabel("settingCell", width, label);
  // An offset of 6.5 centres the 31-point switch in the 44-point row (6.5 + 31 + 6.5).
  auto toggle = std::make_shared<platform::Switch>(platform::Rect(width - 66, 6.5, 51, 31));
  toggle->setTag(kValueTag);
  cell->contentView()->addSubview(toggle);
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  return cell;
}

std::shared_ptr<platform::TableViewCell> textCell(double width, const std::string& label, bool indicator) {
  auto cell = cellWithLabel(indicator ? "textCell" : "textCellNoIndicator", width, label);
  // With the arrow the value gives up 20 more points on the right: at a width of 375 it is 175
  // wide instead of 195.
  auto value = std::make_shared<platform::Label>(platform::Rect(165, 0, width - 180 - (indicator ? 20 : 0), 44));
  value->setTag(kValueTag);
  value->setTextAlignment(platform::TextAlignment::Right);
  value->setFont(platform::Font::system(15));
  cell->contentView()->addSubview(value);
  if (indicator) cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  return cell;
}

// The search starts at the parent, so the nearest enclosing cell wins and a cell passed in never
// finds itself. A view outside a cell gives null.
std::shared_ptr<platform::TableViewCell> cellOf(platform::View& view) {
  for (auto up = view.superview(); up; up = up->superview()) {
    if (auto cell = std::dynamic_pointer_cast<platform::TableViewCell>(up)) return cell;
  }
  return nullptr;
}

std::shared_ptr<platform::TextField> fieldOf(platform::TableViewCell& cell) {
  return std::dynamic_pointer_cast<platform::TextField>(cell.contentView()->viewWithTag(kValueTag));
}

std::shared_ptr<platform::Switch> switchOf(platform::TableViewCell& cell) {
  return std::dynamic_pointer_cast<platform::Switch>(cell.contentView()->viewWithTag(kValueTag));
}

std::shared_ptr<platform::Label> valueOf(platform::TableViewCell& cell) {
  return std::dynamic_pointer_cast<platform::Label>(cell.contentView()->viewWithTag(kValueTag));
}

std::shared_ptr<platform::View> footer(double width, double height, const std::string& text, platform::Color colour) {
  auto view = std::make_shared<platform::View>(platform::Rect(0, 0, width, height));
  view->setUserInteractionEnabled(false);
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, width - 30, height));
  label->setTag(kLabelTag);
  label->setText(text);
  label->setFont(platform::Font::system(12));
  label->setTextColor(colour);
  // Zero lifts the limit on lines, so a long text wraps inside the given height.
  label->setNumberOfLines(0);
  view->addSubview(label);
  return view;
}

}  // namespace MZVoucherFormCells
