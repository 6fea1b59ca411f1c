/*
 * Shows the uniform fee and the shop's freight templates as one list and reports the row that is
 * picked. initData puts up the fee alone, then starts the load; a successful reply rebuilds
 * dataArray with the fee at row 0 and the templates after it, and initDataSource looks up the
 * chosen row again and reloads the table. Row numbers index dataArray directly, so the rows and
 * the array must change together. Picking another row reports it and leaves the screen, while
 * opening a row pushes the fee setting or the template's details.
 */
#include "goods/MZProductFreightViewController.h"

#include "goods/MZFreightService.h"
#include "goods/MZFreightSettingViewController.h"
#include "goods/MZGoodsLook.h"
#include "goods/MZProductFreightCell.h"
#include "goods/MZProductFreightTemplateViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/BarButtonItem.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"

// The text breaks once, after the quoted domain, to fit the two lines the hint label allows.
std::string MZProductFreightViewController::footerText(bool hasTemplates) {
  return std::string(hasTemplates ? kMoreTemplatesHint : kNoTemplatesHint) + "\"" + MZGoodsLook::webSiteDomain() +
         "\"\n通过\"订单——> 物流工具\"新建。";
}

void MZProductFreightViewController::viewDidLoad() {
  setTitle("运费设置");
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  view()->setBackgroundColor(MZGoodsLook::background());
  tableView = MZGoodsLook::groupedTable(view()->bounds());
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, view()->bounds().width(), 15));
  header->setBackgroundColor(MZGoodsLook::background());
  tableView->setTableHeaderView(header);
  footView = std::make_shared<platform::View>(platform::Rect(0, 0, view()->bounds().width(), 44));
  auto hint = std::make_shared<platform::Label>();
  hint->setFrame(platform::Rect(0, -5, view()->bounds().width(), 44));
  hint->setTag(10);
  hint->setTextAlignment(platform::TextAlignment::Center);
  hint->setNumberOfLines(2);
  hint->setFont(platform::Font::system(14));
  hint->setTextColor(MZGoodsLook::darkText());
  footView->addSubview(hint);
  tableView->setTableFooterView(footView);
  viewModel = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(viewModel);
  tableView->setDelegate(viewModel);
  view()->addSubview(tableView);
  // The footer, the table and its view model must exist by now: initData runs initDataSource at
  // once, which works on all three.
  initData();
}

void MZProductFreightViewController::initData() {
  dataArray = {MZFreightModel::uniformFee(postFee)};
  initDataSource();
  List::Source source;
  source.paged = false;
  source.fetch = [](const MZListRequest&, platform::Completion<List::Reply> done) {
    MZFreightService::getFreightTemplatesWithCompletionBlock({[done](platform::Result<MZFreightService::Templates> result) {
      done(result ? List::Reply(std::move(*result)) : List::Reply(result.error()));
    }, "freight templates"});
  };
  // The uniform fee is always offered and the footer says whether the shop has templates, so the
  // screen places no placeholder.
  list_ = List::bind(std::static_pointer_cast<MZProductFreightViewController>(shared_from_this()), tableView,
                     std::move(source), &MZProductFreightViewController::showTemplates,
                     MZListLook().pull().error(kFailedText).noMore("").ownPlaceholder());
  list_->load();
}

void MZProductFreightViewController::showTemplates(const std::vector<std::shared_ptr<MZFreightModel>>& templates) {
  dataArray = {MZFreightModel::uniformFee(postFee)};
  dataArray.insert(dataArray.end(), templates.begin(), templates.end());
  // Set before initDataSource, which chooses the footer text by it; a reply with no templates
  // counts as read too.
  templatesRead_ = true;
  initDataSource();
}

