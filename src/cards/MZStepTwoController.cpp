#include "cards/MZCreateCardScreens.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "account/MZKeyChainController.h"
#include "cards/MZCardBGController.h"
#include "cards/MZDoorShopListController.h"
#include "cards/MZMemberCardScreens.h"
#include "cards/MZMemberCardService.h"
#include "cards/MZMemberOptionManager.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/BlankAddition.h"
#include "service/MZService.h"
#include "service/MZTextVerify.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

const platform::Color kAccent = platform::Color::rgb255(255, 80, 80);
const platform::Color kIndicatorIdle = platform::Color::rgb255(213, 224, 232);

double screenWidth() { return platform::Screen::main().bounds().size.width; }
double screenHeight() { return platform::Screen::main().bounds().size.height; }

// The upload's id and address, as the step base and the host read them.
std::int64_t attachmentId(const std::optional<nlohmann::json>& result) {
  if (!result || !result->is_object()) return 0;
  const auto it = result->find("attachment_id");
  if (it == result->end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_string()) return std::strtoll(it->get<std::string>().c_str(), nullptr, 10);
  return 0;
}

std::string attachmentUrl(const std::optional<nlohmann::json>& result) {
  if (!result || !result->is_object()) return {};
  const auto it = result->find("attachment_full_url");
  return it != result->end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Runs one picture through the cloud store under the overlay; `done` gets the upload's result, or
// nothing when it failed (the toast is shown here).
template <class Screen>
void uploadPicture(const std::shared_ptr<Screen>& screen, const platform::Image& image,
                   std::function<void(Screen&, const std::optional<nlohmann::json>&)> uploaded) {
  screen->uploadImageView = MZUpLoadImageViewWidget::initWithFrame(platform::Rect(0, 0, 100, 100));
  std::weak_ptr<Screen> weak = screen;
  auto result = std::make_shared<std::optional<nlohmann::json>>();
  screen->uploadImageTool = MZUploadImageTool::initWithUploadImages(
      {std::make_shared<platform::Image>(image)},
      [weak](double fraction) {
        auto self = weak.lock();
        if (self && self->uploadImageView)
          self->uploadImageView->updateImageWithTotalBytes(100, static_cast<std::int32_t>(fraction * 100));
      },
      [result](const std::optional<nlohmann::json>& one, std::int64_t, const std::optional<platform::Error>& error) {
        if (!error && one) *result = *one;
      },
      [weak, result, uploaded](const std::optional<std::vector<nlohmann::json>>&, const std::optional<platform::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (self->uploadImageView) self->uploadImageView->removeAllViewFormSuperView();
        self->uploadImageView = nullptr;
        self->uploadImageTool = nullptr;
        if (error || !*result) {
          MZService::showNotificationwithError(error, std::string(MZStepBaseController::kServerError));
          return;
        }
        uploaded(*self, *result);
      });
  screen->uploadImageTool->startUpload();
}

}  // namespace

// ---- host

std::shared_ptr<MZCreateMemberCardController> MZCreateMemberCardController::self() {
  return std::static_pointer_cast<MZCreateMemberCardController>(shared_from_this());
}

void MZCreateMemberCardController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  initialize();
  initTable();
}

void MZCreateMemberCardController::initialize() {
  setTitle("基础设置");
  currentStep = 1;
  if (!memberCard) memberCard = std::make_shared<MZMemberCardModel>();
  MZKeyChainController::sharedInstance()->updatePermission();
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZCreateMemberCardController::backAction), self()));
  MZMemberCardScreens::setEmptyBackItem(*this);

  const double width = screenWidth();
  topView = std::make_shared<platform::View>(platform::Rect(0, 0, width, 40));
  for (int step = 1; step <= 3; ++step) {
    auto indicator = std::make_shared<platform::View>(platform::Rect(width / 3 * (step - 1) + 10, 18, width / 3 - 20, 4));
    indicator->setTag(step);
    topView->addSubview(indicator);
  }
  view()->addSubview(topView);
  scrollView = std::make_shared<platform::ScrollView>(platform::Rect(0, 40, width, screenHeight() - kPageHeightLess));
  scrollView->setScrollEnabled(false);
  scrollView->setContentSize(platform::Size(width * 3, screenHeight() - kPageHeightLess));
  view()->addSubview(scrollView);
  bottomView = std::make_shared<platform::View>(platform::Rect(0, screenHeight() - 87, width, 52));
  view()->addSubview(bottomView);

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
  resetBottomBtn();
  setCurrStepBtnColor();
}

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
  step->view();
  if (!step->tableView) return;
  step->tableView->removeFromSuperview();
  step->tableView->setFrame(platform::Rect(index * screenWidth(), 0, screenWidth(), screenHeight() - kPageHeightLess));
  scrollView->addSubview(step->tableView);
}

void MZCreateMemberCardController::resetBottomBtn() {
  const double width = screenWidth();
  if (currentStep == 1) {
    forwardBtn->setHidden(true);
    nextBtn->setFrame(platform::Rect(15, 8, width - 30, 36));
  } else {
    forwardBtn->setHidden(false);
    const double first = (width - 40) * 5 / 14;
    forwardBtn->setFrame(platform::Rect(15, 8, first, 36));
    nextBtn->setFrame(platform::Rect(15 + first + 10, 8, (width - 40) * 9 / 14, 36));
  }
  nextBtn->setTitle(std::string(currentStep == 3 ? "完成" : "下一步"));
}

void MZCreateMemberCardController::setCurrStepBtnColor() {
  for (const auto& indicator : topView->subviews())
    indicator->setBackgroundColor(indicator->tag() == currentStep ? kAccent : kIndicatorIdle);
}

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

void MZCreateMemberCardController::showStep() {
  if (auto step = getCurrController()) setTitle(step->stepTitle());
  setCurrStepBtnColor();
  resetBottomBtn();
  const double x = (currentStep - 1) * screenWidth();
  auto scroll = scrollView;
  platform::View::animate(kScrollDuration, [scroll, x] { scroll->setContentOffset(platform::Point(x, 0)); });
}

