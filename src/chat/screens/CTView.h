#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/screens/CTDisplayedText.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextFrame.h"
#include "platform/ui/View.h"

// The text of one chat message in its bubble: emoticon codes as pictures, web addresses and the
// first anchor as links that open on a tap, and a long-press menu to copy the text or add it to
// the shop's quick replies. It sizes itself to its text: after `setOriginString` the frame keeps
// its origin and takes the width and height the text needs in the width it was given.
class CTView : public platform::View {
 public:
  // The measuring box's height and what a drawing adds to the text's height.
  static constexpr double kMeasureHeight = 1000000;
  static constexpr double kDrawExtra = 10;
  // How far below a line's baseline a touch still reaches it.
  static constexpr double kTouchTolerance = 5;
  static constexpr const char* kQuickReplyItem = "添加到快捷回复";
  static constexpr const char* kCopyItem = "拷贝";
  static constexpr const char* kQuickReplyAdded = "添加快捷回复成功";

  CTView();
  explicit CTView(platform::Rect frame);

  std::optional<std::string> originalStr;
  CTDisplayedText content;
  platform::Font font = platform::Font::system(16);
  platform::Color nomalColor = platform::Color::black();
  platform::Color urlColor = platform::Color::rgb(0, 0, 1);
  platform::Color touchColor = platform::Color::redColor();
  CTRange changingRange;
  std::string willJumpUrl;
  double realHeight = 0;
  // When set, a tapped link goes here instead of the system browser.
  std::function<void(const std::string&)> urlJumpBlock;

  void setNomalColor(std::optional<platform::Color> nomal, std::optional<platform::Color> url,
                     std::optional<platform::Color> touch, const std::optional<std::string>& text);
  void setOriginString(const std::optional<std::string>& text);
  double getContentHeight();
  double getContentWidth();

  const std::vector<CTRange>& urlRangeArr() const { return content.urlRangeArr; }
  CTRange htmlRange() const { return content.htmlRange; }
  const std::string& htmlUrl() const { return content.htmlUrl; }
  // The layout of the latest drawing (or of the one a touch needed); none before either.
  const std::optional<platform::TextFrame>& ctFrame() const { return ctFrame_; }

  // The finger on the text, in the view's coordinates (y from its top).
  void touchBegan(platform::Point at);
  void touchMoved(platform::Point at);
  void touchEnded();
  void touchesCancelled();
  // The character a touch lands on, -1 for none.
  long characterIndexAt(platform::Point at);
  // The long press's start: the menu over the view.
  void longPressBegan();

  // Menu actions.
  void copy();
  void quickReply();

  bool canBecomeFirstResponder() const override { return true; }
  void draw(platform::Canvas& canvas) const override;
  std::string displayedText() const override;

 protected:
  void didMoveToSuperview() override;

 private:
  void setUp();
  platform::TextFrame measure() const;
  double contentHeight(const platform::TextFrame& layout);
  double contentWidth(const platform::TextFrame& layout) const;
  const platform::TextFrame& drawnFrame() const;
  void unhighlight();
  void tryHighlight(long index);

  mutable std::optional<platform::TextFrame> ctFrame_;
};
