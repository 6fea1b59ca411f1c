/*
 * Checks how the button places a title beside its image and when a long title gives way to a hint.
 * makeButton fixes the sizes that the expected numbers rest on: a 100-wide button, a 20-wide image
 * and an 8-point font, at which an ideograph is 8 wide. Both tests then read the title and the two
 * insets back.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "ui/CustomTextImageButton.h"

using namespace platform;

namespace {

std::shared_ptr<CustomTextImageButton> makeButton() {
  auto button = std::make_shared<CustomTextImageButton>(ButtonType::Custom, Rect(0, 0, 100, 30));
  button->setImage(Image::withColor(Color::black(), {20, 20}));
  button->titleLabel()->setFont(Font::system(8));
  return button;
}

}  // namespace

TEST(CustomTextImageButtonTest, TheImageMovesRightOfTheTitle) {
  auto button = makeButton();
  button->setEdgeInsetWithTitle("全部");  // 16 wide at 8 points
  EXPECT_EQ(button->titleForState(kStateNormal), "全部");
  EXPECT_EQ(button->titleEdgeInsets(), (EdgeInsets{0, -20, 0, 20}));
  // The label's 16 plus a gap of 4 gives 20.
  EXPECT_EQ(button->imageEdgeInsets(), (EdgeInsets{0, 20, 0, -20}));
  button->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(button->imageView()->frame().minX(), button->titleLabel()->frame().maxX() + 4);
}

TEST(CustomTextImageButtonTest, AHintReplacesOnlyATitleOfMoreThanTwiceTheRoom) {
  // Room: 100 - 20 - 8 = 72, so a title may be up to 144 wide (18 ideographs at 8 points).
  struct Case {
    const char* name;
    std::string title;
    std::string shown;
    // Width the image is moved past: a kept title wider than the room counts as 72, not as its own
    // 80 or 144.
    double labelWidth;
  };
  const std::string eighteen = "一二三四五六七八九十一二三四五六七八";
  const std::vector<Case> cases{
      {"short", "分类", "分类", 16},
      {"wider than the room", "一二三四五六七八九十", "一二三四五六七八九十", 72},
      {"exactly twice the room", eighteen, eighteen, 72},
      {"past twice the room", eighteen + "a", "选择", 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto button = makeButton();
    button->setTitleWithHint(c.title, "选择");
    EXPECT_EQ(button->titleForState(kStateNormal), c.shown);
    EXPECT_EQ(button->titleEdgeInsets(), (EdgeInsets{0, -20, 0, 20}));
    EXPECT_EQ(button->imageEdgeInsets(), (EdgeInsets{0, c.labelWidth + 4, 0, -4 - c.labelWidth}));
  }
}
