/*
 * Runs the form on which a brochure is created, changed or deleted. The table draws its rows from
 * the working copy through rowTexts, and a tapped row opens a screen that hands its result back
 * through a block or, for the template, by holding the same model object. Saving goes from
 * checkParam to the service and then to saved, where the opener's brochure is first written. The
 * opener has to call setModel and set addNewBrochure before the view loads, because viewDidLoad
 * picks the title, the footer and the blank model by them.
 */
#include "brochures/MZBrochureEditViewController.h"

#include "brochures/MZBrochureBgEditController.h"
#include "brochures/MZBrochureNameViewController.h"
#include "brochures/MZBrochurePreviewController.h"
#include "brochures/MZBrochureProductTemplateController.h"
#include "brochures/MZBrochureScreens.h"
#include "brochures/MZBrochureService.h"
#include "brochures/MZCreateBrochureSuccessViewController.h"
#include "marketing/screens/MZMarketProductController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

// Row values use kSet once filled in and kUnset while they show a placeholder.
const platform::Color kSet = platform::Color::rgb255(80, 80, 80);
const platform::Color kUnset = platform::Color::rgb255(153, 153, 153);
const platform::Color kRed = platform::Color::rgb255(255, 80, 80);
// Reuse identifiers by section, then row. Each of the four rows has its own, so a cell is reused
// only for the row it was made for.
constexpr const char* kIdentifiers[2][2] = {{"NameCellIdentifier", "BgCellIdentifier"},
                                            {"TemplaterCellIdentifier", "SelectProductCellIdentifier"}};

}  // namespace

// shared_from_this needs a shared_ptr that already owns the screen, so nothing that runs in the
// constructor may call this.
std::shared_ptr<MZBrochureEditViewController> MZBrochureEditViewController::self() {
  return std::static_pointer_cast<MZBrochureEditViewController>(shared_from_this());
}

// The copy is made by value, so edits stay away from the opener's object until saved writes them
// there. A null brochure leaves both pointers null, and viewDidLoad then makes a blank model.
void MZBrochureEditViewController::setModel(const std::shared_ptr<MZBrochureModel>& brochure) {
  opened = brochure;
  model = brochure ? std::make_shared<MZBrochureModel>(*brochure) : nullptr;
}

void MZBrochureEditViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto me = self();
  // The screen owns the buttons and the buttons own their handlers. A strong pointer in a handler
  // would close that circle and keep the screen alive for good.
  std::weak_ptr<MZBrochureEditViewController> weak = me;
  setTitle(addNewBrochure ? "新建宣传册" : "编辑宣传册");
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  // This screen's own empty back title: the app-wide bar appearance is left alone.
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  navigationItem().setLeftBarButtonItem(
      MZBarButtonItem::initImgLeftBarBtnWithSelector(MZBarButtonItem::action(&MZBrochureEditViewController::backAction), me));
  // An empty list makes the first openGoods go by the stored ids in the model.
  productModelArray.clear();
  // A blank brochure starts with a template already named, so that row never needs a placeholder.
  // The background of -1 means not chosen: rowTexts shows the placeholder for it and checkParam
  // refuses it.
  if (!model) {
    model = std::make_shared<MZBrochureModel>();
    model->show_type = 0;
    model->show_title = "单列模式";
    model->background = -1;
  }

  const auto bounds = view()->bounds();
  tableView = std::make_shared<platform::TableView>(bounds, platform::TableViewStyle::Grouped);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(me));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  tableView->setTableHeaderView(std::make_shared<platform::View>(platform::Rect(0, 0, bounds.width(), 20)));

  // The footer: "完成" when creating; "保存" and "删除" when editing.
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, bounds.width(), addNewBrochure ? 40 : 90));
  saveButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(10, 0, bounds.width() - 20, 40));
  saveButton->setTitle(std::string(addNewBrochure ? "完成" : "保存"));
  saveButton->setBackgroundImage(MZColorManager::imageWithColor(kRed));
  saveButton->setTitleColor(platform::Color::white(1));
  saveButton->titleLabel()->setFont(platform::Font::boldSystem(16));
  saveButton->layer().setCornerRadius(4);
  saveButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->saveBtnAction();
  });
  footer->addSubview(saveButton);
  // The taller footer is for this second button: 40 for save, a gap of 10 and 40 for delete make
  // the 90. When creating, deleteButton stays null.
  if (!addNewBrochure) {
    deleteButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(10, 50, bounds.width() - 20, 40));
    deleteButton->setTitle(std::string("删除"));
    deleteButton->setTitleColor(kRed);
    deleteButton->layer().setBorderWidth(1);
    deleteButton->layer().setBorderColor(kRed);
    deleteButton->layer().setCornerRadius(4);
    deleteButton->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(200, 200, 200)),
                                     platform::kStateHighlighted);
    deleteButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = weak.lock()) self->deleteBtnAction();
    });
    footer->addSubview(deleteButton);
  }
  tableView->setTableFooterView(footer);
  view()->addSubview(tableView);
}

