/*
 * Runs a manual identity certification: the user picks a kind of document, enters name and number,
 * fills two photo boxes and confirms an SMS code. The nid of the chosen kind selects captions,
 * photo prompts and the number rule from lookup functions that answer null outside 1 to 7.
 * Submission is a chain in which one stage's callback starts the next: local checks, the code
 * check, the upload of both pictures, then the record carrying their addresses. The controls are
 * locked along the way, and a stage that reports failure has to unlock them. Callbacks hold the
 * screen weakly and do nothing to it once it has gone.
 */
#include "shop/HumanVerifierViewController.h"

#include <string_view>

#include "account/MZKeyChainController.h"
#include "account/MZSMSCodeCenter.h"
#include "media/ImageLoadOperation.h"
#include "media/PLVelmarImagePicker.h"
#include "media/PhotoModel.h"
#include "media/QueueManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UrlEncoding.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/kits/AnalyticsKit.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZAnalyticsServices.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "shop/MZVerifierService.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

using Self = HumanVerifierViewController;

// The order is hold, number, front. The three are plain strings, so a swapped pair would compile
// and simply show up under the wrong label in changeHintString.
constexpr Self::Captions kIdentityCaptions{"手持身份证", "身份证号码", "身份证正面"};
constexpr Self::Captions kPassportCaptions{"手持护照页", "护照证号码", "护照身份页"};
constexpr Self::Captions kPermitCaptions{"手持通行证", "通行证号码", "通行证正面"};

constexpr const char* kHoldHint = "点击上传";
constexpr const char* kFrontHint = "点击上传";
constexpr const char* kNumberPlaceholder = "请填写证件号码";
// Shared by heightForRow and buildLayout: the boxes are 150 - 30 = 120 high and start at 15, which
// leaves 15 points below them.
constexpr double kPhotoRowHeight = 150;

// Without spaces and tabs at either end.
std::string trimmed(const std::string& text) {
  // For "  ab " begin is 2 and end is 3, so two characters are kept. Text made up of blanks finds
  // no begin and comes back empty, which is how verifierBeforeUpload catches a name of spaces.
  const auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Characters, not bytes.
std::size_t characterCount(const std::string& text) {
  std::size_t count = 0;
  // In UTF-8 a continuation byte has the form 10xxxxxx, so counting the other bytes counts the
  // characters: "张三" is six bytes and gives 2. The number rules compare against this count.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

std::string replacingPlaceholder(std::string format, const std::string& value) {
  // Replaces the first %@ and leaves later ones; a format without one is returned as it came. The
  // format is taken by value, so the caller's text is not altered.
  if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, value);
  return format;
}

std::shared_ptr<platform::Label> caption(const std::string& text, platform::Rect frame) {
  auto label = std::make_shared<platform::Label>(frame);
  label->setText(text);
  label->setFont(platform::Font::system(15));
  return label;
}

std::shared_ptr<platform::TextField> textField(platform::Rect frame, const std::string& placeholder) {
  auto field = std::make_shared<platform::TextField>(frame);
  field->setPlaceholder(placeholder);
  field->setFont(platform::Font::system(15));
  field->setClearButtonMode(platform::ViewMode::WhileEditing);
  return field;
}

// A photo box: the frame (its first inner view drawn as the border), the picture that takes the
// tap with the box's caption inside it, and the empty-box hint laid over it.
struct PhotoBox {
  std::shared_ptr<platform::View> frame;
  std::shared_ptr<platform::ImageView> picture;
  std::shared_ptr<platform::Label> hint;
  std::shared_ptr<platform::Label> caption;
};

// The order of the subviews carries meaning: the plain inner view goes in first because setBgView
// draws the border on the first subview, and the hint goes in last so that it lies over the
// picture. The caption is a child of the picture, so it stays visible on top of a chosen photo.
PhotoBox photoBox(platform::Rect frame, const char* hint) {
  PhotoBox box;
  box.frame = std::make_shared<platform::View>(frame);
  const platform::Rect inner(0, 0, frame.width(), frame.height());
  box.frame->addSubview(std::make_shared<platform::View>(inner));
  box.picture = std::make_shared<platform::ImageView>(inner);
  box.picture->setContentMode(platform::ContentMode::ScaleAspectFill);
  box.picture->setClipsToBounds(true);
  // Interaction is switched on because buildLayout attaches the tap that opens the photo prompt to
  // this picture and not to the frame.
  box.picture->setUserInteractionEnabled(true);
  box.caption = std::make_shared<platform::Label>(platform::Rect(0, frame.height() - 26, frame.width(), 26));
  box.caption->setTextAlignment(platform::TextAlignment::Center);
  box.caption->setFont(platform::Font::system(13));
  box.caption->setBackgroundColor(platform::Color::rgb255(255, 255, 255, 0.8));
  box.picture->addSubview(box.caption);
  box.frame->addSubview(box.picture);
  // Stops 26 points short of the bottom, the height of the caption strip, so the two texts do not
  // overlap. In a box 120 high the hint takes 0 to 94 and the caption 94 to 120.
  box.hint = std::make_shared<platform::Label>(platform::Rect(0, 0, frame.width(), frame.height() - 26));
  box.hint->setText(hint);
  box.hint->setTextAlignment(platform::TextAlignment::Center);
  box.hint->setFont(platform::Font::system(13));
  box.hint->setTextColor(platform::Color::rgb255(153, 153, 153));
  box.frame->addSubview(box.hint);
  return box;
}

// A box frame: clear, with a thin grey border on its first inner view.
void setBgView(platform::View& frame) {
  frame.setBackgroundColor(platform::Color::clear());
  // Taking front() of an empty list is undefined, so a frame without an inner view gets the clear
  // background and no border.
  if (frame.subviews().empty()) return;
  auto& border = frame.subviews().front()->layer();
  border.setBorderWidth(0.5);
  border.setBorderColor(platform::Color::rgb255(199, 199, 205));
}

}  // namespace

