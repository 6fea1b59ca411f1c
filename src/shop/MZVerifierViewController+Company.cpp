/*
 * Runs the company certification from picture choice to submission. A chosen photo passes from the
 * prompt through the picker into the slot whose image view was remembered, which sets both an
 * image and a flag. The upload button checks those flags before asking for the code check;
 * beginUploadAndVerify then locks the controls and uploads three pictures. Each stored picture
 * leaves its address in a member, and the third starts the submission. Since the controls stay
 * locked meanwhile, an end of the run has to unlock them.
 */
#include "shop/MZVerifierViewController.h"

#include "account/MZKeyChainController.h"
#include "media/MZUpLoadImageViewWidget.h"
#include "media/MZUploadImageTool.h"
#include "media/PLVelmarImagePicker.h"
#include "media/PhotoModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/AnalyticsKit.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZAnalyticsServices.h"
#include "service/PLServiceError.h"
#include "shop/MZVerifierService.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

// The company way: the company's name, the business licence and the two sides of the legal
// person's identity card, and the SMS code; the pictures go up with the shop's private token,
// then a type-2 submission carries their addresses.

namespace {

// Ties an image view's tag to the texts and names that belong to its picture.
struct Slot {
  long tag;
  const char* hint;
  const char* demo;
  const char* uploadKey;
};
// The order is a contract with uploadToQN: the upload index selects the entry here, so index 0
// must be the licence, 1 the front and 2 the back, as in the image list given to the upload tool.
constexpr Slot kSlots[] = {
    {VerifierViewController::kLicenseTag, "上传营业执照副本图", "comBusiness", "com_business_image"},
    {VerifierViewController::kFrontTag, "上传身份证正面图", "idCard1_1", "com_personal_front"},
    {VerifierViewController::kBackTag, "上传身份证反面图", "idCard1_2", "com_personal_back"},
};

void showProblem(const std::string& message, const char* button = "知道了") {
  PLAlertView::showAlertViewWithTitle("", message, button, {}, nullptr);
}

}  // namespace

void VerifierViewController::uploadBtn_Clicked() {
  resignTextField();
  if (!verfierBeforeUpload()) return;
  verifierCodeNum(comUpLoadBtn);
}

// Reports just the first gap, in the order of the tests: with a name but neither licence nor code,
// the merchant is asked for the licence. Ways other than 0 pass unchecked.
bool VerifierViewController::verfierBeforeUpload() {
  if (verifyType != 0) return true;
  const char* problem = nullptr;
  if (companyName.value_or("").empty()) problem = "请填写公司名称";
  else if (!isBusiness) problem = "请选择营业执照照片";
  else if (!isPersonalFront) problem = "请选择身份证正面照片";
  else if (!isPersonalBack) problem = "请选择身份证背面照片";
  else if (companyCodeStr.empty()) problem = "请填写验证码";
  if (!problem) return true;
  showProblem(problem);
  return false;
}

