/*
 * Runs the decoration chooser: a two-column grid that offers solutions in solution mode and
 * templates otherwise, plus a preview screen where a solution is confirmed. loadData requests the
 * list, takeList stores it together with isPCCreated, and the reload makes the grid call back for
 * counts, sizes and cells. Those callbacks and the tap handler share the static functions that
 * work from logical section, item, record count and isPCCreated, so the row arithmetic stays in
 * one place. Replies hold the screens weakly and skip the screen's part of the work once it is
 * gone.
 */
#include "shop/TempletController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "shop/MZShopListAccess.h"
#include "shop/MZTemplateDetailController.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

// A picture that cannot be loaded becomes a null image, so callers can hand the result straight to
// an image view.
std::shared_ptr<platform::Image> picture(const std::string& name) {
  auto loaded = platform::ImageCodec::named(name);
  return loaded ? *loaded : nullptr;
}

// The item sizes, the cover strip and the skip button are computed from this one width, which
// keeps them aligned with one another.
double screenWidth() { return platform::Screen::main().bounds().width(); }

// A plain cell of the grid's fixed rows: the PC notice, the caption row and the description row.
class TextCell : public platform::CollectionViewCell {
 public:
  TextCell(std::string identifier, std::string text) : CollectionViewCell(std::move(identifier)) {
    label_ = std::make_shared<platform::Label>();
    label_->setText(std::move(text));
    label_->setFont(platform::Font::system(13));
    label_->setTextColor(platform::Color::rgb255(153, 153, 153));
    label_->setTextAlignment(platform::TextAlignment::Center);
    label_->setNumberOfLines(0);
  }
  void layoutSubviews() override {
    CollectionViewCell::layoutSubviews();
    // The label joins the content view on the first layout pass; later passes find its superview
    // set and just move it.
    if (!label_->superview()) contentView()->addSubview(label_);
    // 15 points stay free on either side, so a row 320 wide gives a label 290 wide. The max keeps
    // a row narrower than 30 from producing a negative width.
    label_->setFrame(platform::Rect(15, 0, std::max(0.0, bounds().width() - 30), bounds().height()));
  }

 private:
  std::shared_ptr<platform::Label> label_;
};

// The last text is the fallback, so a further identifier registered with TextCell would show the
// description text until it gets a case here.
const char* fixedRowText(const std::string& identifier) {
  if (identifier == TempletController::kPCIdentifier) return "当前店铺首页由电脑端设置";
  if (identifier == TempletController::kLabelIdentifier) return "可选模板";
  return "更多模板敬请期待";
}

}  // namespace

// ---- MZTempletCollectionCell ----

MZTempletCollectionCell::MZTempletCollectionCell(std::string reuseIdentifier)
    : CollectionViewCell(std::move(reuseIdentifier)) {
  // The parts are created here but attached and placed in layoutSubviews. Both badges start
  // hidden, and the setters reveal one when the record calls for it.
  imageView = std::make_shared<platform::ImageView>();
  templetKinds = std::make_shared<platform::Label>();
  templetKinds->setFont(platform::Font::system(14));
  templetKinds->setTextAlignment(platform::TextAlignment::Center);
  recommand = std::make_shared<platform::ImageView>();
  recommand->setHidden(true);
  beUsingV = std::make_shared<platform::ImageView>(picture("template_using"));
  beUsingV->setHidden(true);
}

// Compares the whole name exactly, so a template listed under a slightly different name gives
// nullopt, which reset turns into an empty picture.
std::optional<std::string> MZTempletCollectionCell::imageNameWith(const std::string& name) {
  static const std::pair<const char*, const char*> kPictures[] = {
      {"通用模板", "template_common"},      {"餐饮外卖", "template_outFood"}, {"食品电商", "template_food"},
      {"美妆电商", "template_beauty"},      {"线下门店", "template_offlineDoor"}, {"鲜花速递", "template_flower"},
  };
  for (const auto& [listed, file] : kPictures) {
    if (name == listed) return std::string(file);
  }
  return std::nullopt;
}