// The result points at a constant with static lifetime, so callers may keep it. Null means an
// unknown kind, and changeHintString then leaves the captions already shown.
const Self::Captions* Self::captionsFor(std::int32_t nid) {
  switch (nid) {
    case 1: case 2: case 3: case 4: return &kIdentityCaptions;
    case 5: return &kPassportCaptions;
    case 6: case 7: return &kPermitCaptions;
    default: return nullptr;
  }
}

// The table is ordered by nid, not by the number in the demo name: nid 2 takes entry 1, "idCard3",
// and nid 5 takes entry 4, "idCard2". A new kind needs an entry here, a higher upper bound, and
// the same in frontPromptFor and ruleFor.
const Self::Prompt* Self::holdPromptFor(std::int32_t nid) {
  static constexpr Prompt prompts[] = {{"上传手持身份证图", "idCard1"}, {"上传手持身份证图", "idCard3"},
                                       {"上传手持身份证图", "idCard4"}, {"上传手持身份证图", "idCard5"},
                                       {"上传手持护照页图", "idCard2"}, {"上传手持通行证图", "idCard6"},
                                       {"上传手持通行证图", "idCard7"}};
  return nid >= 1 && nid <= 7 ? &prompts[nid - 1] : nullptr;
}

// Follows the same nid order as holdPromptFor, with the demo names carrying the suffix _1; the two
// tables have to be changed together.
const Self::Prompt* Self::frontPromptFor(std::int32_t nid) {
  static constexpr Prompt prompts[] = {{"上传身份证正面图", "idCard1_1"}, {"上传身份证正面图", "idCard3_1"},
                                       {"上传身份证正面图", "idCard4_1"}, {"上传身份证正面图", "idCard5_1"},
                                       {"上传护照身份页图", "idCard2_1"}, {"上传通行证正面图", "idCard6_1"},
                                       {"上传通行证正面图", "idCard7_1"}};
  return nid >= 1 && nid <= 7 ? &prompts[nid - 1] : nullptr;
}

// The numbers in braces are the exact lengths accepted, not the ends of a range: nid 1 takes 15 or
// 18 characters and refuses 16. The texts after them are the messages for a wrong number, a
// missing hold photo and a missing front photo, in that order.
const Self::NumberRule* Self::ruleFor(std::int32_t nid) {
  static const NumberRule rules[] = {
      {{15, 18}, "请填写正确的身份证号", "请选择手持身份证照片", "请选择身份证正面照片"},
      {{8, 9}, "请填写正确的香港身份证号", "请选择手持身份证照片", "请选择身份证正面照片"},
      {{8}, "请填写正确的澳门身份证号", "请选择手持身份证照片", "请选择身份证正面照片"},
      {{10}, "请填写正确的台湾身份证号", "请选择手持身份证照片", "请选择身份证正面照片"},
      {{10}, "请填写正确的护照号", "请选择手持护照页照片", "请选择护照身份页照片"},
      {{11}, "请填写正确的港澳来往内地通行证号码", "请手持通行证照片", "请选择通行证正面照片"},
      {{8}, "请填写正确的台湾来往内地通行证号码", "请手持通行证照片", "请选择通行证正面照片"},
  };
  return nid >= 1 && nid <= 7 ? &rules[nid - 1] : nullptr;
}

// Has to run before this screen can be asked for by its storyboard name. It registers the photo
// prompt's nib as well, which choosePhoto loads through the same registry.
void Self::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<HumanVerifierViewController>(); });
  NoticeAlertView::registerNib();
}

Self::~HumanVerifierViewController() {
  // A screen released during an upload has to take its progress view down here, because the weak
  // pointer in the upload's final callback is empty by then and uploadFinished will not run.
  if (uploadImageView) uploadImageView->removeAllViewFormSuperView();
}

// Works once a shared pointer owns the screen, so it must not be called from the constructor or
// the destructor.
std::shared_ptr<Self> Self::self() { return std::static_pointer_cast<Self>(shared_from_this()); }

// A navigation controller handed in from outside wins over the screen's own. Both may be missing,
// so callers test the result before pushing.
std::shared_ptr<platform::NavigationController> Self::pushingNavigation() {
  if (auto given = naviController.lock()) return given;
  return navigationController();
}

void Self::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("个人人工认证");
  // The kind of a stored certification is preselected.
  if (certificateResult && certificateResult->id_type) {
    // An id_type that is not in the list leaves the selection unset, and the label further down
    // then shows kDefaultKindName.
    for (auto& kind : MZIdentityModel::bundledList()) {
      if (kind.nid == *certificateResult->id_type) {
        selectedIdetityModel = std::move(kind);
        break;
      }
    }
  }
  // Observers, bar buttons and gestures kept by this screen capture this weak pointer; a strong
  // one would make the screen own itself and it would not be released.
  std::weak_ptr<Self> weak = self();
  keyboardObservers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
      platform::Keyboard::kWillShowNotification, [weak](const platform::Notification& note) {
        if (auto s = weak.lock()) s->keyboardWillShow(note);
      }));
  keyboardObservers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
      platform::Keyboard::kWillHideNotification, [weak](const platform::Notification& note) {
        if (auto s = weak.lock()) s->keyboardWillHide(note);
      }));
  // Creates the fields, labels and boxes that the rest of this method and
  // fillFromStoredCertification write to without null checks, so it has to come first.
  buildLayout();
  fillFromStoredCertification();

  navigationItem().setLeftBarButtonItem(std::make_shared<platform::BarButtonItem>(
      "关闭", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
        if (auto s = weak.lock()) s->dismissViewController();
      }));
  navigationItem().setRightBarButtonItem(std::make_shared<platform::BarButtonItem>(
      "认证帮助", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
        if (auto s = weak.lock()) s->navigationRightBarButtonAction();
      }));
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // Lets the touch go on to the row or button under the finger, so a tap that puts the keyboard
  // away still does its normal work.
  tap->setCancelsTouchesInView(false);
  tap->addAction([weak](platform::GestureRecognizer&) {
    if (auto s = weak.lock()) s->resignTextField();
  });
  view()->addGestureRecognizer(tap);

  changeHintString();
  identityTypeLabel->setText(selectedIdetityModel && !selectedIdetityModel->name.empty() ? selectedIdetityModel->name
                                                                                         : kDefaultKindName);
  // A kind without a detail text keeps the general placeholder set in buildLayout.
  if (selectedIdetityModel && !selectedIdetityModel->detail.empty())
    identityNumTF->setPlaceholder(selectedIdetityModel->detail);
  tableView->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  tableView->reloadData();
}

