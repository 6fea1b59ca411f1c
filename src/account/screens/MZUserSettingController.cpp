/*
 * Shows the signed-in user's profile and runs its edits. The rows are filled from the session
 * first and then from the account record fetched into userInfo. Tapping a row pushes an editor
 * whose handler calls changeText or changeGender here; these send one field, and after a confirmed
 * save update the label and userInfo and let the editor close. The avatar takes its own path, from
 * action sheet to picker to crop screen to upload, after which the account is fetched again. For
 * text and avatar changes updateOver tells the opener through overBlock.
 */
#include "account/screens/MZUserSettingController.h"

#include <cmath>

#include "account/MZKeyChainController.h"
#include "account/screens/MZAccountService.h"
#include "account/screens/MZScreenMessages.h"
#include "account/screens/MZUserDescController.h"
#include "account/screens/MZUserNicknameController.h"
#include "account/screens/MZUserSexController.h"
#include "account/screens/MZUserSignatureController.h"
#include "media/PLCropViewController.h"
#include "media/PLVelmarImagePicker.h"
#include "media/PhotoModel.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/PLServiceError.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"
#include "service/PLCompletionStep.h"

using platform::Rect;

namespace {

std::shared_ptr<platform::Label> valueLabel() {
  auto label = std::make_shared<platform::Label>(Rect(100, 12, 190, 20));
  label->setTextAlignment(platform::TextAlignment::Right);
  label->setTextColor(platform::Color::rgb255(102, 102, 102));
  return label;
}

// A save the reply refused, or that did not reach the server: the editor keeps the input.
platform::Error notSaved(const platform::Result<bool>& reply) {
  // A reply that arrived but said no carries no error of its own, so one is made. The editor
  // closes on a success result, which makes an error necessary in both cases.
  if (!reply) return reply.error();
  return platform::Error(platform::Error::kURLDomain, platform::Error::kBadServerResponse,
                         PLServiceError::kServerRequestErrorText);
}

}  // namespace

std::string MZUserSettingController::genderText(std::int64_t code) { return MZUserSexController::genderText(code); }

// Brings the shorter side to 200 and keeps the proportions: 400 by 600 gives factor 2 and becomes
// 200 by 300. An image with either side at 160 or less is returned as it is.
std::shared_ptr<platform::Image> MZUserSettingController::scaleImageToFit(const std::shared_ptr<platform::Image>& image) {
  if (!image) return image;
  const auto size = image->size();
  if (!(size.width > 160 && size.height > 160)) return image;
  const double factor = std::min(size.width, size.height) / 200;
  auto scaled = scaleImageToSize(*image, {size.width / factor, size.height / factor});
  if (!scaled) {
    // Scaling that fails is not fatal; the unscaled picture is shown instead.
    platform::logWarning("avatar: " + scaled.error().describe());
    return image;
  }
  return std::make_shared<platform::Image>(std::move(*scaled));
}

// Turns a fraction into whole percent, cut off and not rounded: 0.456 gives 45. Zero, negative,
// infinite and NaN input gives 0; the finite test comes first because casting NaN or infinity to
// an integer is undefined. Values above 1 are not capped.
std::int64_t MZUserSettingController::progressBytes(double fraction) {
  if (!std::isfinite(fraction) || fraction <= 0) return 0;
  return static_cast<std::int64_t>(fraction * 100);
}

// The views are made here and not in viewDidLoad, so they exist before the cells are built around
// them.
MZUserSettingController::MZUserSettingController() {
  avatarImageView = std::make_shared<platform::ImageView>(Rect(240, 10, 60, 60));
  accountLabel = valueLabel();
  nickNameLabel = valueLabel();
  wxLabel = valueLabel();
  signLabel = valueLabel();
  sexLabel = valueLabel();
}

// Empty when the session had no admin id. The same text names the account in the fetch, the field
// changes and the avatar upload.
std::string MZUserSettingController::accountIdText() const { return accountId ? std::to_string(*accountId) : std::string(); }