void MZCreateMemberCardController::nextStepAction() {
  auto step = getCurrController();
  // A field being edited hands its text to the card first.
  if (auto table = getCurrTableview()) table->endEditing(true);
  if (step && step->chectEmpty()) return;
  if (currentStep >= 3) return okAction();
  ++currentStep;
  if (auto table = getCurrTableview()) table->reloadData();
  showStep();
}

void MZCreateMemberCardController::forwardStepAction() {
  if (currentStep <= 1) return;
  --currentStep;
  showStep();
}

void MZCreateMemberCardController::backAction() {
  std::weak_ptr<MZCreateMemberCardController> weak = self();
  PLAlertView::showAlertViewWithTitle("", kLeaveQuestion, "取消", {"确定"}, [weak](const PLPlatformAlert&, long button) {
    auto self = weak.lock();
    if (!self || button != 0) return;
    auto navigation = self->navigationController();
    if (navigation && navigation->presentingViewController()) {
      navigation->dismissViewController(true);
    } else {
      self->dismissViewController(true);
    }
  });
}

void MZCreateMemberCardController::okAction() {
  if (memberCard && memberCard->bgImage) return uploadImageForQiNiu(*memberCard->bgImage);
  createMemberCard();
}

void MZCreateMemberCardController::uploadImageForQiNiu(const platform::Image& image) {
  uploadPicture<MZCreateMemberCardController>(self(), image,
                                              [](MZCreateMemberCardController& host, const std::optional<nlohmann::json>& result) {
                                                host.resourceID = attachmentId(result);
                                                host.resourceUrl = attachmentUrl(result);
                                                host.createMemberCard();
                                              });
}

void MZCreateMemberCardController::createMemberCard() {
  if (!memberCard) return;
  std::optional<nlohmann::json> picture;
  if (memberCard->bgImage) picture = nlohmann::json{{"front_img_id", resourceID}, {"front_img_url", resourceUrl}};
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZCreateMemberCardController> weak = self();
  MZMemberCardService::createMemberCardWithCard(
      *memberCard, picture, {[weak](platform::Result<bool> added) {
                               auto self = weak.lock();
                               if (!self) return;
                               MZViewControllerLoader::dismiss();
                               if (!added) return MZService::showNotificationwithError(added.error(), std::string(MZStepBaseController::kServerError));
                               // Not added and no reason given: the merchant may try again.
                               if (!*added) return;
                               if (self->backBlock) self->backBlock();
                               auto navigation = self->navigationController();
                               if (navigation && navigation->presentingViewController()) {
                                 navigation->dismissViewController(true);
                               } else {
                                 self->dismissViewController(true);
                               }
                             },
                             "card add"});
}

// ---- step base

std::shared_ptr<MZStepBaseController> MZStepBaseController::base() {
  return std::static_pointer_cast<MZStepBaseController>(shared_from_this());
}

bool MZStepBaseController::readOnly() { return MZKeyChainController::sharedInstance()->level() == 0; }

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
  if (!isEditMode()) return;
  if (!readOnly()) {
    auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, screenWidth(), 54));
    saveButton = std::make_shared<platform::Button>();
    saveButton->setFrame(platform::Rect(10, 10, screenWidth() - 20, 44));
    saveButton->setTitle(std::string("保存"));
    saveButton->setBackgroundImage(imageFromColor(kAccent, platform::Size(screenWidth() - 20, 44)));
    saveButton->titleLabel()->setFont(platform::Font::system(16));
    saveButton->layer().setCornerRadius(4);
    saveButton->layer().setMasksToBounds(true);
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

void MZStepBaseController::scrollViewWillBeginDragging(platform::ScrollView&) {
  if (tableView) tableView->endEditing(true);
}

std::shared_ptr<platform::NavigationController> MZStepBaseController::pushingNavigation() {
  auto host = navController.lock();
  return host ? host : navigationController();
}

std::shared_ptr<platform::ViewController> MZStepBaseController::presenter() {
  auto host = navController.lock();
  auto top = host ? host->topViewController() : nullptr;
  return top ? top : std::static_pointer_cast<platform::ViewController>(shared_from_this());
}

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

std::shared_ptr<platform::TableViewCell> MZStepBaseController::getTableviewCell(const std::shared_ptr<platform::View>& view) {
  for (auto at = view; at; at = at->superview()) {
    if (auto cell = std::dynamic_pointer_cast<platform::TableViewCell>(at)) return cell;
  }
  return nullptr;
}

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
    field->setFrame(platform::Rect(110, 0, screenWidth() - 140, 44));
    cell->contentView()->addSubview(field);
  }
  return cell;
}

void MZStepBaseController::backAction() {
  view()->endEditing(true);
  auto navigation = navigationController();
  if (readOnly() || !isUpdate) {
    if (navigation) navigation->popViewController(true);
    return;
  }
  std::weak_ptr<MZStepBaseController> weak = base();
  PLAlertView::showAlertViewWithTitle("提示", kLeaveQuestion, "取消", {"确认返回"}, [weak](const PLPlatformAlert&, long button) {
    auto self = weak.lock();
    if (!self || button != 0) return;
    if (auto navigation = self->navigationController()) navigation->popViewController(true);
  });
}

void MZStepBaseController::saveAction() {
  view()->endEditing(true);
  if (!isUpdate) {
    if (auto navigation = navigationController()) navigation->popViewController(true);
    return;
  }
  if (chectEmpty()) return;
  if (memberCard && memberCard->bgImage) return uploadImageForQiNiu(*memberCard->bgImage);
  updateActionIfNeedUploadImage(false);
}

void MZStepBaseController::uploadImageForQiNiu(const platform::Image& image) {
  uploadPicture<MZStepBaseController>(base(), image, [](MZStepBaseController& step, const std::optional<nlohmann::json>& result) {
    if (!step.memberCard) return;
    if (!step.memberCard->membercard_style) step.memberCard->membercard_style = MZMemberCardStyleModel{};
    step.memberCard->membercard_style->front_img_id = static_cast<std::int32_t>(attachmentId(result));
    step.memberCard->membercard_style->front_img_url = attachmentUrl(result);
    step.updateActionIfNeedUploadImage(true);
  });
}