// Builds the five cells once and keeps them in members; cellForRow hands out these same objects,
// so typed text and chosen pictures survive a reload. Widths are worked out from the view's bounds
// at this moment.
void Self::buildLayout() {
  const auto bounds = view()->bounds();
  const double width = bounds.width();
  tableView = std::make_shared<platform::TableView>(bounds, platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self()));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self()));
  view()->addSubview(tableView);
  std::weak_ptr<Self> weak = self();
  const auto fieldDelegate = std::static_pointer_cast<platform::TextFieldDelegate>(self());

  typeCell_ = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "identityTypeCell");
  typeCell_->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  typeCell_->contentView()->addSubview(caption("证件类型", platform::Rect(15, 0, 85, 44)));
  identityTypeLabel = caption(kDefaultKindName, platform::Rect(100, 0, width - 130, 44));
  typeCell_->contentView()->addSubview(identityTypeLabel);

  nameCell_ = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "nameCell");
  nameCell_->setSelectionStyle(platform::CellSelectionStyle::None);
  nameCell_->contentView()->addSubview(caption("真实姓名", platform::Rect(15, 0, 85, 44)));
  nameTF = textField(platform::Rect(100, 0, width - 115, 44), "请填写证件上的名字");
  nameTF->setReturnKeyType(platform::ReturnKeyType::Next);
  nameCell_->contentView()->addSubview(nameTF);

  numberCell_ = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "numberCell");
  numberCell_->setSelectionStyle(platform::CellSelectionStyle::None);
  personalIDLabel = caption(kIdentityCaptions.number, platform::Rect(15, 0, 85, 44));
  numberCell_->contentView()->addSubview(personalIDLabel);
  identityNumTF = textField(platform::Rect(100, 0, width - 115, 44), kNumberPlaceholder);
  identityNumTF->setReturnKeyType(platform::ReturnKeyType::Next);
  numberCell_->contentView()->addSubview(identityNumTF);

  photoCell_ = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "photoCell");
  photoCell_->setSelectionStyle(platform::CellSelectionStyle::None);
  // Three gaps of 15 are taken off before halving. At a width of 320 a box is 137.5 wide, the
  // second starts at 167.5 and ends at 305, which leaves the last 15.
  const double boxWidth = (width - 45) / 2;
  auto hold = photoBox(platform::Rect(15, 15, boxWidth, kPhotoRowHeight - 30), kHoldHint);
  auto front = photoBox(platform::Rect(30 + boxWidth, 15, boxWidth, kPhotoRowHeight - 30), kFrontHint);
  com_personal_bgView = hold.frame;
  personalImageView = hold.picture;
  personalLb1 = hold.hint;
  personalHoldIDHintLabel = hold.caption;
  com_personalID_bgView = front.frame;
  personalIDImageView = front.picture;
  personalLb3 = front.hint;
  personalIDNameHintLabel = front.caption;
  for (const auto& box : {personalImageView, personalIDImageView}) {
    // The picture owns the recognizer and the recognizer owns its action, so capturing the picture
    // strongly would form a cycle.
    std::weak_ptr<platform::ImageView> weakBox = box;
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addAction([weak, weakBox](platform::GestureRecognizer&) {
      auto s = weak.lock();
      auto b = weakBox.lock();
      if (s && b) s->choosePhoto(b);
    });
    box->addGestureRecognizer(tap);
  }
  setBgView(*com_personal_bgView);
  setBgView(*com_personalID_bgView);
  photoCell_->contentView()->addSubview(com_personal_bgView);
  photoCell_->contentView()->addSubview(com_personalID_bgView);

  codeCell_ = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "codeCell");
  codeCell_->setSelectionStyle(platform::CellSelectionStyle::None);
  codeTF = textField(platform::Rect(15, 0, width - 140, 44), "输入短信验证码");
  codeTF->setKeyboardType(platform::KeyboardType::NumberPad);
  codeCell_->contentView()->addSubview(codeTF);
  sendCodeButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(width - 120, 7, 105, 30));
  // The button's text is this label and not a button title, so codeTick can write the countdown
  // into it while the button is disabled.
  codeTimeLb = std::make_shared<platform::Label>(platform::Rect(0, 0, 105, 30));
  codeTimeLb->setText(kSendCodeTitle);
  codeTimeLb->setTextAlignment(platform::TextAlignment::Center);
  codeTimeLb->setFont(platform::Font::system(14));
  codeTimeLb->setTextColor(platform::Color::rgb255(25, 181, 7));
  sendCodeButton->addSubview(codeTimeLb);
  sendCodeButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto s = weak.lock()) s->sendMeCodeAction();
  });
  codeCell_->contentView()->addSubview(sendCodeButton);

  for (const auto& field : {nameTF, identityNumTF, codeTF}) field->setDelegate(fieldDelegate);

  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 84));
  commitActionButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 20, width - 30, 44));
  commitActionButton->setTitle(std::string(kCommitTitle));
  commitActionButton->setTitleColor(platform::Color::whiteColor());
  commitActionButton->layer().setCornerRadius(4);
  commitActionButton->setClipsToBounds(true);
  commitActionButton->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(25, 181, 7)));
  commitActionButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto s = weak.lock()) s->commitAction();
  });
  footer->addSubview(commitActionButton);
  tableView->setTableFooterView(footer);
}

