#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "ui/UILabel+DyeingAddtion.h"

using namespace platform;

TEST(UILabelDyeingAddtionTest, TaggedLabelsTakeTheirStyleWhenMovedInOrOut) {
  installDyeingAddtion();
  installDyeingAddtion();
  struct Case {
    long tag;
    Color colour;
    double size;
  };
  const Color dark = Color::white(34.0 / 255), light = Color::white(153.0 / 255);
  const std::vector<Case> cases{
      {10086, dark, 16},
      {10087, light, 14},
      {10088, light, 12},
      {10089, dark, 14},
      {10090, Color::redColor(), 30},  // not one of the four: keeps its own style
      {0, Color::redColor(), 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    auto parent = std::make_shared<View>();
    auto label = std::make_shared<Label>();
    label->setTag(c.tag);
    label->setFont(Font::boldSystem(30));  // as a layout file might give it
    label->setTextColor(Color::redColor());
    parent->addSubview(label);
    EXPECT_EQ(label->textColor(), c.colour);
    EXPECT_EQ(label->font().pointSize, c.size);

    // A style changed while in place is restored when the label leaves.
    label->setFont(Font::system(30));
    label->removeFromSuperview();
    EXPECT_EQ(label->font().pointSize, c.size);
  }
}
