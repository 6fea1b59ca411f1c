/*
 * Holds the rows of one section and what is drawn above and below them, as plain public data that
 * the table model reads on demand.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "ui/PLSTableViewCellModel.h"

// One section of a table described by data; a render callback wins over a stored header or footer.
class PLSTableViewSectionModel {
 public:
  // Both heights are required here; a section created directly keeps the defaults of 24.
  static std::shared_ptr<PLSTableViewSectionModel> make(double headerHeight, double footerHeight) {
    auto section = std::make_shared<PLSTableViewSectionModel>();
    section->headerHeight = headerHeight;
    section->footerHeight = footerHeight;
    return section;
  }
  using ViewRenderBlock = std::function<std::shared_ptr<platform::View>(long section, platform::TableView&)>;

  std::vector<std::shared_ptr<PLSTableViewCellModel>> cellModelArray;
  // Titles and views are stored independently: setting one does not clear the other.
  std::optional<std::string> headerTitle;
  std::optional<std::string> footerTitle;
  double headerHeight = 24;
  double footerHeight = 24;
  std::shared_ptr<platform::View> headerView;
  std::shared_ptr<platform::View> footerView;
  // Receives the section's current index, so one callback can serve several sections.
  ViewRenderBlock headerViewRenderBlock;
  ViewRenderBlock footerViewRenderBlock;
};