void Self::fillFromStoredCertification() {
  // Type 3 is the value this screen submits with, so a stored record of another type does not fill
  // the name, number or photos, though its document kind has already been preselected.
  if (!certificateResult || certificateResult->type != 3) return;
  nameTF->setText(certificateResult->id_name.value_or(""));
  identityNumTF->setText(certificateResult->id_number.value_or(""));
  // A box counts as filled only once its picture is there: a stored address whose picture never
  // arrives must not let the form through with a box that uploads nothing.
  if (const auto& url = certificateResult->identity_hold; url && !url->empty()) {
    // This address lasts until the next upload: beginUploadAndVerify sends the pictures in both
    // boxes again, a stored one included, and the reply replaces it.
    personalHoldUrl = *url;
    downloadStored(*url, true);
  }
  if (const auto& url = certificateResult->identity_front; url && !url->empty()) {
    personalFrontUrl = *url;
    downloadStored(*url, false);
  }
}

void Self::downloadStored(const std::string& url, bool hold) {
  // The picture loads and decodes on the media layer's queue; only the result reaches the main
  // loop.
  auto operation = std::make_shared<ImageLoadOperation>(url, false);
  // The operation owns its completion block, so a strong pointer to the operation inside the block
  // would keep both alive for good.
  std::weak_ptr<ImageLoadOperation> loading = operation;
  std::weak_ptr<Self> weak = self();
  operation->completionBlock = [weak, loading, hold, url] {
    std::shared_ptr<platform::Image> picture;
    // No operation, no cached result, empty data and a failed decode all end the same way, with a
    // null picture that the main loop logs and otherwise ignores.
    if (auto op = loading.lock(); op && op->resultCache && !op->resultCache->imageData.empty()) {
      if (auto decoded = platform::ImageCodec::decode(op->resultCache->imageData))
        picture = std::make_shared<platform::Image>(std::move(*decoded));
    }
    platform::RunLoop::main().post([weak, picture, hold, url] {
      auto s = weak.lock();
      if (!s) return;
      if (!picture) {
        // The address goes through redactedUrl first, so the log does not receive it in its raw
        // form.
        platform::logInfo("manual certification: the stored picture " + platform::redactedUrl(url) + " did not arrive");
        return;
      }
      s->storedPictureArrived(picture, hold);
    });
  };
  QueueManager::sharedManager().addOperation(std::move(operation));
}

void Self::storedPictureArrived(const std::shared_ptr<platform::Image>& picture, bool hold) {
  // A picture chosen meanwhile stays.
  if (hold ? holdChosen_ : frontChosen_) return;
  // Marks the box as filled but leaves holdChosen_, frontChosen_ and isUploadPic alone, since
  // those stand for a picture taken or picked by the user.
  if (hold) {
    personalImageView->setImage(picture);
    isIDHold = true;
    personalLb1->setText("");
  } else {
    personalIDImageView->setImage(picture);
    isIDFrontUploaded = true;
    personalLb3->setText("");
  }
}

void Self::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Clears a photo prompt left open when another screen covered this one; with no prompt up the
  // call does nothing.
  removeBackgroundView();
}

void Self::viewDidLayoutSubviews() {
  ViewController::viewDidLayoutSubviews();
  // Guards against a layout pass that comes before buildLayout has made the table.
  if (!tableView) return;
  tableView->setSeparatorInset(platform::EdgeInsets{0, 15, 0, 0});
  tableView->setLayoutMargins(platform::EdgeInsets{0, 15, 0, 0});
}

void Self::changeHintString() {
  const auto* captions = captionsFor(currentNid());
  // For an unknown kind the captions on screen stay as they are.
  if (!captions) return;
  personalHoldIDHintLabel->setText(captions->hold);
  personalIDLabel->setText(captions->number);
  personalIDNameHintLabel->setText(captions->front);
}

void Self::resignTextField() {
  for (const auto& field : {nameTF, identityNumTF, codeTF}) {
    if (field && field->isFirstResponder()) field->resignFirstResponder();
  }
}

void Self::navigationRightBarButtonAction() {
  auto navigation = pushingNavigation();
  auto page = MZWebViewController::webViewWithUrl(MZURLHelper::verifierHelpURL());
  if (navigation && page) navigation->pushViewController(page, true);
}

void Self::dismissViewController() { ViewController::dismissViewController(true); }

