/*
 * Checks that the screen digest differs after a view change that shows in a reading, and stays
 * equal when nothing visible moved. One test builds a single screen of mixed views, puts it in a
 * window, then runs a table of small changes, comparing the digest taken just before each change
 * with the one just after. The views are shared by the whole table and are never reset, so each
 * case starts from what the earlier ones left behind. Only equality is checked; no digest value is
 * fixed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ui/Accessibility.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenDigest.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using namespace platform;

// A strip that places its one part `inset` from its right edge when laid out: a layout moves a
// view that no one else set a frame on.
class RightAligned : public View {
 public:
  using View::View;
  std::shared_ptr<View> part = std::make_shared<View>(Rect(0, 0, 20, 20));
  double inset = 0;
  // The position depends on `inset` only when a layout runs: in a strip 100 wide the part sits at
  // x = 80 with inset 0 and at x = 70 with inset 10.
  void layoutSubviews() override { part->setFrame(Rect(bounds().width() - 20 - inset, 0, 20, 20)); }
};

// The program reads the screen again between commands only when the digest changed: every change
// a reading shows must change it, and a turn that changes no view must leave it.
TEST(ScreenDigest, ChangesWithEveryViewChangeAReadingShowsAndOnlyThen) {
  auto root = std::make_shared<ViewController>();
  auto label = std::make_shared<Label>(Rect(20, 100, 200, 30));
  label->setText("店铺");
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(20, 140, 100, 30));
  button->setTitle("保存");
  auto toggle = std::make_shared<Switch>(Rect(20, 180, 50, 30));
  auto picture = std::make_shared<ImageView>(Rect(20, 220, 40, 40));
  auto cell = std::make_shared<TableViewCell>();
  cell->setFrame(Rect(0, 270, 320, 44));
  auto scroll = std::make_shared<ScrollView>(Rect(0, 320, 320, 100));
  // Twice the 320-point width, which leaves exactly one further page: the scroll cases go to
  // offset 320 and then back to 0.
  scroll->setContentSize({640, 100});
  auto strip = std::make_shared<RightAligned>(Rect(0, 430, 100, 20));
  // The strip creates its part but does not adopt it, so without this line the part would move
  // outside the shown view tree.
  strip->addSubview(strip->part);
  auto extra = std::make_shared<Label>(Rect(0, 460, 100, 20));
  extra->setText("新");
  // The list's type is spelled out because the elements are shared pointers to different classes,
  // from which a braced list can't deduce one type.
  for (const auto& v : std::initializer_list<std::shared_ptr<View>>{label, button, toggle, picture, cell, scroll, strip, extra}) {
    root->view()->addSubview(v);
  }
  const auto window = mztest::ui::showInWindow(root);
  // Settles the part at x = 80 before the first digest, so that the later layout case measures
  // only the move to 70.
  strip->layoutIfNeeded();
  auto alert = std::make_shared<AlertView>("提示", "确定退出吗？", "取消");
  auto sheet = std::make_shared<ActionSheet>("选择", "取消", std::nullopt, std::vector<std::string>{"拍照"});

  struct Case {
    const char* name;
    std::function<void()> change;
    bool changes;
  };
  // Order matters here. The label and button change their words before they are hidden or faded
  // out, and the three layout cases build on one another. Put a new case where the views it
  // touches are still in the state it needs.
  const Case cases[] = {
      {"nothing", [] {}, false},
      {"a label's text set to what it was", [&] { label->setText("店铺"); }, false},
      {"a label's text", [&] { label->setText("客户"); }, true},
      {"a button's title", [&] { button->setTitle("提交"); }, true},
      {"a button turned off", [&] { button->setEnabled(false); }, true},
      {"a switch turned on", [&] { toggle->setOn(true); }, true},
      {"a picture", [&] { picture->setImage(std::make_shared<Image>(4, 4)); }, true},
      {"a row ticked", [&] { cell->setAccessoryType(CellAccessory::Checkmark); }, true},
      {"a view hidden", [&] { label->setHidden(true); }, true},
      {"a view faded out", [&] { button->setAlpha(0); }, true},
      {"a view moved", [&] { picture->setFrame(Rect(30, 220, 40, 40)); }, true},
      {"a list scrolled", [&] { scroll->setContentOffset({320, 0}); }, true},
      // A paging banner's move: the animation's last frame is what is drawn from its start.
      {"a list's animated page move", [&] { scroll->setContentOffset({0, 0}, true); }, true},
      {"a layout asked for and not run yet", [&] {
         // Changes the inset but leaves the part's frame at x = 80, since the layout is only
         // requested. The next case runs that layout and sees the move to 70.
         strip->inset = 10;
         strip->setNeedsLayout();
       }, false},
      {"a view laid out anew", [&] { strip->layoutIfNeeded(); }, true},
      {"a view laid out again in place", [&] {
         // The inset is still 10, so this layout really runs but sets the same frame again, x =
         // 70.
         strip->setNeedsLayout();
         strip->layoutIfNeeded();
       }, false},
      {"a view removed", [&] { extra->removeFromSuperview(); }, true},
      {"a view added", [&] { root->view()->addSubview(std::make_shared<Label>(Rect(0, 0, 10, 10))); }, true},
      {"a view's name for a reader", [&] { accessibility::setLabel(*picture, "头像"); }, true},
      {"a view's colour", [&] { picture->setBackgroundColor(Color::rgb(1, 0, 0)); }, true},
      {"the screen's title", [&] { root->setTitle("客户"); }, true},
      {"an alert view shown", [&] { alert->show(); }, true},
      {"an action sheet shown", [&] { sheet->showInView(root->view()); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken afresh for each case, so a difference can come only from that case's own change and
    // not from those before it.
    const auto before = screen::screenDigest();
    c.change();
    EXPECT_EQ(screen::screenDigest() != before, c.changes);
  }
}

}  // namespace
