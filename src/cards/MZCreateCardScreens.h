#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cards/MZMemberCardModel.h"
#include "media/MZUpLoadImageViewWidget.h"
#include "media/MZUploadImageTool.h"
#include "platform/foundation/Result.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"

class MZStepBaseController;
class MZStepOneController;
class MZStepTwoController;
class MZStepThreeController;

// The creation of a new card in three steps on one screen: the steps' tables sit side by side in
// the pages of a scroll view (the step screens are held, not added as children). "下一步" checks
// the step it leaves, "上一步" never does; "完成" uploads a chosen picture, then adds the card and
// runs `backBlock`. The three steps share one card.
class MZCreateMemberCardController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "CreateCard";
  static constexpr const char* kIdentifier = "createCard";
  static constexpr const char* kLeaveQuestion = "确定放弃编辑会员卡?";
  static constexpr double kScrollDuration = 0.4;
  // The table height of a page is the screen height less the bars around it.
  static constexpr double kPageHeightLess = 127;

  void viewDidLoad() override;

  void initialize();
  void initTable();
  void initTableWithController(const std::shared_ptr<MZStepBaseController>& step, int index);
  void resetBottomBtn();
  void forwardStepAction();
  void nextStepAction();
  void backAction();
  std::shared_ptr<platform::TableView> getCurrTableview() const;
  std::shared_ptr<MZStepBaseController> getCurrController() const;
  void setCurrStepBtnColor();
  void okAction();
  void createMemberCard();
  void uploadImageForQiNiu(const platform::Image& image);

  std::shared_ptr<MZMemberCardModel> memberCard;
  std::function<void()> backBlock;
  std::shared_ptr<platform::View> topView;
  std::shared_ptr<platform::ScrollView> scrollView;
  std::shared_ptr<platform::View> bottomView;
  std::shared_ptr<platform::Button> forwardBtn;
  std::shared_ptr<platform::Button> nextBtn;
  int currentStep = 1;
  std::shared_ptr<MZStepOneController> stepOneController;
  std::shared_ptr<MZStepTwoController> stepTwoController;
  std::shared_ptr<MZStepThreeController> stepThreeController;
  std::shared_ptr<MZUpLoadImageViewWidget> uploadImageView;
  std::shared_ptr<MZUploadImageTool> uploadImageTool;
  std::int64_t resourceID = 0;
  std::string resourceUrl;

 private:
  std::shared_ptr<MZCreateMemberCardController> self();
  void showStep();
};

// The base of the three creation steps. In creation the host gives it the shared card and its
// navigation controller; opened alone from the card detail (a card with an id) it edits a copy,
// shows "保存" (not to customer service, level 0) and asks before leaving with unsaved changes.
class MZStepBaseController : public platform::ViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public platform::TextFieldDelegate {
 public:
  static constexpr const char* kStoryboard = "CreateCard";
  static constexpr const char* kSaved = "修改成功";
  // An update the platform answered without saving it.
  static constexpr const char* kNotSaved = "修改失败";
  static constexpr const char* kServerError = "服务器请求错误";
  static constexpr const char* kLeaveQuestion = "您的修改还未保存，返回后将会丢失";

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  virtual const char* stepTitle() const = 0;

  // YES (true) when the step is not valid; the step has shown the message itself.
  virtual bool chectEmpty() { return false; }
  virtual std::int64_t getMemberCardStep() const { return 0; }

  // An existing card opened from the detail; id 0 is a creation.
  bool isEditMode() const { return memberCard && memberCard->membercard_id != 0; }
  static bool readOnly();

  static std::shared_ptr<platform::View> sectionViewWithContent(const std::string& content, int height1, int height2);
  static std::shared_ptr<platform::TableViewCell> getTableviewCell(const std::shared_ptr<platform::View>& view);
  static std::string getDoorShopTypeString(std::uint64_t applyType);

