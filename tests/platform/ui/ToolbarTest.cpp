#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Toolbar.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;
namespace ui = mztest::ui;

namespace {

// A screen with a toolbar: an arrow each side, and between them "还原" between two flexible spaces.
class PictureScreen : public ViewController {
 public:
  int resets = 0;
  int forwards = 0;
  std::shared_ptr<BarButtonItem> back, reset, forward;

  void viewDidLoad() override {
    setTitle("图片");
    // The bar holds its items, and so their actions, past the screen: they hold it weakly.
    std::weak_ptr<PictureScreen> weak = std::static_pointer_cast<PictureScreen>(shared_from_this());
    auto arrow = [weak](const char* name, int PictureScreen::*count) {
      auto b = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 20, 20));
      b->setTitle(name);
      b->addAction(kTouchUpInside, [weak, count](Control&) {
        if (auto self = weak.lock(); self && count) ++((*self).*count);
      });
      return std::make_shared<BarButtonItem>(b);
    };
    back = arrow("<", nullptr);
    forward = arrow(">", &PictureScreen::forwards);
    reset = std::make_shared<BarButtonItem>("还原", BarButtonItem::Style::Plain, [weak](BarButtonItem&) {
      if (auto self = weak.lock()) ++self->resets;
    });
    setToolbarItems({back, std::make_shared<BarButtonItem>(), reset, std::make_shared<BarButtonItem>(), forward});
  }
};

Rect inWindow(const View& v) { return v.convertRect(v.bounds(), nullptr); }

TEST(ToolbarTest, TheTopScreensItemsShowAtTheFootOnceAskedForAndAFingerActsOnThem) {
  auto screen = std::make_shared<PictureScreen>();
  auto nav = NavigationController::make(screen);
  ui::showInWindow(nav);
  ui::advance(1);
  // Hidden until the stack is asked to show it: its items are on no bar a person sees.
  EXPECT_EQ(screen::ScreenText::capture().text().find("还原"), std::string::npos);
  EXPECT_NONFATAL_FAILURE(ui::tap(*screen->reset), "还原");
  EXPECT_EQ(screen->resets, 0);

  nav->setToolbarHidden(false);
  auto bar = nav->toolbar();
  EXPECT_EQ(inWindow(*bar), Rect(0, 568 - Toolbar::kHeight, 320, Toolbar::kHeight));
  // The arrows keep to the edges, the worded item's button sits midway: the spaces share the room.
  auto left = bar->viewForItem(*screen->back), middle = bar->viewForItem(*screen->reset),
       right = bar->viewForItem(*screen->forward);
  ASSERT_TRUE(left && middle && right);
  EXPECT_FALSE(bar->viewForItem(*bar->items()[1])) << "a space shows nothing";
  EXPECT_EQ(left->frame().minX(), Toolbar::kGap);
  EXPECT_EQ(right->frame().maxX(), 320 - Toolbar::kGap);
  EXPECT_DOUBLE_EQ(middle->frame().midX(), 160);
  EXPECT_DOUBLE_EQ(middle->frame().midY(), Toolbar::kHeight / 2);

  // Read and numbered like any control, at the foot of the screen; a finger on them acts.
  const auto shown = screen::ScreenText::capture();
  EXPECT_EQ(shown.text(), "<< 图片 >>\n[1 <]  [2 还原]  [3 >]\n");
  ASSERT_TRUE(shown.find("还原"));
  EXPECT_TRUE(screen::tap(*shown.find("还原")));
  EXPECT_TRUE(ui::tap(*screen->reset));
  EXPECT_TRUE(ui::tap(*screen->forward));
  EXPECT_EQ(screen->resets, 2);
  EXPECT_EQ(screen->forwards, 1);

  // A screen pushed without items empties the bar; going back brings the first screen's again.
  auto plain = std::make_shared<ViewController>();
  plain->setTitle("下一步");
  nav->pushViewController(plain, false);
  EXPECT_TRUE(bar->items().empty());
  EXPECT_TRUE(bar->subviews().empty());
  ASSERT_TRUE(ui::tapBack(*nav));
  ui::advance(1);
  EXPECT_EQ(bar->items().size(), 5u);
  EXPECT_TRUE(ui::tap(*screen->reset));
  EXPECT_EQ(screen->resets, 3);
}

}  // namespace
