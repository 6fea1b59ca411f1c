/*
 * Runs what the creation steps share: the grouped table, the save button and back item of edit
 * mode, and the path from a tap on save to the server. saveAction asks chectEmpty, uploads a
 * picture held in bgImage if there is one, and ends in updateActionIfNeedUploadImage, which calls
 * backReload and pops the screen on success. The isUpdate flag decides whether save has anything
 * to send and whether back must ask first. memberCard has to be set before viewDidLoad, because
 * the edit mode controls are added only there.
 */
#include "cards/MZStepBaseController.h"

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "cards/MZCreateCardSupport.h"
#include "cards/MZMemberCardScreens.h"
#include "cards/MZMemberCardService.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZErrorToast.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

using namespace create_card;

std::shared_ptr<MZStepBaseController> MZStepBaseController::base() {
  // Works only while a shared_ptr owns the controller, so it must not be called from a
  // constructor.
  return std::static_pointer_cast<MZStepBaseController>(shared_from_this());
}

bool MZStepBaseController::readOnly() { return MZShopRights::shared().level() == 0; }

void MZStepBaseController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(stepTitle());
  auto me = base();
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(me));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  view()->addSubview(tableView);
  MZMemberCardScreens::setEmptyBackItem(*this);
  // In creation the step ends up with neither a save button nor a back item of its own.
  if (!isEditMode()) return;
  // A read-only user gets no save button but still gets the back item set further down.
  if (!readOnly()) {
    auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, screenWidth(), 54));
    saveButton = std::make_shared<platform::Button>();
    saveButton->setFrame(platform::Rect(10, 10, screenWidth() - 20, 44));
    saveButton->setTitle(std::string("保存"));
    saveButton->setBackgroundImage(imageFromColor(kAccent, platform::Size(screenWidth() - 20, 44)));
    saveButton->titleLabel()->setFont(platform::Font::system(16));
    saveButton->layer().setCornerRadius(4);
    saveButton->layer().setMasksToBounds(true);
    // The controller owns the button and the button owns this action, so a strong capture would
    // keep both alive for good.
    std::weak_ptr<MZStepBaseController> weak = me;
    saveButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = weak.lock()) self->saveAction();
    });
    footer->addSubview(saveButton);
    tableView->setTableFooterView(footer);
  }
  navigationItem().setLeftBarButtonItem(
      MZBarButtonItem::initImgLeftBarBtnWithSelector(MZBarButtonItem::action(&MZStepBaseController::backAction), me));
}

void MZStepBaseController::viewWillLayoutSubviews() {
  platform::ViewController::viewWillLayoutSubviews();
  if (!tableView) return;
  tableView->setSeparatorInset(platform::EdgeInsets{0, 15, 0, 0});
  tableView->setLayoutMargins(platform::EdgeInsets{0, 15, 0, 0});
}

// Dragging the table closes the keyboard, which also ends the edit in progress and lets the
// field's delegate store its text.
void MZStepBaseController::scrollViewWillBeginDragging(platform::ScrollView&) {
  if (tableView) tableView->endEditing(true);
}

// The host's controller wins while it is alive; a step opened alone uses the one it was pushed on.
std::shared_ptr<platform::NavigationController> MZStepBaseController::pushingNavigation() {
  auto host = navController.lock();
  return host ? host : navigationController();
}

std::shared_ptr<platform::ViewController> MZStepBaseController::presenter() {
  auto host = navController.lock();
  // An expired host or an empty stack gives null here, and the step then presents for itself.
  auto top = host ? host->topViewController() : nullptr;
  return top ? top : std::static_pointer_cast<platform::ViewController>(shared_from_this());
}

// height1 is the height of the holder and height2 that of the label, which starts 3 points down; a
// text that wraps needs a larger height2.
std::shared_ptr<platform::View> MZStepBaseController::sectionViewWithContent(const std::string& content, int height1, int height2) {
  auto holder = std::make_shared<platform::View>(platform::Rect(0, 0, screenWidth(), height1));
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 3, screenWidth() - 30, height2));
  label->setNumberOfLines(0);
  label->setFont(platform::Font::system(13));
  label->setTextColor(platform::Color::rgb(0.4, 0.4, 0.4));
  label->setText(content);
  holder->addSubview(label);
  return holder;
}

// Climbs from the view itself through its superviews and answers the first cell met, or null when
// the view is null or sits in no cell.
std::shared_ptr<platform::TableViewCell> MZStepBaseController::getTableviewCell(const std::shared_ptr<platform::View>& view) {
  for (auto at = view; at; at = at->superview()) {
    if (auto cell = std::dynamic_pointer_cast<platform::TableViewCell>(at)) return cell;
  }
  return nullptr;
}

