#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform {

enum class CellStyle { Default, Value1, Value2, Subtitle };
enum class CellAccessory { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class CellSelectionStyle { None, Blue, Gray, Default };
enum class CellEditingStyle { None, Delete, Insert };

// A row of a table. Layout, in points (W the cell's width, H its height, m = 15):
//   the accessory takes 33 at the right (47 for a detail button, 67 for detail disclosure, or the
//   accessory view's width + m), and the content view fills the rest;
//   the image sits at x = m, centred; the text starts at m, or m after the image;
//   Default: the text label fills the line; Value1: the detail label is right-aligned m from the
//   content's right edge; Value2: a 67-wide right-aligned text column, the detail 6 after it;
//   Subtitle: text over detail, the pair centred. Labels are as high as their text.
class TableViewCell : public View {
 public:
  static constexpr double kMargin = 15;

  explicit TableViewCell(CellStyle style = CellStyle::Default, std::string reuseIdentifier = {});

  CellStyle cellStyle() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  std::shared_ptr<View> contentView();
  std::shared_ptr<Label> textLabel();
  // Null for the default style.
  std::shared_ptr<Label> detailTextLabel();
  std::shared_ptr<ImageView> imageView();

  CellAccessory accessoryType() const { return accessory_; }
  void setAccessoryType(CellAccessory a) { accessory_ = a; setNeedsLayout(); }
  std::shared_ptr<View> accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> v);
  CellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(CellSelectionStyle s) { selectionStyle_ = s; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(EdgeInsets i) { separatorInset_ = i; }
  // The extension's answer when it gives one, else the cell's own margins.
  virtual EdgeInsets layoutMargins() const;
  void setLayoutMargins(EdgeInsets i) { layoutMargins_ = i; }
  std::shared_ptr<View> selectedBackgroundView() const { return selectedBackground_; }
  void setSelectedBackgroundView(std::shared_ptr<View> v) { selectedBackground_ = std::move(v); }

  // Edit mode, which the table sets on every row it shows while it edits. The content view moves
  // right by the editing control's room, as on the phone, unless the row is told not to indent: a
  // row's own mark in that room (a goods row's tick) does not lie over its content.
  static constexpr double kEditingIndent = 38;
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated = false);
  bool shouldIndentWhileEditing() const { return indentWhileEditing_; }
  void setShouldIndentWhileEditing(bool indent) { indentWhileEditing_ = indent; setNeedsLayout(); }

  // Called when the table hands the cell out again.
  virtual void prepareForReuse() {}

  void layoutSubviews() override;
  void draw(Canvas& canvas) const override;
  void drawOverSubviews(Canvas& canvas) const override;

  // Extensions of every cell, installed once per process (they outlive the per-test reset): one
  // runs after the standard layout, the other may answer the layout margins.
  using LayoutExtension = std::function<void(TableViewCell&)>;
  using MarginsExtension = std::function<std::optional<EdgeInsets>(const TableViewCell&)>;
  static void setLayoutExtension(LayoutExtension extension);
  static void setLayoutMarginsExtension(MarginsExtension extension);
  static bool hasLayoutExtensions();

 protected:
  double accessoryWidth() const;

 private:
  void ensureParts();
  void placePart(const std::shared_ptr<View>& part);

  CellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_ = std::make_shared<View>();
  // Made on first use.
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailLabel_;
  std::shared_ptr<ImageView> imageView_;
  bool partsAttached_ = false;
  // Where the picture and the labels begin among the content view's parts.
  std::size_t partsIndex_ = 0;
  CellAccessory accessory_ = CellAccessory::None;
  std::shared_ptr<View> accessoryView_;
  CellSelectionStyle selectionStyle_ = CellSelectionStyle::Default;
  bool selected_ = false;
  bool highlighted_ = false;
  bool editing_ = false;
  bool indentWhileEditing_ = true;
  EdgeInsets separatorInset_{0, 15, 0, 0};
  EdgeInsets layoutMargins_{8, 8, 8, 8};
  std::shared_ptr<View> selectedBackground_;
};

}  // namespace platform