// The background, template and goods screens change the model without reloading the table, so this
// reload on coming back is what shows their results.
void MZBrochureEditViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  tableView->reloadData();
}

// Names the styles 1 to 4. Any other number gives an empty string, which the row shows as a blank
// value.
std::string MZBrochureEditViewController::backgroundName(std::int64_t background) {
  switch (background) {
    case 1: return "文艺复古";
    case 2: return "小清新";
    case 3: return "商务简约";
    case 4: return "喜庆中国风";
    default: return {};
  }
}

// Without a model this asks for style 0, which has no name, so the result is empty.
std::string MZBrochureEditViewController::brochureBgName() const { return backgroundName(model ? model->background : 0); }

// Needs a model, which viewDidLoad guarantees before the table asks for its first row. Only a
// negative background counts as not chosen, the same test as in checkParam. The goods row counts
// the ids, so three ids give "已选择3件商品".
std::pair<std::string, std::string> MZBrochureEditViewController::rowTexts(platform::IndexPath indexPath) const {
  const auto& b = *model;
  if (indexPath.section == 0 && indexPath.row == 0) return {"宣传册名称", b.title.empty() ? "未设置" : b.title};
  if (indexPath.section == 0) return {"宣传册背景", b.background < 0 ? "未选择" : brochureBgName()};
  if (indexPath.row == 0) return {"商品模板", b.show_title};
  if (b.goods_ids.empty()) return {"选择商品", "未选择"};
  return {"选择商品", "已选择" + std::to_string(b.goods_ids.size()) + "件商品"};
}

std::shared_ptr<platform::TableViewCell> MZBrochureEditViewController::cellForRow(platform::TableView& table,
                                                                                 platform::IndexPath indexPath) {
  const char* identifier = kIdentifiers[indexPath.section == 0 ? 0 : 1][indexPath.row == 0 ? 0 : 1];
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
  cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  // A reused cell already carries both labels, found again by tags 1 and 2. They are built only
  // when missing, since adding them on each call would stack labels over each other.
  auto title = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(1));
  auto value = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(2));
  if (!title) {
    title = std::make_shared<platform::Label>(platform::Rect(15, 0, 120, 45));
    title->setTag(1);
    title->setFont(platform::Font::system(16));
    title->setTextColor(kSet);
    cell->contentView()->addSubview(title);
  }
  if (!value) {
    // The value ends 35 short of the right edge, which leaves room for the arrow. In a table 375
    // wide it runs from 140 to 340, clear of the title, which ends at 135.
    value = std::make_shared<platform::Label>(platform::Rect(table.bounds().width() - 235, 0, 200, 45));
    value->setTag(2);
    value->setFont(platform::Font::system(16));
    value->setTextAlignment(platform::TextAlignment::Right);
    cell->contentView()->addSubview(value);
  }
  const auto [titleText, valueText] = rowTexts(indexPath);
  title->setText(titleText);
  value->setText(valueText);
  // A placeholder is recognised by its text, so these two strings must stay the same as those in
  // rowTexts, or the grey colour is lost.
  const bool unset = valueText == "未设置" || valueText == "未选择";
  value->setTextColor(unset ? kUnset : kSet);
  return cell;
}

