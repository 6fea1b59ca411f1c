/*
 * Builds a customer's points history and the page for one entry of it. The list screen draws a
 * balance line from fields its caller sets, then binds a paged source to its table; replies land
 * in `list`, and the table callbacks read rows back through `pointList()`. Tapping a row copies
 * that entry into a detail screen before pushing it. The detail screen makes its rows once, at
 * load, and serves those same cells from then on. Both screens read their inputs in `viewDidLoad`,
 * so these must be set before the view loads.
 */
#include "customers/screens/MZContactPointListController.h"

#include <cmath>
#include <cstdio>

#include "customers/MZContactService.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZViewControllerLoader.h"

namespace {

const platform::Color kBackground = platform::Color::rgb255(243, 244, 245);
const platform::Color kSeparator = platform::Color::rgb255(232, 233, 235);
const platform::Color kGrey = platform::Color::rgb255(80, 80, 80);
// Serves twice: for the balance in the header line and for amounts below 1 in the rows.
const platform::Color kRed = platform::Color::rgb255(255, 80, 80);
const platform::Color kGreen = platform::Color::rgb255(6, 190, 4);
constexpr const char* kLoadFailed = "获取数据失败";

std::shared_ptr<platform::Label> label(platform::Rect frame, double size) {
  auto l = std::make_shared<platform::Label>(frame);
  l->setFont(platform::Font::system(size));
  return l;
}

void styleTable(platform::TableView& table) {
  table.setBackgroundColor(kBackground);
  table.setSeparatorColor(kSeparator);
  table.setSeparatorInset({0, 15, 0, 0});
  table.setLayoutMargins({0, 15, 0, 0});
}

// More after a page that held more than 18: the pages are 20, but the server may leave a couple
// of rows out.
bool moreAfter(std::size_t, std::size_t count) { return count > 18; }

}  // namespace

// --- row

MZContactPointCell::MZContactPointCell(const std::string& reuse) : platform::TableViewCell(platform::CellStyle::Default, reuse) {
  // Frames come from the main screen's width when the cell is made, not from the cell itself. At a
  // width of 375 the name and date span 15 to 260 and the amount 265 to 360. The amount's middle,
  // 26 + 11 = 37, is half of the list's row height of 74.
  const double width = platform::Screen::main().bounds().width();
  nameLabel = label(platform::Rect(15, 12, width - 130, 22), 15);
  dateLabel = label(platform::Rect(15, 40, width - 130, 20), 12);
  dateLabel->setTextColor(platform::Color::rgb255(153, 153, 153));
  quantityLabel = label(platform::Rect(width - 110, 26, 95, 22), 16);
  quantityLabel->setTextAlignment(platform::TextAlignment::Right);
  for (const auto& l : {nameLabel, dateLabel, quantityLabel}) contentView()->addSubview(l);
}

std::string MZContactPointCell::amountText(std::int32_t amount) {
  // The longest result, "-2147483648" or "+2147483647", takes 11 characters and the terminator, so
  // 16 bytes hold any 32-bit amount.
  char text[16];
  std::snprintf(text, sizeof text, amount >= 1 ? "+%d" : "%d", amount);
  return text;
}

void MZContactPointCell::setPoint(const MZPointDetailModel& point) {
  nameLabel->setText(point.desc);
  dateLabel->setText(point.created_time);
  quantityLabel->setText(amountText(point.amount));
  // The threshold is the one `amountText` uses, so colour and sign agree: 1 is a green "+1", while
  // 0 is a red "0".
  quantityLabel->setTextColor(point.amount >= 1 ? kGreen : kRed);
}

// --- history

const std::vector<MZPointDetailModel>& MZContactPointListController::pointList() const {
  // Lets the method return a reference even before `list` exists. The table gets its data source
  // earlier in `viewDidLoad` than the list is bound, and counts zero rows until then.
  static const std::vector<MZPointDetailModel> none;
  return list ? list->items() : none;
}

platform::AttributedText MZContactPointListController::headerText(const std::string& text) {
  // Only the first ASCII colon splits the text: "Ann的积分: 30" gives a grey "Ann的积分", an uncoloured
  // ":" and a red " 30", whose leading space stays in the red run. An empty side yields no run, so
  // ":5" gives two runs.
  const auto colon = text.find(':');
  auto run = [](std::string part, std::optional<platform::Color> colour) {
    platform::TextRun r;
    r.text = std::move(part);
    r.color = colour;
    return r;
  };
  if (colon == std::string::npos) return {run(text, std::nullopt)};
  platform::AttributedText runs;
  if (colon > 0) runs.push_back(run(text.substr(0, colon), kGrey));
  runs.push_back(run(":", std::nullopt));
  if (colon + 1 < text.size()) runs.push_back(run(text.substr(colon + 1), kRed));
  return runs;
}

