#pragma once

#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The look every finance list shares: a table over the whole view on the grey list background,
// light separators, and no separators under the last row.
namespace MZFinanceTable {
inline const platform::Color kBackground = platform::Color::rgb255(243, 244, 245);
inline const platform::Color kSeparator = platform::Color::rgb255(232, 233, 235);
inline const platform::Color kRed = platform::Color::rgb255(255, 80, 80);
std::shared_ptr<platform::TableView> make(platform::ViewController& screen,
                                          platform::TableViewStyle style = platform::TableViewStyle::Plain);
// An empty back button for the screens pushed from `screen`.
void emptyBackTitle(platform::ViewController& screen);
}  // namespace MZFinanceTable
