#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

// Short text in vertical Chinese writing: characters run top to bottom in columns, and columns
// follow one another from right to left. The block of columns is placed inside the view by the
// position flags of `baseLine`.
//
// Text is measured with the font-metrics model: along a column a character advances by its model
// width plus the kerning after it (the word space after a Chinese character, 1 after any other);
// across, a column is ascent + descent + leading = 1 + 1/4 + 0 of the point size, and columns are
// `lineSpace` apart.
class CoreTextView : public platform::View {
 public:
  // Position flags of `baseLine`.
  enum : std::int32_t {
    kCenter = 0x1,
    kTop = 0x10,
    kLeft = 0x100,
    kBottom = 0x1000,
    kRight = 0x10000,
    kHorizontalCenter = 0x100000,
    kVerticalCenter = 0x1000000,
  };
  static constexpr double kDefaultFontSize = 25;
  static constexpr double kDefaultLineSpace = 15;
  static constexpr double kDefaultWordSpace = 2;

  // One character as laid out: where it sits along its column and the kerning after it.
  struct Glyph {
    char32_t character = 0;
    double advance = 0;
    double kern = 0;
  };
  struct Column {
    std::vector<Glyph> glyphs;
    double length = 0;  // typographic length along the column
  };

  using View::View;

  // --- properties; a getter that finds the empty value answers the default
  const std::optional<std::string>& text() const { return text_; }
  // A different text re-lays out; clearing it (nullopt) does too, so the old columns never stay.
  void setText(std::optional<std::string> text);
  platform::Font font() const { return font_.value_or(platform::Font::system(kDefaultFontSize)); }
  void setFont(platform::Font font);
  platform::Color textColor() const { return textColor_.value_or(platform::Color::black()); }
  void setTextColor(platform::Color color);
  double lineSpace() const { return lineSpace_ == 0 ? kDefaultLineSpace : lineSpace_; }
  void setLineSpace(double space);
  double wordSpace() const { return wordSpace_ == 0 && !wordSpaceSetToZero_ ? kDefaultWordSpace : wordSpace_; }
  void setWordSpace(double space);
  std::int32_t baseLine() const { return baseLine_ == 0 ? kCenter : baseLine_; }
  void setBaseLine(std::int32_t flags);
  // The stored value when it is 1 .. the real column count, else the real column count.
  std::int64_t numberOfLines() const;
  void setNumberOfLines(std::int64_t lines);
  bool needUpdateAttributedText() const { return needUpdate_; }
  void setNeedUpdateAttributedText(bool need);

  // --- layout results
  std::int64_t realLineCount() const { return realLines_; }
  double getTextWidth();
  double textHeight() const { return textHeight_; }
  double lastAscent() const { return ascent_; }
  double lastDescent() const { return descent_; }
  double lastLeading() const { return leading_; }
  const std::vector<Column>& columns() const { return columns_; }
  // How many times the text was laid out; a plain redraw does not lay it out again.
  int layoutCount() const { return layoutCount_; }
  bool needsDisplay() const { return needsDisplay_; }

  void updateAttributedText();
  void caculateRealLine();
  // The rectangle the columns are drawn into, in drawing coordinates (origin at the bottom left).
  platform::Rect createPathWithLines() const;
  // The same rectangle in the view's own coordinates.
  platform::Rect textRect() const;
  static bool isChinese(const std::string& text, std::size_t index);
  platform::Size singleWordSize() const;

  // --- platform hooks
  void awakeFromNib();
  void layoutSubviews() override;
  void draw(platform::Canvas& canvas) const override;
  // What a reader of the screen reads: the text, whichever way it runs.
  std::string displayedText() const override { return text_.value_or(""); }

 private:
  void markNeedsUpdate() { setNeedUpdateAttributedText(true); }
  double columnWidth() const;
  std::vector<Column> breakIntoColumns(double capacity) const;

  std::optional<std::string> text_ = std::string();
  std::optional<platform::Font> font_;
  std::optional<platform::Color> textColor_;
  double lineSpace_ = kDefaultLineSpace;
  double wordSpace_ = kDefaultWordSpace;
  bool wordSpaceSetToZero_ = false;
  std::int32_t baseLine_ = kCenter;
  std::int64_t numberOfLines_ = 0;
  bool needUpdate_ = false;
  bool needsDisplay_ = false;

  std::vector<Glyph> glyphs_;
  std::vector<Column> columns_;
  std::int64_t realLines_ = 0;
  double textWidth_ = 0;
  double textHeight_ = 0;
  double ascent_ = 0;
  double descent_ = 0;
  double leading_ = 0;
  int layoutCount_ = 0;
};