void MZContactPointListController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // The points line and the list are laid from the navigation bar's bottom down: the navigation
  // lays the view there, not under the bar.
  setExtendsUnderTopBars(false);
  const double width = view()->bounds().width();
  setTitle(kTitle);
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  view()->setBackgroundColor(kBackground);

  quantityHostLabel = std::make_shared<platform::View>(platform::Rect(0, 0, width, 44));
  quantityHostLabel->setBackgroundColor(platform::Color::whiteColor());
  quantityLabel = label(platform::Rect(15, 11, width - 30, 22), 15);
  char header[256];
  // The balance is formatted once here; assigning `fans_name` or `pointCount` after the view has
  // loaded does not change the line. The cast makes the argument match `%lld` on platforms where
  // `std::int64_t` is a `long`.
  std::snprintf(header, sizeof header, "%s的积分: %lld", fans_name.c_str(), static_cast<long long>(pointCount));
  quantityLabel->setAttributedText(headerText(header));
  quantityHostLabel->addSubview(quantityLabel);
  view()->addSubview(quantityHostLabel);

  auto self = std::static_pointer_cast<MZContactPointListController>(shared_from_this());
  std::weak_ptr<MZContactPointListController> weak = self;
  const auto bounds = view()->bounds();
  // Starts at 44, directly below the points line, and gives up the same 44 in height so that its
  // bottom meets the view's.
  pointsTableView = std::make_shared<platform::TableView>(platform::Rect(0, 44, bounds.width(), bounds.height() - 44));
  pointsTableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  // Rows scrolled up leave sight at the list's edge, not over the points line above it.
  pointsTableView->setClipsToBounds(true);
  styleTable(*pointsTableView);
  pointsTableView->registerCell(MZContactPointCell::kIdentifier, [](const std::string& reuse) { return std::make_shared<MZContactPointCell>(reuse); });
  pointsTableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  pointsTableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(pointsTableView);

  List::Source source;
  source.pageSize = kPageSize;
  // With this rule a page of 19 rows still leads to a request for the next one, while a page of 18
  // ends the list.
  source.hasMoreAfter = moreAfter;
  // Captures the controller weakly because the source is handed to the list that the controller
  // owns; a strong pointer could keep the screen alive through its own member. Once the screen is
  // gone, the request is abandoned without calling the service.
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto self = weak.lock();
    if (!self) return done.abandon();
    // Pages count from 1. Page 1 shows the loading view over the screen; later pages leave the
    // rows in view and use only the network indicator.
    const bool first = request.page == 1;
    if (first) {
      MZViewControllerLoader::showBaseLoadingWithSuperView(self->view());
    } else {
      platform::Application::shared().setNetworkActivityIndicatorVisible(true);
    }
    MZContactService::getUserPointDetailList(self->fans_id, self->buyer_id, request.page, kPageSize,
                                             {[done, first](platform::Result<std::vector<MZPointDetailModel>> reply) {
                                                // Whichever indicator was started is stopped before
                                                // the reply is passed on, on failure as well as
                                                // success. The callback holds `done` and `first` but
                                                // not the controller, so the indicator is also
                                                // cleared when the screen closes during the request.
                                                if (first) {
                                                  MZViewControllerLoader::dismiss();
                                                } else {
                                                  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
                                                }
                                                if (!reply) return done(List::Reply(reply.error()));
                                                done(List::Reply(std::move(*reply)));
                                              },
                                              "points history"});
  };
  // No further page is asked for after a failure until the screen is opened again.
  list = List::bind(self, pointsTableView, std::move(source), &MZContactPointListController::showPoints,
                    MZListLook().pull().empty("积分明细哦～", "没有任何").error(kLoadFailed).noMore("").endMoreOnFailure().inTable());
  // Loading starts only after `list` is assigned, since the table callbacks find their rows
  // through that member.
  list->load();
}

void MZContactPointListController::showPoints(const std::vector<MZPointDetailModel>& points) {
  // Hides the points line when there are no entries. The table keeps its frame, so it still starts
  // at 44.
  quantityHostLabel->setHidden(points.empty());
}

