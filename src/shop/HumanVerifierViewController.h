#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/TeamModel.h"
#include "media/MZUpLoadImageViewWidget.h"
#include "media/MZUploadImageTool.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "shop/MZCertificateService.h"
#include "shop/MZCompanyInfoModel.h"
#include "shop/MZIdentityViewController.h"
#include "shop/NoticeAlertView.h"

// Told once a manual certification was submitted and acknowledged (after the screen dismissed
// itself when it stood alone).
class FinishHumanVerifierDelegate {
 public:
  virtual ~FinishHumanVerifierDelegate() = default;
  virtual void humanVerifierFinished() = 0;
};

// The personal certification reviewed by hand ("Company"/"humanVerifier"): the document kind, the
// name and number on it, a photo of the holder holding it and one of its front, and an SMS code
// sent to the shop's phone. The photos go to the cloud store with the shop's private token, then
// a manual submission of type 3 is made.
//
// The certification screen shows it embedded in its own view (it sets `hostView` and
// `naviController`), or presents it as the root of a navigation controller of its own, where its
// own bar buttons serve.
class HumanVerifierViewController : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate,
                                    public platform::TextFieldDelegate,
                                    public NoticeAlertBtnClickedDelegate {
 public:
  static constexpr const char* kStoryboard = "Company";
  static constexpr const char* kIdentifier = "humanVerifier";
  static constexpr const char* kCodeBiz = "certificate_team_captcha";
  static constexpr const char* kCodeQuestionTitle = "确认手机号码";
  static constexpr const char* kCodeQuestion = "我们将发送验证码短信到店铺绑定的手机号上：+86 %@";
  static constexpr const char* kSendCodeTitle = "发送验证码";
  static constexpr const char* kWrongCode = "验证码错误，请填写正确的验证码";
  static constexpr const char* kNoDevice = "设备当前不可用";
  static constexpr const char* kUploadFailed = "图片上传失败";
  static constexpr const char* kSubmittedTitle = "认证信息已提交";
  static constexpr const char* kSubmittedMessage = "我们会在3个工作日内审核完成，请耐心等待。期间您可以访问商家社区寻求帮助！";
  static constexpr const char* kSubmittedButton = "我知道了";
  static constexpr const char* kCommitTitle = "提交审核";
  static constexpr const char* kDefaultKindName = "中国大陆身份证";
  static constexpr const char* kHoldKey = "personal_image";
  static constexpr const char* kFrontKey = "personal_id_image";
  static constexpr int kCodeSeconds = 60;
  static void registerScreens();
  // An upload overlay lies on the key window: it goes with the screen.
  ~HumanVerifierViewController() override;

  // ---- The rules of each document kind (by `nid`; no kind counts as 1).
  struct Captions {
    const char* hold;
    const char* number;
    const char* front;
  };
  struct Prompt {
    const char* hint;
    const char* demo;
  };
  struct NumberRule {
    std::vector<std::size_t> lengths;
    const char* wrongNumber;
    const char* noHold;
    const char* noFront;
  };
  // Null for a kind without a row: its captions stay as they are and its prompts get no texts.
  static const Captions* captionsFor(std::int32_t nid);
  static const Prompt* holdPromptFor(std::int32_t nid);
  static const Prompt* frontPromptFor(std::int32_t nid);
  // Null for a kind without a rule: any number passes, a missing photo is refused silently.
  static const NumberRule* ruleFor(std::int32_t nid);

  // ---- Configuration, set by the host before the view loads.
  std::optional<MZCertificateResultModel> certificateResult;
  std::optional<std::int64_t> teamId;
  std::string shopMobile;
  std::int32_t updateType = 0;
  std::shared_ptr<TeamModel> teamModel;
  std::shared_ptr<CompanyModel> companyModel;
  // Set when embedded: overlays go into it and the end is told to the delegate at once.
  std::weak_ptr<platform::View> hostView;
  // Set when embedded: pushes and the picture picker use it.
  std::weak_ptr<platform::NavigationController> naviController;
  std::weak_ptr<FinishHumanVerifierDelegate> delegate;

  // ---- State.
  std::optional<MZIdentityModel> selectedIdetityModel;
  // A photo is in its box (chosen here, or a stored one that arrived).
  bool isIDHold = false;
  bool isIDFrontUploaded = false;
  // A picture was chosen on this screen.
  bool isUploadPic = false;
  std::shared_ptr<platform::ImageView> targetImageView;
  std::optional<std::string> personalHoldUrl;
  std::optional<std::string> personalFrontUrl;
  std::string verifyerName;
  std::string verifyerId;
  std::shared_ptr<NoticeAlertView> noticeView;
  std::shared_ptr<platform::View> backgroundView;
  std::shared_ptr<MZUploadImageTool> uploadImageTool;
  std::shared_ptr<MZUpLoadImageViewWidget> uploadImageView;

  // ---- The layout.
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::TextField> nameTF;
  std::shared_ptr<platform::TextField> identityNumTF;
  std::shared_ptr<platform::TextField> codeTF;
  std::shared_ptr<platform::Button> sendCodeButton;
  // The send-code button's caption (inside the button).
  std::shared_ptr<platform::Label> codeTimeLb;
  std::shared_ptr<platform::Button> commitActionButton;
  std::shared_ptr<platform::Label> identityTypeLabel;
  std::shared_ptr<platform::ImageView> personalImageView;
  std::shared_ptr<platform::View> com_personal_bgView;
  std::shared_ptr<platform::ImageView> personalIDImageView;
  std::shared_ptr<platform::View> com_personalID_bgView;
  std::shared_ptr<platform::Label> personalLb1;
  std::shared_ptr<platform::Label> personalLb3;
  std::shared_ptr<platform::Label> personalHoldIDHintLabel;
  std::shared_ptr<platform::Label> personalIDNameHintLabel;
  std::shared_ptr<platform::Label> personalIDLabel;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // The kind in force: the chosen one, else 1.
  std::int32_t currentNid() const { return selectedIdetityModel ? selectedIdetityModel->nid : 1; }
  // The captions of the kind in force.
  void changeHintString();
  void resignTextField();
  void navigationRightBarButtonAction();
  void dismissViewController();
  void chooseIdentityType();
  void choosePhoto(const std::shared_ptr<platform::ImageView>& box);
  void buttonClicked(platform::Button& button) override;
  void showImagepickerWithType(int type);
  void setTargetImageWithImage(const std::shared_ptr<platform::Image>& image);
  void removeBackgroundView();
  void sendMeCodeAction();
  void commitAction();
  // The checks in order; an alert ("知道了") for the first that fails with a message.
  bool verifierBeforeUpload();
  void beginUploadAndVerify();
  void verfierShopWithType(std::int32_t type);

  // --- the table
  long numberOfSections(platform::TableView&) override { return 3; }
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath path) override;
  std::optional<std::string> titleForHeader(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath path) override;
  void scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) override;
  // --- the fields
  bool textFieldShouldReturn(platform::TextField& field) override;

 private:
  std::shared_ptr<HumanVerifierViewController> self();
  std::shared_ptr<platform::NavigationController> pushingNavigation();
  void buildLayout();
  void fillFromStoredCertification();
  void downloadStored(const std::string& url, bool hold);
  void storedPictureArrived(const std::shared_ptr<platform::Image>& picture, bool hold);
  void codeTick();
  void keyboardWillShow(const platform::Notification& note);
  void keyboardWillHide(const platform::Notification& note);
  void setControlsEnabled(bool enabled);
  void uploadFinished(const std::optional<platform::Error>& error);
  void showSubmitted();
  void finish();
  static void showProblem(const std::string& message);

  std::shared_ptr<platform::TableViewCell> typeCell_, nameCell_, numberCell_, photoCell_, codeCell_;
  std::vector<platform::ObserverToken> keyboardObservers_;
  platform::Timer codeTimer_;
  int codeCount_ = 0;
  // The boxes a picture was chosen for on this screen: a stored picture arriving later stays out.
  bool holdChosen_ = false;
  bool frontChosen_ = false;
  // The current run's successful uploads and whether it went on to submit.
  int uploaded_ = 0;
  bool submitting_ = false;
};
