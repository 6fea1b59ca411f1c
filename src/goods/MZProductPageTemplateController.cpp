/*
 * Offers two fixed page templates as picture cells and reports the id of the chosen one. initUI
 * builds the outer table and the collection view, and initData then sets the selected row and
 * builds two table rows, the second of which hosts the collection view. A tap either reaches the
 * item directly or, when a custom template is in use, goes through the cell's own button and a
 * confirmation; both ways lead to chooseItem, which stores the row, reports it and leaves. Rows
 * index titleItems, and the same number travels as the cell's tag.
 */
#include "goods/MZProductPageTemplateController.h"

#include "goods/MZGoodsLook.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZBarButtonItem.h"
#include "ui/PLAlertView.h"

namespace {

constexpr const char* kCommonTitle = "普通版";
constexpr const char* kConciseTitle = "简洁流畅版";

}  // namespace

MZProductTemplateCell::MZProductTemplateCell(std::string reuseIdentifier)
    : platform::CollectionViewCell(std::move(reuseIdentifier)) {
  templateTitle = std::make_shared<platform::Label>();
  templateTitle->setFont(platform::Font::system(14));
  templateTitle->setTextColor(MZGoodsLook::darkText());
  templateTitle->setTextAlignment(platform::TextAlignment::Center);
  templateImg = std::make_shared<platform::ImageView>();
  templateBtn = std::make_shared<platform::Button>();
  templateBtn->titleLabel()->setFont(platform::Font::system(13));
  // The template in use is the button's selected state: its title, colour and tick.
  templateBtn->setTitle(std::string(kUseThis));
  templateBtn->setTitleColor(MZGoodsLook::greyText());
  templateBtn->setTitle(std::string(kInUse), platform::kStateSelected);
  templateBtn->setTitleColor(platform::Color::rgb255(51, 204, 0), platform::kStateSelected);
  templateBtn->setImage(MZGoodsLook::picture("list_edit_selected"), platform::kStateSelected);
  selectButton = std::make_shared<platform::Button>();
  setIsSelected(false);
}

// Adds the subviews and the tap action here and not in the constructor, because shared_from_this
// needs a shared pointer that already owns the cell. The check on the title's superview makes that
// part run once, however often the cell moves; the frames are worked out again on each move.
void MZProductTemplateCell::willMoveToSuperview(platform::View* superview) {
  platform::CollectionViewCell::willMoveToSuperview(superview);
  if (!templateTitle->superview()) {
    auto content = contentView();
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{templateImg, templateTitle,
                                                                                  templateBtn, selectButton}) {
      content->addSubview(view);
    }
    std::weak_ptr<MZProductTemplateCell> weak = std::static_pointer_cast<MZProductTemplateCell>(shared_from_this());
    selectButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = weak.lock()) self->selectTemplate();
    });
  }
  const double w = bounds().width();
  const double h = bounds().height();
  // A cell 230 high gives the picture 0 to 170, the title 170 to 195 and the button 198 to 228;
  // the select button covers the whole cell.
  templateImg->setFrame(platform::Rect(0, 0, w, h - 60));
  templateTitle->setFrame(platform::Rect(0, h - 60, w, 25));
  templateBtn->setFrame(platform::Rect(0, h - 32, w, 30));
  selectButton->setFrame(platform::Rect(0, 0, w, h));
  // The button only shows the state, so it must let taps pass to the item or the select button.
  templateBtn->setUserInteractionEnabled(false);
  setIsSelected(isSelected_);
}

void MZProductTemplateCell::setIsSelected(bool selected) {
  isSelected_ = selected;
  templateBtn->setSelected(selected);
}

void MZProductTemplateCell::setTemplateType(std::int64_t type) {
  // Any other id leaves the title and picture as they were.
  if (type != -1 && type != -2) return;
  // The picture is found by way of the title: -1 gives kCommonTitle, which gives
  // template_product_common.
  const std::string title = MZProductPageTemplateController::titleForTemplate(type);
  templateTitle->setText(title);
  templateImg->setImage(MZGoodsLook::picture(imageNameWithTitle(title)));
}