// Puts a reused cell back to a plain state before either setter adds its badge. Without hiding
// both badges and replacing the picture, a cell that last showed the template in use would carry
// that badge over to the next record.
void MZTempletCollectionCell::reset(const std::string& name) {
  templetKinds->setText(name);
  platform::accessibility::setLabel(*this, name);
  recommand->setHidden(true);
  beUsingV->setHidden(true);
  const auto file = imageNameWith(name);
  imageView->setImage(file ? picture(*file) : nullptr);
}

void MZTempletCollectionCell::setViewBySolution(const MZSolutionModel& solution, bool ifLeading) {
  reset(solution.name);
  if (solution.is_default) {
    recommand->setImage(picture("recommand"));
    recommand->setHidden(false);
  }
  topConstraint = 20;
  bottomConstraint = 0;
  // The left cell has its wide margin on the outside and the right cell mirrors it. A cell 160
  // wide leaves 160 - 20 - 15 = 125 for the picture in both cases, with 15 + 15 = 30 between the
  // two pictures.
  leadingConstraint = ifLeading ? 20 : 15;
  trailingConstraint = ifLeading ? 15 : 20;
  setNeedsLayout();
}

void MZTempletCollectionCell::setViewByTemplate(const MZTemplateModel& chosen, bool ifLeading) {
  reset(chosen.name);
  if (chosen.is_homepage) {
    // The badge takes the name's place; a reader still hears the template's name, then the badge.
    templetKinds->setText("");
    beUsingV->setHidden(false);
    platform::accessibility::setLabel(*this, chosen.name + " " + kUsingLabel);
  }
  topConstraint = 20;
  bottomConstraint = 0;
  // The inner margin is 10 here against 15 for solutions, so the same 160 wide cell gives a
  // picture 130 wide and a gap of 20.
  leadingConstraint = ifLeading ? 20 : 10;
  trailingConstraint = ifLeading ? 10 : 20;
  setNeedsLayout();
}

void MZTempletCollectionCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  auto content = contentView();
  // The order sets the stacking: the badges are added after the picture and the name, so they lie
  // on top of them.
  for (const auto& part : {std::static_pointer_cast<platform::View>(imageView), std::static_pointer_cast<platform::View>(templetKinds),
                           std::static_pointer_cast<platform::View>(recommand), std::static_pointer_cast<platform::View>(beUsingV)}) {
    if (!part->superview()) content->addSubview(part);
  }
  const double labelHeight = 30;
  const double width = std::max(0.0, bounds().width() - leadingConstraint - trailingConstraint);
  // The picture gets what the margins and the name row leave over: a cell 192 high with a top
  // margin of 20 gives 192 - 20 - 0 - 30 = 142.
  const double height = std::max(0.0, bounds().height() - topConstraint - bottomConstraint - labelHeight);
  imageView->setFrame(platform::Rect(leadingConstraint, topConstraint, width, height));
  templetKinds->setFrame(platform::Rect(leadingConstraint, topConstraint + height, width, labelHeight));
  recommand->setFrame(platform::Rect(leadingConstraint, topConstraint, 40, 40));
  // The in-use badge covers exactly the name's frame, which is why setViewByTemplate empties the
  // name's text when it shows the badge.
  beUsingV->setFrame(platform::Rect(leadingConstraint, topConstraint + height, width, labelHeight));
}

// ---- TempletController ----

void TempletController::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(kStoryboard, kIdentifier, [] { return std::make_shared<TempletController>(); });
  registry.registerScreen(kStoryboard, MZTempletPreviewController::kIdentifier,
                          [] { return std::make_shared<MZTempletPreviewController>(); });
  // The detail screen is registered along with the others, so one call covers the chooser and both
  // screens it pushes.
  MZTemplateDetailController::registerScreens();
}

