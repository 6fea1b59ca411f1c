#include <gtest/gtest.h>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenText.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

namespace {

// The bar's first printed line: its parts left to right.
std::string printedBar() {
  const auto text = screen::ScreenText::capture().text();
  return text.substr(0, text.find('\n'));
}

// A back title that would push the screen's title aside gives way to "返回", then to the chevron
// alone; one that fits is shown as it is. The title keeps its whole width clear of the back button.
TEST(NavigationBarTest, ABackTitleThatPushesTheTitleAsideGivesWay) {
  struct Case {
    const char* below;
    const char* title;
    bool rightItem;
    const char* back;
    const char* printed;
  };
  const Case cases[] = {
      {"商品", "商品详情", false, "商品", "[1 商品]  << 商品详情 >>"},
      {"添加快递模板的很长名字", "编辑运费模板", false, "返回", "[1 返回]  << 编辑运费模板 >>"},
      {"添加快递模板的很长名字", "这是一个非常长的页面标题", true, "", "[1 (button 返回)]  << 这是一个非常长的页面标题 >>  [2 保存]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto below = std::make_shared<ViewController>();
    below->setTitle(c.below);
    auto top = std::make_shared<ViewController>();
    top->setTitle(c.title);
    if (c.rightItem) top->navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>("保存", BarButtonItem::Style::Plain, nullptr));
    auto nav = NavigationController::make(below);
    mztest::ui::showInWindow(nav);
    nav->pushViewController(top, false);
    const auto bar = nav->navigationBar();
    const auto back = bar->backButton();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->currentTitle(), c.back);
    const auto title = bar->titleLabel();
    EXPECT_DOUBLE_EQ(title->frame().width(), title->sizeThatFits({0, 0}).width) << "the title is not cut";
    EXPECT_GE(title->frame().minX(), back->frame().maxX());
    EXPECT_EQ(printedBar(), c.printed);
    // Back still goes back, whatever its words.
    EXPECT_TRUE(mztest::ui::tapBack(*nav));
    mztest::ui::advance(1);
    EXPECT_EQ(nav->topViewController(), below);
  }
}

}  // namespace