std::string MZProductTemplateCell::imageNameWithTitle(const std::string& title) {
  if (title == kCommonTitle) return "template_product_common";
  if (title == kConciseTitle) return "template_product_concise_fluent";
  return {};
}

std::string MZProductTemplateCell::noticeMessage() {
  return "若使用该模版，手机端无法切换回自定义模版。\n如需切换回自定义模版，可登录" + MZGoodsLook::webSiteDomain() +
         " 选择“商品”－“商品页模版”进行修改。";
}

void MZProductTemplateCell::selectTemplate() {
  if (!isSelectCustomTemplate) {
    confirmSelectTemplate();
    return;
  }
  std::weak_ptr<MZProductTemplateCell> weak = std::static_pointer_cast<MZProductTemplateCell>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", noticeMessage(), "取消", {"确定"}, [weak](const PLPlatformAlert&, long index) {
    // Only index 0 goes on to the choice; any other answer leaves the selection alone.
    if (index != 0) return;
    if (auto self = weak.lock()) self->confirmSelectTemplate();
  });
}

void MZProductTemplateCell::confirmSelectTemplate() {
  // Confirming the template already in use does nothing: no callback runs and the screen stays.
  if (isSelected_) return;
  setIsSelected(true);
  // The tag is the item's row, set in cellForItem, and not a template id.
  if (SelectBlcok) SelectBlcok(tag());
}

std::string MZProductPageTemplateController::titleForTemplate(std::int64_t id) {
  if (id == -1) return kCommonTitle;
  if (id == -2) return kConciseTitle;
  return {};
}

void MZProductPageTemplateController::viewDidLoad() {
  // initUI has to come first, because initData fills the view model and reloads the table it
  // creates.
  initUI();
  initData();
}

void MZProductPageTemplateController::initUI() {
  setTitle("商品页模版");
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZProductPageTemplateController::backToLastVC), shared_from_this()));
  view()->setBackgroundColor(MZGoodsLook::background());
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setBackgroundColor(MZGoodsLook::background());
  viewModel = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(viewModel);
  tableView->setDelegate(viewModel);
  view()->addSubview(tableView);

  platform::CollectionViewFlowLayout layout;
  layout.sectionInset = {15, 15, 15, 15};
  layout.minimumInteritemSpacing = 10;
  // Starts with no height; the render block in initData gives it its real frame.
  collectionView = std::make_shared<platform::CollectionView>(platform::Rect(0, 0, view()->bounds().width(), 0), layout);
  collectionView->setBackgroundColor(MZGoodsLook::background());
  collectionView->registerCell(MZProductTemplateCell::kReuseIdentifier,
                               [](const std::string& id) { return std::make_shared<MZProductTemplateCell>(id); });
  auto self = std::static_pointer_cast<MZProductPageTemplateController>(shared_from_this());
  collectionView->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(self));
  collectionView->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(self));
}

void MZProductPageTemplateController::initData() {
  // Stays at kNoRow when templateType is neither -1 nor -2, so no cell is marked and leaving
  // without a choice reports nothing.
  selectRow = kNoRow;
  // Filled before the rows are built, since rowHeight counts these entries.
  titleItems = {-1, -2};
  for (std::size_t i = 0; i < titleItems.size(); ++i) {
    if (titleItems[i] == templateType) {
      selectRow = static_cast<std::int64_t>(i);
      break;
    }
  }
  viewModel->sectionModelArray.clear();
  std::weak_ptr<MZProductPageTemplateController> weak =
      std::static_pointer_cast<MZProductPageTemplateController>(shared_from_this());
  for (long section = 0; section < 2; ++section) {
    auto sectionModel = std::make_shared<PLSTableViewSectionModel>();
    sectionModel->headerHeight = 0;
    sectionModel->footerHeight = 0;
    auto row = std::make_shared<PLSTableViewCellModel>();
    row->height = rowHeight(section);
    row->renderBlock = [weak, section](platform::IndexPath, platform::TableView&) {
      auto cell = std::make_shared<platform::TableViewCell>();
      auto self = weak.lock();
      if (self && section == 1) {
        // The one collection view is reused in each cell made here, so its frame is set again from
        // the current width.
        self->collectionView->setFrame(platform::Rect(0, 0, self->view()->bounds().width(), self->rowHeight(1)));
        cell->contentView()->addSubview(self->collectionView);
        self->collectionView->reloadData();
      }
      if (self && section == 0) cell->setHidden(!self->customeTemplateName);
      return cell;
    };
    sectionModel->cellModelArray.push_back(row);
    viewModel->sectionModelArray.push_back(sectionModel);
  }
  tableView->reloadData();
}