// Logical section 0 is the single PC notice. The other one holds the records, a closing
// description row and, when isPCCreated is set, a caption row in front: five records give 5 + 1 =
// 6 items, or 7 with the caption.
long TempletController::itemCount(long logical, std::size_t records, bool isPCCreated) {
  if (logical == 0) return 1;
  return static_cast<long>(records) + 1 + (isPCCreated ? 1 : 0);
}

// Turns an item into its record by undoing the shift the caption row causes. With five records and
// isPCCreated set, item 0 gives -1 and so nullopt, item 1 is record 0, item 5 is record 4, and
// item 6, the description row, lies past the end. A returned index can be used on the list
// unchecked as long as records is that list's size.
std::optional<std::size_t> TempletController::recordIndex(long logical, long item, std::size_t records,
                                                          bool isPCCreated) {
  if (logical != 1) return std::nullopt;
  const long index = isPCCreated ? item - 1 : item;
  if (index < 0 || static_cast<std::size_t>(index) >= records) return std::nullopt;
  return static_cast<std::size_t>(index);
}

// The caption test has to come before recordIndex, which gives nullopt for the caption as well as
// for the description; in the other order the caption would come out as a second description row.
std::string TempletController::identifierFor(long logical, long item, std::size_t records, bool isPCCreated) {
  if (logical == 0) return kPCIdentifier;
  if (isPCCreated && item == 0) return kLabelIdentifier;
  if (recordIndex(logical, item, records, isPCCreated)) return MZTempletCollectionCell::kIdentifier;
  return kDescIdentifier;
}

// Fixed rows take the full width and records half of it, so two records share a line. At width 320
// the notice is 320 by 160 and a record 160 by 192. The skip button and the cover strip work out
// three record rows with the same factor 1.2 on their own, so a change here has to be made there
// too.
platform::Size TempletController::itemSize(double width, long logical, long item, std::size_t records,
                                           bool isPCCreated) {
  const std::string identifier = identifierFor(logical, item, records, isPCCreated);
  if (identifier == kPCIdentifier) return {width, width / 2};
  if (identifier == kLabelIdentifier) return {width, 44};
  if (identifier == kDescIdentifier) return {width, 40};
  return {width / 2, width / 2 * 1.2};
}

long TempletController::numberOfItems(platform::CollectionView&, long section) {
  return itemCount(logicalSection(section, isPCCreated), recordCount(), isPCCreated);
}

std::shared_ptr<platform::CollectionViewCell> TempletController::cellForItem(platform::CollectionView& grid,
                                                                            platform::IndexPath path) {
  // The grid's own section number is translated first, because the static functions expect the
  // logical one.
  const long logical = logicalSection(path.section, isPCCreated);
  const auto identifier = identifierFor(logical, path.row, recordCount(), isPCCreated);
  auto cell = grid.dequeueReusableCell(identifier, path);
  const auto index = recordIndex(logical, path.row, recordCount(), isPCCreated);
  // Fixed rows arrive as TextCell with their text set at creation, so the cast fails and they are
  // returned as they are.
  if (auto record = std::dynamic_pointer_cast<MZTempletCollectionCell>(cell); record && index) {
    // Even records stand on the left and odd ones on the right. This holds with the caption too,
    // since that row fills a line of its own and record 0 starts the next one.
    const bool leading = *index % 2 == 0;
    if (isSolutionMode()) {
      record->setViewBySolution(solutions[*index], leading);
    } else {
      record->setViewByTemplate(templates[*index], leading);
    }
  }
  return cell;
}

std::optional<platform::Size> TempletController::sizeForItem(platform::CollectionView&, platform::IndexPath path) {
  return itemSize(screenWidth(), logicalSection(path.section, isPCCreated), path.row, recordCount(), isPCCreated);
}

