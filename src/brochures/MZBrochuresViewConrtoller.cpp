/*
 * Shows the shop's brochures as a table with one section per brochure, reads them page by page
 * through a list binding, and opens the editor, the preview or the share sheet from a row's
 * buttons. viewDidLoad builds the views and binds the list, and each later appearance asks for
 * page 1 through that binding. A reply runs from the service through the fetch closure into the
 * list, showBrochures keeps a copy of the items, and the table's callbacks read that copy. The
 * closures hold the screen weakly, so a late reply or tap does nothing once it is gone.
 */
#include "brochures/MZBrochuresViewConrtoller.h"

#include <fstream>
#include <sstream>

#include "brochures/MZBrochureCell.h"
#include "brochures/MZBrochureScreens.h"
#include "brochures/MZBrochureService.h"
#include "brochures/MZBrochureSharing.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/web/HtmlDocument.h"
#include "ui/MZColorManager.h"

namespace {

constexpr const char* kDefaultError = "服务器请求错误";

}  // namespace

void MZBrochuresViewConrtoller::registerScreens() { MZBrochureScreens::registerScreens(); }

// shared_from_this needs a shared_ptr that already owns the screen, so this cannot be used while
// the screen is being constructed.
std::shared_ptr<MZBrochuresViewConrtoller> MZBrochuresViewConrtoller::self() {
  return std::static_pointer_cast<MZBrochuresViewConrtoller>(shared_from_this());
}

std::string MZBrochuresViewConrtoller::emptyText() {
  std::ifstream file(platform::Bundle::resourcePath(kEmptyResource), std::ios::binary);
  // An unreadable page is logged and gives "", so viewDidLoad carries on with a blank empty view.
  if (!file) {
    platform::logError(std::string("no brochure empty page ") + kEmptyResource);
    return {};
  }
  std::stringstream html;
  html << file.rdbuf();
  return platform::HtmlDocument::parse(html.str()).text();
}

void MZBrochuresViewConrtoller::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  auto me = self();
  // The button and the list source are held by the screen and hold these closures in turn; a
  // strong pointer in them would close a cycle and keep the screen alive.
  std::weak_ptr<MZBrochuresViewConrtoller> weak = me;
  const auto bounds = view()->bounds();

  // initialize
  tableview = std::make_shared<platform::TableView>(platform::Rect(0, 0, bounds.width(), bounds.height() - 60),
                                                    platform::TableViewStyle::Plain);
  tableview->registerCell(MZBrochureCell::kIdentifier,
                          [](const std::string& id) { return std::make_shared<MZBrochureCell>(id); });
  tableview->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(me));
  tableview->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  tableview->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableview);

  // The button sits in the 60 points the table leaves free. On a view 600 high the table ends at
  // 540 and the button runs from 550 to 590, with 10 points clear above, below and at both sides.
  addBrochureBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(10, bounds.height() - 50, bounds.width() - 20, 40));
  addBrochureBtn->setTitle(std::string("新建宣传册"));
  addBrochureBtn->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(255, 80, 80)));
  addBrochureBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->gotoAddBrochureVC();
  });
  view()->addSubview(addBrochureBtn);
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));

  emptyView = std::make_shared<platform::TextView>(platform::Rect(15, 40, bounds.width() - 30, 200));
  emptyView->setEditable(false);
  emptyView->setFont(platform::Font::system(14));
  // The page's paragraphs stay; the text shows in the view's one font and one colour.
  emptyView->setText(emptyText());
  emptyView->setTextColor(platform::Color::rgb255(80, 80, 80));
  // Only a list the server says is empty shows it: not while page 1 is asked, nor after a failure.
  emptyView->setHidden(true);
  view()->addSubview(emptyView);

  List::Source source;
  source.pageSize = static_cast<std::size_t>(MZBrochureService::kPageSize);
  // A full page means there may be another. With 20 a page, 19 rows end the list at once, while
  // exactly 40 brochures cost a third request, whose empty answer ends it.
  source.hasMoreAfter = [](std::size_t, std::size_t count) { return count == MZBrochureService::kPageSize; };
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    // With the screen gone the request is not sent, and the completion is abandoned explicitly
    // instead of being dropped without a word.
    if (!weak.lock()) return done.abandon();
    MZBrochureService::getBrochureListWithPage(
        static_cast<std::int64_t>(request.page),
        {[done](platform::Result<MZBrochureService::Brochures> brochures) {
           // A failure leaves here with its error, because the loop below may read the value of a
           // successful result only.
           if (!brochures) return done(List::Reply(brochures.error()));
           List::Items items;
           // Each model is moved out of the reply into a shared pointer, so the list, `shown` and
           // the row buttons all refer to one object.
           for (auto& brochure : *brochures) items.push_back(std::make_shared<MZBrochureModel>(std::move(brochure)));
           done(List::Reply(std::move(items)));
         },
         "brochure list"});
  };
  source.answered = [weak](const MZListRequest& request, std::span<const Brochure>,
                           const std::optional<platform::Error>& failure) {
    auto self = weak.lock();
    if (!self || failure) return;
    // Only a successful page 1 chooses between the table and the empty text; a failure or a later
    // page leaves the choice as it was. checkEmpty reads the list's items, so they must already
    // hold the reply when this is called.
    if (request.page <= 1) self->checkEmpty();
  };
  // The list's own empty text stands in for the placeholder; a later empty page says nothing. A
  // pull asks page 1 again, so a failed first read need not wait for the screen to come back.
  list = List::bind(me, tableview, std::move(source), &MZBrochuresViewConrtoller::showBrochures,
                    MZListLook().error(kDefaultError).noMore("").waitOnMore().ownPlaceholder().pull());
}