void VerifierViewController::choosePhoto(const std::shared_ptr<platform::ImageView>& picture) {
  if (auto field = activedTextField.lock()) field->resignFirstResponder();
  // The picker answers later, so the tapped view is remembered here; setTargetImageWithImage reads
  // its tag to find the slot.
  targetImageView = picture;
  noticeView = NoticeAlertView::loadFromNib();
  for (const auto& slot : kSlots) {
    if (slot.tag != picture->tag()) continue;
    noticeView->hintText = slot.hint;
    noticeView->imageDemoName = slot.demo;
  }
  const auto screen = platform::Screen::main().bounds();
  const double w = screen.width(), h = screen.height();
  removeBackgroundView();
  // In a host, a view at y 64 puts the backdrop at y -64; otherwise it starts at 0.
  backgroundView = std::make_shared<platform::View>(platform::Rect(0, isHostInView ? -view()->frame().y() : 0, w, h));
  backgroundView->setBackgroundColor(platform::Color::rgb255(0, 0, 0, 0.4));
  // Starts invisible for the fade at the end. The fade raises the view's alpha to 1, so the 0.4 in
  // the colour is what remains as dimming.
  backgroundView->setAlpha(0);
  // The controller owns the backdrop, and the backdrop its recogniser; a strong capture in the
  // action would close that circle and keep the controller alive.
  std::weak_ptr<VerifierViewController> weak = self();
  auto close = std::make_shared<platform::TapGestureRecognizer>();
  close->addAction([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->removeBackgroundView();
  });
  backgroundView->addGestureRecognizer(close);
  // On a 320 by 568 screen the origin is (20, 82): 160 - 140 and 284 - 138 - 64. The offsets are
  // plain numbers, so a change of kWidth or kHeight has to be matched here.
  noticeView->setFrame(platform::Rect(w / 2 - 140, h / 2 - 138 - 64, NoticeAlertView::kWidth, NoticeAlertView::kHeight));
  noticeView->delegate = std::static_pointer_cast<NoticeAlertBtnClickedDelegate>(self());
  noticeView->setUserInteractionEnabled(true);
  // A tap on the prompt itself stays there rather than closing the backdrop.
  noticeView->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>());
  backgroundView->addSubview(noticeView);
  std::shared_ptr<platform::View> host = view();
  if (isHostInView) {
    // Over the whole host screen: the superview of the host view this screen's view sits in.
    auto up = view()->superview();
    // Either superview may be missing; the backdrop then goes on this screen's own view.
    if (auto hostScreen = up ? up->superview() : nullptr) host = hostScreen;
  }
  host->addSubview(backgroundView);
  noticeView->setNeedsLayout();
  noticeView->layoutIfNeeded();
  // The local copy keeps this backdrop alive for the animation even if the member is reset
  // meanwhile.
  auto backdrop = backgroundView;
  platform::View::animate(0.25, [backdrop] { backdrop->setAlpha(1); });
}

// The prompt is released with its backdrop, so noticeView must not be used after this. A call
// without a backdrop does nothing.
void VerifierViewController::removeBackgroundView() {
  if (!backgroundView) return;
  backgroundView->removeFromSuperview();
  backgroundView.reset();
  noticeView.reset();
}

// Choosing a source leaves the prompt up; the picker's completion takes it down. If the source is
// unavailable, the prompt is still there to choose the other one.
void VerifierViewController::buttonClicked(platform::Button& button) {
  using Answer = NoticeAlertView::Answer;
  const auto answer = NoticeAlertView::answerTo(button);
  if (answer == Answer::Close) removeBackgroundView();
  if (answer == Answer::Camera || answer == Answer::Album) showImagepickerWithType(answer == Answer::Camera ? 1 : 2);
}

// Type 1 is the camera and 2 the album, the two values buttonClicked passes.
void VerifierViewController::showImagepickerWithType(int type) {
  const bool available = type == 1 ? platform::CameraSource::shared()->isAvailable()
                                   : platform::AlbumSource::shared() != nullptr;
  if (!available) {
    MZNotificationManager::showNotificationwith(PLVelmarImagePicker::kNoCameraMessage);
    return;
  }
  // Held in a member because the picker must outlive this call; a local would go at the closing
  // brace while the choice is still open.
  picker_ = PLVelmarImagePicker::initWithViewController(navigation());
  if (!picker_) return;
  std::weak_ptr<VerifierViewController> weak = self();
  if (type == 2) {
    // The completion of the other source is cleared, so a picker has one way to answer.
    picker_->setCameraCompletionBlock(nullptr);
    picker_->setMaxPickNum(1);
    picker_->setAlbumCompletionBlock([weak](const std::optional<std::vector<platform::PhotoAsset>>& assets) {
      auto self = weak.lock();
      if (!self) return;
      // No assets or an empty list leaves the slot as it was, and the prompt still closes below.
      if (assets && !assets->empty()) {
        auto photo = PhotoModel::initWithAsset(assets->back());
        // Three things can be missing here: the result, the photo it points to and the photo's
        // image. The slot changes only when all are present.
        if (photo && *photo && (*photo)->photoImage) self->setTargetImageWithImage((*photo)->photoImage);
      }
      self->removeBackgroundView();
    });
    picker_->showAlbum();
  } else {
    picker_->setAlbumCompletionBlock(nullptr);
    picker_->setCameraCompletionBlock([weak](std::shared_ptr<platform::Image> image) {
      auto self = weak.lock();
      if (!self) return;
      // A camera answer without an image keeps the slot's earlier picture.
      if (image) self->setTargetImageWithImage(image);
      self->removeBackgroundView();
    });
    picker_->showCamera();
  }
}