// Fills the screen in two passes: at once from the session, so something shows while the request
// runs, then from the server's record.
void MZUserSettingController::viewDidLoad() {
  setCells({{rowCell("头像", avatarImageView)},
            {rowCell("帐号", accountLabel), rowCell("昵称", nickNameLabel), rowCell("性别", sexLabel), rowCell("QQ", wxLabel),
             rowCell("个人签名", signLabel)},
            {rowCell("修改密码", nullptr)}});
  setTitle(kTitle);
  auto session = MZKeyChainController::sharedInstance();
  nickNameLabel->setText(session->nickName().value_or(""));
  accountLabel->setText(session->accountName().value_or(""));
  avatarImageView->setImageWithURL(session->fetchUserAvatar().value_or(""), MZColorManager::imageForDefaultAvatar());
  // Has to be set before the request below, which takes its id from accountIdText.
  accountId = session->adminId();

  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZUserSettingController> weakSelf = std::static_pointer_cast<MZUserSettingController>(shared_from_this());
  MZAccountService::getAccountById(accountIdText(), {[weakSelf](platform::Result<MZAccountModel> account) {
                                                      // Dismissed before the screen is looked up, so the
                                                      // loading view goes away even when the screen is
                                                      // already gone.
                                                      MZViewControllerLoader::dismiss();
                                                      if (!account) {
                                                        MZScreenMessages::showServerError(account.error());
                                                        return;
                                                      }
                                                      auto me = weakSelf.lock();
                                                      if (!me) return;
                                                      me->userInfo = std::make_shared<MZAccountModel>(*account);
                                                      // Saved ahead of setUserInfo2View, which reads the
                                                      // avatar back from the session and not from the
                                                      // record.
                                                      MZKeyChainController::sharedInstance()->saveUserAvatar(
                                                          account->avatar);
                                                      me->setUserInfo2View();
                                                    },
                                                    "account record"});

  avatarImageView->layer().setCornerRadius(8);
  avatarImageView->layer().setBorderWidth(0.5);
  avatarImageView->layer().setBorderColor(platform::Color::white(0.75));
  avatarImageView->setClipsToBounds(true);
  // Gives the screens pushed from here a back button without a title.
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain,
                                                                                  platform::BarButtonItem::Action{}));
  // On wide screens the account label is narrowed so that its right edge sits at 305 - 38 = 267.
  // With x at 100 the width becomes 167.
  if (platform::Screen::main().applicationFrame().width() > 380) {
    trailSpaceConstraint = 38;
    auto frame = accountLabel->frame();
    accountLabel->setFrame(Rect(frame.x(), frame.y(), 305 - trailSpaceConstraint - frame.x(), frame.height()));
  }
}

void MZUserSettingController::setUserInfo2View() {
  avatarImageView->setImageWithURL(MZKeyChainController::sharedInstance()->fetchUserAvatar().value_or(""),
                                   MZColorManager::imageForDefaultAvatar());
  // Without a record the avatar is still refreshed, while the labels keep their earlier text. With
  // a record, missing texts show as empty and a missing gender as code 0.
  if (!userInfo) return;
  accountLabel->setText(userInfo->account.value_or(""));
  nickNameLabel->setText(userInfo->nick_name.value_or(""));
  wxLabel->setText(userInfo->qq.value_or(""));
  signLabel->setText(userInfo->words.value_or(""));
  sexLabel->setText(genderText(userInfo->gender.value_or(0)));
}

void MZUserSettingController::doneAction(platform::View& sender) {
  auto superview = sender.superview();
  // The view to edit is found by tag among the sender's siblings and their subviews, 10 below the
  // sender's own: a sender tagged 15 edits the view tagged 5.
  editAction(superview ? superview->viewWithTag(sender.tag() - 10) : nullptr);
}

// Makes the editor, lets setUp fill it and then pushes it. setUp runs before this method returns,
// which is why the callers' lambdas may capture their locals by reference.
void MZUserSettingController::pushEditor(const char* identifier,
                                         const std::function<void(const std::shared_ptr<platform::ViewController>&)>& setUp) {
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, identifier);
  if (!made) {
    platform::logError("settings: " + made.error().describe());
    return;
  }
  // Has to come before the push: the editors read values such as isNumber when their view loads.
  setUp(*made);
  if (auto nav = navigationController()) nav->pushViewController(*made, true);
}