// The section and row tests repeat the layout in rowTexts and kIdentifiers. Moving a row means
// changing all three together.
void MZBrochureEditViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.section == 0) return indexPath.row == 0 ? openName() : openBackground();
  return indexPath.row == 0 ? openTemplate() : openGoods();
}

void MZBrochureEditViewController::openName() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto name = std::make_shared<MZBrochureNameViewController>();
  name->name = model->title;
  std::weak_ptr<MZBrochureEditViewController> weak = self();
  // The name screen holds this block, so it keeps only a weak pointer to the editor and does
  // nothing once the editor is gone. The row is reloaded at once, without waiting for the next
  // appearance.
  name->saveBlock = [weak](const std::string& text) {
    auto self = weak.lock();
    if (!self) return;
    self->model->title = text;
    if (self->tableView) self->tableView->reloadData();
  };
  navigation->pushViewController(name, true);
}

void MZBrochureEditViewController::openBackground() {
  auto made = platform::ScreenRegistry::shared().instantiate(MZBrochureBgEditController::kStoryboard,
                                                             MZBrochureBgEditController::kIdentifier);
  // The cast gives null when the registry returns a screen of another type, so a wrong
  // registration ends in the log line below and not in a bad call.
  auto editor = made ? std::dynamic_pointer_cast<MZBrochureBgEditController>(*made) : nullptr;
  auto navigation = navigationController();
  if (!editor || !navigation) return platform::logError("no brochure head editor to open");
  // The editor gets a title only if there is one, and a background model only for a style above 0.
  // A new brochure with -1 therefore opens it with no background model.
  if (!model->title.empty()) editor->defaultTitle = model->title;
  if (model->background > 0) editor->backgroundModel = MZBrochureBackgroundModel::backgroundModelWithBrochureModel(*model);
  std::weak_ptr<MZBrochureEditViewController> weak = self();
  // The confirmed head replaces the title as well, so a name typed on the name screen gives way to
  // the one confirmed here. The second and third titles are set in this class only here and by the
  // answer to a save, and checkParam wants both.
  editor->confirmBlock = [weak](const MZBrochureBackgroundModel& head) {
    auto self = weak.lock();
    if (!self) return;
    self->model->background = head.type;
    self->model->title = head.title;
    self->model->sub_title = head.subTitle;
    self->model->third_title = head.thirdTitle;
  };
  navigation->pushViewController(editor, true);
}

void MZBrochureEditViewController::openTemplate() {
  auto made = platform::ScreenRegistry::shared().instantiate(MZBrochureProductTemplateController::kStoryboard,
                                                             MZBrochureProductTemplateController::kIdentifier);
  auto chooser = made ? std::dynamic_pointer_cast<MZBrochureProductTemplateController>(*made) : nullptr;
  auto navigation = navigationController();
  if (!chooser || !navigation) return platform::logError("no goods template chooser to open");
  // The chooser shares the working copy itself and gets no block. What it writes there is part of
  // the edit at once and is shown by the reload in viewWillAppear.
  chooser->brochure = model;
  navigation->pushViewController(chooser, true);
}

