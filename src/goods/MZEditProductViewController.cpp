/*
 * Builds the goods form, fills it, keeps fields clear of the keyboard and decides how the screen
 * closes. viewDidLoad prepares the table and picture grid, then either fetches an item by id or
 * starts a blank product. A fetched item passes through setProductToView, which splits its
 * pictures and loads their thumbnails before the rows are rebuilt. goodViewType chooses the path
 * both here and in the bottom bar, so it must be set before the view loads. Requests, buttons and
 * observers hold the screen weakly, and viewWillDisappear takes down the observers, the cover and
 * the loading indicator.
 */
#include "goods/MZEditProductViewController.h"

#include "goods/MZCreateProductSuccessController.h"
#include "goods/MZGoodsAlert.h"
#include "goods/MZGoodsLook.h"
#include "goods/MZProductService.h"
#include "goods/MZRichTextEditorController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "service/MZErrorToast.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

// Each factory makes a fresh screen, so no form state carries over from one opening to the next.
void MZEditProductViewController::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(kStoryboard, kIdentifier, [] { return std::make_shared<MZEditProductViewController>(); });
  registry.registerScreen(kStoryboard, kNavigationIdentifier, [] {
    return platform::NavigationController::make(std::make_shared<MZEditProductViewController>());
  });
}

void MZEditProductViewController::viewDidLoad() {
  auto me = self();
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZEditProductViewController::dismiss), "取消", std::nullopt, me));
  // The back item belongs to the screens pushed from this one: they show a bare arrow without a
  // title.
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  view()->setBackgroundColor(MZGoodsLook::background());
  tableView = MZGoodsLook::groupedTable(view()->bounds());
  tableView->setSeparatorStyle(platform::TableSeparatorStyle::None);
  viewModel = std::make_shared<PLSmartTableModel>();
  tableView->setDataSource(viewModel);
  tableView->setDelegate(viewModel);
  view()->addSubview(tableView);
  // The form sets its own insets (the keyboard's); the bars add none, as it is laid out below the
  // navigation bar, its first row in sight.
  setAutomaticallyAdjustsScrollViewInsets(false);
  setExtendsUnderTopBars(false);

  groupString = "未分组";
  if (auto picture = MZGoodsLook::picture("delete")) toDeleteImage = picture;
  moveNewGoodsImagesView = MZMoveNewGoodsImagesView::initWithFrame(platform::Rect(0, 0, view()->bounds().width(), 0));
  pictureGrid = MZPictureGrid::make(me, moveNewGoodsImagesView, kMaxPictures, MZGoodsAlert::show);
  goodDescTxt = std::make_shared<platform::TextView>();
  initDataSource();
  selectedTags.clear();
  selectedPhotos.clear();
  cid.clear();

  // Any nonzero value means editing; only 0 takes the blank-product branch.
  if (goodViewType != 0) {
    setTitle("编辑商品");
    showIndicator();
    // A strong reference would keep a closed form alive until the request ends.
    std::weak_ptr<MZEditProductViewController> weak = me;
    MZProductService::getProductById(
        goodId, {[weak](platform::Result<std::shared_ptr<ProductModel>> loaded) {
                   auto self = weak.lock();
                   if (!self) return;
                   self->hideIndicator();
                   // After a failure the form stays open with no product set here, so code that
                   // runs later has to allow for a null product, as dismiss does.
                   if (!loaded) {
                     MZErrorToast::show(loaded.error(), kDefaultError);
                     return;
                   }
                   self->product = *loaded;
                   // The default goes in before the copy, so originalProduct holds the same 0 and
                   // the filled-in value does not look like an edit when the two are compared.
                   if (!self->product->delivery_template_id) self->product->delivery_template_id = 0;
                   self->originalProduct = self->product->copy();
                   // An item loaded without a category gets "0", while a new one starts at "-1" in
                   // the branch below.
                   self->cid = std::to_string(self->product->cid.value_or(0));
                   self->initDataSource();
                   self->getKindsAndPromotions();
                   self->selectedTags = self->product->tags.value_or(std::vector<MZTagModel>{});
                   self->setProductToView();
                 },
                 "goods item to edit"});
  } else {
    setTitle("新增商品");
    cid = "-1";
    product = std::make_shared<ProductModel>();
    product->postFee = "0";
    product->messages = std::vector<std::shared_ptr<CommentModel>>{};
    product->delivery_template_id = 0;
    getKindsAndPromotions();
  }
  tableView->reloadData();
}