// Section 0 is the avatar, section 2 the password, and section 1 holds the account fields. Row 0
// of section 1, the account name, has no branch and so opens nothing.
void MZUserSettingController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // Each editor's handler keeps this screen, so a save started there finishes here.
  auto self = std::static_pointer_cast<MZUserSettingController>(shared_from_this());
  // Builds the save handler for one field. It captures self and the field by value because it is
  // called long after this method has returned.
  auto textHandler = [self](Field field) {
    return [self, field](const std::string& text, MZUserEditorBase::Completion done) { self->changeText(field, text, std::move(done)); };
  };
  if (indexPath.section == 0) {
    showAvatarSheet();
  } else if (indexPath.section == 2) {
    pushEditor("update_pwd", [](const auto&) {});
  } else if (indexPath.row == 1) {
    pushEditor(MZUserNicknameController::kIdentifier, [&](const auto& screen) {
      auto editor = std::dynamic_pointer_cast<MZUserTextEditor>(screen);
      if (!editor) return;
      editor->setTitle("昵称");
      // Without a loaded record the editor starts with no content.
      editor->content = userInfo ? userInfo->nick_name : std::nullopt;
      editor->overBlock = textHandler(Field::Nickname);
    });
  } else if (indexPath.row == 2) {
    pushEditor(MZUserSexController::kIdentifier, [&](const auto& screen) {
      auto editor = std::dynamic_pointer_cast<MZUserSexController>(screen);
      if (!editor) return;
      editor->gender = userInfo ? userInfo->gender.value_or(0) : 0;
      editor->overBlock = [self](std::int64_t gender, MZUserEditorBase::Completion done) {
        self->changeGender(gender, std::move(done));
      };
    });
  } else if (indexPath.row == 3) {
    pushEditor(MZUserDescController::kIdentifier, [&](const auto& screen) {
      auto editor = std::dynamic_pointer_cast<MZUserDescController>(screen);
      if (!editor) return;
      editor->setTitle("QQ");
      // Read in the editor's viewDidLoad to choose the number pad.
      editor->isNumber = true;
      editor->content = userInfo ? userInfo->qq : std::nullopt;
      editor->overBlock = textHandler(Field::QQ);
    });
  } else if (indexPath.row == 4) {
    pushEditor(MZUserSignatureController::kIdentifier, [&](const auto& screen) {
      auto editor = std::dynamic_pointer_cast<MZUserTextEditor>(screen);
      if (!editor) return;
      editor->setTitle("个人签名");
      editor->content = userInfo ? userInfo->words : std::nullopt;
      editor->overBlock = textHandler(Field::Signature);
    });
  }
}

// Saves one text field for an editor and reports the outcome through completion. Labels, record
// and session change only after the server confirmed the save, so a refused change leaves the
// screen as it was.
void MZUserSettingController::changeText(Field field, const std::string& text, MZUserEditorBase::Completion completion) {
  // One member pointer serves the comparison, the request and the write-back, so the three cannot
  // drift to different fields. A new Field value needs a branch here and a case in the switch
  // below, since anything unmatched falls to words.
  auto member = field == Field::Nickname ? &MZAccountModel::nick_name : field == Field::QQ ? &MZAccountModel::qq : &MZAccountModel::words;
  // Unchanged text counts as saved without a request, and the editor closes. A field that is
  // absent from the record does not equal an empty text, so that one is still sent.
  if (userInfo && (*userInfo).*member == text) {
    completion(platform::success());
    return;
  }
  // A fresh model holding just the account id and the changed field, not a copy of userInfo.
  auto change = std::make_shared<MZAccountModel>();
  change->account = accountIdText();
  (*change).*member = text;
  auto self = std::static_pointer_cast<MZUserSettingController>(shared_from_this());
  MZAccountService::updateUserInfo(change, {[self, field, member, text, completion = std::move(completion)](
                                                platform::Result<bool> success) {
    // Only a reply that says it saved closes the editor; anything else keeps the input there.
    if (!success || !*success) {
      MZScreenMessages::showServerError(success ? std::nullopt : std::optional(success.error()));
      completion(notSaved(success));
      return;
    }
    // Keeps the record in step, so reopening the editor starts from the saved text.
    if (self->userInfo) (*self->userInfo).*member = text;
    switch (field) {
      case Field::Nickname:
        self->nickNameLabel->setText(text);
        // The nickname is also kept in the session, from which viewDidLoad fills its label; the
        // other two fields are not. It alone passes true for isName.
        MZKeyChainController::putAccountWithNickName(text);
        self->updateOver(false, true);
        break;
      case Field::QQ:
        self->wxLabel->setText(text);
        self->updateOver(false, false);
        break;
      case Field::Signature:
        self->signLabel->setText(text);
        self->updateOver(false, false);
        break;
    }
    MZScreenMessages::showToast("更新成功");
    completion(platform::success());
  },
                                            "account field"});
}

