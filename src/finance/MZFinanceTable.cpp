/*
 * Builds the table shared by the finance lists, adds it to the given screen's view and blanks the
 * back title.
 */
#include "finance/MZFinanceTable.h"

#include "platform/ui/BarButtonItem.h"

std::shared_ptr<platform::TableView> MZFinanceTable::make(platform::ViewController& screen, platform::TableViewStyle style) {
  auto table = std::make_shared<platform::TableView>(screen.view()->bounds(), style);
  table->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  table->setBackgroundColor(kBackground);
  table->setSeparatorColor(kSeparator);
  // The zero-sized footer ends the table after its last row, so no separators are drawn for empty
  // rows below.
  table->setTableFooterView(std::make_shared<platform::View>(platform::Rect()));
  screen.view()->addSubview(table);
  return table;
}

void MZFinanceTable::emptyBackTitle(platform::ViewController& screen) {
  screen.navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
}