std::shared_ptr<platform::TableViewCell> MZContactPointListController::cellForRow(platform::TableView& table, platform::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(MZContactPointCell::kIdentifier, indexPath);
  const auto row = static_cast<std::size_t>(indexPath.row);
  // A row outside the current items gets its cell back without being filled, instead of reading
  // past the end.
  if (auto point = std::dynamic_pointer_cast<MZContactPointCell>(cell); point && row < pointList().size()) point->setPoint(pointList()[row]);
  return cell;
}

void MZContactPointListController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  // Deselects before the checks below, so the highlight clears even when no detail screen can be
  // opened.
  table.deselectRow(indexPath, true);
  const auto row = static_cast<std::size_t>(indexPath.row);
  auto navigation = navigationController();
  if (!navigation || row >= pointList().size()) return;
  auto made = platform::ScreenRegistry::shared().instantiate(MZContactPointDetailController::kStoryboard, MZContactPointDetailController::kIdentifier);
  auto detail = made ? std::dynamic_pointer_cast<MZContactPointDetailController>(*made) : nullptr;
  if (!detail) return;
  // Copies the entry, so the detail screen does not depend on the list's items afterwards. This
  // must come before the push, because the detail screen reads `model` once, when its view loads.
  detail->model = pointList()[row];
  navigation->pushViewController(detail, true);
}

// --- one change

double MZContactPointDetailController::rowHeight(const std::string& desc, const platform::Font& font, double screenWidth) {
  // Measured on one line within 2048 points.
  const double width = std::min(2048.0, platform::FontMetrics::width(desc, font));
  // The 100 and 15 are the left and right margins of the value labels made in `viewDidLoad`;
  // change them together. At a screen width of 375 the room is 260: text 261 wide gives 95 + 16 =
  // 111, and text 600 wide gives 95 + 32 = 127.
  const double room = screenWidth - 100 - 15;
  // Also keeps a screen of 115 points or less from causing a division by zero or a negative
  // height.
  if (room <= 0 || width <= room) return 95;
  return 95 + 16 * std::floor(width / room);
}

void MZContactPointDetailController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  const double width = platform::Screen::main().bounds().width();
  setTitle(kTitle);
  view()->setBackgroundColor(kBackground);
  quantityLabel = label(platform::Rect(100, 11, width - 115, 22), 16);
  quantityLabel->setText(MZContactPointCell::amountText(model.amount));
  dateLabel = label(platform::Rect(100, 11, width - 115, 22), 14);
  dateLabel->setText(model.created_time);
  descLabel = std::make_shared<platform::Label>(platform::Rect(100, 11, width - 115, 73));
  descLabel->setFont(descFont());
  descLabel->setNumberOfLines(0);
  descLabel->setText(model.desc);
  ownerLabel = label(platform::Rect(100, 11, width - 115, 22), 14);
  ownerLabel->setText(model.owner);
  // The order here is the row order: `cellForRow` uses the row as an index into the cells made
  // from this array, and `heightForRow` treats the first one differently. The count must match the
  // 4 that `numberOfRows` returns.
  const std::pair<const char*, std::shared_ptr<platform::Label>> rows[] = {
      {"积分变动", quantityLabel}, {"时间", dateLabel}, {"说明", descLabel}, {"操作人", ownerLabel}};
  for (const auto& [title, value] : rows) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "detail");
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    auto caption = label(platform::Rect(15, 11, 80, 22), 14);
    caption->setTextColor(platform::Color::rgb255(153, 153, 153));
    caption->setText(title);
    cell->contentView()->addSubview(caption);
    cell->contentView()->addSubview(value);
    // The cells are kept rather than dequeued, so each row retains its own labels. They are
    // complete before the table receives its data source below.
    cells_.push_back(cell);
  }
  auto self = std::static_pointer_cast<MZContactPointDetailController>(shared_from_this());
  tableView = std::make_shared<platform::TableView>(view()->bounds());
  styleTable(*tableView);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);
}

std::shared_ptr<platform::TableViewCell> MZContactPointDetailController::cellForRow(platform::TableView&, platform::IndexPath indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  // A row beyond the prepared cells gets a blank cell, so the table never receives null.
  return row < cells_.size() ? cells_[row] : std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "detail");
}

std::optional<double> MZContactPointDetailController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  // The amount row is 11 + 22 + 11 = 44 high. The other three all share the height computed from
  // the description, including the time and the owner.
  if (indexPath.row == 0) return 44.0;
  return rowHeight(model.desc, descFont(), platform::Screen::main().bounds().width());
}