void Self::chooseIdentityType() {
  auto navigation = pushingNavigation();
  if (!navigation) return;
  auto made = platform::ScreenRegistry::shared().instantiate(MZIdentityViewController::kStoryboard,
                                                            MZIdentityViewController::kIdentifier);
  // A failed lookup and a screen of another class both end as null here, so one check covers them.
  auto chooser = made ? std::dynamic_pointer_cast<MZIdentityViewController>(*made) : nullptr;
  if (!chooser) {
    platform::logError("manual certification: the identity list is not registered");
    return;
  }
  chooser->selectedIdentity = currentNid();
  std::weak_ptr<Self> weak = self();
  // The selection is stored before changeHintString runs, because that reads the current nid.
  // Name, number and photos are kept, so a number typed earlier is judged by the new kind's rule:
  // 18 characters pass for nid 1 but not for nid 3, which takes 8.
  chooser->finishBlock = [weak](const MZIdentityModel& kind) {
    auto s = weak.lock();
    if (!s) return;
    s->selectedIdetityModel = kind;
    s->identityTypeLabel->setText(kind.name);
    s->identityNumTF->setPlaceholder(kind.detail);
    s->changeHintString();
  };
  navigation->pushViewController(chooser, true);
}

void Self::choosePhoto(const std::shared_ptr<platform::ImageView>& box) {
  // Comes first because backgroundView and noticeView are overwritten below; a prompt still on
  // screen would lose its last reference here and could not be removed.
  removeBackgroundView();
  targetImageView = box;
  auto loaded = platform::ScreenRegistry::shared().loadView(NoticeAlertView::kNib);
  noticeView = loaded ? std::dynamic_pointer_cast<NoticeAlertView>(*loaded) : nullptr;
  // The registry may have nothing for this nib or a view of another class. The lines below use
  // noticeView without testing it, so they rely on this fallback.
  if (!noticeView) noticeView = NoticeAlertView::loadFromNib();
  // The box decides which table is asked. With an unknown kind there is no prompt, and the notice
  // keeps the text and demo picture it was loaded with.
  const Prompt* prompt = box == personalImageView     ? holdPromptFor(currentNid())
                         : box == personalIDImageView ? frontPromptFor(currentNid())
                                                      : nullptr;
  if (prompt) {
    noticeView->hintText = prompt->hint;
    noticeView->imageDemoName = prompt->demo;
  }
  resignTextField();

  const auto screen = platform::Screen::main().bounds();
  backgroundView = std::make_shared<platform::View>(screen);
  backgroundView->setBackgroundColor(platform::Color::rgb255(0, 0, 0, 0.4));
  backgroundView->setAlpha(0);
  std::weak_ptr<Self> weak = self();
  auto close = std::make_shared<platform::TapGestureRecognizer>();
  close->addAction([weak](platform::GestureRecognizer&) {
    if (auto s = weak.lock()) s->removeBackgroundView();
  });
  backgroundView->addGestureRecognizer(close);

  // Sits 64 points higher than the 138-point offset alone would put it: on a 320 by 568 screen the
  // top left corner is at 160 - 140 = 20 and 284 - 138 - 64 = 82.
  noticeView->setFrame(platform::Rect(screen.width() / 2 - 140, screen.height() / 2 - 138 - 64, NoticeAlertView::kWidth,
                                      NoticeAlertView::kHeight));
  noticeView->delegate = std::static_pointer_cast<NoticeAlertBtnClickedDelegate>(self());
  noticeView->setUserInteractionEnabled(true);
  // A tap on the prompt itself stays there: it must not close the backdrop.
  auto swallow = std::make_shared<platform::TapGestureRecognizer>();
  swallow->addAction([](platform::GestureRecognizer&) {});
  noticeView->addGestureRecognizer(swallow);
  backgroundView->addSubview(noticeView);
  // When the form is embedded, the backdrop goes into the host view; otherwise it covers this
  // screen's own view.
  auto host = hostView.lock();
  (host ? host : view())->addSubview(backgroundView);
  // The animation works on its own reference, so it does not depend on the member, which
  // removeBackgroundView may reset.
  auto backdrop = backgroundView;
  platform::View::animate(0.25, [backdrop] { backdrop->setAlpha(1); });
}

// targetImageView is left set: a photo can be delivered after the prompt has gone, for instance
// once viewWillAppear has cleared it, and setTargetImageWithImage still has to know which box it
// is for.
void Self::removeBackgroundView() {
  if (backgroundView) backgroundView->removeFromSuperview();
  backgroundView.reset();
  noticeView.reset();
}

void Self::buttonClicked(platform::Button& button) {
  using Answer = NoticeAlertView::Answer;
  const auto answer = NoticeAlertView::answerTo(button);
  if (answer == Answer::Close) removeBackgroundView();
  // The prompt stays up while the picker is opened. It is removed when the picker delivers, or
  // when this screen appears again.
  if (answer == Answer::Camera || answer == Answer::Album) showImagepickerWithType(answer == Answer::Camera ? 1 : 2);
}

// Type 1 is the camera and another value means the album. Availability is asked for the camera
// alone, and without one the user gets a notice while the prompt stays open for the album.
void Self::showImagepickerWithType(int type) {
  const bool available = type == 1 ? platform::CameraSource::shared()->isAvailable() : true;
  if (!available) {
    MZNotificationManager::showNotificationwith(kNoDevice);
    return;
  }
  // The outside navigation controller presents the picker when there is one, otherwise this screen
  // does.
  std::shared_ptr<platform::ViewController> presenter = naviController.lock();
  if (!presenter) presenter = shared_from_this();
  auto picker = PLVelmarImagePicker::initWithViewController(presenter);
  if (!picker) return;
  std::weak_ptr<Self> weak = self();
  if (type == 1) {
    picker->setCameraCompletionBlock([weak](std::shared_ptr<platform::Image> photo) {
      auto s = weak.lock();
      if (!s || !photo) return;
      s->setTargetImageWithImage(photo);
      s->removeBackgroundView();
    });
    picker->showCamera();
    return;
  }
  // With a limit of one, the last asset in the completion block is the picked picture. An absent
  // or empty list means nothing was picked: the box stays as it was and the prompt still closes.
  picker->setMaxPickNum(1);
  picker->setAlbumCompletionBlock([weak](const std::optional<std::vector<platform::PhotoAsset>>& assets) {
    auto s = weak.lock();
    if (!s) return;
    if (assets && !assets->empty()) {
      auto photo = PhotoModel::initWithAsset(assets->back());
      if (photo && (*photo)->photoImage) {
        s->setTargetImageWithImage((*photo)->photoImage);
      } else if (!photo) {
        platform::logError("manual certification: the picked picture cannot be read: " + photo.error().describe());
      }
    }
    s->removeBackgroundView();
  });
  picker->showAlbum();
}