// Reading again here picks up what was added or changed on a screen pushed over this one.
// viewDidLoad must have run first, since it makes `list`.
void MZBrochuresViewConrtoller::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  loadBrochuresData();
}

void MZBrochuresViewConrtoller::loadBrochuresData() {
  // The rows shown stay while page 1 is read again, and when that fails.
  list->refresh();
}

void MZBrochuresViewConrtoller::loadMoreBrochure() { list->loadMore(); }

// Copies the pointers, not the models. The section count and the cells both come from this copy,
// so they agree with each other whatever the list does to its own items.
void MZBrochuresViewConrtoller::showBrochures(const std::vector<Brochure>& brochures) { shown = brochures; }

// Leaves exactly one of the two views visible, so a later page 1 with rows brings the table back.
void MZBrochuresViewConrtoller::checkEmpty() {
  const bool any = !list->items().empty();
  emptyView->setHidden(any);
  tableview->setHidden(!any);
}

std::shared_ptr<platform::TableViewCell> MZBrochuresViewConrtoller::cellForRow(platform::TableView& table,
                                                                              platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<MZBrochureCell>(table.dequeueReusableCell(MZBrochureCell::kIdentifier, indexPath));
  if (!cell) cell = std::make_shared<MZBrochureCell>(MZBrochureCell::kIdentifier);
  const auto section = static_cast<std::size_t>(indexPath.section);
  // The section is the brochure's index, as each section has one row. An index past the end gets a
  // bare cell, and a negative one turns into a huge unsigned number and stops here too.
  if (section >= shown.size()) return cell;
  // Copying the pointer lets the button closures keep this brochure even after `shown` is
  // replaced.
  const Brochure brochure = shown[section];
  cell->setViewsByBrochureModel(*brochure);
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  std::weak_ptr<MZBrochuresViewConrtoller> weak = self();
  // Cells are reused and actions add up. Without this, a cell that served section 0 and then
  // section 7 would open both brochures on one tap.
  for (const auto& button : {cell->editBtn, cell->previewBtn, cell->shareBtn}) button->removeAllActions();
  cell->editBtn->addAction(platform::kTouchUpInside, [weak, brochure](platform::Control&) {
    if (auto self = weak.lock()) self->gotoEditWithBrochure(brochure);
  });
  cell->previewBtn->addAction(platform::kTouchUpInside, [weak, brochure](platform::Control&) {
    if (auto self = weak.lock()) self->gotoPreviewWithBrochure(brochure);
  });
  cell->shareBtn->addAction(platform::kTouchUpInside, [weak, brochure](platform::Control&) {
    if (auto self = weak.lock()) self->shareBrochureWithBrochure(brochure);
  });
  return cell;
}

std::shared_ptr<platform::View> MZBrochuresViewConrtoller::viewForFooter(platform::TableView&, long) {
  // The clear footer, 20 points high by heightForFooter, is the gap between one brochure and the
  // next.
  auto footer = std::make_shared<platform::View>();
  footer->setBackgroundColor(platform::Color::clear());
  return footer;
}

// A null brochure means there is none to edit, so the editor starts a new one;
// gotoEditWithBrochure takes the same road with the row's brochure.
void MZBrochuresViewConrtoller::gotoAddBrochureVC() { MZBrochureScreens::pushEditor(*this, nullptr); }

void MZBrochuresViewConrtoller::gotoEditWithBrochure(const Brochure& brochure) {
  MZBrochureScreens::pushEditor(*this, brochure);
}

void MZBrochuresViewConrtoller::gotoPreviewWithBrochure(const Brochure& brochure) {
  if (brochure) MZBrochureScreens::pushPreview(*this, brochure, true);
}

// The null check comes first because both the title and the share sheet dereference the brochure.
void MZBrochuresViewConrtoller::shareBrochureWithBrochure(const Brochure& brochure) {
  if (brochure) MZBrochureSharing::showShareSheet(self(), *brochure, MZBrochureSharing::listShareTitle(*brochure));
}