void MZProductFreightViewController::initDataSource() {
  viewModel->sectionModelArray.clear();
  auto section = std::make_shared<PLSTableViewSectionModel>();
  section->headerHeight = 0;
  section->footerHeight = 0;
  // Row 0 is the fee, so a size of 1 means no templates and 3 means two.
  const bool hasTemplates = dataArray.size() > 1;
  // Until the templates are read, nothing says whether the shop has any.
  if (auto hint = std::dynamic_pointer_cast<platform::Label>(footView->viewWithTag(10)))
    hint->setText(templatesRead_ ? footerText(hasTemplates) : std::string());

  // A missing id and 0 both stand for the uniform fee. Any other id is looked up among the rows:
  // if templates with ids 7 and 9 are loaded and 9 is wanted, row 2 becomes current. If the id is
  // not found, currentIndex and choiceKnown_ keep their values, and if no templates are loaded,
  // row 0 is marked but choiceKnown_ is not set.
  const std::int64_t wanted = delivery_template_id.value_or(0);
  if (wanted == 0) {
    currentIndex = {0, 0};
    choiceKnown_ = true;
  } else if (hasTemplates) {
    for (std::size_t row = 0; row < dataArray.size(); ++row) {
      if (dataArray[row]->id == wanted) {
        currentIndex = {0, static_cast<long>(row)};
        choiceKnown_ = true;
        break;
      }
    }
  } else {
    currentIndex = {0, 0};
  }

  // The blocks reach the screen through a weak pointer, because the screen owns the view model
  // that holds them.
  std::weak_ptr<MZProductFreightViewController> weak =
      std::static_pointer_cast<MZProductFreightViewController>(shared_from_this());
  for (std::size_t row = 0; row < dataArray.size(); ++row) {
    auto cellModel = std::make_shared<PLSTableViewCellModel>();
    cellModel->height = kRowHeight;
    cellModel->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = std::dynamic_pointer_cast<MZProductFreightCell>(
          table.dequeueReusableCell(MZProductFreightCell::kReuseIdentifier));
      if (!cell) cell = MZProductFreightCell::make();
      auto self = weak.lock();
      if (!self) return std::static_pointer_cast<platform::TableViewCell>(cell);
      const bool chosen = indexPath.row == self->currentIndex.row;
      cell->selectBtn->setSelected(chosen);
      cell->selectBackgroundBtn->setSelected(chosen);
      // Read when the row is rendered, so a fee saved later shows after a reload of its row alone.
      cell->setViewsByModel(self->dataArray.at(static_cast<std::size_t>(indexPath.row)));
      // Assigned on every render, since a reused cell still holds the block, and so the row index,
      // of its former place.
      cell->selectBtnBlock = [weak, indexPath](platform::Button& button) {
        if (auto screen = weak.lock()) screen->choose(indexPath, button);
      };
      cell->detailBlock = [weak, indexPath] {
        if (auto screen = weak.lock()) screen->open(indexPath);
      };
      return std::static_pointer_cast<platform::TableViewCell>(cell);
    };
    cellModel->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
      table.deselectRow(indexPath, false);
      if (auto self = weak.lock()) self->open(indexPath);
    };
    section->cellModelArray.push_back(cellModel);
  }
  viewModel->sectionModelArray.push_back(section);
  tableView->reloadData();
}

void MZProductFreightViewController::choose(platform::IndexPath indexPath, platform::Button& button) {
  // A tap on the current row reports nothing here and only leaves the screen.
  if (indexPath.row != currentIndex.row) {
    button.setSelected(true);
    // If the old row has no cell at the moment there is nothing to unmark; the render block sets
    // the mark from currentIndex. The lookup must come before currentIndex moves on.
    if (auto old = std::dynamic_pointer_cast<MZProductFreightCell>(tableView->cellForRow(currentIndex))) {
      old->selectBtn->setSelected(false);
      old->selectBackgroundBtn->setSelected(false);
    }
    currentIndex = indexPath;
    choiceKnown_ = true;
    if (backblock) backblock(dataArray.at(static_cast<std::size_t>(currentIndex.row)));
  }
  if (auto nav = navigationController()) nav->popViewController(true);
}

void MZProductFreightViewController::open(platform::IndexPath indexPath) {
  auto nav = navigationController();
  if (!nav) return;
  if (indexPath.row == 0) {
    auto setting = std::make_shared<MZFreightSettingViewController>();
    setting->freightValue = postFee;
    std::weak_ptr<MZProductFreightViewController> weak =
        std::static_pointer_cast<MZProductFreightViewController>(shared_from_this());
    setting->saveBlock = [weak](std::int64_t fen) {
      auto self = weak.lock();
      if (!self) return;
      // postFee is updated along with the entry, so that a later rebuild of the list starts from
      // the new fee.
      self->postFee = fen;
      self->dataArray[0] = MZFreightModel::uniformFee(fen);
      self->tableView->reloadRows({{0, 0}}, platform::TableRowAnimation::Automatic);
    };
    nav->pushViewController(setting, true);
    return;
  }
  auto detail = std::make_shared<MZProductFreightTemplateViewController>();
  detail->freightModel = dataArray.at(static_cast<std::size_t>(indexPath.row));
  nav->pushViewController(detail, true);
}

void MZProductFreightViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  // With row 0 current, this also carries out a fee changed in the setting screen, since saveBlock
  // replaced the entry in dataArray.
  if (choiceKnown_ && backblock) backblock(dataArray.at(static_cast<std::size_t>(currentIndex.row)));
}
