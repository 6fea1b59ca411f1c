/*
 * Runs the card creation host, where currentStep (1 to 3) decides the visible page, the coloured
 * indicator, the title and the buttons' layout. viewDidLoad builds the bars and the scroll view
 * first, then loads the three steps and moves their tables into its pages. The step buttons change
 * currentStep and call showStep, which brings the screen in line with it. After the last step,
 * okAction either uploads the picture and then creates the card, or creates it at once. The
 * callbacks hold the screen weakly, so a late reply after it is gone does nothing to it.
 */
#include "cards/MZCreateMemberCardController.h"

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "cards/MZCreateCardSupport.h"
#include "cards/MZMemberCardChanges.h"
#include "cards/MZMemberCardScreens.h"
#include "cards/MZMemberCardService.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

using namespace create_card;

std::shared_ptr<MZCreateMemberCardController> MZCreateMemberCardController::self() {
  return std::static_pointer_cast<MZCreateMemberCardController>(shared_from_this());
}

// The order matters: initialize makes the shared card and the scroll view, and initTable hands
// that card to the steps and puts their tables into that scroll view.
void MZCreateMemberCardController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // Its fields are laid from the top of the view: the view lies below the navigation bar.
  setExtendsUnderTopBars(false);
  view()->setBackgroundColor(platform::Color::whiteColor());
  initialize();
  initTable();
}

void MZCreateMemberCardController::initialize() {
  setTitle("基础设置");
  currentStep = 1;
  // A card set before the view loads is kept; otherwise an empty one is made here, so that the
  // steps do not start with a null card.
  if (!memberCard) memberCard = std::make_shared<MZMemberCardModel>();
  MZShopRights::shared().updatePermission();
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZCreateMemberCardController::backAction), self()));
  MZMemberCardScreens::setEmptyBackItem(*this);

  const double width = screenWidth();
  topView = std::make_shared<platform::View>(platform::Rect(0, 0, width, 40));
  for (int step = 1; step <= 3; ++step) {
    // Each third of the width holds one bar with 10 points free on both sides: at width 375, step
    // 2 starts at 125 + 10 = 135 and is 105 wide.
    auto indicator = std::make_shared<platform::View>(platform::Rect(width / 3 * (step - 1) + 10, 18, width / 3 - 20, 4));
    // The tag is the step number that setCurrStepBtnColor compares with currentStep.
    indicator->setTag(step);
    topView->addSubview(indicator);
  }
  view()->addSubview(topView);
  // The page area starts below the 40 points of topView and, being 127 less than the screen
  // height, ends at the height less 87, exactly where bottomView starts. Change one of these
  // numbers and the others must follow.
  scrollView = std::make_shared<platform::ScrollView>(platform::Rect(0, 40, width, screenHeight() - kPageHeightLess));
  // Dragging is off, so the offset moves only through showStep and the visible page cannot drift
  // away from currentStep.
  scrollView->setScrollEnabled(false);
  scrollView->setContentSize(platform::Size(width * 3, screenHeight() - kPageHeightLess));
  // The pages and the bar of buttons keep to the view's foot when it is laid out below the
  // navigation bar, so the buttons stay on screen.
  scrollView->setAutoresizingMask(platform::View::kFlexibleHeight);
  view()->addSubview(scrollView);
  bottomView = std::make_shared<platform::View>(platform::Rect(0, screenHeight() - 87, width, 52));
  bottomView->setAutoresizingMask(platform::View::kFlexibleTopMargin);
  view()->addSubview(bottomView);

  // The buttons belong to this screen and keep their actions, so a strong capture would make a
  // cycle that holds the screen alive.
  std::weak_ptr<MZCreateMemberCardController> weak = self();
  forwardBtn = std::make_shared<platform::Button>();
  forwardBtn->setTitle(std::string("上一步"));
  forwardBtn->setTitleColor(kAccent);
  forwardBtn->layer().setBorderWidth(1);
  forwardBtn->layer().setBorderColor(kAccent);
  forwardBtn->layer().setCornerRadius(2);
  forwardBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->forwardStepAction();
  });
  nextBtn = std::make_shared<platform::Button>();
  nextBtn->setTitle(std::string("下一步"));
  nextBtn->setBackgroundColor(kAccent);
  nextBtn->layer().setCornerRadius(2);
  nextBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->nextStepAction();
  });
  bottomView->addSubview(forwardBtn);
  bottomView->addSubview(nextBtn);
  // Both calls read currentStep, and resetBottomBtn needs the two buttons to exist, so they come
  // last.
  resetBottomBtn();
  setCurrStepBtnColor();
}

