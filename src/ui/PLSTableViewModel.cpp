/*
 * Answers a table's questions by looking up the section or row model at the asked index and
 * returning its stored value or running its callback. The two lookup functions check the bounds,
 * and the other methods that take an index go through them. A stale or wrong index therefore ends
 * in a null, empty, false or zero answer, or in no action. Nothing is cached, so a change to the
 * models shows in the next answer.
 */
#include "ui/PLSTableViewModel.h"

#include "platform/foundation/Log.h"

std::shared_ptr<PLSTableViewSectionModel> PLSTableViewModel::sectionModelAtSection(long section) const {
  // The negative test comes before the cast to an unsigned index, where -1 would become a huge
  // number.
  if (section < 0 || section >= static_cast<long>(sectionModelArray.size())) return nullptr;
  return sectionModelArray[static_cast<std::size_t>(section)];
}

// Checks the section first, then the row within it. A null entry in either array comes back as
// null too, so callers need just one test.
std::shared_ptr<PLSTableViewCellModel> PLSTableViewModel::cellModelAtIndexPath(platform::IndexPath indexPath) const {
  auto section = sectionModelAtSection(indexPath.section);
  if (!section || indexPath.row < 0 || indexPath.row >= static_cast<long>(section->cellModelArray.size()))
    return nullptr;
  return section->cellModelArray[static_cast<std::size_t>(indexPath.row)];
}

long PLSTableViewModel::numberOfSections(platform::TableView&) { return static_cast<long>(sectionModelArray.size()); }

// An unknown or null section counts as having no rows.
long PLSTableViewModel::numberOfRows(platform::TableView&, long section) {
  auto model = sectionModelAtSection(section);
  return model ? static_cast<long>(model->cellModelArray.size()) : 0;
}

std::shared_ptr<platform::TableViewCell> PLSTableViewModel::cellForRow(platform::TableView& table,
                                                                       platform::IndexPath indexPath) {
  auto cell = cellModelAtIndexPath(indexPath);
  // Calling an empty std::function would throw, so a missing callback is caught here together with
  // a missing row.
  if (!cell || !cell->renderBlock) {
    // The table shows a blank row and logs it rather than stopping the program.
    platform::logError("table model: no render callback for a row");
    return nullptr;
  }
  return cell->renderBlock(indexPath, table);
}

std::optional<std::string> PLSTableViewModel::titleForHeader(platform::TableView&, long section) {
  auto model = sectionModelAtSection(section);
  return model ? model->headerTitle : std::nullopt;
}

std::optional<std::string> PLSTableViewModel::titleForFooter(platform::TableView&, long section) {
  auto model = sectionModelAtSection(section);
  return model ? model->footerTitle : std::nullopt;
}

// Rows are not editable unless their model says so; a missing row is not editable either.
bool PLSTableViewModel::canEditRow(platform::TableView&, platform::IndexPath indexPath) {
  auto cell = cellModelAtIndexPath(indexPath);
  return cell && cell->canEdit;
}

void PLSTableViewModel::commitEditingStyle(platform::TableView& table, platform::CellEditingStyle style,
                                           platform::IndexPath indexPath) {
  auto cell = cellModelAtIndexPath(indexPath);
  // The model removes nothing itself: the row's callback has to update the arrays and the table.
  // Its arguments come in a different order from this method's, with the style last.
  if (cell && cell->commitEditBlock) cell->commitEditBlock(indexPath, table, style);
}

std::optional<double> PLSTableViewModel::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  auto cell = cellModelAtIndexPath(indexPath);
  // An empty optional means there is no model for the row, which differs from a height of 0 set in
  // one.
  return cell ? std::optional<double>(cell->height) : std::nullopt;
}

std::optional<double> PLSTableViewModel::heightForHeader(platform::TableView&, long section) {
  auto model = sectionModelAtSection(section);
  return model ? std::optional<double>(model->headerHeight) : std::nullopt;
}

std::optional<double> PLSTableViewModel::heightForFooter(platform::TableView&, long section) {
  auto model = sectionModelAtSection(section);
  return model ? std::optional<double>(model->footerHeight) : std::nullopt;
}

std::shared_ptr<platform::View> PLSTableViewModel::viewForHeader(platform::TableView& table, long section) {
  auto model = sectionModelAtSection(section);
  if (!model) return nullptr;
  // With a callback set, its result is final: if it returns null, the stored view is not used
  // instead.
  return model->headerViewRenderBlock ? model->headerViewRenderBlock(section, table) : model->headerView;
}

std::shared_ptr<platform::View> PLSTableViewModel::viewForFooter(platform::TableView& table, long section) {
  auto model = sectionModelAtSection(section);
  if (!model) return nullptr;
  // Same precedence as the header: the callback is asked on each call, the stored view only when
  // there is none.
  return model->footerViewRenderBlock ? model->footerViewRenderBlock(section, table) : model->footerView;
}

// The row's callback is optional, so selecting a row without one does nothing.
void PLSTableViewModel::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  auto cell = cellModelAtIndexPath(indexPath);
  if (cell && cell->selectionBlock) cell->selectionBlock(indexPath, table);
}

void PLSTableViewModel::willDisplayCell(platform::TableView& table, platform::TableViewCell& view,
                                        platform::IndexPath indexPath) {
  auto cell = cellModelAtIndexPath(indexPath);
  // The callback takes the cell view first, then the index path and the table.
  if (cell && cell->willDisplayBlock) cell->willDisplayBlock(view, indexPath, table);
}

std::optional<std::string> PLSTableViewModel::titleForDeleteConfirmation(platform::TableView&,
                                                                         platform::IndexPath indexPath) {
  auto cell = cellModelAtIndexPath(indexPath);
  // The text is empty both for a missing row and for a row that sets no title of its own.
  return cell ? cell->deleteConfirmationButtonTitle : std::nullopt;
}