void MZBrochureEditViewController::openGoods() {
  auto made = platform::ScreenRegistry::shared().instantiate(MZMarketProductBaseController::kStoryboard,
                                                             MZMarketProductController::kIdentifier);
  auto chooser = made ? std::dynamic_pointer_cast<MZMarketProductController>(*made) : nullptr;
  auto navigation = navigationController();
  if (!chooser || !navigation) return platform::logError("no goods chooser to open");
  // These settings and the goods list go in before the push, so the chooser has them when its view
  // loads.
  chooser->isOpenByBrochure = true;
  chooser->productUsedType = kMarketProductBrochure;
  chooser->isQueryByProductId = productModelArray.empty();
  // The first visit hands the stored ids, to be read and marked; later ones the goods chosen before.
  if (productModelArray.empty()) {
    chooser->productIds = model->goods_ids;
  } else {
    chooser->productArray = productModelArray;
  }
  std::weak_ptr<MZBrochureEditViewController> weak = self();
  // The chosen goods replace the former list as a whole, and the ids are derived from them
  // straight away. An empty choice empties both, so the next visit takes the stored ids path
  // again, with no ids to mark.
  chooser->saveBlock = [weak](const std::vector<MZProductModel>& chosen) {
    auto self = weak.lock();
    if (!self) return;
    self->productModelArray = chosen;
    self->checkProductNumbers();
  };
  navigation->pushViewController(chooser, true);
}

// Rebuilds the ids from nothing, in the order of the chosen goods, so goods taken out vanish from
// the model too. Goods whose number is 0 are left out: 12, 0 and 7 give "12" and "7", and the row
// then counts two.
void MZBrochureEditViewController::checkProductNumbers() {
  std::vector<std::string> ids;
  for (const auto& product : productModelArray) {
    if (product.num_iid != 0) ids.push_back(std::to_string(product.num_iid));
  }
  model->goods_ids = std::move(ids);
}

// Reports only the first gap, in the order of the rows: name, head, goods. A missing second or
// third title gets the background message, because both are entered on that screen. A null model
// fails without a message.
bool MZBrochureEditViewController::checkParam() {
  if (!model) return false;
  const char* failure = nullptr;
  if (model->title.empty()) {
    failure = "请设置宣传册名称";
  } else if (model->sub_title.empty() || model->third_title.empty() || model->background < 0) {
    failure = "请设置宣传册背景";
  } else if (model->goods_ids.empty()) {
    failure = "请选择宣传册商品";
  }
  if (failure) MZNotificationManager::showNotificationwith(failure);
  return failure == nullptr;
}

void MZBrochureEditViewController::saveBtnAction() {
  if (!checkParam()) return;
  // The loading view goes up only after the check has passed. The completion takes it down first,
  // before it looks at the result, so it is gone for a failure as well as for a success.
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  // The completion holds the screen until it ran: the answer is taken even after a swipe back.
  auto me = self();
  const bool adding = addNewBrochure;
  PLResultCompletion<MZBrochureModel> done{[me, adding](platform::Result<MZBrochureModel> brochure) {
                                             MZViewControllerLoader::dismiss();
                                             if (!brochure)
                                               return MZErrorToast::show(brochure.error(), std::string(kDefaultError));
                                             // An answer can arrive without an error and still
                                             // hold no brochure. An id of 0 or less counts as not
                                             // saved, and the working copy stays as it was for
                                             // another try.
                                             if (brochure->brochureID <= 0)
                                               return MZNotificationManager::showNotificationwith(
                                                   adding ? "宣传册添加失败！" : "宣传册保存失败！");
                                             me->saved(*brochure);
                                           },
                                           "brochure save"};
  // Each branch moves the completion into its one request, so done must not be used after this
  // point.
  if (adding) {
    MZBrochureService::addBrochureWithModel(*model, std::move(done));
  } else {
    MZBrochureService::updateBrochureWithModel(*model, std::move(done));
  }
}