platform::Size MZProductPageTemplateController::itemSize() {
  // Takes off the two side insets of 15 and the spacing of 10, then shares the rest between two
  // columns. A view 320 wide gives 140 by 230, and the height keeps that ratio at other widths;
  // these numbers must follow the layout set in initUI.
  const double width = (view()->bounds().width() - 30 - 10) / 2;
  return {width, width / 140 * 230};
}

double MZProductPageTemplateController::rowHeight(long section) {
  if (section == 0) return customeTemplateName ? kCustomRowHeight : 0;
  // Rounds up to whole rows of two: 2 items give 3 / 2 = 1 row, 3 would give 2. Each row adds 30
  // to the item height, so at a width of 320 the two templates need 260.
  const auto itemRows = static_cast<double>((titleItems.size() + 1) / 2);
  return itemRows * (itemSize().height + 30);
}

long MZProductPageTemplateController::numberOfItems(platform::CollectionView&, long) {
  return static_cast<long>(titleItems.size());
}

std::shared_ptr<platform::CollectionViewCell> MZProductPageTemplateController::cellForItem(
    platform::CollectionView& view, platform::IndexPath indexPath) {
  auto cell = std::static_pointer_cast<MZProductTemplateCell>(
      view.dequeueReusableCell(MZProductTemplateCell::kReuseIdentifier, indexPath));
  cell->setTemplateType(titleItems.at(static_cast<std::size_t>(indexPath.row)));
  cell->isSelectCustomTemplate = customeTemplateName.has_value();
  // The cell's own control, which warns before a custom template is given up, lies over the item
  // only then; otherwise a tap reaches the item, which chooses it and leaves.
  cell->selectButton->setHidden(!cell->isSelectCustomTemplate);
  cell->setTag(indexPath.row);
  // Set on every dequeue, because a reused cell may carry the mark of another row.
  cell->setIsSelected(indexPath.row == selectRow);
  std::weak_ptr<MZProductPageTemplateController> weak =
      std::static_pointer_cast<MZProductPageTemplateController>(shared_from_this());
  // A fixed template confirmed after the warning is chosen as a tap on its item chooses it.
  cell->SelectBlcok = [weak](long index) {
    if (auto self = weak.lock()) self->chooseItem(index);
  };
  return cell;
}

std::optional<platform::Size> MZProductPageTemplateController::sizeForItem(platform::CollectionView&,
                                                                           platform::IndexPath) {
  return itemSize();
}

void MZProductPageTemplateController::didSelectItem(platform::CollectionView&, platform::IndexPath indexPath) {
  chooseItem(indexPath.row);
}

void MZProductPageTemplateController::chooseItem(long index) {
  // Guards the lookup in handBack, which would throw on a row outside titleItems.
  if (index < 0 || index >= static_cast<long>(titleItems.size())) return;
  selectRow = index;
  collectionView->reloadData();
  handBack();
}

// Leaving by the back button also reports the current row, even if it was not changed.
void MZProductPageTemplateController::backToLastVC() { handBack(); }

void MZProductPageTemplateController::handBack() {
  if (confirmTemplateBlock && selectRow != kNoRow) {
    confirmTemplateBlock(titleItems.at(static_cast<std::size_t>(selectRow)));
  }
  if (auto nav = navigationController()) nav->popViewController(true);
}