void Self::setTargetImageWithImage(const std::shared_ptr<platform::Image>& image) {
  // Without a target the image is dropped. The target is cleared at the end, so a second delivery
  // for the same prompt has no effect until choosePhoto sets a new one.
  if (!targetImageView || !image) return;
  targetImageView->setImage(image);
  isUploadPic = true;
  if (targetImageView == personalImageView) {
    isIDHold = true;
    // From now on a stored picture that is still loading no longer replaces this one;
    // storedPictureArrived tests the flag.
    holdChosen_ = true;
    personalLb1->setText("");
  } else if (targetImageView == personalIDImageView) {
    isIDFrontUploaded = true;
    frontChosen_ = true;
    personalLb3->setText("");
  }
  targetImageView.reset();
}

void Self::sendMeCodeAction() {
  std::weak_ptr<Self> weak = self();
  // Copied so that the number shown in the question is the number the code goes to, even if
  // shopMobile changes while the alert is open.
  const std::string phone = shopMobile;
  PLAlertView::showAlertViewWithTitle(kCodeQuestionTitle, replacingPlaceholder(kCodeQuestion, phone), "取消", {"好"},
                                      [weak, phone](const PLPlatformAlert&, long index) {
    auto s = weak.lock();
    if (!s || index != 0) return;
    // Disabled before the request, so a second tap cannot ask for another code. A failed request
    // enables it at once, a successful one when codeTick reaches the end.
    s->sendCodeButton->setEnabled(false);
    MZSMSCodeCenter::sendMeCode(phone, kCodeBiz, {[weak](const platform::Result<void>& sent) {
      auto s = weak.lock();
      if (!s) return;
      if (!sent) {
        s->sendCodeButton->setEnabled(true);
        MZNotificationManager::showNotificationwith(sent.error().message);
        return;
      }
      s->codeCount_ = kCodeSeconds;
      // Stops an earlier countdown before its handle is replaced; two running timers would both
      // lower codeCount_ and end the wait too soon.
      s->codeTimer_.invalidate();
      s->codeTimer_ = platform::RunLoop::main().schedule(std::chrono::seconds(1), [weak] {
        if (auto s = weak.lock()) s->codeTick();
      }, true);
    }, "verifier code sent"});
  });
}

// Shows the count first and lowers it afterwards. Starting from 3, the first tick shows 3, the
// second 2, and the third writes 1, drops to 0 and restores the title within the same call. As
// many ticks are needed as codeCount_ began with.
void Self::codeTick() {
  codeTimeLb->setText("发送验证码(" + std::to_string(codeCount_) + ")");
  --codeCount_;
  if (codeCount_ > 0) return;
  // The last second's firing ends the countdown at once.
  codeTimer_.invalidate();
  sendCodeButton->setEnabled(true);
  codeTimeLb->setText(kSendCodeTitle);
}

// Beyond checking the form, verifierBeforeUpload fills verifyerName and verifyerId, which the
// submission reads much later, so this path cannot skip it.
void Self::commitAction() {
  resignTextField();
  if (!verifierBeforeUpload()) return;
  commitActionButton->setEnabled(false);
  std::weak_ptr<Self> weak = self();
  MZSMSCodeCenter::verifySMSCode(shopMobile, codeTF->text(), kCodeBiz, {[weak](const platform::Result<bool>& valid) {
    auto s = weak.lock();
    if (!s) return;
    // Two different failures meet here: no usable answer shows the request's own error message,
    // while an answer of false means the code did not match and shows kWrongCode. Both give the
    // button back; on success it stays disabled for the upload.
    if (!valid || !*valid) {
      s->commitActionButton->setEnabled(true);
      MZNotificationManager::showNotificationwith(valid ? std::string(kWrongCode) : valid.error().message);
      return;
    }
    s->beginUploadAndVerify();
  }, "verifier code checked"});
}

void Self::showProblem(const std::string& message) { PLAlertView::showAlertViewWithTitle("", message, "知道了", {}, nullptr); }

// Stops at the first failed check, in the order name, code, hold photo, front photo, number. Name
// and number are copied into members here, so typing during the upload does not change what is
// sent.
bool Self::verifierBeforeUpload() {
  verifyerId = trimmed(identityNumTF->text());
  verifyerName = trimmed(nameTF->text());
  const auto* rule = ruleFor(currentNid());
  if (verifyerName.empty()) {
    showProblem("请填写你证件上的名字");
    return false;
  }
  if (codeTF->text().empty()) {
    showProblem("请填写验证码");
    return false;
  }
  if (!isIDHold) {
    if (rule) showProblem(rule->noHold);
    return false;
  }
  if (!isIDFrontUploaded) {
    if (rule) showProblem(rule->noFront);
    return false;
  }
  // Without a rule for the kind the length goes unchecked. With one, a single match is enough: for
  // nid 2, 9 characters match the second of {8, 9}, while 10 match neither and the number is
  // refused.
  if (rule) {
    const auto length = characterCount(verifyerId);
    bool accepted = false;
    for (auto n : rule->lengths) accepted = accepted || n == length;
    if (!accepted) {
      showProblem(rule->wrongNumber);
      return false;
    }
  }
  return true;
}

