/*
 * Shows the tags that match the typed text as table rows and adds the tapped one to the customer
 * through the manager. The filtering is not done here: the rows come from the manager's
 * filterTagsArray(), while searchContent only decides which part of each name is coloured. The
 * manager's filter and the text passed to reloadAllDataWithSearchText() therefore have to belong
 * together. After a tap the delegate is told, and the table is not reloaded here.
 */
#include "customers/screens/MZCustomerFilterTagViewController.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/foundation/RunLoop.h"

namespace {
using Self = MZCustomerFilterTagViewController;
const platform::Color kAccent = platform::Color::rgb255(255, 80, 80);

// A run of the cell's own font and colour.
platform::TextRun plainRun(std::string text) {
  platform::TextRun run;
  run.text = std::move(text);
  return run;
}
}  // namespace

MZCustomerFilterTagTableViewCell::MZCustomerFilterTagTableViewCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::CellStyle::Default, std::move(reuseIdentifier)) {
  // Only a starting frame; setContentWithTagName() fits the label to the row each time.
  filterTagLbl = std::make_shared<MZCustomerTagLabel>(platform::Rect(0, 0, 320, 44));
  filterTagLbl->setFont(platform::Font::system(14));
  contentView()->addSubview(filterTagLbl);
}

// Slides a window as long as the search text over the name and stops at the first match. For the
// name "VIP客户" and the text "vip" the window matches at 0, giving a coloured run "VIP" and a plain
// run "客户"; the match keeps the name's own spelling.
platform::AttributedText MZCustomerFilterTagTableViewCell::markedName(const std::string& name, const std::string& searchText) {
  if (searchText.empty()) return {plainRun(name)};
  const auto whole = icu::UnicodeString::fromUTF8(name);
  const auto wanted = icu::UnicodeString::fromUTF8(searchText);
  // Counted in UTF-16 units. The window has this fixed length, so a match whose length changes
  // under case folding is not found: "ss" does not mark the "ß" in "Straße". A text longer than
  // the name skips the loop.
  const auto n = wanted.length();
  for (std::int32_t at = 0; at + n <= whole.length(); ++at) {
    if (whole.caseCompare(at, n, wanted, U_FOLD_CASE_DEFAULT) != 0) continue;
    // Never mark from inside a surrogate pair.
    if (at > 0 && U16_IS_TRAIL(whole.charAt(at)) && U16_IS_LEAD(whole.charAt(at - 1))) continue;
    std::string before, match, after;
    whole.tempSubString(0, at).toUTF8String(before);
    whole.tempSubString(at, n).toUTF8String(match);
    whole.tempSubString(at + n).toUTF8String(after);
    platform::AttributedText runs;
    // Empty parts add no run, so a match at the very start or end gives two runs and a match of
    // the whole name gives one.
    if (!before.empty()) runs.push_back(plainRun(before));
    runs.push_back(platform::TextRun{match, std::nullopt, kAccent});
    if (!after.empty()) runs.push_back(plainRun(after));
    return runs;
  }
  return {plainRun(name)};
}

void MZCustomerFilterTagTableViewCell::setContentWithTagName(const std::string& name, const std::string& searchText) {
  // The name keeps 10 points from the row's ends, as a tag label's text does.
  const auto b = contentView()->bounds();
  constexpr double inset = MZCustomerTagLabel::kInset;
  // A row 320 wide gives a label 300 wide starting at 10; a row narrower than both insets gives
  // width 0, not a negative one.
  filterTagLbl->setFrame(platform::Rect(b.x() + inset, b.y(), std::max(0.0, b.width() - 2 * inset), b.height()));
  if (searchText.empty()) {
    filterTagLbl->setText(name);
  } else {
    filterTagLbl->setAttributedText(markedName(name, searchText));
  }
}

std::shared_ptr<MZCustomerFilterTagViewController> MZCustomerFilterTagViewController::initWithFrame(platform::Rect frame) {
  auto view = std::make_shared<MZCustomerFilterTagViewController>();
  view->frame = frame;
  return view;
}

void MZCustomerFilterTagViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto self = std::static_pointer_cast<Self>(shared_from_this());
  view()->setFrame(frame);
  tableView = std::make_shared<platform::TableView>(platform::Rect(frame.x(), 0, frame.width(), frame.height()));
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  tableView->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  // No separators below the last row.
  tableView->setTableFooterView(std::make_shared<platform::View>(platform::Rect(0, 0, 1, 1)));
  tableView->registerCell(MZCustomerFilterTagTableViewCell::kIdentifier,
                          [](const std::string& id) { return std::make_shared<MZCustomerFilterTagTableViewCell>(id); });
  // Lies just above the first row, at a negative y inside the table, so it covers no row and
  // scrolls with the content.
  auto hairline = std::make_shared<platform::View>(platform::Rect(0, -0.3, frame.width(), 0.3));
  hairline->setBackgroundColor(platform::Color::rgb255(199, 200, 202));
  tableView->addSubview(hairline);
  tableView->setSeparatorInset({});
  view()->addSubview(tableView);
}

void MZCustomerFilterTagViewController::reloadAllDataWithSearchText(const std::string& text) {
  searchContent = text;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  // The text is stored at once but the rows reload later, so several calls in one turn all draw
  // with the last text. The block does nothing if the controller is gone or its table is not yet
  // made.
  platform::RunLoop::main().post([weak] {
    auto self = weak.lock();
    if (self && self->tableView) self->tableView->reloadData();
  });
}

void MZCustomerFilterTagViewController::resizeFrameTo(platform::Rect rect) {
  frame = rect;
  if (!isViewLoaded()) return;
  view()->setFrame(rect);
  tableView->setFrame(platform::Rect(rect.x(), 0, rect.width(), rect.height()));
}

long MZCustomerFilterTagViewController::numberOfRows(platform::TableView&, long) {
  return dataSourceService ? static_cast<long>(dataSourceService->filterTagsArray().size()) : 0;
}

std::shared_ptr<platform::TableViewCell> MZCustomerFilterTagViewController::cellForRow(platform::TableView& table, platform::IndexPath at) {
  auto cell = std::dynamic_pointer_cast<MZCustomerFilterTagTableViewCell>(table.dequeueReusableCell(MZCustomerFilterTagTableViewCell::kIdentifier, at));
  if (!cell) return std::make_shared<platform::TableViewCell>();
  // The manager needs no null check here, because numberOfRows() reports 0 rows without one.
  const auto& rows = dataSourceService->filterTagsArray();
  // The filter result can shrink after the table has counted its rows, so the row is checked again
  // before it is read.
  if (static_cast<std::size_t>(at.row) < rows.size()) cell->setContentWithTagName(rows[at.row].name, searchContent);
  return cell;
}

void MZCustomerFilterTagViewController::didSelectRow(platform::TableView& table, platform::IndexPath at) {
  table.deselectRow(at, true);
  if (!dataSourceService || static_cast<std::size_t>(at.row) >= dataSourceService->filterTagsArray().size()) return;
  // A copy, because adding the tag may change the filter result it was read from.
  const auto tag = dataSourceService->filterTagsArray()[at.row];
  dataSourceService->addTagWithTagModel(tag);
  if (auto d = delegate.lock()) d->customerFilterTagViewDidModifyUserTag();
}

void MZCustomerFilterTagViewController::scrollViewWillBeginDragging(platform::ScrollView&) {
  // The delegate expects a TableView, so the member is passed instead of the ScrollView argument.
  if (auto d = delegate.lock()) d->customerFilterTagViewWillBeginDragging(*tableView);
}
