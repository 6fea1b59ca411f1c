#include "customers/screens/MZCustomerTagsViewController.h"

#include <algorithm>

#include "platform/foundation/Utf16.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "ui/MZViewControllerLoader.h"

namespace {

using Self = MZCustomerTagsViewController;
const platform::Color kRed = platform::Color::rgb255(255, 80, 80);
constexpr double kChipHeight = 25, kGap = 10, kMargin = 15;

std::shared_ptr<platform::Button> chip(const std::string& name) {
  const double width = platform::FontMetrics::width(name, platform::Font::system(13)) + 24;
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, width, kChipHeight));
  button->setTitle(name);
  button->layer().setCornerRadius(12.5);
  button->layer().setBorderWidth(0.5);
  button->setClipsToBounds(true);
  return button;
}

// Lays the views out as layoutChips says; answers the height used.
double flow(const std::vector<std::shared_ptr<platform::View>>& views, double width) {
  std::vector<double> widths;
  for (const auto& v : views) widths.push_back(v->frame().width());
  const auto rows = MZCustomerTagsViewController::layoutChips(widths, width);
  for (std::size_t i = 0; i < views.size(); ++i) views[i]->setFrame(rows.frames[i]);
  return rows.height;
}

}  // namespace

std::shared_ptr<MZCustomerTagsViewController> MZCustomerTagsViewController::initWithCustomerName(std::string customerName, std::int32_t fansId,
                                                                                                 std::int32_t buyerId, SelectedTagsBlock needRefresh) {
  auto screen = std::make_shared<MZCustomerTagsViewController>();
  screen->customerName = std::move(customerName);
  screen->fansId = fansId;
  screen->buyerId = buyerId;
  screen->selectedTagsBlock = std::move(needRefresh);
  return screen;
}

MZCustomerTagsViewController::ChipRows MZCustomerTagsViewController::layoutChips(const std::vector<double>& widths, double width) {
  ChipRows rows;
  double x = kMargin, y = kGap;
  for (double w : widths) {
    const double shown = std::min(w, width - 2 * kMargin);
    if (x > kMargin && x + shown > width - kMargin) {
      x = kMargin;
      y += kChipHeight + kGap;
    }
    rows.frames.emplace_back(x, y, shown, kChipHeight);
    x += shown + kGap;
  }
  rows.height = y + kChipHeight + kGap;
  return rows;
}

void MZCustomerTagsViewController::applyChipLook(platform::Button& chip, unsigned type, bool selected) {
  if (type > 1) return;
  const auto grey = platform::Color::rgb255(204, 204, 204);
  const bool red = type == 0 || selected;
  chip.layer().setBorderColor(red ? kRed : grey);
  if (type == 0) {
    chip.setTitleColor(selected ? platform::Color::whiteColor() : kRed);
    chip.setBackgroundColor(selected ? kRed : platform::Color::whiteColor());
  } else {
    chip.setTitleColor(selected ? kRed : platform::Color::rgb255(102, 102, 102));
    chip.setBackgroundColor(selected ? platform::Color::whiteColor() : platform::Color::rgb255(243, 244, 245));
  }
  chip.setSelected(selected);
}

void MZCustomerTagsViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(customerName + "的标签");
  view()->setBackgroundColor(platform::Color::whiteColor());
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  navigationItem().setRightBarButtonItem(std::make_shared<platform::BarButtonItem>(kDone, platform::BarButtonItem::Style::Done,
                                                                                   [weak](platform::BarButtonItem&) {
                                                                                     if (auto self = weak.lock()) self->finishEditingTags();
                                                                                   }));
  const double width = view()->bounds().width();
  selectedView = std::make_shared<platform::View>(platform::Rect(0, 0, width, kChipHeight + 2 * kGap));
  input = std::make_shared<platform::TextField>(platform::Rect(kMargin, kGap, 120, kChipHeight));
  input->setPlaceholder(kPlaceholder);
  input->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(std::static_pointer_cast<Self>(shared_from_this())));
  input->addAction(platform::kEditingChanged, [weak](platform::Control& sender) {
    if (auto self = weak.lock()) self->textChanged(static_cast<platform::TextField&>(sender).text());
  });
  selectedView->addSubview(input);
  view()->addSubview(selectedView);
  allView = std::make_shared<platform::View>(platform::Rect(0, selectedView->frame().height(), width, view()->bounds().height() - selectedView->frame().height()));
  allView->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  view()->addSubview(allView);
  filterTable = std::make_shared<platform::TableView>(allView->frame());
  filterTable->registerCell("filterCell", platform::CellStyle::Default);
  filterTable->setDataSource(filterModel_);
  filterTable->setDelegate(filterModel_);
  dataSourceService = MZCustomerManager::initWithFansId(fansId, buyerId, std::static_pointer_cast<MZCustomerManagerDelegate>(
                                                                             std::static_pointer_cast<Self>(shared_from_this())));
}

void MZCustomerTagsViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  if (!leaving_ && navigationController()) {
    // Covered by a screen above (an alert): not leaving.
    const auto stack = navigationController()->viewControllers();
    if (std::find(stack.begin(), stack.end(), shared_from_this()) != stack.end()) return;
  }
  if (selectedTagsBlock && dataSourceService) selectedTagsBlock(dataSourceService->namesForCaller());
  if (dataSourceService) dataSourceService->serviceDelegate.reset();
}

bool MZCustomerTagsViewController::navigationShouldPopOnBackButton() {
  if (!dataSourceService || !dataSourceService->isChanged()) return true;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  auto alert = std::make_shared<platform::AlertController>(std::string(), std::string("保存本次编辑？"), platform::AlertController::Style::Alert);
  alert->addAction(std::make_shared<platform::AlertAction>("不保存", platform::AlertAction::Style::Cancel, [weak](platform::AlertAction&) {
    if (auto self = weak.lock()) self->pop();
  }));
  alert->addAction(std::make_shared<platform::AlertAction>("保存", platform::AlertAction::Style::Default, [weak](platform::AlertAction&) {
    if (auto self = weak.lock()) self->finishEditingTags();
  }));
  presentViewController(alert, true);
  return false;
}

void MZCustomerTagsViewController::pop() {
  leaving_ = true;
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void MZCustomerTagsViewController::finishEditingTags() {
  commitInput();
  if (dataSourceService) dataSourceService->save();
}

void MZCustomerTagsViewController::beginFetch() { MZViewControllerLoader::showBaseLoadingWithSuperView(view()); }
void MZCustomerTagsViewController::beginUpdate() { MZViewControllerLoader::showBaseLoadingWithSuperView(view()); }

void MZCustomerTagsViewController::endFetchWithResult(bool ok) {
  MZViewControllerLoader::dismiss();
  if (!ok) return;
  reloadSelected();
  reloadAll();
}

void MZCustomerTagsViewController::endUpdateWithResult(bool ok) {
  MZViewControllerLoader::dismiss();
  if (ok) pop();
}

bool MZCustomerTagsViewController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                                   const std::string& replacement) {
  // Delete in the empty field: the first marks the last chip, the second removes it.
  if (replacement.empty() && field.text().empty() && range.length == 0 && dataSourceService) {
    auto chips = selectedView->subviews();
    std::shared_ptr<platform::Button> last;
    for (const auto& v : chips) {
      if (auto b = std::dynamic_pointer_cast<platform::Button>(v)) last = b;
    }
    if (last && last->isSelected()) {
      dataSourceService->removeLastTag();
      reloadSelected();
      reloadAll();
    } else if (last) {
      applyChipLook(*last, 0, true);
    }
    return false;
  }
  // Longer text is cut on character boundaries, never inside an emoji.
  const auto next = platform::utf16Replace(field.text(), {range.location, range.length}, replacement);
  const auto whole = MZCustomerManager::cutOnCharacters(next);
  if (whole != next) {
    field.setText(whole);
    textChanged(whole);
    return false;
  }
  return true;
}

bool MZCustomerTagsViewController::textFieldShouldReturn(platform::TextField&) {
  commitInput();
  return true;
}

void MZCustomerTagsViewController::textFieldDidEndEditing(platform::TextField&) { commitInput(); }

