// Category, goods groups and switches of the goods edit screen.
#include <cstdlib>

#include "goods/MZEditProductViewController.h"
#include "goods/MZProductService.h"
#include "goods/lists/MZTagChooser.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "goods/MZGoodsAlert.h"
#include "service/PLCompletionStep.h"

namespace {

// strtoll reads leading digits and stops: "12" gives 12, "-1" gives -1, and text without a number,
// the empty one included, gives 0. Callers therefore can't tell an unreadable id from category 0.
std::int64_t asInteger(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// Returns a reference, so a parent without a child list needs an empty vector that outlives the
// call; the static one serves all of them. For other parents the reference is valid only as long
// as the parent keeps its list.
const std::vector<std::shared_ptr<MZProductCategory>>& childrenOf(const MZProductCategory& parent) {
  static const std::vector<std::shared_ptr<MZProductCategory>> none;
  return parent.sub_categories ? *parent.sub_categories : none;
}

}  // namespace

// Answers at once from the cache, or asks the service and fills the cache before answering. An
// empty list is cached like any other, while an error clears the cache, so the next call asks
// again.
void MZEditProductViewController::getGoodKindsWithCompleteBlock(PLResultCompletion<void> block) {
  if (cachedGoodKinds) {
    block(platform::success());
    return;
  }
  // The request holds the form weakly, so a slow answer does not keep a closed form alive.
  std::weak_ptr<MZEditProductViewController> weak = self();
  MZProductService::getProductCategoriesWithBlock(PLCompletionStep<MZProductService::Categories>(
      std::move(block), "goods categories",
      [weak](platform::Result<MZProductService::Categories> list, const PLResultCompletion<void>& block) {
         auto self = weak.lock();
         // The form is gone: nobody waits for its categories.
         if (!self) return block.abandon();
         if (!list) {
           self->cachedGoodKinds.reset();
           block(list.error());
           return;
         }
         std::vector<std::shared_ptr<MZProductCategory>> kinds;
         // Each category is put behind a shared pointer, so the picker's current parent can point
         // into the cached list without copying its children.
         for (const auto& kind : *list) kinds.push_back(std::make_shared<MZProductCategory>(kind));
         self->cachedGoodKinds = kinds;
         // The id "-1" stands for no category chosen yet, and a default is taken here. With
         // parents A (children 1, 2), B (child 3) and C (none), the walk from the end skips C and
         // sets the id to "3" and the text to B's name, a slash and the child's name.
         if (self->cid == "-1") {
           // The first child of the last parent that has one: a childless parent offers nothing.
           for (auto parent = kinds.rbegin(); parent != kinds.rend(); ++parent) {
             const auto& children = childrenOf(**parent);
             if (children.empty()) continue;
             self->cid = std::to_string(children.front()->cid);
             self->kindInfoString = (*parent)->name + "/" + children.front()->name;
             break;
           }
         }
         // Success is reported after the default is set, because getKindsAndPromotions reads the
         // id in its callback.
         block(platform::success());
       }));
}

// Loads the categories and turns the form's category id into the "parent/child" text of the
// category row. The error flag is stored even when there is no product, since
// chooseKindBtn_Clicked uses it to decide on another request.
void MZEditProductViewController::getKindsAndPromotions() {
  std::weak_ptr<MZEditProductViewController> weak = self();
  getGoodKindsWithCompleteBlock({[weak](const platform::Result<void>& loaded) {
    auto self = weak.lock();
    if (!self) return;
    self->isRequestError = !loaded;
    if (!self->product || !loaded || !self->cachedGoodKinds) return;
    // The id is read after loading, not before: an id of "-1" may have just been replaced by the
    // default child.
    const auto wanted = asInteger(self->cid);
    for (const auto& parent : *self->cachedGoodKinds) {
      for (const auto& child : childrenOf(*parent)) {
        if (child->cid != wanted) continue;
        self->kindInfoString = parent->name + "/" + child->name;
        self->tableView->reloadSections({self->kindInfoSectionIndex}, platform::TableRowAnimation::Automatic);
        // The first match ends the search. If no child has the id, the text and the table stay as
        // they were.
        return;
      }
    }
  }, "goods categories of the form"});
}

// Category 0 is refused before the cache is looked at, so loaded categories do not open the picker
// for it. Otherwise the sheet opens when the categories are there; without them a tap starts a new
// request only after a failure or while no category is chosen.
void MZEditProductViewController::chooseKindBtn_Clicked() {
  if (asInteger(cid) == 0) {
    MZGoodsAlert::show("暂不支持编辑综合类目的商品品类", kGotIt);
    return;
  }
  if (cachedGoodKinds) {
    hideKeyboard();
    showKindSheet();
    return;
  }
  if (isRequestError || cid == "-1") {
    hideKeyboard();
    getKindsAndPromotions();
    MZGoodsAlert::show("网速不给力，列表还在加载", "稍后再试");
  }
}

// Builds an action sheet with a two-column picker, parents on the left and the children of the
// current parent on the right. The blank lines in the sheet's title make room for the picker laid
// over them.
void MZEditProductViewController::showKindSheet() {
  kindPicker = std::make_shared<platform::PickerView>(platform::Rect(0, 20, view()->bounds().width() - 16, 180));
  kindPicker->setTag(kCategoryPickerTag);
  auto me = self();
  kindPicker->setDelegate(std::static_pointer_cast<platform::PickerViewDelegate>(me));
  kindPicker->setDataSource(std::static_pointer_cast<platform::PickerViewDataSource>(me));
  // The right column counts its rows from this parent, so it must be set before the picker is
  // first loaded. With no categories it is null and that column has no rows.
  kindInfoInComponent0 = cachedGoodKinds && !cachedGoodKinds->empty() ? cachedGoodKinds->front() : nullptr;
  kindPicker->reloadAllComponents();
  auto sheet = std::make_shared<platform::AlertController>(std::string("商品品类\n\n\n\n\n\n\n\n\n"), std::nullopt,
                                                            platform::AlertController::Style::ActionSheet);
  sheet->view()->addSubview(kindPicker);
  sheet->view()->setClipsToBounds(true);
  sheet->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
  std::weak_ptr<MZEditProductViewController> weak = me;
  auto confirm = std::make_shared<platform::AlertAction>("确定", platform::AlertAction::Style::Default,
                                                         [weak](platform::AlertAction&) {
                                                           if (auto self = weak.lock()) self->takeKindChoice();
                                                         });
  sheet->addAction(confirm);
  // Opens the picker on the form's current category. The parent is switched and the columns
  // reloaded before the rows are selected, because until then the right column still holds the
  // children of the first parent. For the second child of the third parent the rows are 2 and 1.
  const auto wanted = asInteger(cid);
  if (wanted > 0 && cachedGoodKinds) {
    for (std::size_t p = 0; p < cachedGoodKinds->size(); ++p) {
      const auto& children = childrenOf(*(*cachedGoodKinds)[p]);
      for (std::size_t c = 0; c < children.size(); ++c) {
        if (children[c]->cid != wanted) continue;
        kindInfoInComponent0 = (*cachedGoodKinds)[p];
        kindPicker->reloadAllComponents();
        kindPicker->selectRow(static_cast<long>(p), 0, false);
        kindPicker->selectRow(static_cast<long>(c), 1, false);
      }
    }
  }
  // A parent without children leaves nothing to confirm.
  confirm->setEnabled(kindInfoInComponent0 && !childrenOf(*kindInfoInComponent0).empty());
  presentViewController(sheet, true);
}

long MZEditProductViewController::numberOfRows(platform::PickerView&, long component) {
  if (component == 0) return cachedGoodKinds ? static_cast<long>(cachedGoodKinds->size()) : 0;
  return kindInfoInComponent0 ? static_cast<long>(childrenOf(*kindInfoInComponent0).size()) : 0;
}

std::optional<std::string> MZEditProductViewController::titleForRow(platform::PickerView&, long row, long component) {
  if (component == 0) {
    if (!cachedGoodKinds || row < 0 || row >= static_cast<long>(cachedGoodKinds->size())) return std::nullopt;
    return (*cachedGoodKinds)[static_cast<std::size_t>(row)]->name;
  }
  if (!kindInfoInComponent0) return std::nullopt;
  const auto& children = childrenOf(*kindInfoInComponent0);
  if (children.empty()) return std::nullopt;
  // A row outside the current parent's children, such as row 4 when only two are left, gives the
  // first child's name instead of reading past the vector.
  return children[row >= 0 && row < static_cast<long>(children.size()) ? static_cast<std::size_t>(row) : 0]->name;
}

// Only a change of parent needs work, since the child row is read from the picker on confirming.
// The right column is reloaded and put back to row 0, so a row of the previous parent is not
// carried over.
void MZEditProductViewController::didSelectRow(platform::PickerView& picker, long row, long component) {
  if (component != 0 || !cachedGoodKinds || row < 0 || row >= static_cast<long>(cachedGoodKinds->size())) return;
  kindInfoInComponent0 = (*cachedGoodKinds)[static_cast<std::size_t>(row)];
  picker.reloadComponent(1);
  picker.selectRow(0, 1, false);
  if (auto sheet = std::dynamic_pointer_cast<platform::AlertController>(presentedViewController())) {
    for (const auto& action : sheet->actions()) {
      // The confirm action is found by its title, which must stay equal to the one given in
      // showKindSheet. It is switched off for a parent without children and on again for one that
      // has some.
      if (action->title() == "确定") action->setEnabled(!childrenOf(*kindInfoInComponent0).empty());
    }
  }
}

// Reads both columns when the user confirms. Each row is checked against the list it indexes, and
// a row out of range leaves the old category untouched.
void MZEditProductViewController::takeKindChoice() {
  if (!kindPicker || !cachedGoodKinds) return;
  const long p = kindPicker->selectedRow(0);
  if (p < 0 || p >= static_cast<long>(cachedGoodKinds->size())) return;
  const auto& parent = (*cachedGoodKinds)[static_cast<std::size_t>(p)];
  const auto& children = childrenOf(*parent);
  const long c = kindPicker->selectedRow(1);
  if (c < 0 || c >= static_cast<long>(children.size())) return;
  // The id and its text change together, so the row shows the category that the form holds.
  cid = std::to_string(children[static_cast<std::size_t>(c)]->cid);
  kindInfoString = parent->name + "/" + children[static_cast<std::size_t>(c)]->name;
  tableView->reloadSections({kindInfoSectionIndex}, platform::TableRowAnimation::Automatic);
}

void MZEditProductViewController::addGroupAction() {
  hideKeyboard();
  auto made = platform::ScreenRegistry::shared().instantiate(MZTagChooser::kStoryboard, MZTagChooser::kIdentifier);
  if (!made) {
    platform::logError("goods edit: group chooser: " + made.error().describe());
    return;
  }
  // The registry may give the chooser itself or a navigation controller around it. The chooser is
  // taken from inside for the setup, but the outer screen is the one presented below.
  auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(*made);
  auto chooser = std::dynamic_pointer_cast<MZTagChooser>(navigation ? navigation->topViewController() : *made);
  if (!chooser) {
    platform::logError("goods edit: group chooser: the screen chooses no groups");
    return;
  }
  std::weak_ptr<MZEditProductViewController> weak = self();
  chooser->chooseTags(selectedTags, [weak](const std::vector<MZTagModel>& tags) {
    auto self = weak.lock();
    if (!self) return;
    self->selectedTags = tags;
    // The group text has to be rebuilt before the section is reloaded, because the row shows that
    // text and not the tags.
    self->reloadGroupInfo();
    self->tableView->reloadSections({self->kindInfoSectionIndex}, platform::TableRowAnimation::Automatic);
  });
  presentViewController(*made, true);
}

// Each name is followed by a space, so tags A and B give "A B ". The text for no groups is the one
// the group row compares with to show it in grey.
void MZEditProductViewController::reloadGroupInfo() {
  if (selectedTags.empty()) {
    groupString = "未分组";
    return;
  }
  groupString.clear();
  for (const auto& tag : selectedTags) groupString += tag.name + " ";
}

void MZEditProductViewController::switchValueChanged(platform::Control& sender) {
  if (auto s = dynamic_cast<platform::Switch*>(&sender); s && product) product->join_level_discount = s->isOn();
}

void MZEditProductViewController::premissionValueChanged(platform::Control& sender) {
  auto s = dynamic_cast<platform::Switch*>(&sender);
  if (!s || !product) return;
  product->purchase_right = s->isOn() ? 1 : 0;
  // The section has one row with the right off and three with it on, and the rows are made while
  // the sections are built, so the new value must be stored first and the model rebuilt before the
  // table reloads.
  initDataSource();
  // The path is known once the switch row has been rendered; until then the whole table is
  // reloaded.
  if (premissionIndexpath) {
    tableView->reloadSections({premissionIndexpath->section}, platform::TableRowAnimation::Automatic);
  } else {
    tableView->reloadData();
  }
}

void MZEditProductViewController::detailButtonClick() {
  MZGoodsAlert::show(kPurchaseRightNote, kGotIt);
}
