#include "orders/MZLogisticsListController.h"

#include "goods/MZGoodsLook.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "ui/MZViewControllerLoader.h"

std::vector<MZLogisticsItem> MZLogisticsListController::matching(const std::vector<MZLogisticsItem>& all,
                                                                 const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  const auto wanted = platform::toLowerCase(text.substr(first, last - first + 1));
  std::vector<MZLogisticsItem> out;
  for (const auto& item : all) {
    if (platform::toLowerCase(item.name).find(wanted) != std::string::npos) out.push_back(item);
  }
  return out;
}

void MZLogisticsListController::viewDidLoad() {
  setTitle("选择物流公司");
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  const double width = view()->bounds().width();
  searchBar = std::make_shared<platform::SearchBar>();
  searchBar->setFrame(platform::Rect(0, 0, width, 44));
  searchBar->setBackgroundColor(platform::Color::whiteColor());
  searchBar->setClipsToBounds(true);
  auto line = std::make_shared<platform::View>(platform::Rect(0, 43.5, width, 0.5));
  line->setBackgroundColor(MZGoodsLook::separator());
  searchBar->addSubview(line);
  searchBar->setDelegate(std::dynamic_pointer_cast<platform::SearchBarDelegate>(shared_from_this()));
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView->setSeparatorInset({0, 15, 0, 0});
  tableView->setTableHeaderView(searchBar);
  tableView->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableView);
  model_ = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(model_);
  tableView->setDelegate(model_);
  loadData();
}

void MZLogisticsListController::loadData() {
  auto list = MZLogisticsItem::loadBundledList();
  if (!list) {
    platform::logError("logistics list: " + list.error().message);
    list = std::vector<MZLogisticsItem>{};
  }
  logisticsArray = std::move(*list);
  for (const auto& item : logisticsArray) {
    if (item.nId == logisticsId) selectedItem = item;
  }
  build();
}

void MZLogisticsListController::build() {
  const double width = tableView->bounds().width();
  std::weak_ptr<MZLogisticsListController> weak = std::static_pointer_cast<MZLogisticsListController>(shared_from_this());
  auto section = std::make_shared<PLSTableViewSectionModel>();
  const auto& shown = searching_ ? searchArray : logisticsArray;
  for (const auto& item : shown) {
    auto r = std::make_shared<PLSTableViewCellModel>();
    r->height = 44;
    const bool marked = item.nId == logisticsId;
    r->renderBlock = [width, item, marked](platform::IndexPath, platform::TableView&) {
      auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "logisticsCell");
      cell->setFrame(platform::Rect(0, 0, width, 44));
      auto name = std::make_shared<platform::Label>();
      name->setFrame(platform::Rect(15, 0, width - 60, 44));
      name->setText(item.name);
      name->setTag(kNameTag);
      cell->contentView()->addSubview(name);
      auto mark = std::make_shared<platform::ImageView>(MZGoodsLook::picture("logistics_selected"));
      mark->setFrame(platform::Rect(width - 37, 11, 22, 22));
      mark->setTag(kMarkTag);
      mark->setHidden(!marked);
      cell->contentView()->addSubview(mark);
      return cell;
    };
    r->selectionBlock = [weak](platform::IndexPath path, platform::TableView& table) {
      table.deselectRow(path, true);
      if (auto self = weak.lock()) self->choose(path.row);
    };
    section->cellModelArray.push_back(r);
  }
  model_->sectionModelArray = {section};
  tableView->reloadData();
}

void MZLogisticsListController::searchStringForResult(const std::string& text) {
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  searchArray = matching(logisticsArray, text);
  searching_ = text.find_first_not_of(" \t") != std::string::npos;
  build();
  if (searching_ && searchArray.empty()) MZViewControllerLoader::addEmptyIndicatorIn(view(), kNoMatch, "");
}

void MZLogisticsListController::searchBarCancelButtonClicked(platform::SearchBar& bar) {
  bar.setText("");
  bar.resignFirstResponder();
  searchStringForResult("");
}

void MZLogisticsListController::choose(long row) {
  const auto& shown = searching_ ? searchArray : logisticsArray;
  if (row < 0 || row >= static_cast<long>(shown.size())) return;
  const MZLogisticsItem item = shown[static_cast<std::size_t>(row)];
  if (searching_) {
    searchBar->resignFirstResponder();
    searching_ = false;
  }
  selectedItem = item;
  logisticsId = item.nId;
  build();
  if (finishBlock) finishBlock(item);
  if (auto nav = navigationController()) nav->popViewController(true);
}
