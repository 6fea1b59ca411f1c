/*
 * Shows a legend over the whole window: a dimmed backdrop with a centred table whose rows pair a
 * slice's name with a bar as long as its share. pieItemsArray and pieTitle have to be filled
 * before the view loads, since viewDidLoad takes the table's height from the number of items and
 * copies the title. It also stores tableWidth, the width cellForRow has each cell lay itself out
 * in. A tap ends in dismiss, which takes the view out of the window.
 */
#include "stats/MZPieList.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

MZPieListCell::MZPieListCell() : TableViewCell(platform::CellStyle::Default, "CustomPieListCell") {
  nameLabel = std::make_shared<platform::Label>();
  valueLabel = std::make_shared<platform::Label>();
  percentLabel = std::make_shared<platform::Label>();
  colorLabel = std::make_shared<platform::Label>();
  for (const auto& l : {nameLabel, colorLabel, percentLabel, valueLabel}) {
    l->setFont(platform::Font::system(12));
    contentView()->addSubview(l);
  }
}

// Only exactly 1 and exactly 0 lose the decimal: 0.9996 gives "100.0%", 0.256 gives "25.6%".
std::string MZPieListCell::percentText(double percent) {
  if (percent == 1) return "100%";
  if (percent == 0) return "0%";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", percent * 100);
  return text;
}

void MZPieListCell::setViewsByData(const MZPieItemData& slice, platform::Size size, bool showAll) {
  const double w = size.width, h = size.height, r = showAll ? 1.0 / 3 : 0.5;
  nameLabel->setFrame(platform::Rect(5, 2, w * r - 10, 2 * h / 3));
  nameLabel->setText(slice.name);
  valueLabel->setText("PV: " + std::to_string(slice.value));
  percentLabel->setText(percentText(slice.percent));
  colorLabel->setBackgroundColor(slice.color);
  // With w = 315 and a third of it for the name, a share of 0.5 gives (210 - 20) * 0.5 = 95. The
  // floor of 0.5 leaves a sliver of colour for a share of 0.
  const double length = std::max(0.5, (w * (1 - r) - 20) * slice.percent);
  colorLabel->setFrame(platform::Rect(w * r, 5, length, h / 2 - 5));
  const double end = w * r + length + 10;
  // The labels need 40 points to the right of the bar. At the same width a share of 1 gives a
  // length of 190 and an end of 305, and 345 > 315 moves them left: the percent turns white on the
  // bar, the count goes below it, and both end 2 points before the bar does.
  if (end + 40 > w) {
    percentLabel->setFrame(platform::Rect(w * r + length - 42, 5, 40, h / 2 - 5));
    percentLabel->setTextColor(platform::Color::whiteColor());
    percentLabel->setTextAlignment(platform::TextAlignment::Right);
    valueLabel->setFrame(platform::Rect(w * r + length - 82, h / 2, 80, h / 2 - 5));
    valueLabel->setTextAlignment(platform::TextAlignment::Right);
  } else {
    percentLabel->setFrame(platform::Rect(end, 5, w - end, h / 2 - 5));
    percentLabel->setTextColor(slice.color);
    percentLabel->setTextAlignment(platform::TextAlignment::Left);
    valueLabel->setFrame(platform::Rect(end, h / 2, w - end, h / 2 - 5));
    valueLabel->setTextAlignment(platform::TextAlignment::Left);
  }
  valueLabel->setTextColor(slice.color);
}

void MZPieListController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  const auto screen = platform::Screen::main().bounds();
  tableWidth = screen.width() - 60;
  // The extra 55 makes room for the 45-point header. Three rows give 220; on a screen 667 high,
  // eight would give 495 and are cut to 487.
  const double height = std::min(screen.height() - 180, kRowHeight * static_cast<double>(pieItemsArray.size()) + 55);
  view()->setBackgroundColor(platform::Color{0, 0, 0, 0.5});
  pieTableView = std::make_shared<platform::TableView>(
      platform::Rect(30, (screen.height() - height) / 2, tableWidth, height), platform::TableViewStyle::Plain);
  pieTableView->setBounces(false);
  pieTableView->setSeparatorStyle(platform::TableSeparatorStyle::None);
  pieTableView->layer().setCornerRadius(5);
  pieTableView->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, tableWidth, 45));
  auto title = std::make_shared<platform::Label>(platform::Rect(0, 0, tableWidth, 45));
  title->setText(pieTitle);
  title->setTextAlignment(platform::TextAlignment::Center);
  title->setFont(platform::Font::system(16));
  header->addSubview(title);
  pieTableView->setTableHeaderView(header);
  auto self = std::static_pointer_cast<MZPieListController>(shared_from_this());
  pieTableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  pieTableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(pieTableView);
  dismissTap = std::make_shared<platform::TapGestureRecognizer>();
  dismissTap->setCancelsTouchesInView(false);
  dismissTap->setDelegate(std::static_pointer_cast<platform::GestureRecognizerDelegate>(self));
  // The controller holds dismissTap, so a strong reference in its action would form a cycle and
  // neither would be freed.
  std::weak_ptr<MZPieListController> weak = self;
  dismissTap->addAction([weak](platform::GestureRecognizer&) {
    if (auto legend = weak.lock()) legend->dismiss();
  });
  view()->addGestureRecognizer(dismissTap);
}

// Only the view goes to the window, so the caller has to keep the controller alive: without it the
// weak reference locks to null and a tap no longer closes the legend. With no key window nothing
// is shown.
void MZPieListController::showInWindow() {
  auto window = platform::Application::shared().keyWindow();
  if (!window) return;
  view()->setFrame(platform::Screen::main().bounds());
  window->addSubview(view());
}

void MZPieListController::dismiss() { view()->removeFromSuperview(); }

std::shared_ptr<platform::TableViewCell> MZPieListController::cellForRow(platform::TableView&, platform::IndexPath indexPath) {
  auto cell = std::make_shared<MZPieListCell>();
  cell->setViewsByData(pieItemsArray.at(static_cast<std::size_t>(indexPath.row)), {tableWidth, kRowHeight}, isAll);
  return cell;
}