void MZStepBaseController::updateActionIfNeedUploadImage(bool needUploadImage) {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZStepBaseController> weak = base();
  MZMemberCardService::updateMemberCardDetailWithStep(
      getMemberCardStep(), memberCard, needUploadImage, {[weak](platform::Result<bool> saved) {
        auto self = weak.lock();
        if (!self) return;
        MZViewControllerLoader::dismiss();
        if (!saved) return MZService::showNotificationwithError(saved.error(), std::string(kServerError));
        // A refused update saved nothing: the merchant keeps what was entered and may try again.
        if (!*saved) return MZNotificationManager::showNotificationwith(std::string(kNotSaved));
        // The picture is on the server now; the card carries its address from here on.
        self->memberCard->bgImage.reset();
        if (self->backReload) self->backReload(self->memberCard);
        MZNotificationManager::showNotificationwith(std::string(kSaved));
        if (auto navigation = self->navigationController()) navigation->popViewController(true);
      },
                                                          "card step update"});
}

// ---- step one

std::shared_ptr<MZStepOneController> MZStepOneController::self() {
  return std::static_pointer_cast<MZStepOneController>(shared_from_this());
}

int MZStepOneController::switchLevel(std::int32_t levelNum) {
  if (levelNum <= 0) {
    if (memberCard) memberCard->level_num = 10;
    return 1;
  }
  if (levelNum >= 100) {
    if (memberCard) memberCard->level_num = 100;
    return 10;
  }
  return (levelNum - 1) / 10 + 1;
}

std::optional<std::string> MZStepOneController::checkMessage(const MZMemberCardModel& card) {
  if (card.name.empty() || BlankAddition::isBlankString(card.name)) return std::string("会员卡名称不能为空");
  if (platform::utf16Length(card.name) > 18) return std::string("会员名称不能超过18个字符");
  const double discount = std::strtod(card.discount.c_str(), nullptr);
  if (discount < 0 || discount > 10) return std::string("折扣必须在0-10.0之间");
  return std::nullopt;
}

bool MZStepOneController::chectEmpty() {
  if (!memberCard) return true;
  const auto message = checkMessage(*memberCard);
  if (message) showCheckMessage(*message);
  return message.has_value();
}

void MZStepOneController::viewDidLoad() {
  MZStepBaseController::viewDidLoad();
  auto me = self();
  auto delegate = std::static_pointer_cast<platform::TextFieldDelegate>(std::static_pointer_cast<MZStepBaseController>(me));
  const auto& card = memberCard ? *memberCard : MZMemberCardModel{};
  cardNameTF = std::make_shared<platform::TextField>();
  cardNameTF->setPlaceholder("请输入会员卡名称");
  cardNameTF->setText(card.name);
  cardNameTF->setDelegate(delegate);
  cardLevelTF = std::make_shared<platform::TextField>();
  cardLevelTF->setUserInteractionEnabled(false);
  cardLevelTF->setText(std::to_string(switchLevel(card.level_num)) + "级");
  cardDiscountTF = std::make_shared<platform::TextField>();
  cardDiscountTF->setPlaceholder("请输入折扣");
  cardDiscountTF->setText(card.discount);
  cardDiscountTF->setDelegate(delegate);
  postWayTF = std::make_shared<platform::TextField>();
  postWayTF->setUserInteractionEnabled(false);
  postWayTF->setText(card.is_postage_free == 1 ? kPostageFree : kNoPostageFree);
  bgIV = std::make_shared<platform::ImageView>(platform::Rect(0, 0, 60, 34));
  if (memberCard && memberCard->membercard_style && memberCard->membercard_style->front_img_url &&
      !memberCard->membercard_style->front_img_url->empty()) {
    bgIV->setImageWithURL(*memberCard->membercard_style->front_img_url,
                          imageFromColor(platform::Color::rgb255(85, 189, 71), bgIV->bounds().size));
  } else if (memberCard && memberCard->membercard_style && !memberCard->membercard_style->background_color_value.empty()) {
    bgIV->setImage(imageFromColor(MZColorManager::getColorFromColorString(memberCard->membercard_style->background_color_value),
                                  bgIV->bounds().size));
  }
  if (readOnly()) {
    cardNameTF->setEnabled(false);
    cardDiscountTF->setEnabled(false);
    postWayTF->setEnabled(false);
  }
  levelArray = {"1级(最低)", "2级", "3级", "4级", "5级", "6级", "7级", "8级", "9级", "10级(最高)"};
  cells_ = {{fieldCell("会员卡名称", cardNameTF), fieldCell("会员卡等级", cardLevelTF)},
            {fieldCell("折扣", cardDiscountTF)},
            {fieldCell("包邮", postWayTF)},
            {fieldCell("卡片背景", bgIV)}};
  cells_[0][1]->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  cells_[2][0]->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  cells_[3][0]->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  tableView->reloadData();
}

std::shared_ptr<platform::TableViewCell> MZStepOneController::cellForRow(platform::TableView&, platform::IndexPath indexPath) {
  const auto section = static_cast<std::size_t>(indexPath.section);
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (section < cells_.size() && row < cells_[section].size()) return cells_[section][row];
  return std::make_shared<platform::TableViewCell>();
}

void MZStepOneController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (readOnly()) return;
  table.endEditing(true);
  isUpdate = true;
  if (indexPath.section == 0 && indexPath.row == 1) return showLevel();
  if (indexPath.section == 2) return showPostage();
  if (indexPath.section == 3) return showBackground();
}

std::optional<double> MZStepOneController::heightForFooter(platform::TableView&, long section) {
  if (section != 1) return 0.01;
  return screenWidth() <= 320 ? 48 : 35;
}