// Needs product to be set. Shows the form at once, then again when the last thumbnail has arrived;
// the indicator stays up in between.
void MZEditProductViewController::setProductToView() {
  reloadGroupInfo();
  tableView->reloadData();
  // Both lists are emptied first, since the loop appends and a second call would otherwise double
  // the pictures.
  selectedPhotos.clear();
  hiddenPhotos.clear();
  // The conditional mixes a stored list with a temporary, so it yields a new vector, which the
  // const reference keeps alive to the end of the method.
  const auto& images = product->images ? *product->images : std::vector<std::shared_ptr<PhotoModel>>{};
  // With 18 pictures, indexes 0 to 14 go to selectedPhotos and 15 to 17 to hiddenPhotos.
  for (std::size_t i = 0; i < images.size(); ++i) {
    (i < kMaxPictures ? selectedPhotos : hiddenPhotos).push_back(images[i]);
  }
  // Without pictures no load callback would run, and the indicator shown next would never be
  // hidden from here.
  if (selectedPhotos.empty()) return;
  showIndicator();
  // The thumbnails arrive in any order; the grid takes them together, in the pictures' order.
  auto thumbnails = std::make_shared<std::vector<std::shared_ptr<platform::Image>>>(selectedPhotos.size());
  // Shared by the callbacks, as it must outlive this method. It is a plain counter, so the
  // callbacks must not run at the same time as each other.
  auto pending = std::make_shared<std::size_t>(selectedPhotos.size());
  std::weak_ptr<MZEditProductViewController> weak = self();
  auto loader = platform::ImageLoader::shared();
  for (std::size_t i = 0; i < selectedPhotos.size(); ++i) {
    // The thumbnail is preferred, then the full picture. A record with neither is still requested,
    // because each one has to call back once for pending to reach zero.
    const std::string url = selectedPhotos[i]->photoThumbnailUrl.value_or(selectedPhotos[i]->photoUrl.value_or(""));
    // A failed or null image is replaced by the default one in slot i, so one bad picture neither
    // shifts the others nor holds up the form.
    loader->load(url, [weak, thumbnails, pending, i](platform::Result<std::shared_ptr<platform::Image>> image) {
      (*thumbnails)[i] = image && *image ? *image : MZColorManager::imageForDefaultImage();
      // With three pictures the count goes 2, 1, 0, and only the callback that reaches 0 updates
      // the form.
      if (--*pending != 0) return;
      auto self = weak.lock();
      if (!self) return;
      self->moveNewGoodsImagesView->setImages(*thumbnails);
      self->initDataSource();
      self->tableView->reloadData();
      self->hideIndicator();
    });
  }
}

// Counts nothing itself: it rebuilds the rows after the grid reports a change through
// picturesChanged.
void MZEditProductViewController::checkSelectPhotoCount() {
  initDataSource();
  tableView->reloadData();
}

void MZEditProductViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  std::weak_ptr<MZEditProductViewController> weak = self();
  // This method runs on each return to the screen; clearing first keeps a single pair of
  // observers.
  observers_.clear();
  observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
      platform::Keyboard::kWillShowNotification, [weak](const platform::Notification& note) {
        if (auto self = weak.lock()) self->keyboardWillShow(note);
      }));
  observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
      platform::Keyboard::kWillHideNotification, [weak](const platform::Notification& note) {
        if (auto self = weak.lock()) self->keyboardWillHide(note);
      }));
  // Built on the first appearance only, or another bar would be stacked on top at each return.
  if (!bottomSectionView) buildBottomBar();
}

