/*
 * Shows a grouped settings list in which each section is explained by a footer. viewDidLoad builds
 * the table, makes this screen its delegate and calls initTableDataSource, which hands the rows to
 * an ArrayDataSource that fills the cells. Rows and footers are matched by section index alone.
 */
#include "chat/screens/MZCustomerNoticeController.h"

#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/more/MZPreferenceSettingCell.h"

void MZCustomerNoticeController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZCustomerNoticeController>(); });
}

std::vector<std::vector<nlohmann::json>> MZCustomerNoticeController::items() {
  // One inner list for each section: one row, then two. A new section needs its text at the same
  // position in footers.
  return {
      {{{"title", "未接待消息通知"}, {"id", "10"}, {"isOnLB", "0"}}},
      {{{"title", "显示自动回复消息"}, {"id", "2"}, {"isOnLB", "0"}}, {{"title", "显示客户操作记录"}, {"id", "3"}, {"isOnLB", "0"}}},
  };
}

std::vector<std::string> MZCustomerNoticeController::footers() {
  return {"若关闭，当收到未接待客户的消息后，仅在未读消息中提醒，但不进行手机通知",
          "在您与客户的聊天对话中，显示他触发的自动回复、菜单点击、图文信息等记录"};
}

void MZCustomerNoticeController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  // The cell has to be registered before initTableDataSource reloads the table under the same
  // identifier.
  tableView->registerCell(kCellIdentifier, [](const std::string& id) { return std::make_shared<MZPreferenceSettingCell>(id); });
  view()->addSubview(tableView);
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(
      std::static_pointer_cast<MZCustomerNoticeController>(shared_from_this())));
  initTableDataSource();
}

void MZCustomerNoticeController::initTableDataSource() {
  using Row = nlohmann::json;
  itemsArrayDataSource = ArrayDataSource<Row>::initWithSectionItems(items(), kCellIdentifier, [](platform::TableViewCell& cell, const Row& row) {
    // A cell of another class is left unfilled.
    if (auto preference = dynamic_cast<MZPreferenceSettingCell*>(&cell)) preference->setViewsByDic(row);
  });
  tableView->setDataSource(itemsArrayDataSource);
  tableView->reloadData();
}

void MZCustomerNoticeController::viewWillLayoutSubviews() {
  platform::ViewController::viewWillLayoutSubviews();
  // A layout pass may come before viewDidLoad has made the table.
  if (!tableView) return;
  tableView->setSeparatorInset({0, 15, 0, 0});
  auto margins = tableView->layoutMargins();
  margins.left = 15;
  tableView->setLayoutMargins(margins);
}

std::optional<double> MZCustomerNoticeController::heightForFooter(platform::TableView&, long) { return kFooterHeight; }

std::shared_ptr<platform::View> MZCustomerNoticeController::viewForFooter(platform::TableView& table, long section) {
  const double width = table.frame().width();
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, kFooterHeight));
  // 15 points free on both sides: a table 375 wide gives a label of 345.
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 5, width - 30, 34));
  label->setNumberOfLines(0);
  // The platform's label has no paragraph spacing: the lines keep the font's own (3 points wanted).
  label->setFont(platform::Font::named("Helvetica", 12));
  label->setTextColor(platform::Color::rgb255(102, 102, 102));
  const auto texts = footers();
  // A section without a text gets an empty footer of the same height.
  if (section >= 0 && section < static_cast<long>(texts.size())) label->setText(texts[static_cast<std::size_t>(section)]);
  // Comes after the font and the text, since the size is worked out from both.
  label->sizeToFit();
  footer->addSubview(label);
  return footer;
}