// Flag and image must change together: verfierBeforeUpload trusts the flag, while uploadToQN sends
// the image. A flag set alone would let a null image through the check.
void VerifierViewController::setTargetImageWithImage(const std::shared_ptr<platform::Image>& image) {
  if (!targetImageView) return;
  targetImageView->setImage(image);
  switch (targetImageView->tag()) {
    case kLicenseTag:
      isBusiness = true;
      com_businessImage = image;
      break;
    case kFrontTag:
      isPersonalFront = true;
      com_personal_frontImage = image;
      break;
    case kBackTag:
      isPersonalBack = true;
      com_personal_backImage = image;
      break;
    default:
      break;
  }
  // Reloads the section with index 1, the second one, without animation.
  companyView->reloadSections({1}, platform::TableRowAnimation::None);
  // Ends this choice: a further answer finds no target and returns at the top.
  targetImageView.reset();
}

// Locks or unlocks the upload button and both bar buttons as one. A bar button may be absent, but
// the upload button must already exist.
void VerifierViewController::setCompanyControlsEnabled(bool enabled) {
  comUpLoadBtn->setEnabled(enabled);
  if (auto right = navigationItem().rightBarButtonItem()) right->setEnabled(enabled);
  if (auto left = navigationItem().leftBarButtonItem()) left->setEnabled(enabled);
}

void VerifierViewController::beginUploadAndVerify() {
  setCompanyControlsEnabled(false);
  // A new counter for each attempt, rather than the old one set to zero: callbacks of an earlier
  // run hold their own pointer and cannot add to this run's count.
  uploads_ = std::make_shared<int>(0);
  uploadToQN();
}

void VerifierViewController::uploadToQN() {
  if (verifyType != 0) {
    // Nothing to upload for another way: the controls must not stay disabled.
    setCompanyControlsEnabled(true);
    return;
  }
  uploadImageView = MZUpLoadImageViewWidget::initWithFrame(platform::Rect(0, 0, 100, 100));
  uploadImageView->setMessageLabelText(MZUpLoadImageViewWidget::kUploadingText);
  std::weak_ptr<VerifierViewController> weak = self();
  // The callbacks share this pointer, not the member, and so keep counting for the run they belong
  // to.
  auto count = uploads_;
  uploadImageTool = MZUploadImageTool::initWithUploadImages(
      {com_businessImage, com_personal_frontImage, com_personal_backImage},
      [weak](double fraction) {
        // The progress view is updated on the main queue. By then the screen or the view may be
        // gone, hence the second check inside. The fraction is cut, not rounded: 0.426 shows as 42
        // of 100.
        platform::DispatchQueue::main().async([weak, fraction] {
          auto self = weak.lock();
          if (self && self->uploadImageView)
            self->uploadImageView->updateImageWithTotalBytes(100, static_cast<std::int32_t>(fraction * 100));
        });
      },
      [weak, count](const std::optional<nlohmann::json>& result, std::int64_t index,
                    const std::optional<platform::Error>& error) {
        auto self = weak.lock();
        // A failed picture is not counted, so the count cannot reach 3 and the final callback
        // reports the failure. The index test guards the lookup in kSlots.
        if (!self || error || index < 0 || index >= 3) return;
        std::string url;
        // Without a text under the key, url stays empty, and verfierShopWithType stops on the
        // empty address.
        if (result && result->is_object()) {
          auto it = result->find("attachment_full_url");
          if (it != result->end() && it->is_string()) url = it->get<std::string>();
        }
        // A picture the store took without naming its address has no address: an earlier one
        // (of a previous attempt, or of the rejected certification) would no longer match it.
        const long tag = kSlots[index].tag;
        (tag == kLicenseTag ? self->com_businessUrl : tag == kFrontTag ? self->com_personal_frontUrl
                                                                        : self->com_personal_backUrl) = url;
        // The pictures may finish in any order, since the index chooses the slot and only the
        // count starts the submission. A picture stored without an address counts too.
        if (++*count == 3) self->verfierShopWithType(2);
      },
      [weak, count](const std::optional<std::vector<nlohmann::json>>&, const std::optional<platform::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (self->uploadImageView) self->uploadImageView->removeAllViewFormSuperView();
        self->uploadImageView.reset();
        self->uploadImageTool.reset();
        // A run that ends without having started the submission gives the controls back.
        if (error || *count < 3) {
          MZNotificationManager::showNotificationwith(PLServiceError::kServerRequestErrorText);
          self->setCompanyControlsEnabled(true);
        }
      });
  // The token kind is chosen before the start because startUpload begins the run.
  uploadImageTool->setPrivateToken(true);
  uploadImageTool->startUpload();
}