void MZCustomerTagsViewController::commitInput() {
  if (!input || input->text().empty() || !dataSourceService) return;
  dataSourceService->addTagWithTagName(input->text());
  input->setText("");
  reloadSelected();
  reloadAll();
  textChanged("");
}

void MZCustomerTagsViewController::textChanged(const std::string& text) {
  if (!dataSourceService) return;
  dataSourceService->filterTagInUnSelectedTagsArrayWithSearchContent(text);
  if (text.empty()) {
    filterTable->removeFromSuperview();
    if (!allView->superview()) view()->addSubview(allView);
    return;
  }
  allView->removeFromSuperview();
  if (!filterTable->superview()) view()->addSubview(filterTable);
  filterModel_->sectionModelArray.clear();
  auto section = PLSTableViewSectionModel::make(0, 0);
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  for (const auto& tag : dataSourceService->filterTagsArray()) {
    auto row = PLSTableViewCellModel::make(44);
    row->renderBlock = [tag](platform::IndexPath at, platform::TableView& table) {
      auto cell = table.dequeueReusableCell("filterCell", at);
      cell->textLabel()->setText(tag.name);
      return cell;
    };
    row->selectionBlock = [weak, tag](platform::IndexPath at, platform::TableView& table) {
      table.deselectRow(at, true);
      auto self = weak.lock();
      if (!self) return;
      self->dataSourceService->addTagWithTagModel(tag);
      self->input->setText("");
      self->reloadSelected();
      self->reloadAll();
      self->textChanged("");
    };
    section->cellModelArray.push_back(row);
  }
  filterModel_->sectionModelArray.push_back(section);
  filterTable->reloadData();
}

void MZCustomerTagsViewController::reloadSelected() {
  const auto old = selectedView->subviews();
  for (const auto& v : old) {
    if (v != input) v->removeFromSuperview();
  }
  std::vector<std::shared_ptr<platform::View>> laid;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  for (const auto& name : dataSourceService->selectedTagsArrayInUI()) {
    auto c = chip(name);
    applyChipLook(*c, 0, false);
    std::weak_ptr<platform::Button> weakChip = c;
    c->addAction(platform::kTouchUpInside, [weak, weakChip, name](platform::Control&) {
      auto self = weak.lock();
      auto button = weakChip.lock();
      if (!self || !button) return;
      auto& menu = platform::MenuController::shared();
      menu.setMenuItems({{"删除", [weak, name] {
                           if (auto screen = weak.lock()) {
                             screen->dataSourceService->removeTagWithTagName(name);
                             screen->reloadSelected();
                             screen->reloadAll();
                           }
                         }}});
      menu.setTargetRect(button->bounds(), button);
      menu.setMenuVisible(true, true);
    });
    selectedView->addSubview(c);
    laid.push_back(c);
  }
  laid.push_back(input);
  const double width = view()->bounds().width();
  const double height = std::min(kMaxSelectedHeight, flow(laid, width));
  selectedView->setFrame(platform::Rect(0, 0, width, height));
  for (const auto& area : std::vector<std::shared_ptr<platform::View>>{allView, filterTable}) {
    area->setFrame(platform::Rect(0, height, width, view()->bounds().height() - height));
  }
}

void MZCustomerTagsViewController::reloadAll() {
  const auto old = allView->subviews();
  for (const auto& v : old) v->removeFromSuperview();
  std::vector<std::shared_ptr<platform::View>> laid;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  for (const auto& tag : dataSourceService->allTagsArray()) {
    auto c = chip(tag.name);
    applyChipLook(*c, 1, dataSourceService->isTagSelected(tag));
    c->addAction(platform::kTouchUpInside, [weak, tag](platform::Control&) {
      auto self = weak.lock();
      if (!self) return;
      if (self->dataSourceService->isTagSelected(tag)) {
        self->dataSourceService->removeTagWithTagModel(tag);
      } else {
        self->dataSourceService->addTagWithTagModel(tag);
      }
      self->reloadSelected();
      self->reloadAll();
    });
    allView->addSubview(c);
    laid.push_back(c);
  }
  flow(laid, view()->bounds().width());
}