// Needs tableView to exist, as it changes the table's inset. Edit mode gets one save button; new
// mode gets two side by side.
void MZEditProductViewController::buildBottomBar() {
  const auto bounds = view()->bounds();
  bottomSectionView = std::make_shared<platform::View>(
      platform::Rect(0, bounds.height() - kBottomBarHeight, bounds.width(), kBottomBarHeight));
  bottomSectionView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleTopMargin);
  bottomSectionView->setBackgroundColor(platform::Color::rgb255(248, 248, 248));
  bottomSectionView->layer().setBorderColor(platform::Color::rgb255(176, 176, 176));
  bottomSectionView->layer().setBorderWidth(0.5);
  // Only the bottom inset is replaced, so that the last rows can scroll clear of the bar.
  auto inset = tableView->contentInset();
  inset.bottom = kBottomBarHeight;
  tableView->setContentInset(inset);
  view()->addSubview(bottomSectionView);

  // The screen owns the buttons and they own their actions, so a strong capture would form a
  // cycle.
  std::weak_ptr<MZEditProductViewController> weak = self();
  auto filled = [&](const std::string& title, double x, double width) {
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(x, 7.5, width, 34));
    button->setTitle(title);
    button->setTitleColor(platform::Color::whiteColor());
    button->setBackgroundImage(MZColorManager::imageWithColor(MZGoodsLook::accent()));
    button->titleLabel()->setFont(platform::Font::boldSystem(16));
    button->layer().setCornerRadius(4);
    // Clipping cuts the square background image to the rounded corners.
    button->setClipsToBounds(true);
    bottomSectionView->addSubview(button);
    return button;
  };
  if (goodViewType != 0) {
    // Centred at half the width: on a 320-point view it starts at 80 and is 160 wide.
    saveButton = filled("保存", bounds.width() / 4, bounds.width() / 2);
    saveButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = weak.lock()) self->uploadBtn_Clicked();
    });
    // In edit mode displayButton and warehouseButton therefore stay null.
    return;
  }
  // The 40 covers the margins and the gap. On a 320-point view each button is 140 wide, one from
  // 15 to 155 and the other from 170 to 310.
  const double width = (bounds.width() - 40) / 2;
  displayButton = filled("上架出售", 15, width);
  displayButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->createAndDisplayProduct();
  });
  warehouseButton = std::make_shared<platform::Button>(platform::ButtonType::System,
                                                       platform::Rect(15 + width + 15, 7.5, width, 34));
  warehouseButton->setTitle("放入仓库");
  warehouseButton->setTitleColor(MZGoodsLook::accent());
  warehouseButton->titleLabel()->setFont(platform::Font::boldSystem(16));
  warehouseButton->layer().setCornerRadius(4);
  warehouseButton->layer().setBorderWidth(1);
  warehouseButton->layer().setBorderColor(MZGoodsLook::accent());
  warehouseButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->addToWarehouse();
  });
  bottomSectionView->addSubview(warehouseButton);
}

void MZEditProductViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  // Otherwise a keyboard opened on another screen would still scroll this table.
  observers_.clear();
  removeMaskView();
  if (uploadImageView) uploadImageView->removeAllViewFormSuperView();
  MZViewControllerLoader::dismissInView(view());
}

// Calls do not nest: there is one cover and no count, so a single hideIndicator removes it however
// often this was called.
void MZEditProductViewController::showIndicator() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  addMaskView();
}

void MZEditProductViewController::hideIndicator() {
  MZViewControllerLoader::dismiss();
  removeMaskView();
}

void MZEditProductViewController::addMaskView() {
  if (!maskView) {
    maskView = std::make_shared<platform::View>();
    maskView->setBackgroundColor(platform::Color::clear());
    // A clear cover over the form while it sends: it takes every tap meant for the form and does
    // nothing with it.
    maskView->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>());
  }
  // The cover is reused, so its frame is set again in case the view has changed size since.
  maskView->setFrame(view()->bounds());
  view()->addSubview(maskView);
}

void MZEditProductViewController::removeMaskView() {
  if (maskView) maskView->removeFromSuperview();
}