// Follows the same course as changeText but without the comparison, so choosing the current gender
// again still sends a request.
void MZUserSettingController::changeGender(std::int64_t gender, MZUserEditorBase::Completion completion) {
  auto change = std::make_shared<MZAccountModel>();
  change->account = accountIdText();
  change->gender = gender;
  auto self = std::static_pointer_cast<MZUserSettingController>(shared_from_this());
  MZAccountService::updateUserInfo(
      change, {[self, gender, completion = std::move(completion)](platform::Result<bool> success) {
                 if (!success || !*success) {
                   MZScreenMessages::showServerError(success ? std::nullopt : std::optional(success.error()));
                   // Hands the editor an error, so it stays open for another try.
                   completion(notSaved(success));
                   return;
                 }
                 self->sexLabel->setText(genderText(gender));
                 if (self->userInfo) self->userInfo->gender = gender;
                 MZScreenMessages::showToast("更新成功");
                 completion(platform::success());
               },
               "account gender"});
}

void MZUserSettingController::showAvatarSheet() {
  auto sheet = std::make_shared<platform::ActionSheet>("修改头像", std::string("取消"), std::string("拍照"),
                                                       std::vector<std::string>{"从相册中选择"});
  sheet->setDelegate(std::static_pointer_cast<platform::ActionSheetDelegate>(
      std::static_pointer_cast<MZUserSettingController>(shared_from_this())));
  auto host = view()->superview();
  sheet->showInView(host ? host : view());
}

// Index 0 is the camera and 1 the album; any other index, such as cancel, does nothing. Both
// sources end in openCrop.
void MZUserSettingController::actionSheetClickedButtonAtIndex(platform::ActionSheet&, long index) {
  std::weak_ptr<MZUserSettingController> weakSelf = std::static_pointer_cast<MZUserSettingController>(shared_from_this());
  auto picker = PLVelmarImagePicker::initWithViewController(shared_from_this());
  if (!picker) return;
  if (index == 0) {
    // Each branch clears the other source's block, leaving just the chosen one set.
    picker->setAlbumCompletionBlock(nullptr);
    picker->setCameraCompletionBlock([weakSelf](std::shared_ptr<platform::Image> photo) {
      if (auto me = weakSelf.lock()) me->openCrop(photo);
    });
    picker->showCamera();
  } else if (index == 1) {
    picker->setCameraCompletionBlock(nullptr);
    picker->setAlbumCompletionBlock([weakSelf](const std::optional<std::vector<platform::PhotoAsset>>& assets) {
      auto me = weakSelf.lock();
      // Leaving the album without a picture gives no assets and ends here.
      if (!me || !assets || assets->empty()) return;
      auto photo = PhotoModel::initWithAsset(assets->back());
      if (!photo) {
        platform::logWarning("avatar from the album: " + photo.error().describe());
        MZScreenMessages::showToast(photo.error().message);
        return;
      }
      me->openCrop((*photo)->photoImage);
    });
    // One picture at most, so taking the last asset above takes the only one.
    picker->setMaxPickNum(1);
    picker->showAlbum();
  }
}

void MZUserSettingController::openCrop(const std::shared_ptr<platform::Image>& image) {
  if (!image) return;
  std::weak_ptr<MZUserSettingController> weakSelf = std::static_pointer_cast<MZUserSettingController>(shared_from_this());
  // The block needs the crop screen before that screen exists, so it gets a shared slot that is
  // filled right after creation. The slot is weak because the screen keeps the block, and a strong
  // one would keep the screen alive through it.
  auto crop = std::make_shared<std::weak_ptr<PLCropViewController>>();
  auto screen = PLCropViewController::initWithImages(
      {image}, [weakSelf, crop](const std::optional<PLCropViewController::Images>& images, bool) {
        auto me = weakSelf.lock();
        if (me && images && !images->empty()) me->updateAvatarWithImage(images->back());
        // The crop screen closes in every case, with or without a picture to upload.
        if (auto shown = crop->lock()) shown->dismissViewController(true);
      });
  *crop = screen;
  presentViewController(platform::NavigationController::make(screen), true);
}