// Loads all three steps up front. A step that cannot be made is passed over; the others keep their
// page, because the page follows from the index and not from how many were loaded.
void MZCreateMemberCardController::initTable() {
  static constexpr const char* kSteps[] = {"stepOne", "stepTwo", "stepThree"};
  for (int index = 0; index < 3; ++index) {
    auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kSteps[index]);
    auto step = made ? std::dynamic_pointer_cast<MZStepBaseController>(*made) : nullptr;
    if (!step) continue;
    if (index == 0) stepOneController = std::dynamic_pointer_cast<MZStepOneController>(step);
    if (index == 1) stepTwoController = std::dynamic_pointer_cast<MZStepTwoController>(step);
    if (index == 2) stepThreeController = std::dynamic_pointer_cast<MZStepThreeController>(step);
    initTableWithController(step, index);
  }
}

void MZCreateMemberCardController::initTableWithController(const std::shared_ptr<MZStepBaseController>& step, int index) {
  // The step must know its card and where to push before its view loads.
  step->navController = navigationController();
  step->memberCard = memberCard;
  // Asking for the view makes the step load it, which is why its table is looked at only
  // afterwards.
  step->view();
  if (!step->tableView) return;
  // The table leaves the step's own view for page `index`: at width 375, index 2 lies at x 750.
  // The step object must stay held by this screen, as it is no child controller.
  step->tableView->removeFromSuperview();
  step->tableView->setFrame(platform::Rect(index * screenWidth(), 0, screenWidth(), scrollView->bounds().height()));
  step->tableView->setAutoresizingMask(platform::View::kFlexibleHeight);
  scrollView->addSubview(step->tableView);
}

// Step 1 has no way back, so "下一步" takes the full width. Call this after each change of
// currentStep.
void MZCreateMemberCardController::resetBottomBtn() {
  const double width = screenWidth();
  if (currentStep == 1) {
    forwardBtn->setHidden(true);
    nextBtn->setFrame(platform::Rect(15, 8, width - 30, 36));
  } else {
    forwardBtn->setHidden(false);
    // The 40 points taken off are the two margins of 15 and the gap of 10; the rest is split 5 to
    // 9. At width 320, 280 gives 100 and 180: the second button starts at 125 and ends at 305, 15
    // short of the edge.
    const double first = (width - 40) * 5 / 14;
    forwardBtn->setFrame(platform::Rect(15, 8, first, 36));
    nextBtn->setFrame(platform::Rect(15 + first + 10, 8, (width - 40) * 9 / 14, 36));
  }
  nextBtn->setTitle(std::string(currentStep == 3 ? "完成" : "下一步"));
  // Nothing lays out a shown view again by itself: "上一步" was laid out hidden at no size.
  forwardBtn->layoutIfNeeded();
  nextBtn->layoutIfNeeded();
}

void MZCreateMemberCardController::setCurrStepBtnColor() {
  for (const auto& indicator : topView->subviews())
    indicator->setBackgroundColor(indicator->tag() == currentStep ? kAccent : kIndicatorIdle);
}

// May return null when the step could not be loaded, so callers check the result.
std::shared_ptr<MZStepBaseController> MZCreateMemberCardController::getCurrController() const {
  switch (currentStep) {
    case 1: return stepOneController;
    case 2: return stepTwoController;
    default: return stepThreeController;
  }
}

std::shared_ptr<platform::TableView> MZCreateMemberCardController::getCurrTableview() const {
  auto step = getCurrController();
  return step ? step->tableView : nullptr;
}

