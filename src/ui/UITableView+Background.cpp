/*
 * Places one tagged filler view above a table's content.
 */
#include "ui/UITableView+Background.h"

#include <memory>

#include "platform/ui/Screen.h"

void addTableTopView(platform::TableView& tableView) {
  if (tableView.viewWithTag(kTableTopViewTag)) return;
  const platform::Rect app = platform::Screen::main().applicationFrame();
  // Starting at minus its own height, the filler ends at y 0, where the content begins; index 0
  // keeps it behind the other subviews.
  auto filler = std::make_shared<platform::View>(platform::Rect(0, -app.height(), app.width(), app.height()));
  filler->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  filler->setTag(kTableTopViewTag);
  tableView.insertSubview(filler, 0);
}