std::shared_ptr<platform::View> MZStepOneController::viewForFooter(platform::TableView&, long section) {
  if (section != 1) return nullptr;
  return sectionViewWithContent(kDiscountHint, 48, screenWidth() <= 320 ? 40 : 25);
}

bool MZStepOneController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                          const std::string& replacement) {
  // Only the discount is a number; a name is free text ("0元体验卡", "V1.0.1卡").
  if (&field != cardDiscountTF.get()) return true;
  return MZTextVerify::shouldChangeCharactersWithTextField(field, {range.location, range.length}, replacement, 2);
}

void MZStepOneController::textFieldDidEndEditing(platform::TextField& field) {
  isUpdate = true;
  if (!memberCard) return;
  if (&field == cardNameTF.get()) memberCard->name = field.text();
  if (&field == cardDiscountTF.get()) memberCard->discount = field.text();
}

std::optional<std::string> MZStepOneController::titleForRow(platform::PickerView&, long row, long) {
  if (row < 0 || static_cast<std::size_t>(row) >= levelArray.size()) return std::nullopt;
  return levelArray[static_cast<std::size_t>(row)];
}

void MZStepOneController::showLevel() {
  auto me = self();
  levelPicker = std::make_shared<platform::PickerView>(platform::Rect(0, 20, screenWidth() - 16, 180));
  levelPicker->setTag(kLevelPickerTag);
  levelPicker->setDataSource(std::static_pointer_cast<platform::PickerViewDataSource>(me));
  levelPicker->setDelegate(std::static_pointer_cast<platform::PickerViewDelegate>(me));
  levelPicker->selectRow(switchLevel(memberCard ? memberCard->level_num : 10) - 1, 0, false);
  auto sheet = std::make_shared<platform::AlertController>(std::nullopt, std::string(8, '\n'),
                                                           platform::AlertController::Style::ActionSheet);
  sheet->view()->addSubview(levelPicker);
  sheet->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
  std::weak_ptr<MZStepOneController> weak = me;
  sheet->addAction(std::make_shared<platform::AlertAction>("确定", platform::AlertAction::Style::Default, [weak](auto&) {
    auto self = weak.lock();
    if (!self || !self->levelPicker || !self->memberCard) return;
    const auto row = self->levelPicker->selectedRow(0);
    if (row < 0 || static_cast<std::size_t>(row) >= self->levelArray.size()) return;
    const auto& text = self->levelArray[static_cast<std::size_t>(row)];
    const auto number = text.substr(0, text.find("级"));
    self->cardLevelTF->setText(number + "级");
    self->memberCard->level_num = std::atoi(number.c_str()) * 10;
  }));
  presenter()->presentViewController(sheet, true);
}

void MZStepOneController::showPostage() {
  const std::string option = postWayTF->text() == kPostageFree ? kNoPostageFree : kPostageFree;
  std::weak_ptr<MZStepOneController> weak = self();
  auto sheet = MZBlockActionSheet::initWithTitle(
      "",
      [weak, option](long index) {
        auto self = weak.lock();
        if (!self || index != 0 || !self->memberCard) return;
        self->postWayTF->setText(option);
        self->memberCard->is_postage_free = option == kPostageFree ? 1 : 0;
      },
      std::string("取消"), std::nullopt, option);
  sheet->showInView(presenter()->view());
}

void MZStepOneController::showBackground() {
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, "cardBg");
  auto navigation = pushingNavigation();
  if (!made || !navigation) return;
  if (auto chooser = std::dynamic_pointer_cast<MZCardBGController>(*made)) {
    chooser->setMemberCard(memberCard);
    std::weak_ptr<MZStepOneController> weak = self();
    chooser->setBackReloadBG([weak] {
      if (auto me = weak.lock()) me->refreshBackground();
    });
  }
  navigation->pushViewController(*made, true);
}

void MZStepOneController::refreshBackground() {
  if (!memberCard || !bgIV) return;
  const auto& style = memberCard->membercard_style;
  if (memberCard->bgImage) {
    bgIV->setImage(std::make_shared<platform::Image>(*memberCard->bgImage));
  } else if (style && style->front_img_url && !style->front_img_url->empty()) {
    bgIV->setImageWithURL(*style->front_img_url, MZColorManager::imageForDefaultImage());
  } else {
    bgIV->setImage(imageFromColor(MZColorManager::getColorFromColorString(style ? style->background_color_value : std::string()),
                                  bgIV->bounds().size));
  }
}

// ---- step two

