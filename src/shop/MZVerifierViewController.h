#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "account/TeamModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "shop/MZCertificateService.h"
#include "shop/MZCompanyInfoModel.h"
#include "shop/MZIdentityViewController.h"
#include "shop/HumanVerifierViewController.h"
#include "shop/NoticeAlertView.h"

class MZUploadImageTool;
class PLVelmarImagePicker;
class MZUpLoadImageViewWidget;

// The certification form ("Company"/"VerifierVC"). Three ways, chosen with the segments: the
// company (name, licence and identity-card pictures, SMS code), the quick personal way (name and
// number, SMS code, 1 fen paid through WeChat Pay) and the manual personal way (the manual screen,
// embedded in update mode, presented from a button otherwise). Openers set the fields below
// before the view loads; only `verifyType` changes while the screen lives.
class VerifierViewController : public platform::ViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public platform::TextFieldDelegate,
                               public NoticeAlertBtnClickedDelegate,
                               public FinishHumanVerifierDelegate {
 public:
  static constexpr const char* kStoryboard = "Company";
  static constexpr const char* kIdentifier = "VerifierVC";
  // Posted by the app delegate with WeChat's answer to a payment; the object is the answer.
  static constexpr const char* kWechatPayResultNotification = "WXPayResultNotification";
  static constexpr const char* kHumanIdentifier = "humanVerifier";
  static constexpr const char* kSkipTitle = "跳过认证";
  static constexpr const char* kSkipMessage = "未认证的店铺上架商品将无法正常售卖，可在店铺设置里重新提交认证。";
  static constexpr const char* kSkipFailed = "跳过验证失败，请稍候再试";
  static constexpr const char* kNoCompanyName = "我管理的店铺";
  static constexpr const char* kUpdateTitle = "重新申请认证";
  static constexpr const char* kHelpTitle = "认证帮助";
  // The prototypes of the two tables and the tags of their views.
  static constexpr const char* kCompanyNameCell = "companyNameCell";
  static constexpr const char* kLicenseCell = "licenseCell";
  static constexpr const char* kOfficerIDCell = "officerIDCell";
  static constexpr const char* kCompanyCodeCell = "companyCodeCell";
  static constexpr const char* kPersonalInfoCell = "personalInfoCell";
  static constexpr const char* kPersonalCodeCell = "personalCodeCell";
  static constexpr long kFieldTag = 2;
  static constexpr long kCodeButtonTag = 2;
  static constexpr long kCodeCaptionTag = 3;
  static constexpr long kCodeFieldTag = 4;
  static constexpr long kLicenseTag = 2;
  static constexpr long kFrontTag = 5;
  static constexpr long kBackTag = 8;

  // ---- Given by the opener.
  std::optional<std::string> teamName;
  std::optional<std::int64_t> teamId;
  std::optional<std::string> companyName;
  std::optional<std::int64_t> companyId;
  std::string connectNum;
  // 1: re-certification after confirming the shop and company (full submissions, success goes
  // three screens back); 0 and 2: plain.
  std::int64_t updateType = 0;
  // Later mode: the shop is in use; success or skip go back to the opener.
  bool isLater = false;
  // 0 normal; otherwise update mode, which with 1 also fills the fields from a rejected certification.
  std::int32_t isToUpdate = 0;
  bool isHostInView = false;
  std::shared_ptr<TeamModel> teamModel;
  std::shared_ptr<CompanyModel> companyModel;
  // The way in use: 0 company (segment 0), 2 quick (segment 1), 1 manual (segment 2, update mode).
  std::int32_t verifyType = 0;
  std::optional<MZCertificateResultModel> certificateResult;
  // The navigation to use when the screen has none of its own (hosted in another screen's view).
  std::weak_ptr<platform::NavigationController> naviController;
  // The host's view when hosted.
  std::weak_ptr<platform::View> hostView;

  // ---- Own state.
  // The signed-in account's name: the phone when the shop has none.
  std::string phoneNum;
  std::weak_ptr<platform::TextField> activedTextField;
  std::string verifyerName;
  std::string verifyerId;
  std::string personCodeStr;
  std::string companyCodeStr;
  // The code buttons' captions while their countdowns run; empty before the first send.
  std::string personCodeTime;
  std::string comCodeTime;
  std::optional<MZIdentityModel> selectedIdetityModel;
  std::shared_ptr<HumanVerifierViewController> humanVerifierController;

  // ---- Views.
  std::shared_ptr<platform::SegmentedControl> verifierKindSegment;
  std::shared_ptr<platform::TableView> companyView;
  std::shared_ptr<platform::TableView> personalView;
  std::shared_ptr<platform::Button> comUpLoadBtn;
  std::shared_ptr<platform::Button> wxPayButton;
  std::shared_ptr<platform::Button> humanVerifyButton;
  std::shared_ptr<platform::Button> skipButton;

  // A countdown still running stops with the screen.
  ~VerifierViewController() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // The screen's own navigation, else `naviController`: every push and pop goes through it.
  std::shared_ptr<platform::NavigationController> navigation();
  void segmentValueChanged();
  // Ends editing of the active field, and of the embedded manual screen's.
  void resignTextField();
  void openHelp();
  // The identity kinds, preselected with the last choice (1 when none).
  void chooseIdentityType();
  // Presents the manual screen standing alone (normal mode).
  void humanVerifierAction();
  // The manual screen's submission was acknowledged.
  void humanVerifierFinished() override;

  // ---- The SMS code: both code buttons send to the shop's phone; a countdown belongs to the way
  // in use when its code was sent.
  static constexpr const char* kCodeBiz = "certificate_team_captcha";
  static constexpr const char* kCodeQuestion = "我们将发送验证码短信到店铺绑定的手机号上：+86 %@";
  static constexpr const char* kWrongCode = "验证码错误，请填写正确的验证码";
  static constexpr const char* kCodeTitle = "获取验证码";
  static constexpr int kCodeSeconds = 60;
  void sendMeCodeAction(const std::shared_ptr<platform::Button>& sender);
  // Checks the typed code of the way in use; an accepted code goes on with its submission.
  void verifierCodeNum(const std::shared_ptr<platform::Button>& sender);
  // The code button of a way's table while its row is on screen.
  std::shared_ptr<platform::Button> codeButton(std::int32_t way) const;

  // Asks, then skips certification on the platform and leaves by goToShop.
  void skipVerify();
  // Later mode: back to the opener. First certification: choose the shop, then drop the old
  // shop's state and go back to the main screens. The chat socket is closed only once the choice
  // succeeded, so a failed choice leaves the chat of the current shop running.
  void goToShop();
  // After a re-certification: to the screen three places below this one (the root when the
  // stack is shorter), with the confirmed shop name in the session.
  void popControllers();

  // ---- The quick personal way.
  static constexpr const char* kPayAlertTitle = "在微信中支付1分钱，完成认证";
  static constexpr const char* kPassedTitle = "您的店铺已完成认证";
  static constexpr const char* kNotPassedTitle = "未通过验证";
  // The payment request of the last quick submission, sent again by "继续支付认证".
  std::optional<nlohmann::json> payRequest;
  void wxPayAction();
  // The quick way's checks on the trimmed name and number and the typed code; an alert for the
  // first that fails.
  bool verifierBeforeUpload();
  void jumpToWeChatPay();
  // Asks whether the payment passed. One query at a time, and none once one answered that it
  // passed: the buttons and the notification may all ask for the same payment.
  void getWXPayResult();

  // ---- The company way.
  static constexpr const char* kSubmittedTitle = "认证信息已提交";
  static constexpr const char* kSubmittedMessage = "我们会在3个工作日内审核完成，请耐心等待。您可以访问商家社区寻求帮助！";
  static constexpr const char* kUploadFailed = "图片上传失败";
  std::shared_ptr<platform::Image> com_businessImage;
  std::shared_ptr<platform::Image> com_personal_frontImage;
  std::shared_ptr<platform::Image> com_personal_backImage;
  bool isBusiness = false;
  bool isPersonalFront = false;
  bool isPersonalBack = false;
  std::string com_businessUrl;
  std::string com_personal_frontUrl;
  std::string com_personal_backUrl;
  std::shared_ptr<platform::ImageView> targetImageView;
  std::shared_ptr<MZUpLoadImageViewWidget> uploadImageView;
  std::shared_ptr<MZUploadImageTool> uploadImageTool;
  // The picture prompt and the backdrop that dims the screen under it.
  std::shared_ptr<NoticeAlertView> noticeView;
  std::shared_ptr<platform::View> backgroundView;

  void uploadBtn_Clicked();
  // The company checks in order; YES at once for another way.
  bool verfierBeforeUpload();
  // A tap on a slot's picture: the prompt asks for the camera or the album.
  void choosePhoto(const std::shared_ptr<platform::ImageView>& picture);
  // The prompt's buttons by tag: 111 close, 112 camera, 113 album.
  void buttonClicked(platform::Button& button) override;
  // 1 camera, 2 album.
  void showImagepickerWithType(int type);
  void setTargetImageWithImage(const std::shared_ptr<platform::Image>& image);
  void removeBackgroundView();
  // The accepted code's next step: the three pictures up, then the type-2 submission.
  void beginUploadAndVerify();

  // ---- Table questions.
  long numberOfSections(platform::TableView& table) override;
  long numberOfRows(platform::TableView& table, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
  std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
  std::optional<double> heightForHeader(platform::TableView& table, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, long section) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath path) override;
  void scrollViewDidEndDragging(platform::ScrollView& scroll, bool willDecelerate) override;

  // ---- Field reports.
  bool textFieldShouldBeginEditing(platform::TextField& field) override;
  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;

 private:
  struct Countdown {
    platform::Timer timer;
    int count = 0;
    bool running = false;
    std::weak_ptr<platform::Button> button;
  };
  std::shared_ptr<VerifierViewController> self();
  void buildTables();
  void layoutForm();
  void showWay(std::int32_t way);
  void setUpUpdateMode();
  // The manual screen's settings from this screen's; `embedded` adds the host and the state.
  void configureHumanVerifier(HumanVerifierViewController& human, bool embedded);
  void resignHumanVerifier();
  void fillFromRejected();
  void downloadSlot(int slot, const std::string& url);
  void slotPictureArrived(int slot, const std::shared_ptr<platform::Image>& picture);
  void keyboardWillShow(const platform::Notification& note);
  void keyboardWillHide(const platform::Notification& note);
  std::string codePhone();
  void codeTick(std::int32_t way);
  void showCodeCaption(std::int32_t way, const std::string& caption, std::optional<bool> enabled);
  void showPayNotice();
  void showPayAlert();
  void closePayAlert();
  void setCompanyControlsEnabled(bool enabled);
  void uploadToQN();
  void verfierShopWithType(std::int32_t type);
  void submissionFinished(bool isNew, const std::optional<std::string>& failure);

  // Way 0 (company) and way 2 (quick); a send under way 1 counts down without showing.
  std::array<Countdown, 3> countdowns_;
  platform::ObserverToken keyboardShow_;
  platform::ObserverToken keyboardHide_;
  std::weak_ptr<platform::ViewController> payAlert_;
  platform::ObserverToken payObserver_;
  bool payQueryRunning_ = false;
  bool payPassed_ = false;
  // Successful uploads of the running submission, and whether its submission started.
  std::shared_ptr<int> uploads_;
  std::shared_ptr<PLVelmarImagePicker> picker_;
};
