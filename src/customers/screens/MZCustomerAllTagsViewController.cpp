/*
 * Shows one chip per shop tag in a scroll view and turns taps into changes on the
 * MZCustomerManager it was given. reloadAllData() takes the tags from the manager, has the layout
 * compute the chip frames through widthForItemAtIndex(), and builds the chips; tapChip() then
 * updates the manager, the chip and the delegate in that order. The manager holds the selection,
 * and the chips only mirror it. viewDidLoad() draws no chips, so reloadAllData() has to be called
 * once the view is loaded.
 */
#include "customers/screens/MZCustomerAllTagsViewController.h"

#include "customers/screens/MZCustomerSelectedTagsViewController.h"

namespace {
using Self = MZCustomerAllTagsViewController;
}  // namespace

std::shared_ptr<MZCustomerAllTagsViewController> MZCustomerAllTagsViewController::initWithFrame(platform::Rect frame) {
  auto view = std::make_shared<MZCustomerAllTagsViewController>();
  view->frame = frame;
  return view;
}

void MZCustomerAllTagsViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto self = std::static_pointer_cast<Self>(shared_from_this());
  view()->setFrame(frame);
  allTagsView = std::make_shared<platform::ScrollView>(platform::Rect(frame.x(), 0, frame.width(), frame.height()));
  allTagsView->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  allTagsView->setScrollDelegate(std::static_pointer_cast<platform::ScrollViewDelegate>(self));
  view()->addSubview(allTagsView);
  headerView = MZCustomerTagsHeaderView::make(MZCustomerTagsFlowLayout::headerFrame(frame.width()));
  allTagsView->addSubview(headerView);
  layout.delegate = std::static_pointer_cast<MZCustomerTagsFlowLayoutDelegate>(self);
}

// Called back by the layout for the chip at this index. An index past the manager's tags, or no
// manager, gives 0.
double MZCustomerAllTagsViewController::widthForItemAtIndex(std::size_t index) {
  if (!dataSourceService || index >= dataSourceService->allTagsArray().size()) return 0;
  return MZCustomerSelectedTagsViewController::chipWidth(dataSourceService->allTagsArray()[index].name);
}

void MZCustomerAllTagsViewController::reloadAllData() {
  if (!isViewLoaded()) return;
  for (const auto& c : chips_) c->removeFromSuperview();
  chips_.clear();
  // Without a manager the list is empty, so the loop below never reaches its use of
  // dataSourceService.
  const auto tags = dataSourceService ? dataSourceService->allTagsArray() : std::vector<MZCustomerTagNewModel>{};
  const double width = allTagsView->frame().width();
  // Must run before the loop, which reads itemFrameArray[i] for every tag.
  layout.prepareLayout(tags.size(), width, true);
  headerView->setFrame(MZCustomerTagsFlowLayout::headerFrame(width));
  // The controller keeps the chips in chips_, so a strong capture in their tap blocks would form
  // an ownership cycle.
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  for (std::size_t i = 0; i < tags.size(); ++i) {
    auto chip = MZCustomerTagButtonCell::make(layout.itemFrameArray[i], MZCustomerTagButtonCell::kAllTagsChip, tags[i].name,
                                              dataSourceService->isTagSelected(tags[i]), [weak, i] {
                                                if (auto me = weak.lock()) me->tapChip(i);
                                              });
    allTagsView->addSubview(chip);
    chips_.push_back(chip);
  }
  allTagsView->setContentSize(platform::Size(width, layout.contentHeight()));
}

void MZCustomerAllTagsViewController::tapChip(std::size_t index) {
  if (!dataSourceService || index >= dataSourceService->allTagsArray().size()) return;
  // A copy, so the tag stays usable while the manager changes its selection.
  const auto tag = dataSourceService->allTagsArray()[index];
  if (dataSourceService->isTagSelected(tag)) {
    dataSourceService->removeTagWithTagModel(tag);
  } else {
    dataSourceService->addTagWithTagModel(tag);
  }
  // Asks the manager again instead of flipping the chip, so the chip shows what the manager now
  // holds.
  chips_[index]->setSelected(dataSourceService->isTagSelected(tag));
  if (auto d = delegate.lock()) d->customerAllTagsViewDidModifyUserTag();
}

void MZCustomerAllTagsViewController::resizeFrameTo(platform::Rect rect) {
  frame = rect;
  if (!isViewLoaded()) return;
  view()->setFrame(rect);
  allTagsView->setFrame(platform::Rect(rect.x(), 0, rect.width(), rect.height()));
}

void MZCustomerAllTagsViewController::scrollViewWillBeginDragging(platform::ScrollView& scrollView) {
  if (auto d = delegate.lock()) d->customerAllTagsViewWillBeginDragging(scrollView);
}