namespace {

std::string whole(std::int64_t value) { return value == 0 ? std::string() : std::to_string(value); }

std::string money(double value) {
  if (value == 0) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::shared_ptr<platform::TextField> valueField(const std::shared_ptr<platform::TextFieldDelegate>& delegate) {
  auto field = std::make_shared<platform::TextField>();
  field->setTag(MZStepTwoController::kValueTag);
  field->setDelegate(delegate);
  return field;
}

}  // namespace

std::shared_ptr<MZStepTwoController> MZStepTwoController::self() {
  return std::static_pointer_cast<MZStepTwoController>(shared_from_this());
}

MZMemberCardSkuModel& MZStepTwoController::term() {
  if (memberCard->membercard_skus.empty()) memberCard->membercard_skus.emplace_back();
  return memberCard->membercard_skus.front();
}

bool MZStepTwoController::canChooseType() const {
  if (!memberCard || memberCard->membercard_id != 0) return false;
  const auto& permission = MZKeyChainController::sharedInstance()->permission;
  return permission && permission->is_support_sellingcard;
}

void MZStepTwoController::viewDidLoad() {
  MZStepBaseController::viewDidLoad();
  auto delegate = std::static_pointer_cast<platform::TextFieldDelegate>(std::static_pointer_cast<MZStepBaseController>(self()));
  for (auto* field : {&typeTF, &tradeTF, &amountTF, &pointsTF, &termNameTF, &daysTF, &priceTF, &stockTF, &downLevelTF})
    *field = valueField(delegate);
  // Chosen values are set only by their choosers.
  for (const auto& field : {typeTF, tradeTF, amountTF, pointsTF, downLevelTF}) field->setUserInteractionEnabled(false);
  for (const auto& field : {tradeTF, amountTF, pointsTF}) field->setPlaceholder("未设置");
  downLevelTF->setPlaceholder("点击设置");
  termNameTF->setPlaceholder("请输入期限名称");
  daysTF->setPlaceholder("请输入天数");
  priceTF->setPlaceholder("请输入价格");
  stockTF->setPlaceholder("请输入库存");
  daysTF->setKeyboardType(platform::KeyboardType::NumberPad);
  priceTF->setKeyboardType(platform::KeyboardType::DecimalPad);
  stockTF->setKeyboardType(platform::KeyboardType::NumberPad);
  if (readOnly()) {
    for (const auto& field : {tradeTF, amountTF, pointsTF, termNameTF, daysTF, priceTF, stockTF, downLevelTF}) field->setEnabled(false);
  }
  getDowngradeCards();
  tableView->reloadData();
}

void MZStepTwoController::getDowngradeCards() {
  std::weak_ptr<MZStepTwoController> weak = self();
  auto held = MZMemberOptionManager::sharedInstance().getData([weak](const platform::Result<void>& took) {
    auto self = weak.lock();
    if (!self || !took) return;
    self->reloadModel(MZMemberOptionManager::sharedInstance().optionModel);
  });
  reloadModel(held);
}

void MZStepTwoController::reloadModel(const std::optional<MZMemberOptionModel>& model) {
  levelArray.clear();
  if (model) levelArray = model->downgrade_cards;
  if (!memberCard || memberCard->membercard_id == 0 || !memberCard->isTimed() || !downLevelTF) return;
  for (const auto& option : levelArray) {
    if (std::atoi(option.value.c_str()) == term().downgrade_to) downLevelTF->setText(option.text);
  }
}

long MZStepTwoController::numberOfSections(platform::TableView&) { return timed() ? 4 : 2; }

long MZStepTwoController::numberOfRows(platform::TableView&, long section) {
  if (section == 1 && !timed()) return 3;
  if (section == 2) return 3;
  return 1;
}

std::shared_ptr<platform::TableViewCell> MZStepTwoController::cellForRow(platform::TableView&, platform::IndexPath indexPath) {
  static const char* const kConditions[] = {"累计交易笔数", "累计消费金额", "累计积分"};
  static const char* const kTerm[] = {"天数", "价格", "库存"};
  std::string title;
  std::shared_ptr<platform::TextField> field;
  bool arrow = true;
  const auto row = static_cast<std::size_t>(std::clamp<long>(indexPath.row, 0, 2));
  if (indexPath.section == 0) {
    title = "会员卡类型";
    field = typeTF;
    typeTF->setText(timed() ? "计时卡" : "普通卡");
    arrow = canChooseType();
    typeTF->setEnabled(arrow);
  } else if (!timed()) {
    title = kConditions[row];
    const std::shared_ptr<platform::TextField> fields[] = {tradeTF, amountTF, pointsTF};
    field = fields[row];
    field->setText(row == 0 ? whole(memberCard->trade_limit) : row == 1 ? money(memberCard->amount_limit) : whole(memberCard->points_limit));
  } else if (indexPath.section == 1) {
    title = "期限名称";
    field = termNameTF;
    termNameTF->setText(term().name);
    arrow = false;
  } else if (indexPath.section == 2) {
    title = kTerm[row];
    const std::shared_ptr<platform::TextField> fields[] = {daysTF, priceTF, stockTF};
    field = fields[row];
    field->setText(row == 0 ? whole(term().days) : row == 1 ? money(term().price) : whole(term().stock));
    arrow = false;
  } else {
    title = "过期后调整为";
    field = downLevelTF;
  }
  field->removeFromSuperview();
  auto cell = fieldCell(title, field);
  cell->textLabel()->setTag(kTitleTag);
  cell->setAccessoryType(arrow ? platform::CellAccessory::DisclosureIndicator : platform::CellAccessory::None);
  if (indexPath.section == 0 && !arrow) cell->setSelectionStyle(platform::CellSelectionStyle::None);
  return cell;
}

std::optional<double> MZStepTwoController::heightForHeader(platform::TableView&, long section) {
  return section == 1 && !timed() ? 30 : 0.01;
}

std::shared_ptr<platform::View> MZStepTwoController::viewForHeader(platform::TableView&, long section) {
  if (section == 1 && !timed()) return sectionViewWithContent("升级条件", 30, 20);
  return nullptr;
}

std::optional<double> MZStepTwoController::heightForFooter(platform::TableView&, long section) {
  if (section == 0) return timed() ? 50 : 60;
  if (section == 1) return timed() ? 34 : 60;
  return 10;
}

std::shared_ptr<platform::View> MZStepTwoController::viewForFooter(platform::TableView&, long section) {
  if (section == 0 && !timed()) return sectionViewWithContent("普通卡持有后永久有效，并按照升级条件累计自动升级享受相应会员权益", 60, 40);
  if (section == 0) return sectionViewWithContent("计时卡是具有期限性的会员卡，并且客户需购买才可以享受相应的权益", 50, 40);
  if (section == 1 && !timed()) return sectionViewWithContent("满足以上任意一条件，即可自动升级，若不设置升级条件可直接领取该会员卡", 60, 40);
  if (section == 1) return sectionViewWithContent("例：年费会员", 34, 23);
  return std::make_shared<platform::View>(platform::Rect(0, 0, screenWidth(), 10));
}

void MZStepTwoController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (readOnly() || !memberCard) return;
  isUpdate = true;
  if (indexPath.section == 0 && !canChooseType()) return;
  hidekeyboard();
  if (indexPath.section == 0) return showTypeSheet();
  if (indexPath.section == 1 && !timed()) return showConditionAlert(indexPath.row);
  if (indexPath.section == 3 && timed()) return showDownLevel(downLevelTF);
}