// Includes the close button, so the form cannot be left through it while an upload or submission
// runs. The send-code button is left out because its state belongs to the countdown.
void Self::setControlsEnabled(bool enabled) {
  if (auto right = navigationItem().rightBarButtonItem()) right->setEnabled(enabled);
  if (auto left = navigationItem().leftBarButtonItem()) left->setEnabled(enabled);
  commitActionButton->setEnabled(enabled);
}

void Self::beginUploadAndVerify() {
  setControlsEnabled(false);
  std::vector<std::shared_ptr<platform::Image>> pictures;
  std::vector<std::string> keys;
  // Pictures and keys grow side by side, so an upload's index finds its key. The loop ends at the
  // first empty box, and with either one empty the list has fewer than two entries.
  for (const auto& [box, key] : {std::pair{personalImageView, kHoldKey}, std::pair{personalIDImageView, kFrontKey}}) {
    if (!box->image()) break;
    pictures.push_back(box->image());
    keys.emplace_back(key);
  }
  // Both belong to a single run. Left over from a failed attempt, they would start the submission
  // after the wrong number of pictures or hide a failure from uploadFinished.
  uploaded_ = 0;
  submitting_ = false;
  if (pictures.size() < 2) {
    // Fewer than two pictures can never reach the submission: say so and give the form back.
    PLAlertView::showAlertViewWithTitle("", kUploadFailed, "好的", {}, nullptr);
    setControlsEnabled(true);
    return;
  }
  uploadImageView = MZUpLoadImageViewWidget::initWithFrame(platform::Rect(0, 0, 100, 100));
  uploadImageView->setMessageLabelText(MZUpLoadImageViewWidget::kUploadingText);
  std::weak_ptr<Self> weak = self();
  uploadImageTool = MZUploadImageTool::initWithUploadImages(
      std::move(pictures),
      [weak](double fraction) {
        // Hands the progress to the main queue before touching the view. A fraction of 0.5 becomes
        // 50 of 100, and the cast drops the decimals. The progress view is tested again there
        // because the upload may have ended in between.
        platform::DispatchQueue::main().async([weak, fraction] {
          auto s = weak.lock();
          if (s && s->uploadImageView)
            s->uploadImageView->updateImageWithTotalBytes(100, static_cast<std::int32_t>(fraction * 100));
        });
      },
      [weak, keys](const std::optional<nlohmann::json>& result, std::int64_t index,
                   const std::optional<platform::Error>& error) {
        auto s = weak.lock();
        // A failed picture or an index without a key is not counted, so uploaded_ stays below 2
        // and the submission does not start.
        if (!s || error || !result || index < 0 || static_cast<std::size_t>(index) >= keys.size()) return;
        std::optional<std::string> url;
        // A reply without a text address still counts as uploaded but stores an empty optional;
        // verfierShopWithType checks for that and refuses to send.
        if (result->is_object() && result->contains("attachment_full_url") && (*result)["attachment_full_url"].is_string())
          url = (*result)["attachment_full_url"].get<std::string>();
        (keys[static_cast<std::size_t>(index)] == kHoldKey ? s->personalHoldUrl : s->personalFrontUrl) = url;
        // The index has already chosen the right address, so the pictures may finish in either
        // order. submitting_ is set before the submission starts, which tells uploadFinished not
        // to unlock the form.
        if (++s->uploaded_ == 2) {
          s->submitting_ = true;
          s->verfierShopWithType(3);
        }
      },
      [weak](const std::optional<std::vector<nlohmann::json>>&, const std::optional<platform::Error>& error) {
        if (auto s = weak.lock()) s->uploadFinished(error);
      });
  uploadImageTool->setPrivateToken(true);
  uploadImageTool->startUpload();
}

// Ends the upload run whatever its outcome, so the progress view goes first. If one of the two
// pictures went through, uploaded_ is 1 and submitting_ is still false, and the user sees the
// failure alert and gets the controls back.
void Self::uploadFinished(const std::optional<platform::Error>& error) {
  if (uploadImageView) uploadImageView->removeAllViewFormSuperView();
  uploadImageView.reset();
  uploadImageTool.reset();
  if (error) {
    MZNotificationManager::showNotificationwith(PLServiceError::kServerRequestErrorText);
    setControlsEnabled(true);
    return;
  }
  // A run that ended without going on to the submission gives the form back.
  if (!submitting_) {
    PLAlertView::showAlertViewWithTitle("", kUploadFailed, "好的", {}, nullptr);
    setControlsEnabled(true);
  }
}

void Self::verfierShopWithType(std::int32_t type) {
  // Both addresses are required. submitting_ stays true on this path, so an uploadFinished that
  // comes later without an error does not raise a second alert.
  if (!personalHoldUrl || personalHoldUrl->empty() || !personalFrontUrl || personalFrontUrl->empty()) {
    PLAlertView::showAlertViewWithTitle("", kUploadFailed, "好的", {}, nullptr);
    setControlsEnabled(true);
    return;
  }
  auto model = std::make_shared<MZVerifierUpdateModel>();
  model->updateType = updateType;
  model->type = type;
  model->teamId = teamId;
  // The company and team data go along for updateType 1; for other values those fields keep the
  // model's defaults.
  if (updateType == 1 && companyModel) {
    model->companyName = companyModel->company_name;
    model->companyId = companyModel->company_id;
  }
  if (updateType == 1) {
    model->companyModel = companyModel;
    model->teamModel = teamModel;
  }
  model->personalHoldUrl = personalHoldUrl;
  model->personalFrontUrl = personalFrontUrl;
  model->verifyerName = verifyerName;
  model->verifyerId = verifyerId;
  model->idType = currentNid();
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<Self> weak = self();
  MZVerifierService::updateHumanVerifyWithParamModel(
      model, {[weak](platform::Result<nlohmann::json> reply) {
                // Comes before the screen is tested, so the loading view is taken down even when
                // the screen has gone before the reply.
                MZViewControllerLoader::dismissWithoutAnimation();
                auto s = weak.lock();
                if (!s) return;
                s->submitting_ = false;
                // The form is unlocked on success too, before the result is looked at, so the
                // failure path needs no unlocking of its own.
                s->setControlsEnabled(true);
                if (!reply) {
                  MZErrorToast::show(reply.error(), std::string(PLServiceError::kServerRequestErrorText));
                  return;
                }
                platform::AnalyticsKit::shared(MZAnalyticsServices::kPages)->trackEvent("VerifyShop", "", {{"args", "NewPost"}});
                s->showSubmitted();
              },
              "manual certification"});
}