void TempletController::viewDidLoad() {
  // The heading and the grid start below the navigation bar.
  setExtendsUnderTopBars(false);
  const double width = screenWidth();
  view()->setBackgroundColor(platform::Color::whiteColor());
  headview = std::make_shared<platform::View>(platform::Rect(0, 0, width, kHeaderHeight));
  auto caption = std::make_shared<platform::Label>(platform::Rect(15, 0, width - 30, kHeaderHeight));
  caption->setText("选择适合你的店铺装修方案");
  caption->setTextAlignment(platform::TextAlignment::Center);
  headview->addSubview(caption);
  view()->addSubview(headview);

  platform::CollectionViewFlowLayout layout;
  layout.minimumLineSpacing = 0;
  layout.minimumInteritemSpacing = 0;
  collectionV = std::make_shared<platform::CollectionView>(platform::Rect(), layout);
  collectionV->setBackgroundColor(platform::Color::whiteColor());
  auto self = std::static_pointer_cast<TempletController>(shared_from_this());
  collectionV->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(self));
  collectionV->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(self));
  // The identifiers registered here and in the loop below must cover each value identifierFor can
  // return, because cellForItem dequeues by that value.
  collectionV->registerCell(MZTempletCollectionCell::kIdentifier,
                            [](const std::string& id) { return std::make_shared<MZTempletCollectionCell>(id); });
  for (const char* identifier : {kPCIdentifier, kLabelIdentifier, kDescIdentifier}) {
    collectionV->registerCell(identifier, [](const std::string& id) { return std::make_shared<TextCell>(id, fixedRowText(id)); });
  }
  view()->addSubview(collectionV);
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>(std::string(), platform::BarButtonItem::Style::Plain, nullptr));

  std::weak_ptr<TempletController> weak = self;
  if (isSolutionMode()) {
    setTitle("选择装修方案");
    topConstraint = 0;
    auto border = std::make_shared<platform::Layer>();
    border->setFrame(headview->frame());
    border->setBorderWidth(0.5);
    border->setBorderColor(platform::Color::rgb255(223, 223, 223));
    headview->layer().addSublayer(border);
    // The kit's back arrow, which a reader names 返回, not by its picture's file name.
    navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
        MZBarButtonItem::action(&TempletController::popToShopList), self));
  } else {
    setTitle("店铺模板");
    headview->setHidden(true);
    // Cancels the heading's height in the grid frame below: the origin becomes kHeaderHeight -
    // kHeaderHeight = 0 and the grid fills the view. In solution mode the shift is 0, so the grid
    // starts under the heading.
    topConstraint = -kHeaderHeight;
    if (platform::Application::shared().systemVersionNumber() < 8) {
      // A white strip 2 points wide over the seam between the columns, three record rows high: at
      // width 320 it stands at x 159 and is 576 high. takeList gives it its vertical place once
      // isPCCreated is known.
      coverView = std::make_shared<platform::View>(platform::Rect(width / 2 - 1, 0, 2, width / 2 * 1.2 * 3));
      coverView->setBackgroundColor(platform::Color::whiteColor());
      collectionV->addSubview(coverView);
    }
  }
  const auto bounds = view()->bounds();
  collectionV->setFrame(platform::Rect(0, kHeaderHeight + topConstraint, bounds.width(),
                                       std::max(0.0, bounds.height() - kHeaderHeight - topConstraint)));
  collectionV->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  // Solutions are requested once, here. Template mode leaves it to viewWillAppear, which also runs
  // on the first showing, so loading here in both modes would send that first request twice.
  if (isSolutionMode()) loadData();
}

void TempletController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // The in-use badge must follow a template enabled on the detail screen.
  if (!isSolutionMode()) loadData();
}

void TempletController::loadData() {
  // Held weakly so that a pending request does not keep a closed screen alive; a reply that
  // arrives later is dropped.
  std::weak_ptr<TempletController> weak = std::static_pointer_cast<TempletController>(shared_from_this());
  MZShopPaintService::getTemplateListIsNewShop(isSolutionMode(), {[weak](platform::Result<MZDecorList> list, PLReplyOrigin) {
                                                                   if (auto self = weak.lock()) self->takeList(std::move(list));
                                                                 },
                                                                 "decoration templates"});
}