void MZStepTwoController::hidekeyboard() {
  tableView->endEditing(true);
  auto table = tableView;
  platform::View::animate(0.35, [table] { table->setContentOffset(platform::Point(0, 0)); });
}

void MZStepTwoController::showTypeSheet() {
  std::weak_ptr<MZStepTwoController> weak = self();
  auto sheet = std::make_shared<platform::AlertController>(std::nullopt, std::string("选择会员卡类型"),
                                                           platform::AlertController::Style::ActionSheet);
  for (const auto type : {MZMemberCardModel::kNormal, MZMemberCardModel::kTimed}) {
    sheet->addAction(std::make_shared<platform::AlertAction>(type == MZMemberCardModel::kNormal ? "普通卡" : "计时卡",
                                                             platform::AlertAction::Style::Default, [weak, type](auto&) {
                                                               auto self = weak.lock();
                                                               if (!self || !self->memberCard) return;
                                                               self->memberCard->membercard_type = type;
                                                               self->tableView->reloadData();
                                                             }));
  }
  sheet->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
  presenter()->presentViewController(sheet, true);
}

void MZStepTwoController::showConditionAlert(long row) {
  static const char* const kTitles[] = {"累计交易笔数", "累计消费金额", "累计积分"};
  static const char* const kMessages[] = {"设置笔数为0则没限制条件", "设置金额为0则没限制条件", "设置积分为0则没限制条件"};
  if (row < 0 || row > 2) return;
  auto alert = PLAlertView::alertViewWithTitle(kTitles[row], kMessages[row]);
  alert->addTextFieldWithType(PLAlertTextFieldTypePlain, [row](const PLAlertView::FieldList& fields) {
    if (fields.empty() || !fields[0]) return;
    fields[0]->setKeyboardType(row == 1 ? platform::KeyboardType::DecimalPad : platform::KeyboardType::NumberPad);
  });
  alert->setCancelButtonWithTitle("取消", nullptr);
  std::weak_ptr<MZStepTwoController> weak = self();
  std::weak_ptr<PLAlertView> weakAlert = alert;
  alert->addButtonWithTitle("确定", [weak, weakAlert, row] {
    auto self = weak.lock();
    auto shown = weakAlert.lock();
    if (!self || !shown || !self->memberCard) return;
    const auto& fields = shown->textFields();
    const std::string text = !fields.empty() && fields[0] ? fields[0]->text() : std::string();
    if (row == 0) self->memberCard->trade_limit = std::atoi(text.c_str());
    if (row == 1) self->memberCard->amount_limit = std::strtod(text.c_str(), nullptr);
    if (row == 2) self->memberCard->points_limit = std::atoi(text.c_str());
    const std::shared_ptr<platform::TextField> shownFields[] = {self->tradeTF, self->amountTF, self->pointsTF};
    shownFields[row]->setText(text);
  });
  alert->show();
}

std::optional<std::string> MZStepTwoController::titleForRow(platform::PickerView&, long row, long) {
  if (row < 0 || static_cast<std::size_t>(row) >= levelArray.size()) return std::nullopt;
  return levelArray[static_cast<std::size_t>(row)].text;
}

void MZStepTwoController::showDownLevel(const std::shared_ptr<platform::TextField>& field) {
  auto me = self();
  levelPicker = std::make_shared<platform::PickerView>(platform::Rect(0, 20, screenWidth() - 16, 180));
  levelPicker->setTag(kLevelPickerTag);
  levelPicker->setDataSource(std::static_pointer_cast<platform::PickerViewDataSource>(me));
  levelPicker->setDelegate(std::static_pointer_cast<platform::PickerViewDelegate>(me));
  long start = 0;
  for (std::size_t i = 0; i < levelArray.size(); ++i) {
    if (std::atoi(levelArray[i].value.c_str()) == term().downgrade_to) {
      start = static_cast<long>(i);
      break;
    }
  }
  levelPicker->selectRow(start, 0, false);
  auto sheet = std::make_shared<platform::AlertController>(std::nullopt, std::string(8, '\n'),
                                                           platform::AlertController::Style::ActionSheet);
  sheet->view()->addSubview(levelPicker);
  sheet->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
  std::weak_ptr<MZStepTwoController> weak = me;
  std::weak_ptr<platform::TextField> weakField = field;
  sheet->addAction(std::make_shared<platform::AlertAction>("确定", platform::AlertAction::Style::Default, [weak, weakField](auto&) {
    auto self = weak.lock();
    auto field = weakField.lock();
    if (!self || !field || !self->levelPicker || !self->memberCard) return;
    // With no selections loaded there is nothing to take.
    const auto row = self->levelPicker->selectedRow(0);
    if (row < 0 || static_cast<std::size_t>(row) >= self->levelArray.size()) return;
    const auto& option = self->levelArray[static_cast<std::size_t>(row)];
    field->setText(option.text);
    self->term().downgrade_to = std::atoi(option.value.c_str());
  }));
  presenter()->presentViewController(sheet, true);
}

void MZStepTwoController::alertShowWithTitle(const std::string& message) {
  PLAlertView::showAlertViewWithTitle("", message, "知道了", {}, nullptr);
}

std::optional<std::string> MZStepTwoController::checkMessage(const MZMemberCardModel& card, const std::string& stockShown,
                                                             const std::string& levelShown) {
  if (!card.isTimed()) return std::nullopt;
  const MZMemberCardSkuModel term = card.membercard_skus.empty() ? MZMemberCardSkuModel{} : card.membercard_skus.front();
  if (term.name.empty() || BlankAddition::isBlankString(term.name)) return std::string("会员期限不能为空");
  if (term.days < 1) return std::string("天数必须大于0");
  if (term.price < 0.01) return std::string("价格最低为0.01");
  if (stockShown.empty()) return std::string("库存不能为空");
  if (term.stock < 0) return std::string("库存不能为负数");
  if (levelShown.empty()) return std::string("请选择会员卡到期后需要调整到哪个等级");
  return std::nullopt;
}