  void backAction();
  void saveAction();
  void updateActionIfNeedUploadImage(bool needUploadImage);
  void uploadImageForQiNiu(const platform::Image& image);
  // Where the step pushes the screens it opens.
  std::shared_ptr<platform::NavigationController> pushingNavigation();
  // The screen the step's sheets are shown over: inside the host the step is no screen of the
  // window (only its table is shown), so the host's top screen shows them.
  std::shared_ptr<platform::ViewController> presenter();

  // Table defaults of every step.
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44; }
  void scrollViewWillBeginDragging(platform::ScrollView&) override;

  // The host's navigation controller, held weakly: the host holds the step.
  std::weak_ptr<platform::NavigationController> navController;
  std::shared_ptr<MZMemberCardModel> memberCard;
  std::function<void(const std::shared_ptr<MZMemberCardModel>&)> backReload;
  bool isUpdate = false;
  std::shared_ptr<MZUpLoadImageViewWidget> uploadImageView;
  std::shared_ptr<MZUploadImageTool> uploadImageTool;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::Button> saveButton;

 protected:
  std::shared_ptr<MZStepBaseController> base();
  // An alert titled with the message, no text and the one button "知道了".
  static void showCheckMessage(const std::string& message);
  // A row of a static layout: its title on the left and `field` on the right.
  static std::shared_ptr<platform::TableViewCell> fieldCell(const std::string& title, const std::shared_ptr<platform::View>& field);
};

class MZStepOneController : public MZStepBaseController, public platform::PickerViewDataSource, public platform::PickerViewDelegate {
 public:
  static constexpr const char* kIdentifier = "stepOne";
  static constexpr long kLevelPickerTag = 109;
  static constexpr const char* kPostageFree = "享受免运费";
  static constexpr const char* kNoPostageFree = "不享受免运费";
  static constexpr const char* kDiscountHint = "折扣需设置在0到10之间，留空、填写10或0，为不打折";

  const char* stepTitle() const override { return "基础设置"; }
  void viewDidLoad() override;
  bool chectEmpty() override;
  std::int64_t getMemberCardStep() const override { return 0; }

  // The level 1 to 10 shown for `levelNum` (the level times ten); 0 and 100 or more also set the card.
  int switchLevel(std::int32_t levelNum);
  // The first failing check's message, in the step's order.
  static std::optional<std::string> checkMessage(const MZMemberCardModel& card);
  void showLevel();
  void showPostage();
  void showBackground();
  void refreshBackground();

  long numberOfSections(platform::TableView&) override { return 4; }
  long numberOfRows(platform::TableView&, long section) override { return section == 0 ? 2 : 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForFooter(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long section) override;

  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range, const std::string& replacement) override;
  void textFieldDidEndEditing(platform::TextField& field) override;

  long numberOfComponents(platform::PickerView&) override { return 1; }
  long numberOfRows(platform::PickerView&, long) override { return static_cast<long>(levelArray.size()); }
  std::optional<std::string> titleForRow(platform::PickerView&, long row, long component) override;

  std::shared_ptr<platform::TextField> cardNameTF;
  std::shared_ptr<platform::TextField> cardLevelTF;
  std::shared_ptr<platform::TextField> cardDiscountTF;
  std::shared_ptr<platform::TextField> postWayTF;
  std::shared_ptr<platform::ImageView> bgIV;
  std::shared_ptr<platform::PickerView> levelPicker;
  std::vector<std::string> levelArray;

 private:
  std::shared_ptr<MZStepOneController> self();
  std::vector<std::vector<std::shared_ptr<platform::TableViewCell>>> cells_;
};

// Step two: the card type, a normal card's upgrade conditions or a timed card's term.
class MZStepTwoController : public MZStepBaseController, public platform::PickerViewDataSource, public platform::PickerViewDelegate {
 public:
  static constexpr const char* kIdentifier = "stepTwo";
  static constexpr long kLevelPickerTag = 109;
  static constexpr long kTitleTag = 101;
  static constexpr long kValueTag = 201;
  static constexpr double kKeyboardHeight = 216;