void Self::showSubmitted() {
  std::weak_ptr<Self> weak = self();
  PLAlertView::showAlertViewWithTitle(kSubmittedTitle, kSubmittedMessage, kSubmittedButton, {},
                                      [weak](const PLPlatformAlert&, long) {
                                        // The screen ends when the alert is answered, whichever
                                        // button index is reported.
                                        if (auto s = weak.lock()) s->finish();
                                      });
}

void Self::finish() {
  // An embedded form has nothing of its own to dismiss, so the delegate is told directly and the
  // host decides what follows.
  if (hostView.lock()) {
    if (auto d = delegate.lock()) d->humanVerifierFinished();
    return;
  }
  // The block holds the delegate and not the screen, which may be released once it is dismissed;
  // the delegate still hears about it after the dismissal has ended.
  std::weak_ptr<FinishHumanVerifierDelegate> told = delegate;
  ViewController::dismissViewController(true, [told] {
    if (auto d = told.lock()) d->humanVerifierFinished();
  });
}

// The counts have to match cellForRow: type, name and number in section 0, the photos in section
// 1, the code in section 2.
long Self::numberOfRows(platform::TableView&, long section) {
  switch (section) {
    case 0: return 3;
    case 1: return 1;
    case 2: return 1;
    default: return 0;
  }
}

std::shared_ptr<platform::TableViewCell> Self::cellForRow(platform::TableView&, platform::IndexPath path) {
  if (path.section == 0) return path.row == 0 ? typeCell_ : path.row == 1 ? nameCell_ : numberCell_;
  // A section other than 0 or 1 gets the code cell, so a new section needs its own case here and
  // in numberOfRows.
  return path.section == 1 ? photoCell_ : codeCell_;
}

std::optional<double> Self::heightForRow(platform::TableView&, platform::IndexPath path) {
  return path.section == 1 ? kPhotoRowHeight : 44.0;
}

std::optional<std::string> Self::titleForHeader(platform::TableView&, long section) {
  switch (section) {
    case 0: return "填写证件信息";
    case 1: return "上传证件照片";
    case 2: return "验证店铺绑定的手机";
    default: return std::nullopt;
  }
}

void Self::didSelectRow(platform::TableView& table, platform::IndexPath path) {
  table.deselectRow(path, true);
  // The type row is the one row that opens something; in the others the text fields, pictures and
  // buttons take the touch themselves.
  if (path.section == 0 && path.row == 0) chooseIdentityType();
}

void Self::scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) {
  // A fling puts the keyboard away, while a slow drag that stops under the finger leaves it up.
  if (willDecelerate) resignTextField();
}

// Return leads from the name to the number and from there to the code. The code field matches
// neither test, so focus stays where it is.
bool Self::textFieldShouldReturn(platform::TextField& field) {
  if (&field == nameTF.get()) identityNumTF->becomeFirstResponder();
  if (&field == identityNumTF.get()) codeTF->becomeFirstResponder();
  return true;
}

void Self::keyboardWillShow(const platform::Notification& note) {
  const double keyboard = platform::Keyboard::endFrame(note.userInfo).height();
  const double duration = platform::Keyboard::animationDuration(note.userInfo);
  // The smaller insets apply on a screen under 490 points high with no stored certification.
  const bool small = platform::Screen::main().bounds().height() < 490 && !certificateResult;
  // A form that is not embedded keeps 80. An embedded one adds the keyboard height until the user
  // has supplied a photo: with a keyboard of 216 that is 246 on a small screen and 296 otherwise,
  // and afterwards 20 or 80.
  double bottom = 80;
  if (hostView.lock()) {
    if ((isIDHold || isIDFrontUploaded) && isUploadPic) {
      bottom = small ? 20 : 80;
    } else {
      bottom = keyboard + (small ? 30 : 80);
    }
  }
  auto table = tableView;
  platform::View::animate(duration, [table, bottom] {
    // Reads the present insets and changes the bottom alone, so the other edges keep their values.
    auto inset = table->contentInset();
    inset.bottom = bottom;
    table->setContentInset(inset);
    auto indicators = table->scrollIndicatorInsets();
    indicators.bottom = bottom;
    table->setScrollIndicatorInsets(indicators);
  });
}

// Puts every edge of both insets back to zero, not just the bottom, so an inset set elsewhere on
// this table would be lost when the keyboard hides.
void Self::keyboardWillHide(const platform::Notification& note) {
  const double duration = platform::Keyboard::animationDuration(note.userInfo);
  auto table = tableView;
  platform::View::animate(duration, [table] {
    table->setContentInset(platform::EdgeInsets{});
    table->setScrollIndicatorInsets(platform::EdgeInsets{});
  });
}