void TempletController::takeList(platform::Result<MZDecorList> list) {
  // A failed load shows its error and leaves the stored list and isPCCreated alone, so the grid
  // keeps what it had.
  if (!list) {
    MZErrorToast::show(list.error());
    return;
  }
  if (isSolutionMode()) {
    solutions = std::move(list->solutions);
    // Solutions have no caption row; a flag left set would shift each record by one item.
    isPCCreated = false;
  } else {
    templates = std::move(list->templates);
    isPCCreated = list->isPCCreated;
  }
  // The records and isPCCreated must be stored before this, because the reload reads counts, row
  // kinds and sizes from them. The grid is null until viewDidLoad has made it.
  if (collectionV) collectionV->reloadData();
  if (isSolutionMode()) {
    placeSkipButton();
  } else if (coverView) {
    const double width = screenWidth();
    auto frame = coverView->frame();
    // With isPCCreated the strip starts below the notice and the caption: at width 320 that is 160
    // + 35 + 44 = 239, where 160 and 44 are the heights of those two rows. Otherwise it starts at
    // 15.
    coverView->setFrame(platform::Rect(frame.x(), isPCCreated ? width / 2 + 35 + 44 : 15, frame.width(), frame.height()));
    // The strip is a sibling of the cells inside the grid, so it is raised again after a reload to
    // stay above them.
    collectionV->bringSubviewToFront(*coverView);
  }
}

void TempletController::placeSkipButton() {
  const double width = screenWidth();
  // The button is made once and kept; a later load just places it again.
  if (!skipButton) {
    skipButton = std::make_shared<platform::Button>(platform::ButtonType::Custom);
    skipButton->setTitle(std::string(kSkipTitle));
    skipButton->setTitleColor(platform::Color::rgb255(48, 142, 229));
    skipButton->titleLabel()->setFont(platform::Font::system(14));
    std::weak_ptr<TempletController> weak = std::static_pointer_cast<TempletController>(shared_from_this());
    skipButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = weak.lock()) self->skipAction();
    });
  }
  // Centred, 65 points below three record rows: at width 320 that is x 135 and y 192 * 3 + 15 + 50
  // = 641, which puts its lower edge at 666.
  skipButton->setFrame(platform::Rect(width / 2 - 25, width / 2 * 1.2 * 3 + 15 + 50, 50, 25));
  if (!collectionV) return;
  if (!skipButton->superview()) collectionV->addSubview(skipButton);
  // The button keeps its place below three rows however few solutions came: the list scrolls far
  // enough to bring it under a finger.
  auto inset = collectionV->contentInset();
  // Two solutions at width 320 fill one record row and the description, 192 + 40 = 232, so the
  // inset becomes 666 + 15 - 232 = 449. The max leaves an inset that is already larger untouched.
  inset.bottom = std::max(inset.bottom, skipButton->frame().maxY() + 15 - collectionV->contentSize().height);
  collectionV->setContentInset(inset);
}

void TempletController::skipAction() {
  std::weak_ptr<TempletController> weak = std::static_pointer_cast<TempletController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", kSkipMessage, "取消", {"好的"}, [weak](const PLPlatformAlert&, long index) {
    auto self = weak.lock();
    // Only index 0 goes on to send a choice; another answer, or a chooser closed in the meantime,
    // ends here.
    if (!self || index != 0) return;
    MZViewControllerLoader::showBaseLoadingWithSuperView(self->view());
    // The first solution the server lists is the general one.
    MZDecorChoice first;
    // When no solutions are loaded, the default-constructed choice is what gets sent.
    if (!self->solutions.empty()) first = self->solutions.front();
    MZShopPaintService::chooseSolutionIsNewShop(true, first, {[weak](platform::Result<bool> chosen) {
                                                  // The loading view is taken down before the screen
                                                  // is checked, so it goes away even when the chooser
                                                  // no longer exists. An error is still shown in that
                                                  // case; only the confirmation needs the screen, and
                                                  // a reply of false does not trigger it.
                                                  MZViewControllerLoader::dismiss();
                                                  auto self = weak.lock();
                                                  if (!chosen) {
                                                    MZErrorToast::show(chosen.error());
                                                    return;
                                                  }
                                                  if (*chosen && self && self->confirmBlock_) self->confirmBlock_();
                                                },
                                                "default solution choice"});
  });
}