  const char* stepTitle() const override { return "领取设置"; }
  void viewDidLoad() override;
  bool chectEmpty() override;
  std::int64_t getMemberCardStep() const override { return 1; }

  // The first failing check of a timed card in the step's order; `stockShown` and `levelShown`
  // are what the stock and level rows show. A normal card needs no condition.
  static std::optional<std::string> checkMessage(const MZMemberCardModel& card, const std::string& stockShown,
                                                 const std::string& levelShown);
  // Only a new card of a shop that sells cards chooses its type.
  bool canChooseType() const;
  void getDowngradeCards();
  void reloadModel(const std::optional<MZMemberOptionModel>& model);
  void showTypeSheet();
  void showConditionAlert(long row);
  void showDownLevel(const std::shared_ptr<platform::TextField>& field);
  void hidekeyboard();
  static void alertShowWithTitle(const std::string& message);

  long numberOfSections(platform::TableView&) override;
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView&, long section) override;
  std::optional<double> heightForFooter(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long section) override;

  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range, const std::string& replacement) override;

  long numberOfComponents(platform::PickerView&) override { return 1; }
  long numberOfRows(platform::PickerView&, long) override { return static_cast<long>(levelArray.size()); }
  std::optional<std::string> titleForRow(platform::PickerView&, long row, long component) override;

  std::vector<mzMemberOptionItem> levelArray;
  std::shared_ptr<platform::PickerView> levelPicker;
  // The value fields of the rows, kept across reloads (checks read what they show).
  std::shared_ptr<platform::TextField> typeTF, tradeTF, amountTF, pointsTF, termNameTF, daysTF, priceTF, stockTF, downLevelTF;

 private:
  std::shared_ptr<MZStepTwoController> self();
  bool timed() const { return memberCard && memberCard->isTimed(); }
  MZMemberCardSkuModel& term();
};

// Step three: the service telephone and the notes of every card, and a timed card's activation
// and the stores where it applies.
class MZStepThreeController : public MZStepBaseController, public platform::TextViewDelegate, public platform::ActionSheetDelegate {
 public:
  static constexpr const char* kIdentifier = "stepThree";
  static constexpr const char* kNotesPlaceholder = "最多可输入300个字符，简述会员卡相关信息，以便会员知晓";
  static constexpr const char* kActivate = "填写会员资料";
  static constexpr const char* kNoActivate = "取消填写会员资料";
  static constexpr double kKeyboardHeight = 216;

  const char* stepTitle() const override { return "使用设置"; }
  void viewDidLoad() override;
  bool chectEmpty() override;
  std::int64_t getMemberCardStep() const override { return 2; }

  // Empty, or the whole text one of the mobile or fixed-line patterns.
  static bool isMobileNumber(const std::string& text);
  static std::optional<std::string> checkMessage(const MZMemberCardModel& card);
  void resetDoorShop();
  void resetActiveWay();
  // Opens the store chooser on the card's stores; `choosing` hands the choice back.
  void showStores(bool choosing);

  long numberOfSections(platform::TableView&) override;
  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  void textViewDidBeginEditing(platform::TextView& view) override;
  void textViewDidEndEditing(platform::TextView& view) override;
  // The older systems' sheets: the choice is read by its title.
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) override;

  std::shared_ptr<platform::TextField> telTF;
  std::shared_ptr<platform::TextField> activeTF;
  std::shared_ptr<platform::TextField> doorShopTF;
  std::shared_ptr<platform::TextView> notesTV;

 private:
  std::shared_ptr<MZStepThreeController> self();
  bool timed() const { return memberCard && memberCard->isTimed(); }
  long notesSection() const { return timed() ? 3 : 1; }
  void avoidKeyboard(const std::shared_ptr<platform::View>& edited, double base);
  void applyScope(std::int32_t applyType);
  void chose(const std::string& option);
  // A choice sheet in the form of the system: an alert controller, or on 8.0 and older an action sheet.
  void offer(const std::optional<std::string>& text, const std::vector<std::string>& options, long tag);
};