bool MZStepTwoController::chectEmpty() {
  if (!memberCard) return true;
  const auto message = checkMessage(*memberCard, stockTF ? stockTF->text() : std::string(), downLevelTF ? downLevelTF->text() : std::string());
  if (message) alertShowWithTitle(*message);
  return message.has_value();
}

void MZStepTwoController::textFieldDidBeginEditing(platform::TextField& field) {
  isUpdate = true;
  auto cell = getTableviewCell(field.shared_from_this());
  if (!cell || !tableView) return;
  auto path = tableView->indexPathForCell(*cell);
  if (!path) return;
  const double bottom = tableView->rectForRow(*path).maxY() - tableView->contentOffset().y + tableView->frame().y();
  const double overlap = bottom - (view()->bounds().height() - kKeyboardHeight);
  if (overlap <= 0) return;
  auto table = tableView;
  platform::View::animate(0.35, [table, overlap] { table->setContentOffset(platform::Point(0, 44 + overlap)); });
}

void MZStepTwoController::textFieldDidEndEditing(platform::TextField& field) {
  if (!timed()) return;
  const std::string text = field.text();
  if (&field == termNameTF.get()) term().name = text;
  if (&field == daysTF.get()) term().days = std::atoi(text.c_str());
  if (&field == priceTF.get()) term().price = std::strtod(text.c_str(), nullptr);
  if (&field == stockTF.get()) term().stock = std::atoi(text.c_str());
}

bool MZStepTwoController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                          const std::string& replacement) {
  // The term's name is free text; only the numbers are filtered.
  if (&field == termNameTF.get()) return true;
  return MZTextVerify::shouldChangeCharactersWithTextField(field, {range.location, range.length}, replacement, 2);
}

// ---- step three

std::shared_ptr<MZStepThreeController> MZStepThreeController::self() {
  return std::static_pointer_cast<MZStepThreeController>(shared_from_this());
}

bool MZStepThreeController::isMobileNumber(const std::string& text) {
  if (text.empty()) return true;
  static const std::regex kPatterns[] = {
      std::regex(R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)"),
      std::regex(R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)"),
      std::regex(R"(^1((33|53|8[09])[0-9]|349)\d{7}$)"),
      std::regex(R"(^1(3[0-2]|5[256]|8[56])\d{8}$)"),
      std::regex(R"(^0(10|2[0-5789]|\d{3})\d{7,8}$)"),
  };
  for (const auto& pattern : kPatterns) {
    if (std::regex_match(text, pattern)) return true;
  }
  return false;
}

std::optional<std::string> MZStepThreeController::checkMessage(const MZMemberCardModel& card) {
  if (card.describe.empty() || BlankAddition::isBlankString(card.describe)) return std::string("使用须知不能为空");
  if (platform::utf16Length(card.describe) > 300) return std::string("使用须知不超过300个字符");
  if (!isMobileNumber(card.service_tel)) return std::string("请输入正确的号码");
  return std::nullopt;
}

bool MZStepThreeController::chectEmpty() {
  if (!memberCard) return true;
  const auto message = checkMessage(*memberCard);
  if (message) showCheckMessage(*message);
  return message.has_value();
}

void MZStepThreeController::viewDidLoad() {
  MZStepBaseController::viewDidLoad();
  auto base = std::static_pointer_cast<MZStepBaseController>(self());
  auto delegate = std::static_pointer_cast<platform::TextFieldDelegate>(base);
  telTF = std::make_shared<platform::TextField>();
  telTF->setTag(MZStepTwoController::kValueTag);
  telTF->setKeyboardType(platform::KeyboardType::PhonePad);
  telTF->setDelegate(delegate);
  activeTF = std::make_shared<platform::TextField>();
  doorShopTF = std::make_shared<platform::TextField>();
  for (const auto& field : {activeTF, doorShopTF}) {
    field->setTag(MZStepTwoController::kValueTag);
    field->setUserInteractionEnabled(false);
    field->setDelegate(delegate);
  }
  notesTV = std::make_shared<platform::TextView>();
  notesTV->setTag(MZStepTwoController::kValueTag);
  notesTV->setDelegate(std::static_pointer_cast<platform::TextViewDelegate>(self()));
  if (readOnly()) {
    for (const auto& field : {telTF, activeTF, doorShopTF}) field->setEnabled(false);
    notesTV->setEditable(false);
  }
  tableView->reloadData();
}

long MZStepThreeController::numberOfSections(platform::TableView&) { return timed() ? 4 : 2; }

std::optional<double> MZStepThreeController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  return indexPath.section == notesSection() ? 165 : 44;
}

std::optional<double> MZStepThreeController::heightForHeader(platform::TableView&, long section) {
  return section == notesSection() ? 30 : 0.01;
}

std::shared_ptr<platform::View> MZStepThreeController::viewForHeader(platform::TableView&, long section) {
  return section == notesSection() ? sectionViewWithContent("使用须知", 30, 30) : nullptr;
}

std::shared_ptr<platform::TableViewCell> MZStepThreeController::cellForRow(platform::TableView&, platform::IndexPath indexPath) {
  const auto& card = *memberCard;
  if (indexPath.section == notesSection()) {
    auto cell = std::make_shared<platform::TableViewCell>();
    notesTV->removeFromSuperview();
    notesTV->setFrame(platform::Rect(10, 5, screenWidth() - 20, 155));
    if (card.describe.empty()) {
      notesTV->setText(kNotesPlaceholder);
      notesTV->setTextColor(platform::Color::rgb(0.6, 0.6, 0.6));
    } else {
      notesTV->setText(card.describe);
      notesTV->setTextColor(platform::Color::rgb255(34, 34, 34));
    }
    cell->contentView()->addSubview(notesTV);
    return cell;
  }
  std::shared_ptr<platform::TextField> field;
  std::string title;
  if (indexPath.section == 0) {
    title = "客服电话";
    field = telTF;
    telTF->setText(card.service_tel);
  } else if (indexPath.section == 1) {
    title = "激活方式";
    field = activeTF;
    activeTF->setText(card.is_need_activate == 1 ? kActivate : "");
  } else {
    title = "门店设置";
    field = doorShopTF;
    doorShopTF->setText(card.apply_type == 1 ? "适用" + std::to_string(card.store_list.size()) + "家店铺"
                                             : getDoorShopTypeString(static_cast<std::uint64_t>(card.apply_type)));
  }
  field->removeFromSuperview();
  auto cell = fieldCell(title, field);
  cell->textLabel()->setTag(MZStepTwoController::kTitleTag);
  if (indexPath.section != 0) cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  return cell;
}