void VerifierViewController::verfierShopWithType(std::int32_t type) {
  auto model = std::make_shared<MZVerifierUpdateModel>();
  model->updateType = static_cast<std::int32_t>(updateType);
  model->type = type;
  model->teamId = teamId;
  // The service answers the argument error for update type 1 unless all three are present; a plain
  // submission does without them.
  if (updateType == 1) {
    model->companyId = companyId;
    model->companyModel = companyModel;
    model->teamModel = teamModel;
  }
  // Checked before the service would refuse it, so the merchant sees the upload message rather
  // than a general request error. No request follows, so the controls are unlocked here.
  if (com_businessUrl.empty() || com_personal_frontUrl.empty() || com_personal_backUrl.empty()) {
    showProblem(kUploadFailed, "好的");
    setCompanyControlsEnabled(true);
    return;
  }
  model->companyName = companyName;
  model->com_businessUrl = com_businessUrl;
  model->com_personal_frontUrl = com_personal_frontUrl;
  model->com_personal_backUrl = com_personal_backUrl;
  // Must come before the call: the service can answer an argument error before it returns, and a
  // loading view shown after that would have nothing left to dismiss it.
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<VerifierViewController> weak = self();
  auto task = MZVerifierService::updateVerifyWithParamModel(
      model, {[weak](platform::Result<nlohmann::json> reply) {
                // Dismissed before the screen is looked up, so the loading view also goes when the
                // screen no longer exists.
                MZViewControllerLoader::dismissWithoutAnimation();
                auto self = weak.lock();
                if (!self) return;
                if (!reply) {
                  const auto& error = reply.error();
                  // The message is shown as it stands only when it came from the server and has
                  // text; otherwise the general request error appears.
                  self->submissionFinished(false, error.serverResponse && !error.message.empty()
                                                      ? error.message
                                                      : std::string(PLServiceError::kServerRequestErrorText));
                  return;
                }
                // The reply reader has already ensured an object. Only the exact text "new" counts
                // as new; a missing key or another kind of value gives false, not a failure.
                const auto kind = reply->find("certificate_type");
                const bool isNew = kind != reply->end() && kind->is_string() && kind->get<std::string>() == "new";
                self->submissionFinished(isNew, std::nullopt);
              },
              "company certification"});
  (void)task;
}

// Common end of a submission: the controls unlock whatever the outcome, and isNew matters only
// without a failure text.
void VerifierViewController::submissionFinished(bool isNew, const std::optional<std::string>& failure) {
  setCompanyControlsEnabled(true);
  if (failure) {
    MZNotificationManager::showNotificationwith(*failure);
    return;
  }
  // The account is updated before the alert opens, so this does not depend on the merchant's tap.
  MZKeyChainController::sharedInstance()->companyCertified(companyId, companyName);
  platform::AnalyticsKit::shared(MZAnalyticsServices::kPages)->trackEvent("VerifyShop", "", {{"args", "NewPost"}});
  std::weak_ptr<VerifierViewController> weak = self();
  PLAlertView::showAlertViewWithTitle(kSubmittedTitle, kSubmittedMessage, "我知道了", {},
                                      [weak, isNew](const PLPlatformAlert&, long) {
                                        auto self = weak.lock();
                                        if (!self) return;
                                        // Update type 1 is decided first and leaves through
                                        // popControllers even when isNew is true. Otherwise a new
                                        // certification goes to the shop, and one that is not new
                                        // stays on this screen.
                                        if (self->updateType == 1) return self->popControllers();
                                        if (isNew) self->goToShop();
                                      });
}