// Expects currentStep to be changed already and derives the rest from it; step 2 scrolls to one
// screen width.
void MZCreateMemberCardController::showStep() {
  if (auto step = getCurrController()) setTitle(step->stepTitle());
  setCurrStepBtnColor();
  resetBottomBtn();
  const double x = (currentStep - 1) * screenWidth();
  auto scroll = scrollView;
  platform::View::animate(kScrollDuration, [scroll, x] { scroll->setContentOffset(platform::Point(x, 0)); });
}

void MZCreateMemberCardController::nextStepAction() {
  // The step is taken before currentStep changes, so the check below concerns the page being left.
  auto step = getCurrController();
  // A field being edited hands its text to the card first.
  if (auto table = getCurrTableview()) table->endEditing(true);
  // A true answer from the step keeps the merchant on this page, with currentStep unchanged.
  if (step && step->chectEmpty()) return;
  if (currentStep >= 3) return okAction();
  ++currentStep;
  // currentStep has moved on, so this is the table of the step being entered. It was loaded
  // together with the others, before the merchant filled in the earlier steps, so it is reloaded
  // before it slides in.
  if (auto table = getCurrTableview()) table->reloadData();
  showStep();
}

// Goes one step back, despite the name; at step 1 it does nothing.
void MZCreateMemberCardController::forwardStepAction() {
  if (currentStep <= 1) return;
  --currentStep;
  showStep();
}

void MZCreateMemberCardController::backAction() {
  std::weak_ptr<MZCreateMemberCardController> weak = self();
  PLAlertView::showAlertViewWithTitle("", kLeaveQuestion, "取消", {"确定"}, [weak](const PLPlatformAlert&, long button) {
    auto self = weak.lock();
    // Only button 0 goes on to close the screen; with another index the editing continues.
    if (!self || button != 0) return;
    auto navigation = self->navigationController();
    // When the screen sits in a presented navigation, the whole navigation is dismissed; otherwise
    // the screen dismisses itself.
    if (navigation && navigation->presentingViewController()) {
      navigation->dismissViewController(true);
    } else {
      self->dismissViewController(true);
    }
  });
}

// A picture must be uploaded before the card is created, since the request carries the id and
// address the upload returns. If the upload fails, createMemberCard is not reached and no card is
// added.
void MZCreateMemberCardController::okAction() {
  if (memberCard && memberCard->bgImage) return uploadImageForQiNiu(*memberCard->bgImage);
  createMemberCard();
}

void MZCreateMemberCardController::uploadImageForQiNiu(const platform::Image& image) {
  uploadPicture<MZCreateMemberCardController>(self(), image,
                                              [](MZCreateMemberCardController& host, const std::optional<nlohmann::json>& result) {
                                                // Both fields are filled before createMemberCard,
                                                // which reads them to describe the picture. The host
                                                // comes in as an argument, so the callback captures
                                                // nothing and keeps no hold on the screen.
                                                host.resourceID = attachmentId(result);
                                                host.resourceUrl = attachmentUrl(result);
                                                host.createMemberCard();
                                              });
}

void MZCreateMemberCardController::createMemberCard() {
  if (!memberCard) return;
  std::optional<nlohmann::json> picture;
  // Without a chosen picture this stays empty, and the resource fields are not sent.
  if (memberCard->bgImage) picture = nlohmann::json{{"front_img_id", resourceID}, {"front_img_url", resourceUrl}};
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZCreateMemberCardController> weak = self();
  MZMemberCardService::createMemberCardWithCard(
      *memberCard, picture, {[weak](platform::Result<bool> added) {
                               auto self = weak.lock();
                               if (!self) return;
                               MZViewControllerLoader::dismiss();
                               if (!added)
                                 return MZErrorToast::show(added.error(),
                                                           std::string(MZStepBaseController::kServerError));
                               // Not added and no reason given: the merchant may try again.
                               if (!*added) return;
                               // Listeners are told before the screen closes, and only once the
                               // service has answered that the card was added.
                               MZMemberCardChanges::shared().notifyCardChanged({MZMemberCardChanges::Change::Kind::Created, std::nullopt});
                               auto navigation = self->navigationController();
                               if (navigation && navigation->presentingViewController()) {
                                 navigation->dismissViewController(true);
                               } else {
                                 self->dismissViewController(true);
                               }
                             },
                             "card add"});
}