void MZEditProductViewController::hideKeyboard() {
  if (goodDescTxt) goodDescTxt->resignFirstResponder();
  // The field is held weakly, so one that has since been destroyed is simply skipped.
  if (auto field = activedTextField.lock()) field->resignFirstResponder();
  if (titleTextView) titleTextView->resignFirstResponder();
}

// Scrolls the table just far enough to leave 10 points between the active field's row and the
// keyboard. With a view height of 600, a row ending at 500 and a 250-point keyboard, room is 100
// and needed is 260, so the table moves by 160.
void MZEditProductViewController::keyboardWillShow(const platform::Notification& note) {
  auto field = activedTextField.lock();
  if (!field) return;
  const auto end = platform::Keyboard::endFrame(note.userInfo);
  const double height = end.height();
  if (height == 0) return;
  keyboardOffset = 0;
  // Climbs from the field to its cell so that the whole row is brought into sight; a field outside
  // a cell moves nothing.
  std::shared_ptr<platform::View> cell = field;
  while (cell && !std::dynamic_pointer_cast<platform::TableViewCell>(cell)) cell = cell->superview();
  if (!cell) return;
  // The row is measured in the view's coordinates, where the current scroll position is already
  // counted.
  const auto inView = cell->convertRect(cell->bounds(), view().get());
  const double room = view()->bounds().height() - inView.maxY();
  const double needed = height + 10;
  if (room >= needed) return;
  keyboardOffset = needed - room;
  auto offset = tableView->contentOffset();
  offset.y += keyboardOffset;
  tableView->setContentOffset(offset);
}

void MZEditProductViewController::keyboardWillHide(const platform::Notification&) {
  // The shift is undone only if the user is not scrolling, as moving the table then would fight
  // the gesture.
  if (!tableView->isDragging() && !tableView->isDecelerating() && keyboardOffset > 1) {
    auto offset = tableView->contentOffset();
    offset.y -= keyboardOffset;
    tableView->setContentOffset(offset);
  }
  // Reset even when nothing was moved back, so that a later hide cannot apply an old shift.
  keyboardOffset = 0;
}

void MZEditProductViewController::dismiss() {
  // Editing ends before the fields are read, so the end-of-editing handlers have run by the time
  // of the check.
  view()->endEditing(true);
  hideKeyboard();
  const bool noPictures = moveNewGoodsImagesView->imageArr().empty();
  const bool untouched = product && product->title.value_or("").empty() && product->price.empty() &&
                         product->postFee.empty() && product->count.empty() && product->skus.empty();
  if (noPictures && (!product || untouched) && goodDescTxt && goodDescTxt->text().empty()) {
    dismissViewController(true);
    return;
  }
  std::weak_ptr<MZEditProductViewController> weak = self();
  const std::string what = goodViewType != 0 ? "编辑" : "新增";
  MZGoodsAlert::show("确定放弃" + what + "商品？", "取消", "确定", [weak] {
    // Pictures picked for the description are only kept for this form's upload.
    MZRichTextEditorController::clearAllImageCaches();
    if (auto self = weak.lock()) self->dismissViewController(true);
  });
}

void MZEditProductViewController::showFault(const std::string& message) {
  MZGoodsAlert::show(message, kGotIt);
}

void MZEditProductViewController::setNetworkActivity(bool on) {
  platform::Application::shared().setNetworkActivityIndicatorVisible(on);
}

// Finds the row holding a control, or nullopt when the control is not inside a cell.
std::optional<platform::IndexPath> MZEditProductViewController::indexPathOfControl(const platform::View& control) const {
  std::shared_ptr<platform::View> cell = control.superview();
  while (cell && !std::dynamic_pointer_cast<platform::TableViewCell>(cell)) cell = cell->superview();
  if (!cell) return std::nullopt;
  // The cast is valid because the loop stops only at a TableViewCell or at null, and null has
  // already returned.
  if (auto found = tableView->indexPathForCell(static_cast<platform::TableViewCell&>(*cell))) return found;
  // If the table gives no path for the cell, the cell's top-left corner is looked up in the
  // table's coordinates instead.
  const auto origin = cell->convertRect(cell->bounds(), tableView.get());
  return tableView->indexPathForRowAtPoint({origin.x(), origin.y()});
}
