/*
 * Shows a table of two goods types and hands the tapped one to confirmTypeBlock before leaving the
 * screen. viewDidLoad builds the table and its view model, then initDataSource fills a single
 * section whose blocks draw the rows, answer taps and build the footer notes. The blocks hold the
 * controller weakly, because it owns the view model that in turn owns them. productType is read
 * each time a row is drawn, and a tap does not change it here.
 */
#include "goods/MZProductTypeController.h"

#include "goods/MZGoodsLook.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

// The order here is the order on screen, and each type value is what a tap passes to
// confirmTypeBlock.
const MZProductTypeController::Row MZProductTypeController::kRows[2] = {
    {kPhysical, "实物商品", "物流发货"},
    {kVirtual, "虚拟商品", "无需物流"},
};

void MZProductTypeController::viewDidLoad() {
  setTitle("商品类型");
  view()->setBackgroundColor(MZGoodsLook::background());
  tableView = MZGoodsLook::groupedTable(view()->bounds());
  // The row renderer uses the dequeued cell without a null check, so the identifier has to be
  // registered before initDataSource reloads the table.
  tableView->registerCell(MZProductTypeCell::kReuseIdentifier,
                          [](const std::string& id) {
                            return std::make_shared<MZProductTypeCell>(platform::CellStyle::Default, id);
                          });
  viewModel = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(viewModel);
  tableView->setDelegate(viewModel);
  view()->addSubview(tableView);
  initDataSource();
}

std::shared_ptr<platform::View> MZProductTypeController::footer(platform::TableView& table) const {
  const double width = table.bounds().width();
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 64));
  // The second note starts just under the first, counted from the top rather than from the first's y.
  double y = 9;
  for (const char* note : {kPhysicalNote, kVirtualNote}) {
    auto label = std::make_shared<platform::Label>();
    label->setFrame(platform::Rect(15, y, width - 20, 0));
    label->setFont(platform::Font::system(14));
    label->setTextColor(MZGoodsLook::greyText());
    label->setNumberOfLines(0);
    label->setText(note);
    // With no line limit, the text wraps inside the width set above and the label takes the height
    // it needs, which the next position is computed from.
    label->sizeToFit();
    footer->addSubview(label);
    // If the first note is 17 high, it runs from 9 to 26 and the second starts at 28. The sum
    // leaves out the current y, so it holds for two notes only.
    y = label->frame().height() + 11;
  }
  return footer;
}

void MZProductTypeController::initDataSource() {
  viewModel->sectionModelArray.clear();
  auto section = std::make_shared<PLSTableViewSectionModel>();
  section->headerHeight = 15;
  section->headerView = std::make_shared<platform::View>(platform::Rect(0, 0, tableView->bounds().width(), 15));
  section->footerHeight = 88;
  std::weak_ptr<MZProductTypeController> weak = std::static_pointer_cast<MZProductTypeController>(shared_from_this());
  section->footerViewRenderBlock = [weak](long, platform::TableView& table) -> std::shared_ptr<platform::View> {
    auto self = weak.lock();
    return self ? self->footer(table) : nullptr;
  };
  for (const auto& row : kRows) {
    auto cellModel = std::make_shared<PLSTableViewCellModel>();
    cellModel->height = 45;
    cellModel->renderBlock = [weak, row](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = std::static_pointer_cast<MZProductTypeCell>(
          table.dequeueReusableCell(MZProductTypeCell::kReuseIdentifier, indexPath));
      // Set on every draw, since a reused cell may have shown the other type, and the selection
      // block reads the type back from the cell.
      cell->type = row.type;
      auto self = weak.lock();
      const bool checked = self && self->productType == row.type;
      // The mark is made the first time a cell is drawn for the chosen type and then stays with
      // it. A cell that was never checked has none, hence the null test before the highlight is
      // set.
      if (checked && !cell->checkMark) {
        auto image = MZGoodsLook::picture("type_check");
        const double imageHeight = image ? image->size().height : 12;
        cell->checkMark = std::make_shared<platform::ImageView>(platform::Rect(15, (44 - imageHeight) / 2 + 1, 12, 12));
        // The tick is drawn only on the chosen type, as the mark's highlighted picture.
        cell->checkMark->setHighlightedImage(image);
        cell->contentView()->addSubview(cell->checkMark);
      }
      if (cell->checkMark) cell->checkMark->setHighlighted(checked);
      auto content = cell->contentView();
      auto title = std::dynamic_pointer_cast<platform::Label>(content->viewWithTag(MZProductTypeCell::kTitleTag));
      if (!title) {
        title = std::make_shared<platform::Label>();
        title->setTag(MZProductTypeCell::kTitleTag);
        title->setFrame(platform::Rect(32, 0, 100, 44));
        title->setFont(platform::Font::system(16));
        title->setTextColor(MZGoodsLook::darkText());
        content->addSubview(title);
      }
      title->setText(row.title);
      auto hint = std::dynamic_pointer_cast<platform::Label>(content->viewWithTag(MZProductTypeCell::kHintTag));
      if (!hint) {
        hint = std::make_shared<platform::Label>();
        hint->setTag(MZProductTypeCell::kHintTag);
        // In a content view 320 wide the hint spans 210 to 310; the flexible left margin keeps
        // that gap of 10 on the right when the width changes.
        hint->setFrame(platform::Rect(content->bounds().width() - 110, 0, 100, 44));
        hint->setTextAlignment(platform::TextAlignment::Right);
        hint->setFont(platform::Font::system(16));
        hint->setTextColor(MZGoodsLook::greyText());
        hint->setAutoresizingMask(platform::View::kFlexibleLeftMargin | platform::View::kFlexibleHeight);
        content->addSubview(hint);
      }
      hint->setText(row.hint);
      return std::static_pointer_cast<platform::TableViewCell>(cell);
    };
    cellModel->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
      auto self = weak.lock();
      if (!self) return;
      // Without a cell of this class nothing is reported, but the screen still closes.
      if (auto cell = std::dynamic_pointer_cast<MZProductTypeCell>(table.cellForRow(indexPath))) {
        if (self->confirmTypeBlock) self->confirmTypeBlock(cell->type);
      }
      if (auto nav = self->navigationController()) nav->popViewController(true);
    };
    section->cellModelArray.push_back(cellModel);
  }
  viewModel->sectionModelArray.push_back(section);
  tableView->reloadData();
}