void TempletController::didSelectItem(platform::CollectionView& grid, platform::IndexPath path) {
  grid.deselectItem(path);
  const auto index = recordIndex(logicalSection(path.section, isPCCreated), path.row, recordCount(), isPCCreated);
  // The notice, caption and description rows have no record, so a tap on them does nothing beyond
  // the deselection.
  if (!index) return;
  auto navigation = navigationController();
  if (!navigation) return;
  if (isSolutionMode()) {
    auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, MZTempletPreviewController::kIdentifier);
    if (!made) {
      platform::logError("template chooser: preview: " + made.error().describe());
      return;
    }
    auto preview = std::dynamic_pointer_cast<MZTempletPreviewController>(*made);
    if (!preview) return;
    // Both fields are set before the push, because the preview's viewDidLoad reads the solution
    // for its title and picture. Passing on this screen's own block makes a choice confirmed there
    // end the same way as skipping here.
    preview->confirmBlock = confirmBlock_;
    preview->solution = solutions[*index];
    navigation->pushViewController(preview, true);
    return;
  }
  navigation->pushViewController(MZTemplateDetailController::initWithTemplate(templates[*index], isPCCreated), true);
}

void TempletController::popToShopList() {
  auto navigation = navigationController();
  if (!navigation) return;
  // The screen that opened the chooser (the creation form) is skipped on the way back.
  if (auto list = MZShopListAccess::find(*navigation)) navigation->popToViewController(list, true);
}

// ---- MZTempletPreviewController ----

void MZTempletPreviewController::viewDidLoad() {
  const auto bounds = view()->bounds();
  setTitle(solution.name);
  view()->setBackgroundColor(platform::Color::whiteColor());
  // The lowest 60 points are kept for the button: in a view 600 high the picture ends at 540 and
  // the button covers 545 to 589.
  previewIV = std::make_shared<platform::ImageView>(platform::Rect(0, 0, bounds.width(), std::max(0.0, bounds.height() - 60)));
  previewIV->setContentMode(platform::ContentMode::ScaleAspectFit);
  previewIV->setImageWithURL(solution.img_url, MZColorManager::imageForDefaultImage());
  view()->addSubview(previewIV);
  startButton = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                   platform::Rect(15, std::max(0.0, bounds.height() - 55), bounds.width() - 30, 44));
  startButton->setTitle(std::string("立即开启"));
  startButton->setTitleColor(platform::Color::whiteColor());
  startButton->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
  startButton->layer().setCornerRadius(4);
  std::weak_ptr<MZTempletPreviewController> weak = std::static_pointer_cast<MZTempletPreviewController>(shared_from_this());
  startButton->addAction(platform::kTouchUpInside, [weak](platform::Control& control) {
    if (auto self = weak.lock()) self->startAction(static_cast<platform::Button&>(control));
  });
  view()->addSubview(startButton);
}

void MZTempletPreviewController::startAction(platform::Button& button) {
  // Disabled until the reply, so a second tap cannot send the choice again. The reply enables it
  // on success and failure alike, which lets the user retry after an error.
  button.setEnabled(false);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZTempletPreviewController> weak = std::static_pointer_cast<MZTempletPreviewController>(shared_from_this());
  MZShopPaintService::chooseSolutionIsNewShop(true, solution, {[weak](platform::Result<bool> chosen) {
                                                MZViewControllerLoader::dismiss();
                                                auto self = weak.lock();
                                                if (self && self->startButton) self->startButton->setEnabled(true);
                                                if (!chosen) {
                                                  MZErrorToast::show(chosen.error());
                                                  return;
                                                }
                                                // The block is whatever the chooser had when it
                                                // pushed this screen and may be empty, so it is
                                                // tested before the call.
                                                if (*chosen && self && self->confirmBlock) self->confirmBlock();
                                              },
                                              "solution choice"});
}