// Runs only after a successful save. Both objects are assigned through their pointers, not
// replaced, so whoever shares them sees the values the service sent back, including the new id.
void MZBrochureEditViewController::saved(const MZBrochureModel& brochure) {
  *model = brochure;
  // Null when the screen was opened without a brochure, as there is then no opener's object to
  // update.
  if (opened) *opened = brochure;
  auto navigation = navigationController();
  // An edited brochure returns to the screen before; a new one goes on to the success screen
  // instead.
  if (!addNewBrochure) {
    MZNotificationManager::showNotificationwith("宣传册保存成功！");
    if (navigation) navigation->popViewController(true);
    return;
  }
  MZNotificationManager::showNotificationwith("宣传册添加成功！");
  auto made = platform::ScreenRegistry::shared().instantiate(MZCreateBrochureSuccessViewController::kStoryboard,
                                                             MZCreateBrochureSuccessViewController::kIdentifier);
  auto created = made ? std::dynamic_pointer_cast<MZCreateBrochureSuccessViewController>(*made) : nullptr;
  if (!created || !navigation) return platform::logError("no brochure created screen to open");
  // The next screen gets its own copy, so its changes don't reach this editor's model.
  created->brochure = std::make_shared<MZBrochureModel>(brochure);
  navigation->pushViewController(created, true);
}

// While the question is open the screen is held weakly, and leaving it drops the request. Once
// button 1 is pressed the completion holds it strongly, so the answer is still handled after the
// screen has been left.
void MZBrochureEditViewController::deleteBtnAction() {
  if (addNewBrochure) return;
  std::weak_ptr<MZBrochureEditViewController> weak = self();
  PLAlertView::showAlertViewWithTitle("", "确定删除该宣传册？", "确定", {"取消"}, [weak](const auto&, long index) {
    auto self = weak.lock();
    if (!self || index != 1) return;
    MZViewControllerLoader::showBaseLoadingWithSuperView(self->view());
    MZBrochureService::deleteBrochureWithModel(
        *self->model, {[self](platform::Result<bool> success) {
                         MZViewControllerLoader::dismiss();
                         // Two failures are told apart: an error from the request shows its own
                         // text, while a plain false from the service shows the fixed delete
                         // message.
                         if (!success) return MZErrorToast::show(success.error(), std::string(kDefaultError));
                         if (!*success) return MZNotificationManager::showNotificationwith("宣传册删除失败！");
                         self->deleted();
                       },
                       "brochure delete"});
  });
}

void MZBrochureEditViewController::deleted() {
  // The brochure is gone: always say so and leave, so "保存" can never update it again.
  MZNotificationManager::showNotificationwith("删除成功");
  // A true result means the list was reached and nothing is left to do. Otherwise the way back is
  // worked out from the navigation stack below.
  if (MZBrochureScreens::popToList(*this, true)) return;
  auto navigation = navigationController();
  if (!navigation) return;
  const auto stack = navigation->viewControllers();
  // Back past the editor and any preview of this brochure right below it.
  std::size_t keep = 0;
  while (keep < stack.size() && stack[keep].get() != this) ++keep;
  // Previews are compared by brochure id, so the preview of a different brochure stays on the
  // stack.
  auto ownPreview = [id = model->brochureID](const std::shared_ptr<platform::ViewController>& screen) {
    auto preview = std::dynamic_pointer_cast<MZBrochurePreviewController>(screen);
    return preview && preview->brochure && preview->brochure->brochureID == id;
  };
  while (keep > 0 && keep < stack.size() && ownPreview(stack[keep - 1])) --keep;
  // keep is now the index of the lowest screen to remove. With home, preview of this brochure,
  // editor, it goes from 2 to 1 and the pop lands on home at index 0. At 0 there is nothing to
  // return to, and at the stack's size the editor was not found, so neither pops.
  if (keep == 0 || keep >= stack.size()) return;
  navigation->popToViewController(stack[keep - 1], true);
}

// Asks each time, whether or not something was changed. Leaving needs no undo, because the edits
// live only in the working copy.
void MZBrochureEditViewController::backAction() {
  std::weak_ptr<MZBrochureEditViewController> weak = self();
  const char* message = addNewBrochure ? "确定放弃添加宣传册？" : "确定放弃修改宣传册？";
  PLAlertView::showAlertViewWithTitle("", message, "确定", {"取消"}, [weak](const auto&, long index) {
    auto self = weak.lock();
    if (!self || index != 1) return;
    if (auto navigation = self->navigationController()) navigation->popViewController(true);
  });
}