void MZStepThreeController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  view()->endEditing(true);
  table.deselectRow(indexPath, true);
  if (!memberCard) return;
  if (readOnly()) {
    // Customer service may look at the chosen stores, nothing more.
    if (timed() && indexPath.section == 2 && memberCard->apply_type == 1) showStores(false);
    return;
  }
  isUpdate = true;
  if (!timed()) return;
  if (indexPath.section == 1) return resetActiveWay();
  if (indexPath.section == 2) return resetDoorShop();
}

void MZStepThreeController::offer(const std::optional<std::string>& text, const std::vector<std::string>& options, long tag) {
  if (platform::Application::shared().systemVersionNumber() <= 8.0) {
    auto sheet = std::make_shared<platform::ActionSheet>(text.value_or(""), std::string("取消"), std::nullopt, options);
    sheet->setTag(tag);
    sheet->setDelegate(std::static_pointer_cast<platform::ActionSheetDelegate>(self()));
    sheet->showInView(presenter()->view());
    return;
  }
  auto sheet = std::make_shared<platform::AlertController>(std::nullopt, text, platform::AlertController::Style::ActionSheet);
  std::weak_ptr<MZStepThreeController> weak = self();
  for (const auto& option : options) {
    sheet->addAction(std::make_shared<platform::AlertAction>(option, platform::AlertAction::Style::Default, [weak, option](auto&) {
      if (auto self = weak.lock()) self->chose(option);
    }));
  }
  sheet->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
  presenter()->presentViewController(sheet, true);
}

void MZStepThreeController::actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) {
  if (index == sheet.cancelButtonIndex()) return;
  chose(sheet.buttonTitleAtIndex(index));
}

void MZStepThreeController::resetDoorShop() { offer(std::string("选择适用门店"), {"指定店铺", "仅商家版使用", "无店铺限制"}, 101); }

void MZStepThreeController::resetActiveWay() {
  offer(std::nullopt, {activeTF->text() == kActivate ? kNoActivate : kActivate}, 0);
}

void MZStepThreeController::chose(const std::string& option) {
  if (!memberCard) return;
  if (option == kActivate || option == kNoActivate) {
    const bool activate = option == kActivate;
    activeTF->setText(activate ? kActivate : "");
    memberCard->is_need_activate = activate ? 1 : 0;
  } else if (option == "指定店铺") {
    showStores(true);
  } else if (option == "仅商家版使用") {
    applyScope(2);
  } else if (option == "无店铺限制") {
    applyScope(3);
  }
}

void MZStepThreeController::applyScope(std::int32_t applyType) {
  memberCard->apply_type = applyType;
  memberCard->store_list.clear();
  doorShopTF->setText(getDoorShopTypeString(static_cast<std::uint64_t>(applyType)));
}

void MZStepThreeController::textFieldDidBeginEditing(platform::TextField& field) {
  isUpdate = true;
  avoidKeyboard(field.shared_from_this(), 10);
}

void MZStepThreeController::textFieldDidEndEditing(platform::TextField& field) {
  if (&field == telTF.get() && memberCard) memberCard->service_tel = field.text();
}

void MZStepThreeController::textViewDidBeginEditing(platform::TextView& text) {
  isUpdate = true;
  avoidKeyboard(text.shared_from_this(), -20);
  if (text.text() == kNotesPlaceholder) {
    text.setText("");
    text.setTextColor(platform::Color::rgb255(34, 34, 34));
  }
}

void MZStepThreeController::textViewDidEndEditing(platform::TextView& text) {
  if (!memberCard) return;
  memberCard->describe = text.text();
  if (text.text().empty()) {
    text.setText(kNotesPlaceholder);
    text.setTextColor(platform::Color::rgb(0.6, 0.6, 0.6));
  }
}

void MZStepThreeController::avoidKeyboard(const std::shared_ptr<platform::View>& edited, double base) {
  auto cell = getTableviewCell(edited);
  if (!cell || !tableView) return;
  auto path = tableView->indexPathForCell(*cell);
  if (!path) return;
  const double shortfall = tableView->bounds().height() - tableView->rectForRow(*path).maxY() - kKeyboardHeight;
  if (shortfall >= 0) return;
  auto table = tableView;
  const double x = table->contentOffset().x;
  platform::View::animate(0.35, [table, x, base, shortfall] { table->setContentOffset(platform::Point(x, base - shortfall)); });
}
void MZStepThreeController::showStores(bool choosing) {
  auto made = platform::ScreenRegistry::shared().instantiate(MZDoorShopListController::kStoryboard, MZDoorShopListController::kIdentifier);
  auto chooser = made ? std::dynamic_pointer_cast<MZDoorShopListController>(*made) : nullptr;
  auto navigation = pushingNavigation();
  if (!chooser || !navigation || !memberCard) return;
  chooser->doorShopList = memberCard->store_list;
  if (choosing) {
    std::weak_ptr<MZStepThreeController> weak = self();
    chooser->selectedBlock = [weak](const std::vector<MZMemberCardDoorShopModel>& stores) {
      auto self = weak.lock();
      if (!self || !self->memberCard) return;
      self->memberCard->store_list = stores;
      self->memberCard->apply_type = 1;
      self->doorShopTF->setText("适用" + std::to_string(stores.size()) + "家门店");
    };
  }
  navigation->pushViewController(chooser, true);
}
