/*
 * Shows goods groups with check marks and hands the ticked ones to a block. Two lists carry the
 * state: tags holds the rows shown, selectedTags holds the ticks, and they are matched by id. The
 * handed-in choice is shown first, then the reply to a page request replaces the rows; ticking
 * changes selectedTags alone. After either list changes, initDataSource must run, since it
 * rebuilds the rows and reloads the table.
 */
#include "goods/MZTagSettingController.h"

#include <algorithm>

#include "goods/MZGoodsLook.h"
#include "goods/lists/MZTagService.h"
#include "service/MZService.h"
#include "ui/MZBarButtonItem.h"

void MZTagSettingController::viewDidLoad() {
  setTitle("选择分组");
  auto self = std::static_pointer_cast<MZTagSettingController>(shared_from_this());
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZTagSettingController::cancel), "取消", std::nullopt, self));
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZTagSettingController::done), "完成", std::nullopt, self));
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setBackgroundColor(MZGoodsLook::background());
  tableView->registerCell("tagCell", platform::CellStyle::Default);
  viewModel = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(viewModel);
  tableView->setDelegate(viewModel);
  view()->addSubview(tableView);
  // Lists the handed-in choice while the request runs. If the request fails, these rows remain and
  // can still be unticked or handed back.
  tags = selectedTags;
  initDataSource();
  std::weak_ptr<MZTagSettingController> weak = self;
  // The weak handle lets the reply arrive after the screen has gone; it is then dropped without
  // touching the table.
  MZTagService::getTagsPageDataWithPageNum(1, true, {[weak](platform::Result<MZTagsResponse> page) {
                                                       auto self = weak.lock();
                                                       if (!self) return;
                                                       if (!page) {
                                                         MZService::showNotificationwithError(page.error());
                                                         return;
                                                       }
                                                       // Groups ticked before and not on this page stay listed.
                                                       auto listed = page->tags;
                                                       // With groups 1, 2 and 3 on the page and 2 and 9
                                                       // ticked, the list becomes 1, 2, 3, 9. Ticks made
                                                       // while waiting count too, as selectedTags is read
                                                       // when the reply arrives. Without this step done(),
                                                       // which walks the rows, would lose group 9.
                                                       for (const auto& tag : self->selectedTags) {
                                                         if (std::none_of(listed.begin(), listed.end(),
                                                                          [&](const MZTagModel& t) { return t.id == tag.id; }))
                                                           listed.push_back(tag);
                                                       }
                                                       self->tags = listed;
                                                       self->initDataSource();
                                                     },
                                                     "goods groups"});
}

bool MZTagSettingController::isTicked(std::int64_t id) const {
  return std::any_of(selectedTags.begin(), selectedTags.end(), [id](const MZTagModel& t) { return t.id == id; });
}

void MZTagSettingController::toggle(std::size_t index) {
  // The reference stays valid throughout, because toggling alters selectedTags and leaves tags
  // alone.
  const auto& tag = tags[index];
  if (isTicked(tag.id)) {
    // Removes by id, so duplicates of a group in the handed-in choice go together and one tap is
    // enough to untick it.
    std::erase_if(selectedTags, [&](const MZTagModel& t) { return t.id == tag.id; });
  } else {
    selectedTags.push_back(tag);
  }
  initDataSource();
}

void MZTagSettingController::initDataSource() {
  viewModel->sectionModelArray.clear();
  auto section = std::make_shared<PLSTableViewSectionModel>();
  section->headerHeight = 10;
  section->footerHeight = 10;
  std::weak_ptr<MZTagSettingController> weak = std::static_pointer_cast<MZTagSettingController>(shared_from_this());
  for (std::size_t i = 0; i < tags.size(); ++i) {
    auto row = std::make_shared<PLSTableViewCellModel>();
    row->height = 45;
    row->renderBlock = [weak, i](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = table.dequeueReusableCell("tagCell", indexPath);
      auto self = weak.lock();
      // Rows find their group by position at render time, so the index is checked against the
      // present list, which may have been replaced since the row was built.
      if (!self || i >= self->tags.size()) return cell;
      cell->textLabel()->setText(self->tags[i].name);
      cell->setAccessoryType(self->isTicked(self->tags[i].id) ? platform::CellAccessory::Checkmark
                                                              : platform::CellAccessory::None);
      return cell;
    };
    row->selectionBlock = [weak, i](platform::IndexPath, platform::TableView&) {
      if (auto self = weak.lock(); self && i < self->tags.size()) self->toggle(i);
    };
    section->cellModelArray.push_back(row);
  }
  viewModel->sectionModelArray.push_back(section);
  tableView->reloadData();
}

void MZTagSettingController::done() {
  // Handed back in the order of the list, as the groups screen gives them.
  std::vector<MZTagModel> chosen;
  // Ticking 9 and then 2 in the list 1, 2, 3, 9 hands back 2, 9. The records are copied from the
  // rows, so a group found on the fetched page carries the name from that page. With nothing
  // ticked the block receives an empty list.
  for (const auto& tag : tags) {
    if (isTicked(tag.id)) chosen.push_back(tag);
  }
  if (finishBlock) finishBlock(chosen);
  dismissViewController(true);
}

// Leaves without calling finishBlock, so the opener hears nothing of ticks changed here.
void MZTagSettingController::cancel() { dismissViewController(true); }