// Uploads the cropped picture under an overlay that shows the progress. The avatar on screen
// changes only once the server has confirmed the upload.
void MZUserSettingController::updateAvatarWithImage(const std::shared_ptr<platform::Image>& image) {
  uploadImageView = MZUpLoadImageViewWidget::initWithFrame(Rect(0, 0, 100, 100));
  uploadImageView->setUpLoadImage(image);
  // The reply holds its own strong reference, so it can remove the overlay even when this screen
  // is gone.
  auto overlay = uploadImageView;
  std::weak_ptr<MZUserSettingController> weakSelf = std::static_pointer_cast<MZUserSettingController>(shared_from_this());
  std::shared_ptr<platform::Progress> progress;
  MZAccountService::updateAvatarWithImage(
      image, accountIdText(), &progress,
      {[weakSelf, overlay, image](platform::Result<bool> success) {
         auto me = weakSelf.lock();
         if (me && me->uploadProgress_) {
           // The observer is detached before the overlay goes, so no further progress is drawn.
           me->uploadProgress_->setObserver(nullptr);
           me->uploadProgress_.reset();
         }
         overlay->removeAllViewFormSuperView();
         if (!success || !*success) {
           MZScreenMessages::showServerError(success ? std::nullopt : std::optional(success.error()));
           return;
         }
         if (me) {
           // Shows the local picture at once; updateOver then fetches the account again to store
           // its new avatar in the session.
           me->avatarImageView->setImage(scaleImageToFit(image));
           me->updateOver(true, false);
         }
         MZScreenMessages::showToast("更新成功");
       },
       "avatar upload"});
  // The upload call may leave progress empty, in which case the overlay shows no steps.
  if (progress) {
    uploadProgress_ = progress;
    // Starts at -1 so that the first 0 is drawn too. After that only a new whole percent redraws:
    // 0.101 and 0.105 both give 10 and draw once.
    auto last = std::make_shared<std::int64_t>(-1);
    std::weak_ptr<MZUpLoadImageViewWidget> weakOverlay = overlay;
    progress->setObserver([weakOverlay, last](const platform::Progress& p) {
      const auto shown = progressBytes(p.fractionCompleted());
      if (shown == *last) return;
      *last = shown;
      // With a total of 100 the value passed is simply the percent.
      if (auto o = weakOverlay.lock()) o->updateImageWithTotalBytes(100, shown);
    });
  }
}

// With over false the opener is told at once and receives the record. With over true, used after
// an avatar upload, the account is fetched first and the opener is told with true and no record;
// isName plays no part there.
void MZUserSettingController::updateOver(bool over, bool isName) {
  if (!over) {
    if (overBlock) overBlock(isName, userInfo);
    return;
  }
  std::weak_ptr<MZUserSettingController> weakSelf = std::static_pointer_cast<MZUserSettingController>(shared_from_this());
  getUserAvatarWithBlock({[weakSelf](const platform::Result<void>& updated) {
                            if (!updated) {
                              // A failed fetch shows its message and the opener is not told.
                              MZScreenMessages::showToast(updated.error().message);
                              return;
                            }
                            auto me = weakSelf.lock();
                            if (me && me->overBlock) me->overBlock(true, nullptr);
                          },
                          "avatar after the profile change"});
}

// Fetches the account for the session's current admin id, stores its avatar in the session and
// then reports to block.
void MZUserSettingController::getUserAvatarWithBlock(PLResultCompletion<void> block) {
  auto adminId = MZKeyChainController::sharedInstance()->adminId();
  MZAccountService::getAccountById(
      adminId ? std::to_string(*adminId) : std::string(),
      PLCompletionStep<MZAccountModel>(std::move(block), "account avatar",
                                       [](platform::Result<MZAccountModel> account, const PLResultCompletion<void>& done) {
                                         if (!account) {
                                           platform::Error error = account.error();
                                           // The message is replaced by the text meant for the
                                           // user, because updateOver shows it as it stands.
                                           error.message = MZScreenMessages::serverErrorText(error);
                                           return done(std::move(error));
                                         }
                                         // Stored before done is called, so whoever is told next
                                         // already finds the new avatar in the session.
                                         MZKeyChainController::sharedInstance()->saveUserAvatar(account->avatar);
                                         done(platform::success());
                                       }));
}
