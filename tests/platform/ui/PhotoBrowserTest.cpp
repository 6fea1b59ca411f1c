#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/ScreenElement.h"
#include "platform/ui/ScreenText.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;
using platform::screen::ScreenText;

namespace {

class OnePhoto : public PhotoBrowserDelegate {
 public:
  int actions = 0;
  std::size_t numberOfPhotosInPhotoBrowser(PhotoBrowser&) override { return 1; }
  std::optional<BrowserPhoto> photoBrowserPhotoAtIndex(PhotoBrowser&, std::size_t) override {
    return BrowserPhoto::withImage(Image::withColor(Color::redColor(), {40, 30}, 2));
  }
  void photoBrowserActionButtonPressedForPhotoAtIndex(PhotoBrowser&, std::size_t) override { ++actions; }
};

// The browser's action item is drawn as the share icon a person sees on the bar, is read by what it
// does, shows where it is read, and a finger on it reaches the host; in delete mode it reads 删除.
TEST(PhotoBrowserTest, TheActionItemIsANamedButtonAFingerReaches) {
  struct Case {
    bool deleteMode;
    const char* printed;
    const char* label;
  };
  for (const auto& c : {Case{false, "(button 分享)]", "(button 分享)"}, Case{true, " 删除]", "删除"}}) {
    SCOPED_TRACE(c.label);
    auto photos = std::make_shared<OnePhoto>();
    auto browser = std::make_shared<PhotoBrowser>(photos);
    browser->displayActionButton = true;
    browser->deleteMode = c.deleteMode;
    mztest::ui::showInWindow(NavigationController::make(browser));
    mztest::ui::advance(1);
    const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_NE(screen.text().find(c.printed), std::string::npos) << screen.text();
    EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
    const auto* action = screen.find(c.label);
    ASSERT_NE(action, nullptr) << screen.text();
    ASSERT_TRUE(screen::tap(*action).ok());
    EXPECT_EQ(photos->actions, 1);
  }
}

}  // namespace