// Only 1 and 2 have a text of their own; every other value, 0 and 3 included, reads as no
// restriction.
std::string MZStepBaseController::getDoorShopTypeString(std::uint64_t applyType) {
  if (applyType == 1) return "指定店铺";
  if (applyType == 2) return "仅商家版使用";
  return "无店铺限制";
}

void MZStepBaseController::showCheckMessage(const std::string& message) {
  PLAlertView::showAlertViewWithTitle(message, "", "知道了", {}, nullptr);
}

std::shared_ptr<platform::TableViewCell> MZStepBaseController::fieldCell(const std::string& title,
                                                                         const std::shared_ptr<platform::View>& field) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default);
  cell->textLabel()->setText(title);
  cell->textLabel()->setFont(platform::Font::system(15));
  if (field) {
    // On a screen 320 points wide the field is 180 wide and ends at 290, which leaves 30 points on
    // the right for the arrow some rows show.
    field->setFrame(platform::Rect(110, 0, screenWidth() - 140, 44));
    cell->contentView()->addSubview(field);
  }
  return cell;
}

void MZStepBaseController::backAction() {
  // Ending the edit comes first, because the delegates may still set isUpdate, which is read just
  // below.
  view()->endEditing(true);
  auto navigation = navigationController();
  // A read-only user has nothing to lose and so leaves without the question.
  if (readOnly() || !isUpdate) {
    if (navigation) navigation->popViewController(true);
    return;
  }
  std::weak_ptr<MZStepBaseController> weak = base();
  PLAlertView::showAlertViewWithTitle("提示", kLeaveQuestion, "取消", {"确认返回"}, [weak](const PLPlatformAlert&, long button) {
    auto self = weak.lock();
    // Index 0 is the confirming button; any other answer keeps the screen open.
    if (!self || button != 0) return;
    if (auto navigation = self->navigationController()) navigation->popViewController(true);
  });
}

void MZStepBaseController::saveAction() {
  // The field being edited writes its text to the card only when its edit ends, so this has to
  // precede the checks and the request.
  view()->endEditing(true);
  // With nothing changed, save acts as a plain return and sends no request.
  if (!isUpdate) {
    if (auto navigation = navigationController()) navigation->popViewController(true);
    return;
  }
  // True means invalid, and the step has already told the user why.
  if (chectEmpty()) return;
  // A picture that exists only on the device is uploaded first, so that the card already carries
  // its id and address when the update is sent.
  if (memberCard && memberCard->bgImage) return uploadImageForQiNiu(*memberCard->bgImage);
  updateActionIfNeedUploadImage(false);
}

void MZStepBaseController::uploadImageForQiNiu(const platform::Image& image) {
  uploadPicture<MZStepBaseController>(base(), image, [](MZStepBaseController& step, const std::optional<nlohmann::json>& result) {
    if (!step.memberCard) return;
    // A card may come without a style, so one is made to hold the id and the address.
    if (!step.memberCard->membercard_style) step.memberCard->membercard_style = MZMemberCardStyleModel{};
    step.memberCard->membercard_style->front_img_id = static_cast<std::int32_t>(attachmentId(result));
    step.memberCard->membercard_style->front_img_url = attachmentUrl(result);
    step.updateActionIfNeedUploadImage(true);
  });
}

void MZStepBaseController::updateActionIfNeedUploadImage(bool needUploadImage) {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  // The request does not keep the screen alive; a reply that comes after it has gone finds no
  // controller and changes nothing.
  std::weak_ptr<MZStepBaseController> weak = base();
  MZMemberCardService::updateMemberCardDetailWithStep(
      getMemberCardStep(), memberCard, needUploadImage, {[weak](platform::Result<bool> saved) {
        auto self = weak.lock();
        if (!self) return;
        MZViewControllerLoader::dismiss();
        // On an error or a refusal bgImage stays set, so the next save uploads the picture again.
        if (!saved) return MZErrorToast::show(saved.error(), std::string(kServerError));
        // A refused update saved nothing: the merchant keeps what was entered and may try again.
        if (!*saved) return MZNotificationManager::showNotificationwith(std::string(kNotSaved));
        // The picture is on the server now; the card carries its address from here on.
        self->memberCard->bgImage.reset();
        // Called before the pop, so whoever opened the step has the saved card by the time its own
        // screen returns.
        if (self->backReload) self->backReload(self->memberCard);
        MZNotificationManager::showNotificationwith(std::string(kSaved));
        if (auto navigation = self->navigationController()) navigation->popViewController(true);
      },
                                                          "card step update"});
}
