#include "shell/more/MZNoticeCentreTableViewController.h"
#include "shell/more/MZPreferenceSettingViewController.h"
#include "tests/shell/more/MoreTestSupport.h"

namespace {

using moretest::chat;
namespace ui = mztest::ui;

class SettingsScreenTest : public moretest::MoreTest {};

TEST_F(SettingsScreenTest, TheSettingsLeadToTheNoticesAndThePreferencesAndMarkUnreadNotices) {
  auto notices = moretest::notices(9, 7, 1);
  notices.push_back(moretest::notice(2, 0));
  http->on("GET", chat("notice/list")).json(moretest::ok(notices)).once();
  auto settings = std::make_shared<MZSystemSettingViewController>();
  push(settings);
  EXPECT_FALSE(settings->systemNoticeLB->isHidden());
  EXPECT_EQ(settings->tableView->cellForRow({0, 0})->textLabel()->text(), "系统消息");

  // The notice centre's own load answers with the same list.
  http->on("GET", chat("notice/list")).json(moretest::ok(notices)).once();
  ASSERT_TRUE(ui::selectRow(*settings->tableView, {0, 0}));
  settle();
  auto centre = std::dynamic_pointer_cast<MZNoticeCentreTableViewController>(top());
  ASSERT_TRUE(centre);
  EXPECT_EQ(centre->tableView->numberOfRows(0), 8);

  // Back on the settings, every notice now read hides the mark.
  http->on("GET", chat("notice/list")).json(moretest::ok(moretest::notices(9, 8, 1))).once();
  nav->popViewController(false);
  settle();
  EXPECT_TRUE(settings->systemNoticeLB->isHidden());

  ASSERT_TRUE(ui::selectRow(*settings->tableView, {1, 0}));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZPreferenceSettingViewController>(top()));
}

}  // namespace
