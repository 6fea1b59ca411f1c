/*
 * Builds the whole screen in viewDidLoad: a hand-drawn row with the system's permission on top,
 * and below it a grouped table whose rows are JSON descriptions. The data source hands each
 * description to an MZPreferenceSettingCell, which handles its own switch, so the controller takes
 * no part in saving. As table delegate the controller supplies only the footers, whose texts are
 * looked up by section in footerDescArr.
 */
#include "shell/more/MZPreferenceSettingViewController.h"

#include "platform/kits/PushKit.h"
#include "shell/more/MZPreferenceSettingCell.h"

namespace {

constexpr double kFakeRowHeight = 44;
constexpr double kFakeRowTop = 15;


}  // namespace

void MZPreferenceSettingViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle("新消息通知");
  // The row that tells whether the system notifies lies below the navigation bar, not under it.
  setExtendsUnderTopBars(false);
  const auto bounds = view()->bounds();
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));

  // A row drawn like the table's, telling whether the system lets the application notify.
  fakeCellView = std::make_shared<platform::View>(platform::Rect(0, kFakeRowTop, bounds.width(), kFakeRowHeight));
  fakeCellView->setBackgroundColor(platform::Color::whiteColor());
  auto fakeTitle = std::make_shared<platform::Label>(platform::Rect(15, 12, bounds.width() - 130, 20));
  fakeTitle->setFont(platform::Font::system(16));
  fakeTitle->setTextColor(platform::Color::rgb255(80, 80, 80));
  fakeTitle->setText(std::string("接收新消息通知"));
  notifiStateLb = std::make_shared<platform::Label>(platform::Rect(bounds.width() - 115, 12, 100, 20));
  notifiStateLb->setFont(platform::Font::system(14));
  notifiStateLb->setTextColor(platform::Color::rgb255(153, 153, 153));
  notifiStateLb->setTextAlignment(platform::TextAlignment::Right);
  fakeCellView->addSubview(fakeTitle);
  fakeCellView->addSubview(notifiStateLb);
  view()->addSubview(fakeCellView);

  // 15 + 44 = 59, so the table starts right where the drawn row ends and takes the rest of the
  // height.
  const double tableTop = kFakeRowTop + kFakeRowHeight;
  tableView = std::make_shared<platform::TableView>(
      platform::Rect(0, tableTop, bounds.width(), bounds.height() - tableTop), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  tableView->registerCell(MZPreferenceSettingCell::kIdentifier,
                          [](const std::string& id) { return std::make_shared<MZPreferenceSettingCell>(id); });
  view()->addSubview(tableView);

  // One text per section, in the order of the rows below; an empty one leaves its footer blank.
  footerDescArr = {"", "客服下班后将不再接收客服消息提醒"};
  using Row = nlohmann::json;
  // Each row is an object of text values. With "isOnLB" at "1", item 11 shows only the fixed label
  // and has no switch to flip; item 9 goes to the server, while 1 and 5 stay on the phone.
  const std::vector<std::vector<Row>> rows = {
      {{{"title", "维权订单"}, {"id", "11"}, {"isOnLB", "1"}}, {{"title", "新订单提醒"}, {"id", "9"}, {"isOnLB", "0"}}},
      {{{"title", "声音"}, {"id", "1"}, {"isOnLB", "0"}}, {{"title", "振动"}, {"id", "5"}, {"isOnLB", "0"}}},
  };
  itemsArrayDataSource = ArrayDataSource<Row>::initWithSectionItems(
      rows, MZPreferenceSettingCell::kIdentifier, [](platform::TableViewCell& cell, const Row& row) {
        if (auto preference = dynamic_cast<MZPreferenceSettingCell*>(&cell)) preference->setViewsByDic(row);
      });
  tableView->setDataSource(itemsArrayDataSource);
  auto clear = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 10));
  clear->setBackgroundColor(platform::Color::clear());
  tableView->setTableFooterView(clear);
  // The two bases are unrelated types, so the pointer goes through the concrete class first.
  // shared_from_this needs an owner, which rules out doing this in the constructor.
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(
      std::static_pointer_cast<MZPreferenceSettingViewController>(shared_from_this())));

  // Read once: a change in the system's settings shows the next time the screen is opened.
  notifiStateLb->setText(std::string(platform::PushKit::shared()->notificationsAllowed() ? kOn : kOff));

  // Only the row's top and bottom lines show.
  auto border = std::make_shared<platform::Layer>(
      platform::Rect(-1, 0, fakeCellView->frame().width() + 2, fakeCellView->frame().height()));
  // At a width of 320 the border runs from -1 to 321, which puts its sides just outside the row.
  // It takes the table's separator colour, so the table has to exist by now.
  border->setBorderColor(tableView->separatorColor().value_or(platform::Color::rgb255(200, 199, 204)));
  border->setBorderWidth(0.5);
  fakeCellView->layer().addSublayer(border);
  tableView->reloadData();
}

// The 32 points hold the label of viewForFooter: 10 above, 12 of text, 10 below. Both methods must
// give the same heights.
std::optional<double> MZPreferenceSettingViewController::heightForFooter(platform::TableView&, long section) {
  return section == 0 ? 10 : 32;
}

std::shared_ptr<platform::View> MZPreferenceSettingViewController::viewForFooter(platform::TableView& table, long section) {
  const double width = table.frame().width();
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, section == 0 ? 10 : 32));
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 10, width - 30, 12));
  label->setFont(platform::Font::system(12));
  label->setTextColor(platform::Color::rgb(0.4, 0.4, 0.4));
  if (section >= 0 && section < static_cast<long>(footerDescArr.size()))
    label->setText(footerDescArr[static_cast<std::size_t>(section)]);
  footer->addSubview(label);
  return footer;
}
